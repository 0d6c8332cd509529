// Writes the library of a benchmark's program folder: xsdata/xs.ini with the given number of
// novels and, unless --index-only, each novel's folder as the program makes a new novel (info
// file, six notebooks, a one-chapter list and its chapter). Written by the store itself, so the
// files are exactly what the program reads.
//
// scribora_bench_makelibrary <program folder> <novels> [--index-only]

#include "support/LibraryInputs.h"
#include "base/AtomicFile.h"
#include "base/FieldArray.h"
#include "novel/NovelStore.h"

#include <QDir>
#include <cstdio>

namespace
{

FileResult WriteNovelFolder(CNovelStore& store, const QString& id, const QString& name)
{
    std::array<QString, kNotebookCount> notebooks;
    for (int i = 0; i < kNotebookCount; ++i)
        notebooks[std::size_t(i)] = NewNovelTexts::Notebook(static_cast<Notebook>(i));
    FileResult result =
        store.CreateNovelFiles(id, NovelInfo{NewNovelTexts::Type(), name}, notebooks);
    // The first chapter's id is the novel's time fields and "-0".
    const QString chapterId = id.left(id.lastIndexOf(u'-')) + QStringLiteral("-0");
    const QString chapterName = NewNovelTexts::ChapterName(1);
    if (result)
        result = store.WriteChapterList(id, {chapterName + u'\t' + chapterId});
    if (result)
        result = store.WriteChapterFile(id, chapterId, chapterName, NewNovelTexts::ChapterText());
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <program folder> <novels> [--index-only]\n", argv[0]);
        return 2;
    }
    const QString programFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
    const int novels = QByteArray(argv[2]).toInt();
    const bool indexOnly = argc > 3 && QByteArray(argv[3]) == "--index-only";
    CNovelStore store(programFolder);
    if (novels <= 0 || !QDir().mkpath(store.LibraryFolder())) {
        std::fprintf(stderr, "makelibrary: cannot make %s\n", qPrintable(store.LibraryFolder()));
        return 1;
    }
    const QStringList lines = LibraryInputs::IndexLines(novels);
    FileResult result = WriteWholeFile(store.LibraryFolder() + QStringLiteral("xs.ini"),
                                       LibraryInputs::FileBytes(lines));
    for (int i = 0; i < lines.size() && result && !indexOnly; ++i) {
        CFieldArray fields;
        fields.Split(lines[i], u'\t');
        result = WriteNovelFolder(store, fields.Field(1), fields.Field(0));
    }
    if (!result) {
        std::fprintf(stderr, "makelibrary: %s\n", qPrintable(result.message));
        return 1;
    }
    return 0;
}
