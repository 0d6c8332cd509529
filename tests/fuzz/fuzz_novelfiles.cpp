// The files of a novel's folder as a user's editor or a damaged disk may leave them: the chapter
// list, info.ini, a chapter file and a notebook. Each reads, and saving what was read keeps the
// file's bytes, or at least everything the writer sees. The first byte picks the file.

#include "FuzzSupport.h"
#include "novel/ChapterItem.h"
#include "novel/NovelStore.h"

namespace
{

const QString kNovelId = QStringLiteral("2014-5-3-9-7-21-18467");
const QString kChapterId = QStringLiteral("2014-5-3-9-7-22-18468");

void ChapterList(CNovelStore& store, const QString& file, const QByteArray& bytes)
{
    QStringList items;
    if (!store.ReadChapterList(kNovelId, items))
        Fuzz::Fail("a chapter list did not read");
    for (const QString& item : items) {
        // Ids from the list become file names only through the store's checks.
        QString text;
        const QString id = ChapterItem::Id(item);
        if (store.ReadChapterText(kNovelId, id, text) && !text.isEmpty())
            Fuzz::Fail("a chapter of an empty folder read as text", id);
    }
    if (!store.WriteChapterList(kNovelId, items) || Fuzz::ReadFile(file) != bytes)
        Fuzz::Fail("an unchanged chapter list was not written back as read");
    QStringList again;
    if (!store.ReadChapterList(kNovelId, again) || again != items)
        Fuzz::Fail("a chapter list read differently after it was written");
}

void Info(CNovelStore& store, const QString& file, const QByteArray& bytes)
{
    NovelInfo info;
    if (!store.ReadNovelInfo(kNovelId, info))
        Fuzz::Fail("info.ini did not read");
    if (!store.WriteNovelInfo(kNovelId, info) || Fuzz::ReadFile(file) != bytes)
        Fuzz::Fail("unchanged info.ini was not written back as read");
}

void Chapter(CNovelStore& store)
{
    QString text;
    if (!store.ReadChapterText(kNovelId, kChapterId, text))
        Fuzz::Fail("a chapter did not read");
    if (!store.WriteChapterFile(kNovelId, kChapterId, QStringLiteral("第一章"), text))
        Fuzz::Fail("a chapter was not written");
    QString again;
    if (!store.ReadChapterText(kNovelId, kChapterId, again) || again != text)
        Fuzz::Fail("a chapter's text changed when it was saved unchanged");
}

void NotebookFile(CNovelStore& store, const QString& file, const QByteArray& bytes)
{
    QString text;
    if (!store.ReadNotebook(kNovelId, Notebook::Role, text))
        Fuzz::Fail("a notebook did not read");
    if (!store.WriteNotebook(kNovelId, Notebook::Role, text) || Fuzz::ReadFile(file) != bytes)
        Fuzz::Fail("an unchanged notebook was not written back as read");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString program = Fuzz::FreshFolder(QStringLiteral("program"));
    const QString folder = program + QStringLiteral("xsdata/") + kNovelId + u'/';
    Fuzz::FreshFolder(QStringLiteral("program/xsdata/") + kNovelId);
    const QByteArray bytes = Fuzz::Bytes(data + 1, size - 1);
    CNovelStore store(program);
    switch (data[0] % 4) {
    case 0:
        Fuzz::WriteFile(folder + QStringLiteral("sectionlist.ini"), bytes);
        ChapterList(store, folder + QStringLiteral("sectionlist.ini"), bytes);
        break;
    case 1:
        Fuzz::WriteFile(folder + QStringLiteral("info.ini"), bytes);
        Info(store, folder + QStringLiteral("info.ini"), bytes);
        break;
    case 2:
        Fuzz::WriteFile(folder + QStringLiteral("sec_") + kChapterId + QStringLiteral(".ini"),
                        bytes);
        Chapter(store);
        break;
    default: {
        const QString file = folder + CNovelStore::NotebookFileName(Notebook::Role);
        Fuzz::WriteFile(file, bytes);
        NotebookFile(store, file, bytes);
        break;
    }
    }
    return 0;
}
