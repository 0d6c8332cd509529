// 一键排版 of a 1 MB chapter as writers paste it (mixed indents, stray blanks, runs of empty
// lines, half-width punctuation and straight quotes after Chinese) against setPlainText of the
// same chapter into the editor's kind of box: typesetting the chapter before posting it must
// cost about what showing it does (goal <= 2x).

#include "RatioReporter.h"
#include "base/TextCodec.h"
#include "novel/Typesetting.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace
{

constexpr double kGoal = 2.0;

QString Chapter(qsizetype bytes)
{
    const QStringList indents = {QStringLiteral("    "),    QStringLiteral("\t"),
                                 QStringLiteral(" \u3000"), QString(),
                                 QStringLiteral("\u3000"),  QStringLiteral("\u3000\u3000")};
    const QStringList paragraphs = {
        QStringLiteral("夜色渐深,长街上只剩下零星的灯火.他握紧手中的剑,望向远处的城楼."),
        QStringLiteral("\"你真的要去吗?\"她低声问道,\"那里可是龙潭虎穴!\""),
        QStringLiteral("他没有回答...只是把斗笠往下压了压,转身走进了雨里."),
        QStringLiteral("三年前的那一战,江湖上流传着许多版本:有人说他以一敌百,有人说他早已死去."),
        QStringLiteral("客栈掌柜擦着柜台,头也不抬地说:\"客官,今晚只剩一间房了.\"")};
    QString text;
    const qsizetype perChar = 2;
    for (int i = 0; text.size() * perChar < bytes; ++i) {
        text += indents[i % indents.size()];
        text += paragraphs[i % paragraphs.size()];
        text += i % 4 == 0 ? QStringLiteral("  ") : QString();
        text += i % 7 == 0 ? QStringLiteral("\n\n\n") : QStringLiteral("\n");
    }
    return text;
}

void Configure(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->Iterations(5)
        ->DisplayAggregatesOnly(true);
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
    const QString chapter = Chapter(1024 * 1024);
    std::printf("chapter: %lld bytes in the file's encoding\n",
                static_cast<long long>(TextCodec::FileByteCount(chapter)));

    benchmark::RegisterBenchmark("typeset/1mb", [&](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(Typesetting::Typeset(chapter, {true}));
    })->Apply(Configure);
    // The baseline: the box taking the chapter (and laying out what it shows).
    benchmark::RegisterBenchmark("settext/1mb", [&](benchmark::State& state) {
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
    })->Apply(Configure);

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Seconds("typeset/1mb");
    const double base = reporter.Seconds("settext/1mb");
    if (ours > 0 && base > 0) {
        const double ratio = ours / base;
        std::printf("typeset: typesetting a 1 MB chapter %.3f ms against setPlainText of it "
                    "%.3f ms, ratio %.3f (goal <= %gx, %s)\n",
                    ours * 1e3, base * 1e3, ratio, kGoal, ratio <= kGoal ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
