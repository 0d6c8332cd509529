#include "app/TerminalProgress.h"

#include "base/WorkProgress.h"
#include "platform/TerminationFlag.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace
{

// A few times a second: enough to see it move, little enough not to flood a slow terminal.
constexpr auto kRedraw = std::chrono::milliseconds(250);
constexpr auto kPoll = std::chrono::milliseconds(20);
constexpr int kBarWidth = 30;

void WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += n;
    }
}

} // namespace

namespace TerminalProgress
{

QString Line(const QString& label, qint64 done, qint64 total)
{
    if (total <= 0)
        return label + QStringLiteral("中…");
    const qint64 shown = qBound(qint64(0), done, total);
    const int filled = static_cast<int>(shown * kBarWidth / total);
    return QStringLiteral("%1 [%2%3] %4% (%5/%6)")
        .arg(label, QString(filled, u'#'), QString(kBarWidth - filled, u'.'))
        .arg(shown * 100 / total)
        .arg(shown)
        .arg(total);
}

void Run(const QString& label, const std::function<void(CWorkProgress&)>& work, int fd)
{
    const CTerminationFlag termination;
    const bool terminal = ::isatty(fd) == 1;
    CWorkProgress progress;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        work(progress);
        finished.store(true);
    });
    auto next = std::chrono::steady_clock::now();
    bool shown = false;
    while (!finished.load()) {
        if (CTerminationFlag::Raised())
            progress.Cancel();
        if (terminal && std::chrono::steady_clock::now() >= next) {
            // "\r" and "erase to the end of the line" redraw the one line in place.
            WriteAll(fd, "\r\033[K" + Line(label, progress.Done(), progress.Total()).toUtf8());
            shown = true;
            next += kRedraw;
        }
        std::this_thread::sleep_for(kPoll);
    }
    worker.join();
    if (shown)
        WriteAll(fd, "\r\033[K");
}

} // namespace TerminalProgress
