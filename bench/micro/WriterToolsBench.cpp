// The writer's tools on a large novel: searching all 5,000 chapters (50 MB) against reading and
// decoding the same files, and saving a chapter with its history kept against the same save
// without history.

#include "support/LibraryInputs.h"
#include "RatioReporter.h"
#include "base/TextCodec.h"
#include "novel/ChapterHistory.h"
#include "novel/ChapterItem.h"
#include "novel/NovelSearch.h"
#include "novel/NovelStore.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace
{

constexpr int kChapters = 5000;
// 5,000 characters of two bytes each: 10 KB a chapter, 50 MB for the novel.
constexpr int kChapterCharacters = 5000;
constexpr double kSearchGoal = 3.0;
constexpr double kSaveGoal = 1.5;

const char16_t kCommon[] = u"的一是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她"
                           u"出也得里后自以会家可下而过天去能对小多然于心学么之都好看起发当没成"
                           u"只如事把还用第样道想作种开美总从无情己面最女但现前些所同日手又行意"
                           u"动方期它头经长儿回位分爱老因很给名法间斯知世什两次使身者被高已亲其"
                           u"进此话常与活正感，。！？“”：乗亅";

QString ChapterText(QRandomGenerator& random)
{
    QString text;
    text.reserve(kChapterCharacters + kChapterCharacters / 60);
    const qsizetype choices = std::size(kCommon) - 1;
    for (int i = 0; i < kChapterCharacters; ++i) {
        text.append(QChar(kCommon[random.bounded(int(choices))]));
        if (i % 60 == 59)
            text.append(u'\n');
    }
    return text;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

void Configure(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
}

void RegisterSearchBenchmarks(const QString& programFolder, const QString& id,
                              const QStringList& paths)
{
    const auto search = [programFolder, id](const SearchOptions& options) {
        return [programFolder, id, options](benchmark::State& state) {
            const CNovelStore store(programFolder);
            const CNovelSearch finder(options);
            for (auto _ : state) {
                QList<SearchHit> hits = finder.SearchNovel(store, id, {});
                benchmark::DoNotOptimize(hits);
            }
        };
    };
    benchmark::RegisterBenchmark("search/Plain",
                                 search({QStringLiteral("乗风"), false, false, false}))
        ->Apply(Configure);
    benchmark::RegisterBenchmark(
        "search/RegexFolded",
        search({QStringLiteral("第[一二三]次|乗.{0,2}亅"), true, false, true}))
        ->Apply(Configure);
    benchmark::RegisterBenchmark("search/ReadAndDecode", [paths](benchmark::State& state) {
        for (auto _ : state) {
            for (const QString& path : paths) {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                QString text = TextCodec::Decode(file.readAll());
                benchmark::DoNotOptimize(text);
            }
        }
    })->Apply(Configure);
}

void RegisterSaveBenchmarks(const QString& programFolder, const QString& id,
                            const QString& chapterId, const QString& text)
{
    const auto save = [=](bool history) {
        return [=](benchmark::State& state) {
            CNovelStore store(programFolder);
            if (history)
                store.SetHistory(std::make_shared<CChapterHistory>(programFolder));
            // Every save changes the chapter, so every save with history keeps a version.
            int n = 0;
            const QString variants[] = {text + u'甲', text + u'乙'};
            for (auto _ : state) {
                const FileResult saved = store.WriteChapterFile(
                    id, chapterId, QStringLiteral("第1章"), variants[n++ % 2]);
                if (!saved)
                    state.SkipWithError(qPrintable(saved.message));
            }
        };
    };
    benchmark::RegisterBenchmark("save/WithHistory", save(true))->Apply(Configure);
    benchmark::RegisterBenchmark("save/WithoutHistory", save(false))->Apply(Configure);
}

void PrintFigure(const CRatioReporter& reporter, const char* label, const char* ours,
                 const char* baseline, const char* what, double goal)
{
    const double oursSeconds = reporter.Seconds(ours);
    const double baselineSeconds = reporter.Seconds(baseline);
    if (oursSeconds <= 0 || baselineSeconds <= 0)
        return;
    const double ratio = oursSeconds / baselineSeconds;
    std::printf("%s: %s %.2f ms, %s %.2f ms (%s), ratio %.2f (goal <= %.1fx, %s)\n", label, ours,
                oursSeconds * 1e3, baseline, baselineSeconds * 1e3, what, ratio, goal,
                ratio <= goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "writertools: cannot create a temporary folder\n");
        return 1;
    }
    const QString programFolder = folder.path() + u'/';
    CNovelStore store(programFolder);
    const QString id = LibraryInputs::NovelId();
    const QStringList items = LibraryInputs::ChapterListLines(kChapters);
    QRandomGenerator random(13);
    QStringList paths;
    qint64 bytes = 0;
    QDir().mkpath(store.NovelFolder(id));
    for (const QString& item : items) {
        const QString path = store.NovelFolder(id) + QStringLiteral("sec_") +
                             ChapterItem::Id(item) + QStringLiteral(".ini");
        const QByteArray file = TextCodec::Encode(ChapterItem::Name(item) + QStringLiteral("\r\n") +
                                                  TextCodec::ToCrLf(ChapterText(random)));
        if (!WriteFile(path, file)) {
            std::fprintf(stderr, "writertools: cannot write %s\n", qPrintable(path));
            return 1;
        }
        paths.append(path);
        bytes += file.size();
    }
    if (!WriteFile(store.NovelFolder(id) + QStringLiteral("sectionlist.ini"),
                   LibraryInputs::FileBytes(items))) {
        std::fprintf(stderr, "writertools: cannot write the chapter list\n");
        return 1;
    }
    // The search must see every chapter, or its speed means nothing.
    const CNovelSearch probe({QStringLiteral("乗"), false, false, false});
    if (probe.SearchNovel(store, id, {}).size() < kChapters) {
        std::fprintf(stderr, "writertools: the search does not reach every chapter\n");
        return 1;
    }

    const QString saveId = QStringLiteral("2014-5-3-9-7-21-1");
    const QString saveChapter = QStringLiteral("2014-5-3-9-7-21-0");
    const QString saveText = ChapterText(random);
    store.CreateNovelFiles(saveId, {QStringLiteral("都市言情"), QStringLiteral("书")}, {});

    RegisterSearchBenchmarks(programFolder, id, paths);
    RegisterSaveBenchmarks(programFolder, saveId, saveChapter, saveText);

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const QByteArray novel = QByteArray::number(kChapters) + " chapters, " +
                             QByteArray::number(bytes / (1024 * 1024)) + " MiB";
    PrintFigure(reporter, "search-plain", "search/Plain", "search/ReadAndDecode", novel.constData(),
                kSearchGoal);
    PrintFigure(reporter, "search-regex", "search/RegexFolded", "search/ReadAndDecode",
                novel.constData(), kSearchGoal);
    PrintFigure(reporter, "save-history", "save/WithHistory", "save/WithoutHistory",
                "one 10 KB chapter", kSaveGoal);
    benchmark::Shutdown();
    return 0;
}
