// Writes a novel with a long first chapter into a benchmark's program folder and puts it at the
// top of the library index (made when missing), so that it is the novel list's first row.
// Prints the novel's id.
//
// scribora_bench_makenovel <program folder> <chapters> <first chapter KiB> <name>

#include "support/LibraryInputs.h"
#include "base/AtomicFile.h"
#include "base/TextCodec.h"
#include "novel/NovelIndex.h"
#include "novel/NovelStore.h"

#include <QDateTime>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <program folder> <chapters> <first chapter KiB> <name>\n",
                     argv[0]);
        return 2;
    }
    const QString programFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
    const int chapters = QByteArray(argv[2]).toInt();
    const qsizetype kib = QByteArray(argv[3]).toInt();
    const QString name = QString::fromUtf8(argv[4]);
    const QString id = QStringLiteral("2015-6-1-8-0-0-4242");
    if (chapters <= 0 || kib <= 0 || name.isEmpty())
        return 2;
    CNovelStore store(programFolder);
    FileResult result = QDir().mkpath(store.LibraryFolder())
                            ? FileResult::Success()
                            : FileResult::Failure(store.LibraryFolder(), QStringLiteral("mkpath"));
    if (result)
        result = LibraryInputs::WriteNovel(programFolder, id, name, chapters,
                                           LibraryInputs::ChapterText(kib * 1024));
    const QString indexPath = store.LibraryFolder() + QStringLiteral("xs.ini");
    QByteArray index;
    if (result)
        result = ReadWholeFile(indexPath, index);
    if (result) {
        const QString stamp = CNovelIndex::FormatTimestamp(QDateTime::currentDateTime());
        const QString row = name + u'\t' + id + u'\t' + stamp + u'\t' + stamp + u'\t';
        result = WriteWholeFile(indexPath, LibraryInputs::FileBytes({row}) + index);
    }
    if (!result) {
        std::fprintf(stderr, "makenovel: %s: %s\n", qPrintable(result.path),
                     qPrintable(result.message));
        return 1;
    }
    std::printf("%s\n", qPrintable(id));
    return 0;
}
