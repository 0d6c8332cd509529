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
    // A watcher for this work alone: one that is abandoned goes with whatever it still had to
    // say, and can never be taken for the next work's.
    m_watcher = new QFutureWatcher<void>(this);
    connect(m_watcher, &QFutureWatcher<void>::finished, this, &CBackgroundWork::OnFinished);
    m_watcher->setFuture(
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
    QFuture<void> future = m_watcher->future();
    delete std::exchange(m_watcher, nullptr);
    future.waitForFinished();
}

void CBackgroundWork::OnFinished()
{
    if (!m_running)
        return;
    m_running = false;
    m_ticks.stop();
    m_watcher->deleteLater();
    m_watcher = nullptr;
    emit progressed(m_progress->Done(), m_progress->Total());
    if (auto done = std::exchange(m_done, {}))
        done();
    emit finished();
}
