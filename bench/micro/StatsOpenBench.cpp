// 写作统计 opened over a log of three years (about 10,000 sessions, written out session by
// session, the heaviest form the reader meets) to the first paint of every chart, against
// reading and parsing the same log. With --screenshot=PATH it instead saves a picture of the
// window over a year's realistic log and a novel, for a look at the layout.

#include "RatioReporter.h"
#include "base/AtomicFile.h"
#include "base/BackgroundWork.h"
#include "novel/DailyGoal.h"
#include "novel/NovelIndex.h"
#include "novel/WritingLog.h"
#include "novelui/StatsChart.h"
#include "novelui/WritingStatsDlg.h"
#include "support/LibraryInputs.h"
#include "support/WritingLogInputs.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

namespace
{

constexpr int kDays = 3 * 365;
constexpr int kSessionsPerDay = 10;
constexpr double kGoal = 3.0;
constexpr QSize kWindowSize(1200, 860);
const QDate kToday(2026, 3, 10);

void Configure(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
}

// Counts the paints each chart of a window receives.
class CPaintCounter : public QObject
{
public:
    int charts = 0;
    QSet<QObject*> painted;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted.insert(watched);
        return QObject::eventFilter(watched, event);
    }
};

// Shows the window and returns once every chart has painted (or after a generous bound).
bool ShowUntilPainted(CWritingStatsDlg& dialog)
{
    CPaintCounter counter;
    const QList<CStatsChart*> charts = dialog.findChildren<CStatsChart*>();
    for (CStatsChart* chart : charts)
        chart->installEventFilter(&counter);
    dialog.resize(kWindowSize);
    dialog.show();
    QElapsedTimer waited;
    waited.start();
    while (counter.painted.size() < charts.size() && waited.elapsed() < 10000)
        QCoreApplication::processEvents();
    return counter.painted.size() == charts.size();
}

FileResult WriteInputs(const QString& home, int days, int perDay, bool withNovel)
{
    QDir().mkpath(home + QStringLiteral("data"));
    QDir().mkpath(home + QStringLiteral("xsdata"));
    const QString novel = LibraryInputs::NovelId();
    CWritingLog::Contents contents;
    contents.sessions = WritingLogInputs::Sessions(
        kToday, days, perDay, {novel, QStringLiteral("2023-7-1-20-15-3-4411")});
    GoalSettings goal;
    goal.wordsPerDay = 4000;
    FileResult written = goal.Write(home);
    if (written)
        written = WriteTextFile(CWritingLog(home).Path(), CWritingLog::Format(contents));
    if (written && withNovel) {
        written = LibraryInputs::WriteNovel(home, novel, QStringLiteral("长夜将明"), 180,
                                            LibraryInputs::ChapterText(9000),
                                            LibraryInputs::ChapterText(7000));
        CNovelIndex index(home + QStringLiteral("xsdata/xs.ini"));
        if (written)
            written = index.LoadNovelIndex();
        if (written)
            written = index.AddNovelRow(QStringLiteral("长夜将明"), novel);
    }
    return written;
}

int Screenshot(const QString& path)
{
    QTemporaryDir folder;
    const QString home = folder.path() + u'/';
    if (const FileResult written = WriteInputs(home, 400, 2, true); !written) {
        std::fprintf(stderr, "stats-open: cannot write the inputs: %s\n",
                     qPrintable(written.message));
        return 1;
    }
    CWritingStatsDlg dialog(home, nullptr, kToday);
    ShowUntilPainted(dialog);
    QElapsedTimer waited;
    waited.start();
    while (dialog.LengthWork()->IsRunning() && waited.elapsed() < 20000)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    dialog.grab().save(&buffer, "PNG");
    const FileResult saved = WriteWholeFile(path, bytes);
    if (!saved)
        std::fprintf(stderr, "stats-open: %s\n", qPrintable(saved.message));
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QString screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--screenshot=", 13) == 0) {
            screenshot = QString::fromLocal8Bit(argv[i] + 13);
            std::memmove(argv + i, argv + i + 1, sizeof(char*) * (argc - i));
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!screenshot.isEmpty())
        return Screenshot(screenshot);

    QTemporaryDir folder;
    const QString home = folder.path() + u'/';
    if (const FileResult written = WriteInputs(home, kDays, kSessionsPerDay, false);
        !folder.isValid() || !written) {
        std::fprintf(stderr, "stats-open: cannot write the inputs: %s\n",
                     qPrintable(written.message));
        return 1;
    }
    CWritingLog::Contents contents;
    CWritingLog(home).Read(contents);
    const qsizetype sessions = contents.sessions.size();

    bool allPainted = true;
    benchmark::RegisterBenchmark("stats-open/Window", [&](benchmark::State& state) {
        for (auto _ : state) {
            CWritingStatsDlg dialog(home, nullptr, kToday);
            allPainted = ShowUntilPainted(dialog) && allPainted;
            state.PauseTiming();
            dialog.close();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    })->Apply(Configure);
    benchmark::RegisterBenchmark("stats-open/ReadLog", [&](benchmark::State& state) {
        for (auto _ : state) {
            CWritingLog::Contents read;
            CWritingLog(home).Read(read);
            benchmark::DoNotOptimize(read);
        }
    })->Apply(Configure);

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!allPainted) {
        std::fprintf(stderr, "stats-open: a chart was not painted\n");
        return 1;
    }
    const double ours = reporter.Seconds("stats-open/Window");
    const double baseline = reporter.Seconds("stats-open/ReadLog");
    if (ours > 0 && baseline > 0) {
        const double ratio = ours / baseline;
        std::printf("stats-open: stats-open/Window %.1f ms, stats-open/ReadLog %.1f ms (写作统计 "
                    "to every chart painted, against reading and parsing the log of %lld "
                    "sessions), ratio %.2f (goal <= %.1fx, %s; in CPU time ratio %.2f)\n",
                    ours * 1e3, baseline * 1e3, static_cast<long long>(sessions), ratio, kGoal,
                    ratio <= kGoal ? "met" : "MISSED",
                    reporter.CpuSeconds("stats-open/Window") /
                        reporter.CpuSeconds("stats-open/ReadLog"));
    }
    benchmark::Shutdown();
    return 0;
}
