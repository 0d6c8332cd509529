// A keystroke in the writing room against the same keystroke in the editor page: two pages on
// the same 1 MB chapter, one shown in the room, the other on the page with its text box at the
// room column's size, typed in turns in the same run (goal <= 1.1x). The room shows the page's
// own text box, so typing must cost what it costs on the page; the room adds only its progress,
// counted once typing pauses.

#include "PairedKeystrokes.h"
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
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace PairedKeystrokes;

namespace
{

constexpr double kKeystrokeGoal = 1.1;
constexpr qsizetype kChapterBytes = 1024 * 1024;
const QString kRoomId = QStringLiteral("2014-5-3-9-7-21-18467");
const QString kPageId = QStringLiteral("2014-5-3-9-7-22-18468");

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

    // A character typed and taken away again, so the chapter keeps its size however long it runs.
    PairedTyping typing(pageBox, roomBox, {Commit("字"), Stroke{QString(), Qt::Key_Backspace}});
    benchmark::RegisterBenchmark("keystroke-room/paired", [&](benchmark::State& state) {
        typing.Run(state);
    })->Apply(Configure);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    typing.Print("keystroke-room", "keystroke in a 1 MB chapter", "in the writing room",
                 "on the editor page", kKeystrokeGoal);
    room->LeaveNow();
    benchmark::Shutdown();
    return 0;
}
