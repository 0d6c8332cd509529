#include "PairedKeystrokes.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace PairedKeystrokes
{

namespace
{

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

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace

Stroke Key(const char* text)
{
    return Stroke{QString::fromUtf8(text), Qt::Key_unknown};
}

Stroke Commit(const char* text)
{
    return Stroke{QString::fromUtf8(text), kCommit};
}

Stroke Enter()
{
    return Stroke{QStringLiteral("\r"), Qt::Key_Return};
}

void Keystroke(QPlainTextEdit* box, const Stroke& stroke)
{
    Send(box, stroke);
    box->viewport()->repaint();
    QCoreApplication::processEvents();
}

void ShowWithCaretInMiddle(QPlainTextEdit* box, const QString& chapter)
{
    box->resize(1000, 700);
    box->setPlainText(chapter);
    box->show();
    // The caret is placed once the box has its size, or the text it is typed into can stay
    // out of sight and never be painted.
    QApplication::processEvents();
    QTextCursor cursor(box->document()->findBlockByNumber(box->document()->blockCount() / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
    QApplication::processEvents();
}

void PairedTyping::Run(benchmark::State& state)
{
    double offRun = 0;
    double onRun = 0;
    qint64 count = 0;
    for (auto _ : state) {
        const Stroke& stroke = strokes[count % strokes.size()];
        for (int turn = 0; turn < 2; ++turn) {
            const bool turnOn = (turn == 0) == (count % 2 == 0);
            const double begin = ThreadCpuSeconds();
            Keystroke(turnOn ? on : off, stroke);
            (turnOn ? onRun : offRun) += ThreadCpuSeconds() - begin;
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

void PairedTyping::Print(const char* label, const char* what, const char* onText,
                         const char* offText, double goal)
{
    if (ratios.empty() || keystrokes == 0)
        return;
    std::sort(ratios.begin(), ratios.end());
    const double ratio = ratios[ratios.size() / 2];
    std::printf("%s: %s, CPU %.3f ms %s against %.3f ms %s, ratio %.3f (goal <= %gx, %s)\n", label,
                what, onSeconds * 1e3 / double(keystrokes), onText,
                offSeconds * 1e3 / double(keystrokes), offText, ratio, goal,
                ratio <= goal ? "met" : "MISSED");
}

void Configure(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMicrosecond)->Repetitions(9)->DisplayAggregatesOnly(true);
}

} // namespace PairedKeystrokes
