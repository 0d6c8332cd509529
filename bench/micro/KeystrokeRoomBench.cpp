// A keystroke in the writing room against the same keystroke in the editor page: two pages on
// the same 1 MB chapter, one shown in the room, the other on the page with its text box at the
// room column's size, typed in turns in the same run (goal <= 1.1x). The room shows the page's
// own text box, so typing must cost what it costs on the page; the room adds only its progress,
// counted once typing pauses.

#include "RatioReporter.h"
#include "base/FileResult.h"
#include "novel/RoomSettings.h"
#include "novelui/ChapterStatusLine.h"
#include "novelui/NovelEditPage.h"
#include "novelui/WritingRoom.h"
#include "support/LibraryInputs.h"
#include "support/RecordingPageHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace
{

constexpr double kKeystrokeGoal = 1.1;
constexpr qsizetype kChapterBytes = 1024 * 1024;
const QString kRoomId = QStringLiteral("2014-5-3-9-7-21-18467");
const QString kPageId = QStringLiteral("2014-5-3-9-7-22-18468");

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A keystroke as the writer sees it: the event, what the page does for it, the box painted.
void Keystroke(QPlainTextEdit* box, int turn)
{
    if (turn % 2 == 0) {
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("字"));
        QCoreApplication::sendEvent(box, &commit);
    } else {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &release);
    }
    box->viewport()->repaint();
    QCoreApplication::processEvents();
}

std::unique_ptr<CNovelEditPage> OpenPage(const QString& folder, RecordingPageHost& host,
                                         const QString& id)
{
    auto page = std::make_unique<CNovelEditPage>(folder, &host, nullptr, nullptr);
    page->resize(1040, 700);
    page->show();
    page->HandleCommand(QStringLiteral("edit\t") + id + QStringLiteral("\t\t"));
    QElapsedTimer clock;
    clock.start();
    while (page->findChild<CChapterStatusLine*>(QStringLiteral("statusLine"))->Counting() &&
           clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return page;
}

// The caret at the end of a paragraph in the middle of the chapter.
void PlaceCaret(QPlainTextEdit* box)
{
    QTextCursor cursor(box->document()->findBlockByNumber(box->document()->blockCount() / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
    QApplication::processEvents();
}

// The two boxes typed in turns and in alternating order, each timed in CPU time of this thread;
// each repetition keeps its ratio, the figure is their median.
struct PairedTyping {
    QPlainTextEdit* page;
    QPlainTextEdit* room;
    std::vector<double> ratios;
    double pageSeconds = 0;
    double roomSeconds = 0;
    qint64 keystrokes = 0;

    void Run(benchmark::State& state)
    {
        double pageRun = 0;
        double roomRun = 0;
        qint64 count = 0;
        for (auto _ : state) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool inRoom = (turn == 0) == (count % 2 == 0);
                const double begin = ThreadCpuSeconds();
                Keystroke(inRoom ? room : page, int(count));
                (inRoom ? roomRun : pageRun) += ThreadCpuSeconds() - begin;
            }
            ++count;
        }
        if (pageRun > 0)
            ratios.push_back(roomRun / pageRun);
        pageSeconds += pageRun;
        roomSeconds += roomRun;
        keystrokes += count;
        state.counters["page_ms"] = count ? pageRun * 1e3 / double(count) : 0;
        state.counters["room_ms"] = count ? roomRun * 1e3 / double(count) : 0;
    }

    void Print()
    {
        if (ratios.empty() || keystrokes == 0)
            return;
        std::sort(ratios.begin(), ratios.end());
        const double ratio = ratios[ratios.size() / 2];
        std::printf("keystroke-room: keystroke in a 1 MB chapter, CPU %.3f ms in the writing room "
                    "against %.3f ms on the editor page, ratio %.3f (goal <= %gx, %s)\n",
                    roomSeconds * 1e3 / double(keystrokes), pageSeconds * 1e3 / double(keystrokes),
                    ratio, kKeystrokeGoal, ratio <= kKeystrokeGoal ? "met" : "MISSED");
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QString programFolder = folder.path() + u'/';
    const QString chapter = LibraryInputs::ChapterText(kChapterBytes);
    for (const QString& id : {kRoomId, kPageId}) {
        if (const FileResult written =
                LibraryInputs::WriteNovel(programFolder, id, QStringLiteral("长篇"), 1, chapter);
            !written) {
            std::fprintf(stderr, "keyroom: cannot write the inputs: %s\n",
                         qPrintable(written.message));
            return 1;
        }
    }
    RecordingPageHost host;
    auto roomPage = OpenPage(programFolder, host, kRoomId);
    auto page = OpenPage(programFolder, host, kPageId);
    auto* roomBox = roomPage->findChild<QPlainTextEdit*>(QStringLiteral("chapterText"));
    auto* pageBox = page->findChild<QPlainTextEdit*>(QStringLiteral("chapterText"));
    CWritingRoom* room = roomPage->OpenWritingRoom(RoomSettings());
    if (!room)
        return 1;
    QApplication::processEvents();
    // The page's box at the room box's size, so both lay out and paint the same lines.
    page->resize(page->width() + roomBox->width() - pageBox->width(),
                 page->height() + roomBox->height() - pageBox->height());
    QApplication::processEvents();
    PlaceCaret(roomBox);
    PlaceCaret(pageBox);
    std::printf("boxes: room %dx%d, page %dx%d\n", roomBox->width(), roomBox->height(),
                pageBox->width(), pageBox->height());

    PairedTyping typing{pageBox, roomBox};
    benchmark::RegisterBenchmark("keystroke-room/paired",
                                 [&](benchmark::State& state) { typing.Run(state); })
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(9)
        ->DisplayAggregatesOnly(true);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    typing.Print();
    room->LeaveNow();
    benchmark::Shutdown();
    return 0;
}
