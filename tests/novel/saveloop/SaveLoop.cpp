// Saves a novel of 500 chapters over and over, as the program does (library index, info,
// chapter list, chapters, notebooks, settings), until it is killed. Each round writes the next
// generation; it starts from the one the novel's info holds.
//   novel_save_loop <program folder ending with />
#include "SaveLoopContent.h"
#include "novel/ChapterItem.h"
#include "novel/NovelIndex.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cstdio>

using namespace SaveLoopContent;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString home = QString::fromLocal8Bit(argv[1]);
    CNovelStore store(home);
    CNovelIndex index(home + QStringLiteral("xsdata/xs.ini"));
    if (!index.LoadNovelIndex())
        return 3;
    NovelInfo info;
    if (!store.ReadNovelInfo(NovelId(), info))
        return 4;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("第(\\d+)代")).match(info.name);
    int gen = m.hasMatch() ? m.captured(1).toInt() + 1 : 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;; ++gen) {
        if (!index.UpdateNovelRow(NovelId(), NovelName(gen)).write)
            return 5;
        if (!store.WriteNovelInfo(NovelId(), {QStringLiteral("都市言情"), NovelName(gen)}))
            return 6;
        QStringList items;
        for (int k = 0; k < kChapters; ++k)
            items.append(ChapterItem::Make(ChapterName(k, gen), ChapterId(k)));
        if (!store.WriteChapterList(NovelId(), items))
            return 7;
        for (int k = 0; k < kChapters; ++k) {
            if (!store.WriteChapterFile(NovelId(), ChapterId(k), ChapterName(k, gen),
                                        ChapterText(k, gen)))
                return 8;
        }
        for (int i = 0; i < kNotebookCount; ++i) {
            if (!store.WriteNotebook(NovelId(), static_cast<Notebook>(i), NotebookText(i, gen)))
                return 9;
        }
        if (!EditorSettings::WriteAutoSaveMinutes(home, AutoSaveMinutes(gen)) ||
            !EditorSettings::SaveEditorFont(home, Font(gen)))
            return 10;
    }
}
