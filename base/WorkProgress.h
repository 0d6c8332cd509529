#pragma once

#include <QtGlobal>
#include <atomic>

// How far a long piece of work has come and whether whoever started it wants it stopped. The
// worker's thread advances it and asks Cancelled() between steps; the window's thread (or the
// command line) reads it to show progress and cancels it. Every member may be called from any
// thread.
class CWorkProgress
{
public:
    // The number of steps the work will take; 0 while that is not known yet.
    void SetTotal(qint64 total) { m_total.store(total, std::memory_order_relaxed); }
    void SetDone(qint64 done) { m_done.store(done, std::memory_order_relaxed); }
    void Advance(qint64 steps = 1) { m_done.fetch_add(steps, std::memory_order_relaxed); }
    qint64 Total() const { return m_total.load(std::memory_order_relaxed); }
    qint64 Done() const { return m_done.load(std::memory_order_relaxed); }
    // Done as a whole percentage of the total, 0 while the total is not known.
    int Percent() const;
    // done of total in thousandths (0 to 1000), for progress bars, whose range is an int; 0
    // while the total is not known.
    static int Permille(qint64 done, qint64 total);

    void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // For optional progress parameters: null asks nothing and is never cancelled.
    static bool Cancelled(const CWorkProgress* progress)
    {
        return progress && progress->Cancelled();
    }
    static void Advance(CWorkProgress* progress, qint64 steps = 1)
    {
        if (progress)
            progress->Advance(steps);
    }
    static void SetTotal(CWorkProgress* progress, qint64 total)
    {
        if (progress)
            progress->SetTotal(total);
    }

private:
    std::atomic<qint64> m_total{0};
    std::atomic<qint64> m_done{0};
    std::atomic<bool> m_cancelled{false};
};
