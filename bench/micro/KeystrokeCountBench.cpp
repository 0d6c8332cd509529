// A keystroke in a 2 MB chapter with the 字数 field following the text, against the same page
// with the field cut off from the text: counting is coalesced until typing pauses, so the
// keystroke must cost about the same (goal <= 1.2x). The count itself, done once per pause, is
// set against the status line's byte count of the same text, and so is the status line's own
// update at a pause (its wrapped lines and bytes after one more character). The whole recount at
// a pause (the status line and the 字数 field) is set against setPlainText of the same chapter,
// and against itself in a chapter ten times as long: it must cost what the typing changed.

#include "RatioReporter.h"
#include "base/TextCodec.h"
#include "novel/WordCount.h"
#include "novelui/ChapterStatusLine.h"
#include "novelui/NovelEditPage.h"
#include "novelui/NovelListPage.h"
#include "novelui/PageHost.h"
#include "novelui/WordCountField.h"
#include "support/RecordingPageHost.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace
{

constexpr double kKeystrokeGoal = 1.2;
constexpr double kCountGoal = 3.0;
constexpr double kStatusGoal = 2.0;
constexpr double kRecountGoal = 0.05;
constexpr double kFlatGoal = 1.5;

QString Chapter(qsizetype bytes = 2 * 1024 * 1024)
{
    const QString paragraph =
        QStringLiteral("　　夜色渐深，长街上只剩下零星的灯火。他握紧手中的剑，望向远处的城楼。\n");
    QString text;
    const qsizetype each = TextCodec::FileByteCount(paragraph);
    while (text.size() / paragraph.size() * each < bytes)
        text += paragraph;
    return text;
}

// The page's controls, by their object names.
QPlainTextEdit* TextOf(const CNovelEditPage* page)
{
    return page->findChild<QPlainTextEdit*>(QStringLiteral("chapterText"));
}

CChapterStatusLine* StatusOf(const CNovelEditPage* page)
{
    return page->findChild<CChapterStatusLine*>(QStringLiteral("statusLine"));
}

// The status line may finish counting a long chapter's lines after the chapter is shown.
void WaitForStatusLine(CNovelEditPage* page)
{
    QElapsedTimer clock;
    clock.start();
    while (StatusOf(page)->Counting() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void Configure(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);
}

void Ratio(const CRatioReporter& reporter, const char* label, const char* ours, const char* base,
           const char* what, double goal)
{
    const double a = reporter.Seconds(ours);
    const double b = reporter.Seconds(base);
    if (a <= 0 || b <= 0)
        return;
    const double ratio = a / b;
    std::printf("%s: %s %.3f ms against %.3f ms, ratio %.3f (goal <= %gx, %s)\n", label, what,
                a * 1e3, b * 1e3, ratio, goal, ratio <= goal ? "met" : "MISSED");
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
    const QString home = folder.path() + u'/';
    QDir().mkpath(home + QStringLiteral("data"));
    RecordingPageHost host;
    const QString chapter = Chapter();

    const auto makePage = [&](bool counting, const QString& content) {
        auto* page = new CNovelEditPage(home, &host, nullptr, nullptr);
        page->resize(1000, 700);
        page->HandleCommand(QStringLiteral("new\t \t \t \t"));
        TextOf(page)->setPlainText(content);
        page->show();
        if (!counting)
            QObject::disconnect(TextOf(page), nullptr,
                                page->findChild<CWordCountField*>(QStringLiteral("wordCount")),
                                nullptr);
        TextOf(page)->moveCursor(QTextCursor::End);
        QApplication::processEvents();
        StatusOf(page)->UpdateStatusLine();
        WaitForStatusLine(page);
        return page;
    };
    const auto type = [](CNovelEditPage* page, benchmark::State& state) {
        QPlainTextEdit* text = TextOf(page);
        for (auto _ : state) {
            QInputMethodEvent event;
            event.setCommitString(QStringLiteral("字"));
            QCoreApplication::sendEvent(text, &event);
            text->viewport()->repaint();
            QCoreApplication::processEvents();
        }
    };
    CNovelEditPage* plain = makePage(false, chapter);
    CNovelEditPage* counted = makePage(true, chapter);
    CNovelEditPage* longer = makePage(true, Chapter(20 * 1024 * 1024));
    // Everything the page does once typing pauses, after a character typed in the middle of the
    // chapter: the status line's figures and the 字数 field's (taken away again, untimed).
    const auto recount = [](CNovelEditPage* page, benchmark::State& state) {
        QTextDocument* document = TextOf(page)->document();
        auto* words = page->findChild<CWordCountField*>(QStringLiteral("wordCount"));
        QTextCursor cursor(document->findBlockByNumber(document->blockCount() / 2));
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 10);
        for (auto _ : state) {
            state.PauseTiming();
            cursor.insertText(QStringLiteral("字"));
            state.ResumeTiming();
            StatusOf(page)->UpdateStatusLine();
            words->UpdateNow();
            state.PauseTiming();
            WaitForStatusLine(page);
            cursor.deletePreviousChar();
            StatusOf(page)->UpdateStatusLine();
            words->UpdateNow();
            WaitForStatusLine(page);
            state.ResumeTiming();
        }
    };
    benchmark::RegisterBenchmark("recount/2mb", [&](benchmark::State& state) {
        recount(counted, state);
    })->Apply(Configure);
    benchmark::RegisterBenchmark("recount/20mb", [&](benchmark::State& state) {
        recount(longer, state);
    })->Apply(Configure);
    // The baseline: the box taking the chapter (and laying out what it shows).
    benchmark::RegisterBenchmark("settext/2mb", [&](benchmark::State& state) {
        QPlainTextEdit box;
        box.resize(1000, 700);
        box.show();
        for (auto _ : state) {
            box.setPlainText(chapter);
            box.viewport()->repaint();
            state.PauseTiming();
            box.clear();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    })->Apply([](benchmark::internal::Benchmark* bench) {
        bench->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->Iterations(3)
            ->DisplayAggregatesOnly(true);
    });
    benchmark::RegisterBenchmark("keystroke/plain", [&](benchmark::State& s) {
        type(plain, s);
    })->Apply(Configure);
    benchmark::RegisterBenchmark("keystroke/counted", [&](benchmark::State& s) {
        type(counted, s);
    })->Apply(Configure);
    // What the status line does once typing pauses, after a character typed into a paragraph
    // in the middle of the chapter (and taken away again, untimed, so the text keeps its size).
    benchmark::RegisterBenchmark("status/pause", [&](benchmark::State& state) {
        QTextDocument* document = TextOf(counted)->document();
        QTextCursor cursor(document->findBlockByNumber(document->blockCount() / 2));
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 10);
        for (auto _ : state) {
            state.PauseTiming();
            cursor.insertText(QStringLiteral("字"));
            state.ResumeTiming();
            StatusOf(counted)->UpdateStatusLine();
            WaitForStatusLine(counted);
            state.PauseTiming();
            cursor.deletePreviousChar();
            StatusOf(counted)->UpdateStatusLine();
            WaitForStatusLine(counted);
            state.ResumeTiming();
        }
    })->Apply(Configure);
    benchmark::RegisterBenchmark("count/bytes", [&](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(TextCodec::FileByteCount(chapter));
    })->Apply(Configure);
    benchmark::RegisterBenchmark("count/words", [&](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(WordCount::Count(chapter, WordCount::Rule::Words));
    })->Apply(Configure);
    benchmark::RegisterBenchmark("count/nonblank", [&](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(WordCount::Count(chapter, WordCount::Rule::NonBlank));
    })->Apply(Configure);

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Ratio(reporter, "keystroke-count", "keystroke/counted", "keystroke/plain",
          "keystroke in a 2 MB chapter with 字数 on", kKeystrokeGoal);
    Ratio(reporter, "status-pause", "status/pause", "count/bytes",
          "status line (wrapped lines and bytes) after a keystroke in 2 MB against its byte count",
          kStatusGoal);
    Ratio(reporter, "pause-recount", "recount/2mb", "settext/2mb",
          "window-thread recount (status line and 字数) at a pause after a keystroke in 2 MB "
          "against setPlainText of the chapter",
          kRecountGoal);
    Ratio(reporter, "pause-recount-flat", "recount/20mb", "recount/2mb",
          "the same recount in a 20 MB chapter against 2 MB", kFlatGoal);
    Ratio(reporter, "count-nonblank", "count/nonblank", "count/bytes",
          "字数 (non-blank) of 2 MB against the status line's byte count", kCountGoal);
    Ratio(reporter, "count-words", "count/words", "count/bytes",
          "字数 (words) of 2 MB against the status line's byte count", kCountGoal);
    delete plain;
    delete counted;
    delete longer;
    benchmark::Shutdown();
    return 0;
}
