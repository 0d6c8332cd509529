// A keystroke in a 1 MB chapter in a QPlainTextEdit with typewriter scrolling on, against the
// same keystroke in a box as it is without it, typed in turns in the same run: centring the
// caret's line lays out only the blocks around it, so typing must cost about the same (goal
// <= 1.1x). Typed is what a writer types: Chinese committed by an input method, marks and
// Enter, so the text scrolls at each new line. A second figure moves the caret up
// and down a line, each move centring the text again.

#include "PairedKeystrokes.h"
#include "RatioReporter.h"
#include "novelui/TypewriterScroll.h"
#include "support/LibraryInputs.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>
#include <memory>

using namespace PairedKeystrokes;

namespace
{

constexpr double kKeystrokeGoal = 1.1;
// Each move scrolls the whole text a line, where the box without the switch only moves its
// caret: a line laid out and the page blitted more.
constexpr double kMoveGoal = 1.3;

std::unique_ptr<QPlainTextEdit> MakeBox(const QString& chapter, bool typewriterOn)
{
    auto box = std::make_unique<QPlainTextEdit>();
    ShowWithCaretInMiddle(box.get(), chapter);
    if (typewriterOn)
        (new CTypewriterScroll(box.get()))->SetOn(true);
    QApplication::processEvents();
    return box;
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
    const QString chapter = LibraryInputs::ChapterText(1024 * 1024);
    // Paragraphs as long as the chapter's, so that both boxes show as much text: the one with
    // the switch shows the chapter below the caret, the other the lines typed above it.
    const QList<Stroke> writing{Commit("清晨的山雾还没有散尽"),
                                Key(","),
                                Commit("林远背着竹篓走上石阶"),
                                Key("."),
                                Commit("他回头问道师兄今天还要去后山吗"),
                                Key("?"),
                                Commit("远处传来钟声一下又一下"),
                                Key(","),
                                Commit("惊起了竹林里的一群白鹭"),
                                Key("."),
                                Commit("他停下脚步望着山下的小镇"),
                                Key(","),
                                Commit("想起了三年前离家的那个早晨"),
                                Key("."),
                                Enter()};
    const QList<Stroke> moving{Stroke{QString(), Qt::Key_Up}, Stroke{QString(), Qt::Key_Down}};

    std::unique_ptr<QPlainTextEdit> boxes[2][2];
    for (int on = 0; on < 2; ++on) {
        for (int kind = 0; kind < 2; ++kind)
            boxes[on][kind] = MakeBox(chapter, on == 1);
    }
    PairedTyping typing{boxes[0][0].get(), boxes[1][0].get(), writing};
    PairedTyping movingCaret{boxes[0][1].get(), boxes[1][1].get(), moving};
    benchmark::RegisterBenchmark("keystroke/paired", [&](benchmark::State& state) {
        typing.Run(state);
    })->Apply(Configure);
    benchmark::RegisterBenchmark("move/paired", [&](benchmark::State& state) {
        movingCaret.Run(state);
    })->Apply(Configure);

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    typing.Print("keystroke-typewriter", "keystroke in a 1 MB chapter with typewriter scrolling",
                 "with it on", "off", kKeystrokeGoal);
    movingCaret.Print("move-typewriter", "caret up and down a line in a 1 MB chapter",
                      "with typewriter scrolling on", "off", kMoveGoal);
    benchmark::Shutdown();
    return 0;
}
