// The novel pages, offscreen and in process, each against a baseline measured in the same run:
// a keystroke in the editor page on a 1 MB chapter against the same on a 10 KB chapter, opening
// a novel of 5,000 chapters against reading and decoding the two files it needs (to the painted
// editor, and on to the status line's exact count of wrapped lines) and against a bare
// QPlainTextEdit of the same size reading, decoding, taking and painting its first chapter, and
// paging through a library of 10,000 novels in the novel list against a plain QTableView over the
// same model.

#include "RatioReporter.h"
#include "base/AtomicFile.h"
#include "base/TextCodec.h"
#include "controls/ActionListCtrl.h"
#include "novel/ChapterItem.h"
#include "novel/NovelIndex.h"
#include "novel/NovelStore.h"
#include "novelui/ChapterStatusLine.h"
#include "novelui/NovelEditPage.h"
#include "novelui/NovelListPage.h"
#include "support/LibraryInputs.h"
#include "support/RecordingPageHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace
{

constexpr qsizetype kLargeChapter = 1024 * 1024;
constexpr qsizetype kSmallChapter = 10 * 1024;
constexpr int kOpenChapters = 5000;
constexpr int kNovels = 10000;
constexpr double kKeystrokeGoal = 2.0;
constexpr double kOpenGoal = 3.0;
constexpr double kOpenBoxGoal = 1.5;
constexpr double kOpenCountedGoal = 6.0;
constexpr double kListGoal = 1.5;
// The editor page as it sits in the default window, and the main page's list beside the web
// column.
constexpr QSize kPageSize(1040, 700);
constexpr QSize kListPageSize(840, 700);
constexpr int kColumnWidths[CNovelIndex::kColumnCount] = {250, 80, 80, 40, 80, 80};

const QString kLargeId = QStringLiteral("2014-5-3-9-7-21-18467");
const QString kSmallId = QStringLiteral("2014-5-3-9-7-22-18468");
const QString kOpenId = QStringLiteral("2014-5-3-9-7-23-18469");

void Configure(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);
}

QString EditCommand(const QString& id)
{
    return QStringLiteral("edit\t") + id + QStringLiteral("\t\t");
}

// Counts the paints of a widget, so that a benchmark can check that it timed a repaint.
class CPaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// A key pressed and released as the keyboard delivers it to the focused widget.
void KeyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

// The status line may finish counting a long chapter's lines after the chapter is shown.
void WaitForStatusLine(CNovelEditPage* page)
{
    QElapsedTimer clock;
    clock.start();
    while (page->findChild<CChapterStatusLine*>(QStringLiteral("statusLine"))->Counting() &&
           clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// An editor page on a shown top-level, as the program makes it: shown, then given its command.
std::unique_ptr<CNovelEditPage> OpenPage(const QString& folder, RecordingPageHost& host,
                                         const QString& id)
{
    auto page = std::make_unique<CNovelEditPage>(folder, &host, nullptr, nullptr);
    page->resize(kPageSize);
    page->show();
    page->HandleCommand(EditCommand(id));
    QCoreApplication::processEvents();
    WaitForStatusLine(page.get());
    return page;
}

// One keystroke that adds a character and one that takes it away again, each with what the
// page does for it (change tracking, the status line's schedule) and the repaint that follows;
// the chapter keeps its size however long the benchmark runs.
void TypeAndErase(QPlainTextEdit* text)
{
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("字"));
    QCoreApplication::sendEvent(text, &commit);
    QCoreApplication::processEvents();
    KeyClick(text, Qt::Key_Backspace);
    QCoreApplication::processEvents();
}

void RegisterKeystroke(const char* name, const QString& folder, const QString& id)
{
    benchmark::RegisterBenchmark(name, [folder, id](benchmark::State& state) {
        RecordingPageHost host;
        const auto page = OpenPage(folder, host, id);
        QPlainTextEdit* text = page->findChild<QPlainTextEdit*>(QStringLiteral("chapterText"));
        text->setFocus();
        text->moveCursor(QTextCursor::Start);
        QCoreApplication::processEvents();
        for (auto _ : state)
            TypeAndErase(text);
        state.SetItemsProcessed(state.iterations() * 2);
    })->Apply(Configure);
}

// Opens the novel in a new page, timing the command and the paint that follows; untilCounted
// goes on until the status line has counted the chapter's wrapped lines.
void TimeOpen(benchmark::State& state, const QString& folder, bool untilCounted)
{
    RecordingPageHost host;
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<CNovelEditPage>(folder, &host, nullptr, nullptr);
        page->resize(kPageSize);
        page->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        page->HandleCommand(EditCommand(kOpenId));
        // The editor is ready once the chapter is on screen.
        QCoreApplication::processEvents();
        if (untilCounted)
            WaitForStatusLine(page.get());
        state.PauseTiming();
        WaitForStatusLine(page.get());
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void RegisterOpen(const QString& folder)
{
    benchmark::RegisterBenchmark("open/HandleCommand", [folder](benchmark::State& state) {
        TimeOpen(state, folder, false);
    })->Apply(Configure);
    benchmark::RegisterBenchmark("open/StatusCounted", [folder](benchmark::State& state) {
        TimeOpen(state, folder, true);
    })->Apply(Configure);

    const QString novelFolder = CNovelStore(folder).NovelFolder(kOpenId);
    benchmark::RegisterBenchmark("open/BareBox", [novelFolder](benchmark::State& state) {
        const QString listPath = novelFolder + QStringLiteral("sectionlist.ini");
        QByteArray bytes;
        ReadWholeFile(listPath, bytes, Links::Refuse);
        const QString list = TextCodec::Decode(bytes);
        const QString chapterPath = novelFolder + QStringLiteral("sec_") +
                                    ChapterItem::Id(list.left(list.indexOf(u'\r'))) +
                                    QStringLiteral(".ini");
        for (auto _ : state) {
            state.PauseTiming();
            auto box = std::make_unique<QPlainTextEdit>();
            box->resize(kPageSize);
            box->show();
            QCoreApplication::processEvents();
            state.ResumeTiming();
            ReadWholeFile(chapterPath, bytes, Links::Refuse);
            box->setPlainText(TextCodec::FromCrLf(TextCodec::Decode(bytes)));
            QCoreApplication::processEvents();
            state.PauseTiming();
            box.reset();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    })->Apply(Configure);
    benchmark::RegisterBenchmark("open/ReadAndDecode", [novelFolder](benchmark::State& state) {
        const QString listPath = novelFolder + QStringLiteral("sectionlist.ini");
        for (auto _ : state) {
            QByteArray bytes;
            ReadWholeFile(listPath, bytes, Links::Refuse);
            const QString list = TextCodec::Decode(bytes);
            const QString first = ChapterItem::Id(list.left(list.indexOf(u'\r')));
            ReadWholeFile(novelFolder + QStringLiteral("sec_") + first + QStringLiteral(".ini"),
                          bytes, Links::Refuse);
            QString chapter = TextCodec::Decode(bytes);
            benchmark::DoNotOptimize(chapter);
        }
    })->Apply(Configure);
}

// Pages down through the whole list with the keyboard, adding the next row to the selection on
// each page, and lets the view repaint; back to the top, with the clock stopped, at the end.
void PageThrough(benchmark::State& state, QTableView* view)
{
    view->setFocus();
    KeyClick(view, Qt::Key_Home);
    QCoreApplication::processEvents();
    const int last = view->model()->rowCount() - 2;
    for (auto _ : state) {
        KeyClick(view, Qt::Key_PageDown);
        KeyClick(view, Qt::Key_Down, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        if (view->currentIndex().row() >= last) {
            state.PauseTiming();
            KeyClick(view, Qt::Key_Home);
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
}

// The novel list as the main page shows it beside the web column, with the library loaded.
std::unique_ptr<CNovelListPage> ShowListPage(const QString& folder, RecordingPageHost& host)
{
    auto page = std::make_unique<CNovelListPage>(folder, &host, nullptr);
    page->resize(kListPageSize);
    page->show();
    page->InitNovelList();
    QCoreApplication::processEvents();
    return page;
}

void RegisterList(const QString& folder, int& rowsPerPage)
{
    benchmark::RegisterBenchmark("list/NovelListPage", [folder](benchmark::State& state) {
        RecordingPageHost host;
        const auto page = ShowListPage(folder, host);
        PageThrough(state, page->List());
    })->Apply(Configure);

    const QString indexPath = folder + QStringLiteral("xsdata/xs.ini");
    benchmark::RegisterBenchmark("list/QTableView", [indexPath](benchmark::State& state) {
        CNovelIndex index(indexPath);
        index.LoadNovelIndex();
        // What the novel list sets up besides its drawing: the same rows, columns and
        // selection, so that only the delegate and the widget around the list differ.
        QTableView view;
        view.setModel(&index);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.verticalHeader()->hide();
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->setDefaultSectionSize(CActionListCtrl::kRowHeight);
        for (int i = 0; i < CNovelIndex::kColumnCount; ++i)
            view.horizontalHeader()->resizeSection(i, kColumnWidths[i]);
        view.resize(kListPageSize - QSize(10, 37));
        view.show();
        QCoreApplication::processEvents();
        PageThrough(state, &view);
    })->Apply(Configure);

    // How many rows one page step moves, for the figure.
    RecordingPageHost host;
    rowsPerPage =
        ShowListPage(folder, host)->List()->viewport()->height() / CActionListCtrl::kRowHeight;
}

// Everything timed must really happen: the chapter shown whole, a keystroke reaching the text
// and a repaint following it, and no message box (which would wait for a click forever).
bool PagesWork(const QString& folder, const QString& largeText)
{
    RecordingPageHost host;
    const auto page = OpenPage(folder, host, kLargeId);
    QPlainTextEdit* text = page->findChild<QPlainTextEdit*>(QStringLiteral("chapterText"));
    if (text->toPlainText() != largeText) {
        std::fprintf(stderr, "pages: the 1 MB chapter did not open as written\n");
        return false;
    }
    CPaintCounter counter;
    text->viewport()->installEventFilter(&counter);
    text->setFocus();
    text->moveCursor(QTextCursor::Start);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("字"));
    QCoreApplication::sendEvent(text, &commit);
    QCoreApplication::processEvents();
    if (!text->toPlainText().startsWith(QStringLiteral("字")) || page->EditCount() != 1 ||
        counter.paints == 0) {
        std::fprintf(stderr, "pages: a keystroke did not reach the text, the edit counter or the "
                             "screen\n");
        return false;
    }
    return true;
}

struct Figure {
    const char* label;
    const char* ours;
    const char* baseline;
    // Each iteration of the keystroke benchmarks is two keystrokes.
    double scale;
    double goal;
    int digits;
    QByteArray what;
};

void PrintRatio(const CRatioReporter& reporter, const Figure& f)
{
    const double oursSeconds = reporter.Seconds(f.ours) * f.scale;
    const double baselineSeconds = reporter.Seconds(f.baseline) * f.scale;
    if (oursSeconds <= 0 || baselineSeconds <= 0)
        return;
    const double ratio = oursSeconds / baselineSeconds;
    const double cpuRatio = reporter.CpuSeconds(f.ours) / reporter.CpuSeconds(f.baseline);
    std::printf("%s: %s %.*f ms, %s %.*f ms (%s), ratio %.2f (goal <= %.1fx, %s; in CPU time "
                "ratio %.2f)\n",
                f.label, f.ours, f.digits, oursSeconds * 1e3, f.baseline, f.digits,
                baselineSeconds * 1e3, f.what.constData(), ratio, f.goal,
                ratio <= f.goal ? "met" : "MISSED", cpuRatio);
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
    if (!folder.isValid()) {
        std::fprintf(stderr, "pages: cannot create a temporary folder\n");
        return 1;
    }
    const QString programFolder = folder.path() + u'/';
    const QString largeText = LibraryInputs::ChapterText(kLargeChapter);
    FileResult written =
        LibraryInputs::WriteNovel(programFolder, kLargeId, QStringLiteral("大章节"), 1, largeText);
    if (written)
        written = LibraryInputs::WriteNovel(programFolder, kSmallId, QStringLiteral("小章节"), 1,
                                            LibraryInputs::ChapterText(kSmallChapter));
    if (written)
        written = LibraryInputs::WriteNovel(programFolder, kOpenId, QStringLiteral("长篇"),
                                            kOpenChapters, largeText);
    if (written)
        written = WriteWholeFile(programFolder + QStringLiteral("xsdata/xs.ini"),
                                 LibraryInputs::FileBytes(LibraryInputs::IndexLines(kNovels)));
    if (!written) {
        std::fprintf(stderr, "pages: cannot write the inputs: %s\n", qPrintable(written.message));
        return 1;
    }
    if (!PagesWork(programFolder, largeText))
        return 1;

    RegisterKeystroke("keystroke/Chapter1MB", programFolder, kLargeId);
    RegisterKeystroke("keystroke/Chapter10KB", programFolder, kSmallId);
    RegisterOpen(programFolder);
    int rowsPerPage = 0;
    RegisterList(programFolder, rowsPerPage);

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter, {"keystroke", "keystroke/Chapter1MB", "keystroke/Chapter10KB", 0.5,
                          kKeystrokeGoal, 3,
                          "one keystroke in the editor page with its change tracking, status "
                          "line and repaint"});
    PrintRatio(reporter, {"open", "open/HandleCommand", "open/ReadAndDecode", 1, kOpenGoal, 1,
                          "command to the editor painted, against reading and decoding the "
                          "chapter list and the first chapter; 5000 chapters, the first 1 MB"});
    PrintRatio(reporter, {"open-box", "open/HandleCommand", "open/BareBox", 1, kOpenBoxGoal, 1,
                          "command to the editor painted, against a bare QPlainTextEdit reading, "
                          "decoding, taking and painting the same 1 MB first chapter"});
    // The exact count of wrapped lines runs in slices after the editor is painted; it follows
    // the open within a few times its time.
    PrintRatio(reporter,
               {"open-counted", "open/StatusCounted", "open/HandleCommand", 1, kOpenCountedGoal, 1,
                "command to the status line's exact count of the first chapter's "
                "wrapped lines (1 MB), against the command to the editor painted"});
    PrintRatio(reporter,
               {"novel-list", "list/NovelListPage", "list/QTableView", 1, kListGoal, 2,
                QByteArray::number(kNovels) + " novels, a page of " +
                    QByteArray::number(rowsPerPage) + " rows: page down, shift+down, repaint"});
    benchmark::Shutdown();
    return 0;
}
