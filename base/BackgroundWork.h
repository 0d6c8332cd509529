#pragma once

#include "base/WorkProgress.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

// Runs one long piece of work on Qt's thread pool so that the window's thread goes on answering.
// The work reads only what it was given (a snapshot, its own store) and reports through its
// CWorkProgress; once it returns, the done function runs on this object's thread, also after a
// cancel, so that the result (or what the cancel left) is applied where the window lives.
// Deleting the object cancels the work and waits for it: work never outlives what started it,
// and never finds half its inputs gone.
class CBackgroundWork : public QObject
{
    Q_OBJECT
public:
    explicit CBackgroundWork(QObject* parent = nullptr);
    ~CBackgroundWork() override;

    using Work = std::function<void(CWorkProgress& progress)>;
    // Work already running is cancelled and waited for first, and its done function dropped.
    void Start(Work work, std::function<void()> done = {});
    bool IsRunning() const { return m_running; }
    // Asks the work to stop; its done function still runs once it has.
    void Cancel();
    // Cancels, waits for the work to return and drops its done function.
    void Abandon();
    const CWorkProgress& Progress() const { return *m_progress; }

signals:
    void started();
    // A few times a second while the work runs, and once at its end.
    void progressed(qint64 done, qint64 total);
    // After the done function.
    void finished();

private:
    void OnFinished();

    std::shared_ptr<CWorkProgress> m_progress;
    QFutureWatcher<void>* m_watcher = nullptr;
    QTimer m_ticks;
    std::function<void()> m_done;
    bool m_running = false;
};
