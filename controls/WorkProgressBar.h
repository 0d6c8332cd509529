#pragma once

#include <QPointer>
#include <QProgressBar>
#include <QTimer>

class CBackgroundWork;

// The progress of a piece of background work where the writer started it: hidden while the work
// is short (a bar that flashes for a moment says nothing), shown once it has run for half a
// second, moving with the work's count (a busy bar while the work cannot tell its total), and
// hidden again when the work ends.
class CWorkProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    CWorkProgressBar(CBackgroundWork* work, QWidget* parent);

    static constexpr int kShowAfterMs = 500;

private:
    void Show(qint64 done, qint64 total);

    // The work may go first (its owner closing).
    QPointer<CBackgroundWork> m_work;
    QTimer m_delay;
};
