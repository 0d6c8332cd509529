// Long work on a novel of 3,000 chapters (30 MB), driven through the pages as the writer drives
// it: the import dialog's preview and import, the export dialog, 小说备份 on the novel list, the
// search dialog, and the novel's 字数 when an editor page opens it. For each, the largest gap
// between two turns of the window's event loop (a timer pinging every 10 ms records them), set
// against the same operation done on the window's thread by the same library call (its gap is
// its whole time), and the operation's total time against that one's.

#include "RatioReporter.h"
#include "base/AtomicFile.h"
#include "base/BackgroundWork.h"
#include "controls/ActionListCtrl.h"
#include "novel/NovelBackup.h"
#include "novel/NovelIndex.h"
#include "novel/NovelSearch.h"
#include "novel/NovelStore.h"
#include "novel/TxtExport.h"
#include "novel/TxtImport.h"
#include "novel/WordCount.h"
#include "novelui/ExportDlg.h"
#include "novelui/ImportDlg.h"
#include "novelui/NovelEditPage.h"
#include "novelui/NovelListPage.h"
#include "novelui/SearchReplaceDlg.h"
#include "novelui/WordCountField.h"
#include "support/LibraryInputs.h"
#include "support/RecordingPageHost.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace
{

constexpr int kChapters = 3000;
constexpr qsizetype kChapterBytes = 10 * 1024;
constexpr double kGapGoalMs = 100;
constexpr double kTotalGoal = 1.1;
const QString kNovelId = QStringLiteral("2015-6-1-8-0-0-4242");

// The largest gap between two turns of the event loop while it lives.
class CGapWatch
{
public:
    CGapWatch()
    {
        m_ping.setInterval(10);
        m_ping.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ping, &QTimer::timeout, [this] { Tick(); });
        m_since.start();
        m_ping.start();
    }
    // Forgets what came before: for what a run does before the operation it times.
    void Restart()
    {
        m_largest = 0;
        m_since.restart();
    }
    // Lets a ping that is due come in, so that work done without the loop counts.
    double LargestMs()
    {
        QCoreApplication::processEvents();
        Tick();
        return m_largest / 1e6;
    }

private:
    void Tick()
    {
        m_largest = std::max(m_largest, m_since.nsecsElapsed());
        m_since.restart();
    }

    QTimer m_ping;
    QElapsedTimer m_since;
    qint64 m_largest = 0;
};

// Runs the event loop until done says so.
void WaitFor(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

struct Gaps {
    std::map<std::string, std::vector<double>> ms;
    double Median(const std::string& name) const
    {
        const auto found = ms.find(name);
        if (found == ms.end() || found->second.empty())
            return -1;
        std::vector<double> values = found->second;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
};

Gaps g_gaps;

// A run does one operation; what it prepares first it does with the timing paused and then
// restarts the watch.
using Run = std::function<void(benchmark::State&, CGapWatch&)>;

// One operation measured both ways: on the window's thread (name/window) and as the pages
// now run it (name/pages). cleanup (untimed) undoes what a run left.
void RegisterPair(const std::string& name, Run window, Run pages, std::function<void()> cleanup)
{
    const auto add = [&](const std::string& full, Run run) {
        benchmark::RegisterBenchmark(full.c_str(),
                                     [full, run, cleanup](benchmark::State& state) {
                                         for (auto _ : state) {
                                             CGapWatch watch;
                                             run(state, watch);
                                             g_gaps.ms[full].push_back(watch.LargestMs());
                                             state.PauseTiming();
                                             if (cleanup)
                                                 cleanup();
                                             state.ResumeTiming();
                                         }
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(3)
            ->Iterations(1)
            ->DisplayAggregatesOnly(true);
    };
    add(name + "/window", std::move(window));
    add(name + "/pages", std::move(pages));
}

QStringList ChapterIds(const QString& programFolder)
{
    QStringList items;
    CNovelStore(programFolder).ReadChapterList(kNovelId, items);
    QStringList ids;
    for (const QString& item : items)
        ids << item.section(u'\t', 1);
    return ids;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir folder;
    const QString home = folder.path() + u'/';
    const QString text = LibraryInputs::ChapterText(kChapterBytes);
    QDir().mkpath(home + QStringLiteral("data"));
    QDir().mkpath(home + QStringLiteral("xsdata"));
    FileResult written =
        LibraryInputs::WriteNovel(home, kNovelId, QStringLiteral("长篇"), kChapters, text, text);
    const QString row =
        QStringLiteral("长篇\t%1\t2015-06-01 08:00:00\t2015-06-01 08:00:00\t").arg(kNovelId);
    if (written)
        written =
            WriteWholeFile(home + QStringLiteral("xsdata/xs.ini"), LibraryInputs::FileBytes({row}));
    QString txt;
    for (int i = 1; i <= kChapters; ++i)
        txt += QStringLiteral("第%1章 新篇\n").arg(i) + text + u'\n';
    const QByteArray txtBytes = txt.toUtf8();
    if (!folder.isValid() || !written) {
        std::fprintf(stderr, "longwork: cannot write the novel: %s\n", qPrintable(written.message));
        return 1;
    }
    const QByteArray index = LibraryInputs::FileBytes({row});
    const QStringList ids = ChapterIds(home);
    RecordingPageHost host;
    auto* list = new CNovelListPage(home, &host, &host.window);
    list->InitNovelList();
    host.listPanel = list;
    // Every novel but the fixture goes, and the index is the fixture's alone again.
    const auto resetLibrary = [&] {
        for (const QString& id :
             QDir(home + QStringLiteral("xsdata")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (id != kNovelId)
                CNovelStore(home).DeleteNovelFolder(id);
        }
        WriteWholeFile(home + QStringLiteral("xsdata/xs.ini"), index);
        list->Index().LoadNovelIndex();
    };

    RegisterPair(
        "import-preview",
        [&](benchmark::State&, CGapWatch&) {
            QString decoded;
            TxtImport::Decode(txtBytes, TxtImport::DetectEncoding(txtBytes), decoded);
            // What the dialog's preview shows: each chapter's name and 字数 in its list.
            QStringList rows;
            for (const auto& chapter : TxtImport::SplitChapters(decoded))
                rows << QStringLiteral("%1  (%2 字)")
                            .arg(chapter.name)
                            .arg(WordCount::Count(chapter.text, WordCount::Rule::NonBlank));
            QListWidget list;
            list.setUniformItemSizes(true);
            list.addItems(rows);
        },
        [&](benchmark::State&, CGapWatch&) {
            CImportDlg dialog(home, list->Index(), QStringLiteral("/x/新篇.txt"), txtBytes);
            WaitFor([&] { return !dialog.Working(); });
        },
        {});
    QString decoded;
    TxtImport::Decode(txtBytes, TxtImport::DetectEncoding(txtBytes), decoded);
    const auto chapters = TxtImport::SplitChapters(decoded);
    RegisterPair(
        "import",
        [&](benchmark::State&, CGapWatch&) {
            CNovelStore store(home);
            TxtImport::AddNovel(store, list->Index(), QStringLiteral("新篇"), chapters);
        },
        [&](benchmark::State& state, CGapWatch& watch) {
            // The preview is its own figure above; this is the import itself.
            state.PauseTiming();
            CImportDlg dialog(home, list->Index(), QStringLiteral("/x/新篇.txt"), txtBytes);
            WaitFor([&] { return !dialog.Working(); });
            state.ResumeTiming();
            watch.Restart();
            bool done = false;
            QObject::connect(&dialog, &CImportDlg::importDone, [&] { done = true; });
            dialog.Import();
            WaitFor([&] { return done; });
        },
        resetLibrary);
    const QString out = home + QStringLiteral("out.txt");
    RegisterPair(
        "export",
        [&](benchmark::State&, CGapWatch&) {
            QByteArray bytes;
            TxtExport::ExportNovel(CNovelStore(home), kNovelId, {}, {}, bytes);
            WriteWholeFile(out, bytes);
        },
        [&](benchmark::State&, CGapWatch&) {
            CExportDlg dialog(home, kNovelId, {});
            dialog.FileBox()->setText(out);
            bool done = false;
            QObject::connect(&dialog, &CExportDlg::exportDone, [&] { done = true; });
            dialog.Export();
            WaitFor([&] { return done; });
        },
        [&] { QFile::remove(out); });
    RegisterPair(
        "backup",
        [&](benchmark::State&, CGapWatch&) {
            CNovelStore store(home);
            NovelBackup::BackupNovel(list->Index(), store, 0);
        },
        [&](benchmark::State&, CGapWatch&) {
            list->List()->selectRow(0);
            list->BackupNovel();
            WaitFor([&] { return !list->BackupWork()->IsRunning(); });
        },
        resetLibrary);
    // Found nowhere: the figure is the search, not the list of its results.
    const SearchOptions pattern{QStringLiteral("乗风破浪"), false, false, false};
    RegisterPair(
        "search",
        [&](benchmark::State&, CGapWatch&) {
            const auto hits = CNovelSearch(pattern).SearchNovel(CNovelStore(home), kNovelId, {});
            benchmark::DoNotOptimize(hits);
        },
        [&](benchmark::State& state, CGapWatch& watch) {
            state.PauseTiming();
            CNovelEditPage page(home, &host, nullptr, &host.window);
            page.HandleCommand(QStringLiteral("edit\t") + kNovelId + QStringLiteral("\t\t"));
            WaitFor([&] { return !page.findChild<CWordCountField*>()->CountingNovel(); });
            CSearchReplaceDlg* dialog = page.ShowSearchDialog();
            dialog->findChild<QLineEdit*>(QStringLiteral("find"))->setText(pattern.pattern);
            state.ResumeTiming();
            watch.Restart();
            dialog->FindAll();
            WaitFor([&] { return !dialog->Searching(); });
        },
        {});
    RegisterPair(
        "open-count",
        [&](benchmark::State&, CGapWatch&) {
            // The page opened, its other chapters counted on the window's thread.
            CNovelEditPage page(home, &host, nullptr, &host.window);
            page.HandleCommand(QStringLiteral("edit\t") + kNovelId + QStringLiteral("\t\t"));
            const auto counts = WordCount::CountChapters(CNovelStore(home), kNovelId, ids,
                                                         WordCount::Rule::NonBlank);
            benchmark::DoNotOptimize(counts);
        },
        [&](benchmark::State&, CGapWatch&) {
            CNovelEditPage page(home, &host, nullptr, &host.window);
            page.HandleCommand(QStringLiteral("edit\t") + kNovelId + QStringLiteral("\t\t"));
            WaitFor([&] { return !page.findChild<CWordCountField*>()->CountingNovel(); });
        },
        {});

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name :
         {"import-preview", "import", "export", "backup", "search", "open-count"}) {
        const std::string window = std::string(name) + "/window";
        const std::string pages = std::string(name) + "/pages";
        const double windowSeconds = reporter.Seconds(window);
        const double pagesSeconds = reporter.Seconds(pages);
        const double gap = g_gaps.Median(pages);
        const double windowGap = g_gaps.Median(window);
        if (windowSeconds <= 0 || pagesSeconds <= 0 || gap < 0)
            continue;
        const double total = pagesSeconds / windowSeconds;
        std::printf("longwork-%s: largest event-loop gap %.0f ms against %.0f ms on the window's "
                    "thread, ratio %.3f (goal <= %.0f ms, %s); total %.0f ms against %.0f ms, "
                    "ratio %.2f (goal <= %.1fx, %s)\n",
                    name, gap, windowGap, gap / windowGap, kGapGoalMs,
                    gap <= kGapGoalMs ? "met" : "MISSED", pagesSeconds * 1e3, windowSeconds * 1e3,
                    total, kTotalGoal, total <= kTotalGoal ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
