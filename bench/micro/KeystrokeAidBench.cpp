// A keystroke in a 1 MB chapter in a QPlainTextEdit with every writing aid on (pairs, width,
// indent), against the same keystroke in a box with every aid off, typed in turns in the same
// run: the aids read only the text around the caret, so typing must cost about the same (goal
// <= 1.1x). Typed is what a writer types: Chinese committed by an input method, the marks
// between, a quotation and Enter. A second figure types a Chinese character and a mark the aids
// change, over and over.

#include "RatioReporter.h"
#include "novel/WritingAidSettings.h"
#include "novelui/PunctuationTyping.h"
#include "support/LibraryInputs.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace
{

constexpr double kKeystrokeGoal = 1.1;

// One keystroke: a key with its text (Enter: Qt::Key_Return), or an input method's commit.
struct Stroke {
    QString text;
    int key;
};
constexpr int kCommit = -1;

void Send(QPlainTextEdit* box, const Stroke& stroke)
{
    if (stroke.key == kCommit) {
        QInputMethodEvent commit;
        commit.setCommitString(stroke.text);
        QCoreApplication::sendEvent(box, &commit);
        return;
    }
    QKeyEvent press(QEvent::KeyPress, stroke.key, Qt::NoModifier, stroke.text);
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, stroke.key, Qt::NoModifier, stroke.text);
    QCoreApplication::sendEvent(box, &release);
}

// A keystroke as the writer sees it: the event, then the box painted.
void Keystroke(QPlainTextEdit* box, const Stroke& stroke)
{
    Send(box, stroke);
    box->viewport()->repaint();
    QCoreApplication::processEvents();
}

// A box with the chapter, shown, the caret at the end of a paragraph in its middle.
std::unique_ptr<QPlainTextEdit> MakeBox(const QString& chapter, bool aidsOn)
{
    auto box = std::make_unique<QPlainTextEdit>();
    auto* typing = new CPunctuationTyping(box.get());
    WritingAidSettings settings;
    settings.pairs = settings.width = settings.indent = aidsOn;
    typing->SetSettings(settings);
    box->resize(1000, 700);
    box->setPlainText(chapter);
    box->show();
    QTextCursor cursor(box->document()->findBlockByNumber(box->document()->blockCount() / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
    QApplication::processEvents();
    return box;
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The same keystroke in the box with the aids off and in the box with them on, in turns and in
// alternating order, each timed in CPU time of this thread (everything a keystroke costs runs
// here): on a machine shared with other work, the clock and even separate runs move by more
// than the goal allows, while two boxes typed in turns see the same machine. Each repetition
// keeps its ratio; the figure is their median.
struct PairedTyping {
    QPlainTextEdit* off;
    QPlainTextEdit* on;
    QList<Stroke> strokes;
    std::vector<double> ratios;
    double offSeconds = 0;
    double onSeconds = 0;
    qint64 keystrokes = 0;

    void Run(benchmark::State& state)
    {
        double offRun = 0;
        double onRun = 0;
        qint64 count = 0;
        for (auto _ : state) {
            const Stroke& stroke = strokes[count % strokes.size()];
            for (int turn = 0; turn < 2; ++turn) {
                const bool aidsOn = (turn == 0) == (count % 2 == 0);
                const double begin = ThreadCpuSeconds();
                Keystroke(aidsOn ? on : off, stroke);
                (aidsOn ? onRun : offRun) += ThreadCpuSeconds() - begin;
            }
            ++count;
        }
        if (offRun > 0)
            ratios.push_back(onRun / offRun);
        offSeconds += offRun;
        onSeconds += onRun;
        keystrokes += count;
        state.counters["off_ms"] = count ? offRun * 1e3 / double(count) : 0;
        state.counters["on_ms"] = count ? onRun * 1e3 / double(count) : 0;
    }

    void Print(const char* label, const char* what)
    {
        if (ratios.empty() || keystrokes == 0)
            return;
        std::sort(ratios.begin(), ratios.end());
        const double ratio = ratios[ratios.size() / 2];
        std::printf("%s: %s, CPU %.3f ms with the aids on against %.3f ms off, ratio %.3f (goal "
                    "<= %gx, %s)\n",
                    label, what, onSeconds * 1e3 / double(keystrokes),
                    offSeconds * 1e3 / double(keystrokes), ratio, kKeystrokeGoal,
                    ratio <= kKeystrokeGoal ? "met" : "MISSED");
    }
};

void Configure(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMicrosecond)->Repetitions(9)->DisplayAggregatesOnly(true);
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
    const auto key = [](const char* text) {
        return Stroke{QString::fromUtf8(text), Qt::Key_unknown};
    };
    const auto ime = [](const char* text) { return Stroke{QString::fromUtf8(text), kCommit}; };
    const QList<Stroke> writing{ime("他"),
                                key(","),
                                ime("说"),
                                key(":"),
                                key("\""),
                                ime("你好"),
                                key("!"),
                                key("\""),
                                ime("然后走了"),
                                key("."),
                                Stroke{"\r", Qt::Key_Return}};
    const QList<Stroke> marks{ime("字"), key(","), ime("字"), key("."),
                              Stroke{"\r", Qt::Key_Return}};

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
    typing.Print("keystroke-aid", "keystroke in a 1 MB chapter with every writing aid on");
    typingMarks.Print("keystroke-aid-marks",
                      "Chinese character and a mark the aids change, in a 1 MB chapter");
    benchmark::Shutdown();
    return 0;
}
