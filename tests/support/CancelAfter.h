#pragma once

#include "base/WorkProgress.h"

#include <QDeadlineTimer>
#include <QThread>
#include <memory>

// Cancels progress from another thread once the work has taken this many steps, as the window
// does when the writer presses 取消 while the work runs. Wait for the thread before progress
// goes.
inline std::unique_ptr<QThread> CancelAfter(CWorkProgress& progress, qint64 steps)
{
    std::unique_ptr<QThread> thread(QThread::create([&progress, steps] {
        QDeadlineTimer limit(30000);
        while (progress.Done() < steps && !limit.hasExpired())
            QThread::usleep(50);
        progress.Cancel();
    }));
    thread->start();
    return thread;
}
