#pragma once

#include <QLabel>

class CCloudBackup;

// The backup's line on the main page, beside its buttons: what a running backup does and how
// far it is, and how the last one ended (red when it failed or found a conflict), with the
// whole message as its tooltip. Empty until the first backup of the session.
class CCloudStatusLabel : public QLabel
{
    Q_OBJECT
public:
    CCloudStatusLabel(CCloudBackup* backup, QWidget* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show();
    void Place();

    CCloudBackup* m_backup;
};
