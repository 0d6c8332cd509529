// Loading the library index (10,000 novels) and a chapter list (5,000 chapters), each against
// reading and decoding the same bytes: the ratio is what splitting into lines and fields costs
// on top of the work that cannot be avoided.

#include "support/LibraryInputs.h"
#include "RatioReporter.h"
#include "base/TextCodec.h"
#include "novel/NovelIndex.h"
#include "novel/NovelStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace
{

constexpr int kNovels = 10000;
constexpr int kChapters = 5000;
constexpr double kGoal = 2.0;

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The baseline: the least any reader of the file has to do.
QString ReadAndDecode(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return TextCodec::Decode(file.readAll());
}

// Both readers must give back exactly what was written, or their speeds mean nothing.
bool IndexLoadsAsWritten(const QString& path, const QStringList& lines)
{
    CNovelIndex index(path);
    if (!index.LoadNovelIndex() || index.Count() != lines.size())
        return false;
    for (int row = 0; row < index.Count(); ++row) {
        const NovelRecord& r = index.Record(row);
        if (r.Name() + u'\t' + r.Id() + u'\t' + r.Created() + u'\t' + r.Modified() + u'\t' !=
            lines[row])
            return false;
    }
    return true;
}

void Configure(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);
}

// Times make() alone: the result is freed with the clock stopped, since the program reads each
// of these files once and keeps what it read.
template <typename Make> void TimeReads(benchmark::State& state, const Make& make)
{
    for (auto _ : state) {
        auto result = make();
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        result = {};
        state.ResumeTiming();
    }
}

void RegisterIndexBenchmarks(const QString& path)
{
    benchmark::RegisterBenchmark("index/LoadNovelIndex", [path](benchmark::State& state) {
        // A fresh model each time, as at start-up: loading into a full one would also time
        // freeing the old rows.
        TimeReads(state, [&path] {
            auto index = std::make_unique<CNovelIndex>(path);
            index->LoadNovelIndex();
            return index;
        });
    })->Apply(Configure);

    benchmark::RegisterBenchmark("index/ReadAndDecode", [path](benchmark::State& state) {
        TimeReads(state, [&path] { return ReadAndDecode(path); });
    })->Apply(Configure);
}

void RegisterChapterListBenchmarks(const QString& programFolder, const QString& id)
{
    benchmark::RegisterBenchmark("chapters/ReadChapterList", [programFolder,
                                                              id](benchmark::State& state) {
        const CNovelStore store(programFolder);
        TimeReads(state, [&] {
            QStringList items;
            store.ReadChapterList(id, items);
            return items;
        });
    })->Apply(Configure);

    const QString path =
        CNovelStore(programFolder).NovelFolder(id) + QStringLiteral("sectionlist.ini");
    benchmark::RegisterBenchmark("chapters/ReadAndDecode", [path](benchmark::State& state) {
        TimeReads(state, [&path] { return ReadAndDecode(path); });
    })->Apply(Configure);
}

void PrintFigure(const CRatioReporter& reporter, const char* label, const char* ours,
                 const char* what)
{
    const double oursSeconds = reporter.Seconds(std::string(label) + '/' + ours);
    const double baselineSeconds = reporter.Seconds(std::string(label) + "/ReadAndDecode");
    if (oursSeconds <= 0 || baselineSeconds <= 0)
        return;
    const double ratio = oursSeconds / baselineSeconds;
    std::printf("%s: %s %.2f ms, read and decode %.2f ms (%s), ratio %.2f (goal <= %.0fx, %s)\n",
                label, ours, oursSeconds * 1e3, baselineSeconds * 1e3, what, ratio, kGoal,
                ratio <= kGoal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "library: cannot create a temporary folder\n");
        return 1;
    }
    const QString programFolder = folder.path() + u'/';
    const CNovelStore store(programFolder);
    const QString id = LibraryInputs::NovelId();
    const QString indexPath = store.LibraryFolder() + QStringLiteral("xs.ini");
    const QString listPath = store.NovelFolder(id) + QStringLiteral("sectionlist.ini");

    const QStringList indexLines = LibraryInputs::IndexLines(kNovels);
    const QStringList chapterLines = LibraryInputs::ChapterListLines(kChapters);
    const QByteArray indexBytes = LibraryInputs::FileBytes(indexLines);
    const QByteArray chapterBytes = LibraryInputs::FileBytes(chapterLines);
    if (!QDir().mkpath(store.NovelFolder(id)) || !WriteFile(indexPath, indexBytes) ||
        !WriteFile(listPath, chapterBytes)) {
        std::fprintf(stderr, "library: cannot write the inputs under %s\n",
                     qPrintable(programFolder));
        return 1;
    }
    if (!IndexLoadsAsWritten(indexPath, indexLines)) {
        std::fprintf(stderr, "library: the index does not load as written\n");
        return 1;
    }
    QStringList readLines;
    if (!store.ReadChapterList(id, readLines) || readLines != chapterLines) {
        std::fprintf(stderr, "library: the chapter list does not read as written\n");
        return 1;
    }

    RegisterIndexBenchmarks(indexPath);
    RegisterChapterListBenchmarks(programFolder, id);

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const QByteArray indexSize = QByteArray::number(indexBytes.size() / 1024) + " KiB";
    const QByteArray listSize = QByteArray::number(chapterBytes.size() / 1024) + " KiB";
    PrintFigure(reporter, "index", "LoadNovelIndex",
                QByteArray(QByteArray::number(kNovels) + " novels, " + indexSize).constData());
    PrintFigure(reporter, "chapters", "ReadChapterList",
                QByteArray(QByteArray::number(kChapters) + " chapters, " + listSize).constData());
    benchmark::Shutdown();
    return 0;
}
