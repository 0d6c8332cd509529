// EPUB export of a novel of 3,000 chapters (30 MB) against TXT export of the same novel in the
// same run: both read the chapters, give them their headings and paragraphs and write the file
// whole; EPUB adds the XHTML pages and the compressed archive.

#include "RatioReporter.h"
#include "novel/EpubExport.h"
#include "novel/ExportTarget.h"
#include "novel/NovelStore.h"
#include "novel/TxtExport.h"
#include "support/LibraryInputs.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace
{

constexpr int kChapters = 3000;
constexpr qsizetype kChapterBytes = 10 * 1024;
constexpr double kGoal = 3.0;

void Configure(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->Iterations(1)
        ->DisplayAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "epub-export: cannot create a temporary folder\n");
        return 1;
    }
    const QString programFolder = folder.path() + u'/';
    const QString id = LibraryInputs::NovelId();
    const QString text = LibraryInputs::ChapterText(kChapterBytes);
    if (!LibraryInputs::WriteNovel(programFolder, id, QStringLiteral("长篇"), kChapters, text,
                                   text)) {
        std::fprintf(stderr, "epub-export: cannot write the novel\n");
        return 1;
    }
    const CNovelStore store(programFolder);
    const auto exportTo = [&](const QString& name, bool epub) {
        return [&, name, epub](benchmark::State& state) {
            const QString path = programFolder + name;
            const EpubExport::Options book{QStringLiteral("某人"), {}, {}};
            for (auto _ : state) {
                QByteArray bytes;
                FileResult made =
                    epub ? EpubExport::ExportNovel(store, id, {}, book, bytes)
                         : TxtExport::ExportNovel(store, id, {}, TxtExport::Options{}, bytes);
                if (made)
                    made = ExportTarget::Write(path, ExportTarget::Kind::NewFile, bytes);
                if (!made)
                    state.SkipWithError(qPrintable(made.message));
            }
            state.counters["MiB"] = double(QFileInfo(path).size()) / (1024 * 1024);
        };
    };
    benchmark::RegisterBenchmark("export/epub", exportTo(QStringLiteral("out.epub"), true))
        ->Apply(Configure);
    benchmark::RegisterBenchmark("export/txt", exportTo(QStringLiteral("out.txt"), false))
        ->Apply(Configure);

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Seconds("export/epub");
    const double base = reporter.Seconds("export/txt");
    if (ours > 0 && base > 0) {
        const double ratio = ours / base;
        std::printf("epub-export: EPUB export of %d chapters (30 MB) %.1f ms, TXT export of them "
                    "%.1f ms, ratio %.2f (goal <= %gx, %s)\n",
                    kChapters, ours * 1e3, base * 1e3, ratio, kGoal,
                    ratio <= kGoal ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
