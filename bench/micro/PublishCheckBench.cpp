// The check before publishing over a novel of 3,000 chapters (30 MB), every category on, the
// shipped typo list and 1,000 sensitive words (three of them in the text), against reading and
// decoding the same chapters through the same store.

#include "RatioReporter.h"
#include "novel/ChapterItem.h"
#include "novel/CheckLists.h"
#include "novel/NovelStore.h"
#include "novel/PublishCheck.h"
#include "support/LibraryInputs.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace
{

constexpr int kChapters = 3000;
constexpr qsizetype kChapterBytes = 10 * 1024;
constexpr int kSensitiveWords = 1000;
constexpr double kGoal = 3.0;

constexpr int kWordsFound = 3;

// A writer's list: a few words the novel has, and many that begin as its text does but end in a
// character it never uses, so that the matcher follows them and lets go, as with real lists.
QStringList SensitiveWords()
{
    const QString text = LibraryInputs::ChapterText(kChapterBytes);
    const QString rare = QStringLiteral("鑫犇骉羴淼焱垚赑");
    QRandomGenerator random(7);
    QStringList words;
    QSet<QString> seen;
    while (words.size() < kSensitiveWords) {
        const int at = random.bounded(int(text.size()) - 4);
        QString word = text.mid(at, 2 + random.bounded(3));
        bool chinese = true;
        for (const QChar c : word)
            chinese = chinese && c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
        if (!chinese)
            continue;
        if (words.size() >= kWordsFound)
            word[word.size() - 1] = rare[random.bounded(int(rare.size()))];
        if (seen.contains(word))
            continue;
        seen.insert(word);
        words.append(word);
    }
    return words;
}

void Configure(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QTemporaryDir folder;
    const QString home = folder.path() + u'/';
    const QString id = LibraryInputs::NovelId();
    const QString text = LibraryInputs::ChapterText(kChapterBytes);
    QDir().mkpath(home + QStringLiteral("xsdata"));
    const FileResult written =
        LibraryInputs::WriteNovel(home, id, QStringLiteral("长篇"), kChapters, text, text);
    if (!folder.isValid() || !written) {
        std::fprintf(stderr, "publishcheck: cannot write the novel: %s\n",
                     qPrintable(written.message));
        return 1;
    }
    const CheckLists::Lists lists{SensitiveWords(), CheckLists::ShippedTypos()};
    qint64 findings = 0;

    // The whole check, and each category alone, to tell which one costs what.
    const auto check = [&](const PublishCheckOptions& options, bool counted) {
        return [&, options, counted](benchmark::State& state) {
            const CNovelStore store(home);
            for (auto _ : state) {
                // The lists are compiled once a check, and that is part of its time.
                const CPublishCheck check(options, lists);
                const QList<CheckFinding> found = check.CheckNovel(store, id, {}, {});
                if (counted)
                    findings = found.size();
                state.counters["findings"] = double(found.size());
                benchmark::DoNotOptimize(found);
            }
        };
    };
    benchmark::RegisterBenchmark("publish-check/Check", check(PublishCheckOptions(), true))
        ->Apply(Configure);
    const auto only = [](int category) {
        PublishCheckOptions options;
        options.sensitive = category == 0;
        options.typos = category == 1;
        options.repetition = category == 2;
        options.layout = category == 3;
        return options;
    };
    const char* const names[] = {"publish-check/Sensitive", "publish-check/Typos",
                                 "publish-check/Repetition", "publish-check/Layout"};
    for (int category = 0; category < 4; ++category)
        benchmark::RegisterBenchmark(names[category], check(only(category), false))
            ->Apply(Configure);
    benchmark::RegisterBenchmark("publish-check/ReadAndDecode", [&](benchmark::State& state) {
        const CNovelStore store(home);
        for (auto _ : state) {
            QStringList items;
            store.ReadChapterList(id, items);
            for (const QString& item : items) {
                QString chapter;
                store.ReadChapterText(id, ChapterItem::Id(item), chapter);
                benchmark::DoNotOptimize(chapter);
            }
        }
    })->Apply(Configure);

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // In CPU time: all of both runs in this thread, and other work on the machine cannot
    // move it as it moves the clock.
    const double ours = reporter.CpuSeconds("publish-check/Check");
    const double baseline = reporter.CpuSeconds("publish-check/ReadAndDecode");
    if (ours > 0 && baseline > 0) {
        const double ratio = ours / baseline;
        std::printf("publish-check: check %.1f ms CPU (%lld findings), read and decode %.1f ms "
                    "CPU, ratio %.2f (goal <= %.1fx, %s)\n",
                    ours * 1e3, static_cast<long long>(findings), baseline * 1e3, ratio, kGoal,
                    ratio <= kGoal ? "met" : "MISSED");
    }
    return 0;
}
