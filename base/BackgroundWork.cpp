#include "base/BackgroundWork.h"

#include <QtConcurrent/QtConcurrentRun>

namespace
{

// Often enough for a bar to move smoothly, seldom enough to cost the window nothing.
constexpr int kTickMs = 100;

} // namespace

CBackgroundWork::CBackgroundWork(QObject* parent)
    : QObject(parent), m_progress(std::make_shared<CWorkProgress>())
{
    m_ticks.setInterval(kTickMs);
    connect(&m_ticks, &QTimer::timeout, this,
            [this] { emit progressed(m_progress->Done(), m_progress->Total()); });
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, &CBackgroundWork::OnFinished);
}

CBackgroundWork::~CBackgroundWork()
{
    Abandon();
}

void CBackgroundWork::Start(Work work, std::function<void()> done)
{
    Abandon();
    // A fresh progress: the one the abandoned work holds stays cancelled.
    m_progress = std::make_shared<CWorkProgress>();
    m_done = std::move(done);
    m_running = true;
    m_watcher.setFuture(
        QtConcurrent::run([progress = m_progress, work = std::move(work)] { work(*progress); }));
    m_ticks.start();
    emit started();
}

void CBackgroundWork::Cancel()
{
    m_progress->Cancel();
}

void CBackgroundWork::Abandon()
{
    if (!m_running)
        return;
    m_progress->Cancel();
    m_done = {};
    m_ticks.stop();
    m_running = false;
    // Disconnected from its future before it finishes, so no finished signal comes later.
    QFuture<void> future = m_watcher.future();
    m_watcher.setFuture(QFuture<void>());
    future.waitForFinished();
}

void CBackgroundWork::OnFinished()
{
    if (!m_running)
        return;
    m_running = false;
    m_ticks.stop();
    emit progressed(m_progress->Done(), m_progress->Total());
    if (auto done = std::exchange(m_done, {}))
        done();
    emit finished();
}
