#pragma once

#include <QList>
#include <QString>
#include <benchmark/benchmark.h>
#include <utility>
#include <vector>

class QPlainTextEdit;

// Keystrokes typed in turns into two text boxes, one with a feature off and one with it on,
// timed in CPU time of this thread (everything a keystroke costs runs here): on a machine
// shared with other work the clock and even separate runs move by more than a 1.1x goal allows,
// while two boxes typed in turns see the same machine.
namespace PairedKeystrokes
{

// One keystroke: a key with its text (Enter: Qt::Key_Return), or an input method's commit.
struct Stroke {
    QString text;
    int key;
};
constexpr int kCommit = -1;

// A key with its text, and a commit of an input method, from UTF-8.
Stroke Key(const char* text);
Stroke Commit(const char* text);
Stroke Enter();

// A keystroke as the writer sees it: the event, then the box painted.
void Keystroke(QPlainTextEdit* box, const Stroke& stroke);

// Shows the box with the chapter, the caret at the end of a paragraph in its middle.
void ShowWithCaretInMiddle(QPlainTextEdit* box, const QString& chapter);

// The same keystroke in both boxes, in alternating order. Each repetition keeps its ratio; the
// figure is their median.
struct PairedTyping {
    PairedTyping(QPlainTextEdit* offBox, QPlainTextEdit* onBox, QList<Stroke> typed)
        : off(offBox), on(onBox), strokes(std::move(typed))
    {
    }

    QPlainTextEdit* off;
    QPlainTextEdit* on;
    QList<Stroke> strokes;
    std::vector<double> ratios;
    double offSeconds = 0;
    double onSeconds = 0;
    qint64 keystrokes = 0;

    void Run(benchmark::State& state);
    // "label: what, CPU x ms <onText> against y ms <offText>, ratio r (goal <= g, met)".
    void Print(const char* label, const char* what, const char* onText, const char* offText,
               double goal);
};

// Repetitions enough for a stable median, each reported alone.
void Configure(benchmark::internal::Benchmark* bench);

} // namespace PairedKeystrokes
