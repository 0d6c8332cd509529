#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

class CBackgroundWork;

// A window-modal progress box for background work started from a page that has no dialog of its
// own to show it in: it appears once the work has run for half a second, moves with the work's
// count, and its 取消 cancels the work; it goes when the work ends.
class CWorkProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    CWorkProgressDialog(CBackgroundWork* work, const QString& label, QWidget* parent);

private:
    void Show(qint64 done, qint64 total);

    // The work may go first (its owner closing).
    QPointer<CBackgroundWork> m_work;
    QTimer m_delay;
};
