#pragma once

#include <QDialog>

// The uninstaller's about box: its icon, name and version.
class CUninstallAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CUninstallAboutDlg(QWidget* parent = nullptr);
};
