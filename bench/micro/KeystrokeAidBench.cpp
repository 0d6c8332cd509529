// A keystroke in a 1 MB chapter in a QPlainTextEdit with every writing aid on (pairs, width,
// indent), against the same keystroke in a box with every aid off, typed in turns in the same
// run: the aids read only the text around the caret, so typing must cost about the same (goal
// <= 1.1x). Typed is what a writer types: Chinese committed by an input method, the marks
// between, a quotation and Enter. A second figure types a Chinese character and a mark the aids
// change, over and over.

#include "PairedKeystrokes.h"
#include "RatioReporter.h"
#include "novel/WritingAidSettings.h"
#include "novelui/PunctuationTyping.h"
#include "support/LibraryInputs.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>
#include <memory>

using namespace PairedKeystrokes;

namespace
{

constexpr double kKeystrokeGoal = 1.1;

// A box with the chapter, shown, the caret at the end of a paragraph in its middle.
std::unique_ptr<QPlainTextEdit> MakeBox(const QString& chapter, bool aidsOn)
{
    auto box = std::make_unique<QPlainTextEdit>();
    auto* typing = new CPunctuationTyping(box.get());
    WritingAidSettings settings;
    settings.pairs = settings.width = settings.indent = aidsOn;
    typing->SetSettings(settings);
    ShowWithCaretInMiddle(box.get(), chapter);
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
    // Sentences with a quotation (the opening quote pairs, the closing one steps over), each
    // a paragraph of its own, so that paragraphs keep a novel's length however long it runs.
    const QList<Stroke> writing{Commit("他"),       Key(","),       Commit("说"), Key(":"),
                                Key("\""),          Commit("你好"), Key("!"),     Key("\""),
                                Commit("然后走了"), Key("."),       Enter()};
    const QList<Stroke> marks{Commit("字"), Key(","), Commit("字"), Key("."), Enter()};

    std::unique_ptr<QPlainTextEdit> boxes[2][2];
    for (int on = 0; on < 2; ++on) {
        for (int kind = 0; kind < 2; ++kind)
            boxes[on][kind] = MakeBox(chapter, on == 1);
    }
    PairedTyping typing{boxes[0][0].get(), boxes[1][0].get(), writing};
    PairedTyping typingMarks{boxes[0][1].get(), boxes[1][1].get(), marks};
    benchmark::RegisterBenchmark("keystroke/paired", [&](benchmark::State& state) {
        typing.Run(state);
    })->Apply(Configure);
    benchmark::RegisterBenchmark("marks/paired", [&](benchmark::State& state) {
        typingMarks.Run(state);
    })->Apply(Configure);

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    typing.Print("keystroke-aid", "keystroke in a 1 MB chapter with every writing aid on",
                 "with the aids on", "off", kKeystrokeGoal);
    typingMarks.Print("keystroke-aid-marks",
                      "Chinese character and a mark the aids change, in a 1 MB chapter",
                      "with the aids on", "off", kKeystrokeGoal);
    benchmark::Shutdown();
    return 0;
}
