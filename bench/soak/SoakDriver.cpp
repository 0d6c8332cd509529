#include "SoakDriver.h"

#include "app/MainFrame.h"
#include "app/PageManager.h"
#include "app/WebPage.h"
#include "controls/CommandIds.h"
#include "controls/TabBar.h"
#include "novelui/NovelPanels.h"
#include "support/PageServer.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace
{

constexpr int kPollMs = 2;
constexpr int kBoxWatchMs = 200;
constexpr int kEngineTimeoutMs = 60000; // the first view starts the whole engine
constexpr int kLoadTimeoutMs = 30000;
constexpr int kCloseTimeoutMs = 10000;
constexpr int kProgressEvery = 100;
// Settled: two samples in a row, half a second apart, with the same processes and private
// memory within half a MiB; given up after half a minute, when the last sample counts.
constexpr int kSampleMs = 500;
constexpr qint64 kCalmKib = 512;
constexpr int kCalmSamples = 2;
constexpr int kSettleLimitMs = 30000;

const char* const kKindNames[] = {"web page", "blank", "editor"};
const char* const kKindFigures[] = {"soak-web-tabs", "soak-blank-tabs", "soak-editor-tabs"};

double Mib(qint64 kib)
{
    return ProcessTreeMemory::Mib(kib);
}

void PrintProgress(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

CSoakDriver::CSoakDriver(CMainFrame* frame, CPageServer& server, const SoakSettings& settings,
                         QObject* parent)
    : QObject(parent), m_frame(frame), m_server(server), m_settings(settings)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &CSoakDriver::Poll);
    m_boxWatch.setInterval(kBoxWatchMs);
    connect(&m_boxWatch, &QTimer::timeout, this, &CSoakDriver::CatchMessageBoxes);
}

void CSoakDriver::Start()
{
    m_boxWatch.start();
    WaitFor(
        QStringLiteral("the main page to load in the web engine"), kEngineTimeoutMs,
        [this] {
            m_page = m_frame->Pages()->FindMainPage();
            return PageLoaded(QUrl(), QString());
        },
        [this] {
            Settle([this](const TreeMemory& memory) {
                m_start = memory;
                m_end = memory;
                m_startEach = MeasureEach();
                Progress(QStringLiteral("start"), m_start);
                m_soakClock.start();
                NextTab();
            });
        });
}

void CSoakDriver::WaitFor(const QString& what, int timeoutMs, std::function<bool()> ready,
                          std::function<void()> then)
{
    m_waitingFor = what;
    m_timeoutMs = timeoutMs;
    m_ready = std::move(ready);
    m_then = std::move(then);
    m_waitClock.start();
    m_poll.start();
}

void CSoakDriver::Poll()
{
    if (m_failed)
        return;
    if (m_ready()) {
        m_poll.stop();
        // The next step may start the next wait, which replaces these.
        const std::function<void()> then = std::move(m_then);
        m_ready = nullptr;
        then();
        return;
    }
    if (m_waitClock.elapsed() > m_timeoutMs)
        Fail(QStringLiteral("timed out after %1 s waiting for %2")
                 .arg(m_timeoutMs / 1000)
                 .arg(m_waitingFor));
}

void CSoakDriver::CatchMessageBoxes()
{
    // A box would hold its own event loop until someone answers it: the run ends instead, and
    // says what the program wanted to tell.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box || !box->isVisible())
            continue;
        const QString text = box->text();
        box->done(QMessageBox::Ok);
        Fail(QStringLiteral("a message box while waiting for %1: %2").arg(m_waitingFor, text));
    }
}

void CSoakDriver::Settle(std::function<void(const TreeMemory&)> then)
{
    m_settleClock.start();
    WaitFor(
        QStringLiteral("the settle period to pass"), m_settings.settleMs + kLoadTimeoutMs,
        [this] { return m_settleClock.elapsed() >= m_settings.settleMs; },
        [this, then] {
            // Freed heap that the allocator keeps is not the program's growth.
            malloc_trim(0);
            m_lastSample = Measure();
            m_calmSamples = 0;
            m_sampleClock.start();
            WaitFor(
                QStringLiteral("the process tree to settle"),
                m_settings.settleMs + kSettleLimitMs + kLoadTimeoutMs,
                [this] { return SettledSample(); },
                [this, then] {
                    m_settleSeconds = double(m_settleClock.elapsed()) / 1000.0;
                    then(m_lastSample);
                });
        });
}

bool CSoakDriver::SettledSample()
{
    if (m_sampleClock.elapsed() < kSampleMs)
        return false;
    m_sampleClock.restart();
    const TreeMemory now = Measure();
    const bool calm = now.processes == m_lastSample.processes &&
                      qAbs(now.ussKib - m_lastSample.ussKib) < kCalmKib;
    m_calmSamples = calm ? m_calmSamples + 1 : 0;
    m_lastSample = now;
    return m_calmSamples >= kCalmSamples ||
           m_settleClock.elapsed() > m_settings.settleMs + kSettleLimitMs;
}

void CSoakDriver::NextTab()
{
    while (m_kind < KindCount && m_done >= m_settings.tabs[m_kind]) {
        ++m_kind;
        m_done = 0;
    }
    if (m_kind < KindCount) {
        OpenTab();
        return;
    }
    // The end is the last tab's checkpoint, before its heap trim.
    m_soakSeconds = double(m_soakClock.elapsed()) / 1000.0;
    Settle([this](const TreeMemory& memory) {
        m_settled = memory;
        m_settledEach = MeasureEach();
        Progress(QStringLiteral("settled"), m_settled);
        Finish();
    });
}

void CSoakDriver::OpenTab()
{
    CPageManager* pages = m_frame->Pages();
    const int tabsBefore = m_frame->TabBar()->GetTabCount();
    m_enginePage = nullptr;
    m_loaded = false;
    const QString what =
        QStringLiteral("%1 tab %2 to load").arg(QLatin1String(kKindNames[m_kind])).arg(m_done + 1);
    std::function<bool()> ready;
    if (m_kind == SoakSettings::WebTab) {
        // As the band's buttons do, each tab at an address of its own, so that every page comes
        // from the server rather than from the engine's cache.
        const QString url =
            m_server.Url(m_settings.pagePath) + QStringLiteral("?tab=%1").arg(m_done + 1);
        m_page = pages->OpenWebPage(url);
        ready = [this, url] { return PageLoaded(QUrl(url), m_settings.pageTitle); };
    } else if (m_kind == SoakSettings::BlankTab) {
        m_page = pages->OpenWebPage(QStringLiteral("about:blank"));
        ready = [this] { return PageLoaded(QUrl(QStringLiteral("about:blank")), QString()); };
    } else {
        // As the novel list's 编辑小说 does, going through the library in turn.
        const QString id = m_settings.novelIds[m_done % m_settings.novelIds.size()];
        pages->OpenEditorPage(QStringLiteral("edit\t") + id + QStringLiteral("\t\t"));
        m_page = pages->CurrentPage();
        ready = [this, id] { return EditorShown(id); };
    }
    if (!m_page || m_page->IsMainPage() || m_frame->TabBar()->GetTabCount() != tabsBefore + 1) {
        Fail(QStringLiteral("%1 tab %2 did not open")
                 .arg(QLatin1String(kKindNames[m_kind]))
                 .arg(m_done + 1));
        return;
    }
    WaitFor(what, kLoadTimeoutMs, ready, [this] { CloseTab(); });
}

void CSoakDriver::CloseTab()
{
    // As the tab list's 关闭当前页 does; the page goes on a later turn of the event loop.
    m_frame->OnCommand(CommandId::CloseCurrentPage);
    WaitFor(
        QStringLiteral("%1 tab %2 to close").arg(QLatin1String(kKindNames[m_kind])).arg(m_done + 1),
        kCloseTimeoutMs, [this] { return m_page.isNull(); },
        [this] {
            ++m_done;
            if (m_done % kProgressEvery == 0 || m_done == m_settings.tabs[m_kind])
                Checkpoint();
            NextTab();
        });
}

void CSoakDriver::Checkpoint()
{
    // As the program runs; then with the heap trimmed, which compares from one checkpoint to
    // the next: freed memory that the allocator happens to keep is no growth.
    m_end = Measure();
    malloc_trim(0);
    const TreeMemory trimmed = Measure();
    Progress(QStringLiteral("%1 tabs %2/%3")
                 .arg(QLatin1String(kKindNames[m_kind]))
                 .arg(m_done)
                 .arg(m_settings.tabs[m_kind]),
             m_end);
    Progress(QStringLiteral("  with the heap trimmed"), trimmed);
    if (m_done == qMin(kProgressEvery, m_settings.tabs[m_kind]))
        m_kindFirst[m_kind] = trimmed;
    m_kindLast[m_kind] = trimmed;
}

QObject* CSoakDriver::EnginePage(CWebPage* page)
{
    if (!page || !page->Browser())
        return nullptr;
    QWidget* view = page->Browser()->Widget();
    // The engine's view item, which the browser's widget names in a property of its own, so
    // that this benchmark needs no web engine headers: the program loads the engine as a plugin.
    auto* engine = view->property("webView").value<QObject*>();
    if (!engine || engine == m_enginePage)
        return engine;
    m_enginePage = engine;
    m_loaded = false;
    connect(engine, SIGNAL(loadingChanged(QWebEngineLoadingInfo)), this, SLOT(OnLoadingChanged()));
    return engine;
}

void CSoakDriver::OnLoadingChanged()
{
    if (sender() != m_enginePage)
        return;
    // A page that failed to load shows the engine's error page; its address says so.
    m_loaded = !m_enginePage->property("loading").toBool();
}

bool CSoakDriver::PageLoaded(const QUrl& url, const QString& title)
{
    const QObject* engine = EnginePage(m_page);
    if (!engine || !m_loaded || engine->property("loading").toBool() ||
        engine->property("renderProcessPid").toLongLong() <= 0)
        return false;
    if (!url.isEmpty() && engine->property("url").toUrl() != url)
        return false;
    return title.isEmpty() || engine->property("title").toString() == title;
}

bool CSoakDriver::EditorShown(const QString& novelId) const
{
    // Opened, and its title reached the tab and the caption.
    const IEditPanel* panel = m_page ? m_page->EditPanel() : nullptr;
    return panel && panel->NovelId() == novelId &&
           m_frame->windowTitle() == panel->PageTitle() + QStringLiteral(" - Scribora");
}

TreeMemory CSoakDriver::Measure() const
{
    return ProcessTreeMemory::Measure(getpid(), m_settings.excluded);
}

QList<ProcessMemory> CSoakDriver::MeasureEach() const
{
    return ProcessTreeMemory::MeasureEach(getpid(), m_settings.excluded);
}

void CSoakDriver::ShowEachProcess() const
{
    // Which process grew: the ones there at the start and once settled, side by side.
    QList<pid_t> pids;
    for (const QList<ProcessMemory>* list : {&m_startEach, &m_settledEach}) {
        for (const ProcessMemory& process : *list) {
            if (!pids.contains(process.pid))
                pids.append(process.pid);
        }
    }
    const auto find = [](const QList<ProcessMemory>& list, pid_t pid) {
        for (const ProcessMemory& process : list) {
            if (process.pid == pid)
                return process;
        }
        return ProcessMemory();
    };
    for (const pid_t pid : pids) {
        const ProcessMemory a = find(m_startEach, pid);
        const ProcessMemory b = find(m_settledEach, pid);
        PrintProgress(QString::asprintf("  %s %d: PSS %.1f -> %.1f MiB, USS %.1f -> %.1f MiB",
                                        qPrintable(a.name.isEmpty() ? b.name : a.name), int(pid),
                                        Mib(a.memory.pssKib), Mib(b.memory.pssKib),
                                        Mib(a.memory.ussKib), Mib(b.memory.ussKib)));
    }
}

void CSoakDriver::Progress(const QString& label, const TreeMemory& memory) const
{
    // The heap in use tells growth of the program's own objects from the engine's and from
    // pages of files.
    const double heapMib = double(mallinfo2().uordblks) / (1024.0 * 1024.0);
    PrintProgress(QString::asprintf(
        "  %s: PSS %.1f MiB, RSS %.1f MiB, USS %.1f MiB, %d processes, program heap in use "
        "%.1f MiB (%.0f s)",
        qPrintable(label), Mib(memory.pssKib), Mib(memory.rssKib), Mib(memory.ussKib),
        memory.processes, heapMib, m_soakClock.isValid() ? m_soakClock.elapsed() / 1000.0 : 0.0));
}

void CSoakDriver::Fail(const QString& why)
{
    if (m_failed)
        return;
    m_failed = true;
    m_poll.stop();
    m_boxWatch.stop();
    m_figures << QStringLiteral("soak: FAILED, ") + why;
    PrintProgress(m_figures.last());
    emit finished(false);
}

void CSoakDriver::Finish()
{
    m_boxWatch.stop();
    ShowEachProcess();
    const int served = m_server.RequestCount(m_settings.pagePath);
    m_figures << QString::asprintf(
        "soak: process tree PSS start %.1f MiB, end %.1f MiB, ratio %.2f (processes %d -> %d; "
        "%d web page, %d blank and %d editor tabs over %d novels opened and closed in %.0f s, "
        "the web page fetched %d times)",
        Mib(m_start.pssKib), Mib(m_end.pssKib), double(m_end.pssKib) / double(m_start.pssKib),
        m_start.processes, m_end.processes, m_settings.tabs[SoakSettings::WebTab],
        m_settings.tabs[SoakSettings::BlankTab], m_settings.tabs[SoakSettings::EditorTab],
        int(m_settings.novelIds.size()), m_soakSeconds, served);
    m_figures << QString::asprintf(
        "soak-settled: process tree PSS start %.1f MiB, settled %.1f MiB, ratio %.2f (processes "
        "%d -> %d, %.0f s after the last tab with the heap trimmed; RSS %.1f -> %.1f MiB, USS "
        "%.1f -> %.1f MiB)",
        Mib(m_start.pssKib), Mib(m_settled.pssKib),
        double(m_settled.pssKib) / double(m_start.pssKib), m_start.processes, m_settled.processes,
        m_settleSeconds, Mib(m_start.rssKib), Mib(m_settled.rssKib), Mib(m_start.ussKib),
        Mib(m_settled.ussKib));
    for (int kind = 0; kind < KindCount; ++kind) {
        const int first = qMin(kProgressEvery, m_settings.tabs[kind]);
        const int repeated = m_settings.tabs[kind] - first;
        if (repeated <= 0)
            continue;
        const TreeMemory& a = m_kindFirst[kind];
        const TreeMemory& b = m_kindLast[kind];
        m_figures << QString::asprintf(
            "%s: PSS %+.1f MiB from %s tab %d to %d, %.1f KiB a tab (USS %+.1f MiB, %.1f KiB a "
            "tab; processes %d -> %d; the heap trimmed at both)",
            kKindFigures[kind], Mib(b.pssKib - a.pssKib), kKindNames[kind], first,
            m_settings.tabs[kind], double(b.pssKib - a.pssKib) / repeated, Mib(b.ussKib - a.ussKib),
            double(b.ussKib - a.ussKib) / repeated, a.processes, b.processes);
    }
    emit finished(true);
}
