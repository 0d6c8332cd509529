#include "novel/NovelStore.h"

#include "base/AtomicFile.h"
#include "base/FieldArray.h"
#include "base/Paths.h"
#include "base/TextCodec.h"
#include "base/TextLines.h"
#include "novel/NovelIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

const char kInfoFile[] = "info.ini";
const char kChapterListFile[] = "sectionlist.ini";

FileResult Refused(const QString& path, const char* why)
{
    return FileResult::Failure(path, QString::fromLatin1(why));
}

// Plain files of a folder; links are left alone so that nothing outside the folder is read or
// removed through them.
QFileInfoList PlainFiles(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                                      QDir::Name);
}

} // namespace

QString NewNovelTexts::Type()
{
    return QStringLiteral("都市言情");
}

QString NewNovelTexts::Name()
{
    return QStringLiteral("快给你的小说取一个响亮的名字吧！！！");
}

QString NewNovelTexts::Notebook(::Notebook which)
{
    switch (which) {
    case ::Notebook::Story:
        return QStringLiteral("小说概述\n帮助你整理相关信息\n");
    case ::Notebook::Role:
        return QStringLiteral("人物资料\n帮助你整理相关信息");
    case ::Notebook::Address:
        return QStringLiteral("地点资料\n帮助你整理相关信息");
    case ::Notebook::Gf:
        return QStringLiteral("功法资料\n帮助你整理相关信息");
    case ::Notebook::Time:
        return QStringLiteral("时间资料\n帮助你整理相关信息");
    case ::Notebook::Else:
        return QStringLiteral("其它资料\n帮助你整理相关信息");
    }
    return QString();
}

QString NewNovelTexts::ChapterName(int number)
{
    return QStringLiteral("第%1章 输入章节名称").arg(number);
}

QString NewNovelTexts::ChapterText()
{
    return QStringLiteral("编写章节内容");
}

CNovelStore::CNovelStore(const QString& programFolder)
    : m_library(programFolder + QStringLiteral("xsdata/"))
{
}

bool CNovelStore::NovelExists(const QString& id) const
{
    return QFileInfo::exists(NovelFolder(id));
}

bool CNovelStore::ChapterExists(const QString& id, const QString& chapterId) const
{
    return QFileInfo::exists(ChapterPath(id, chapterId));
}

QString CNovelStore::NotebookFileName(Notebook which)
{
    switch (which) {
    case Notebook::Story:
        return QStringLiteral("story.ini");
    case Notebook::Role:
        return QStringLiteral("role.ini");
    case Notebook::Address:
        return QStringLiteral("address.ini");
    case Notebook::Gf:
        return QStringLiteral("gf.ini");
    case Notebook::Time:
        return QStringLiteral("time.ini");
    case Notebook::Else:
        return QStringLiteral("else.ini");
    }
    return QString();
}

QString CNovelStore::ChapterPath(const QString& id, const QString& chapterId) const
{
    return NovelFolder(id) + QStringLiteral("sec_") + chapterId + QStringLiteral(".ini");
}

FileResult CNovelStore::EnsureFolder(const QString& id) const
{
    const QString folder = NovelFolder(id);
    CreateFolderPath(folder);
    if (!QFileInfo(folder).isDir())
        return Refused(folder, "cannot create the novel folder");
    return FileResult::Success();
}

FileResult CNovelStore::CreateNovelFiles(const QString& id, const NovelInfo& info,
                                         const std::array<QString, kNotebookCount>& notebooks)
{
    if (!NovelIds::IsNovelId(id))
        return Refused(NovelFolder(id), "not a novel id");
    if (FileResult made = EnsureFolder(id); !made)
        return made;
    FileResult result = WriteNovelInfo(id, info);
    for (int i = 0; i < kNotebookCount && result; ++i)
        result = WriteNotebook(id, static_cast<Notebook>(i), notebooks[static_cast<size_t>(i)]);
    return result;
}

FileResult CNovelStore::WriteNovelInfo(const QString& id, const NovelInfo& info)
{
    return WriteTextFile(NovelFolder(id) + QLatin1String(kInfoFile), info.type + u'\t' + info.name);
}

NovelInfo CNovelStore::ReadNovelInfo(const QString& id) const
{
    CTextLines file;
    file.Load(NovelFolder(id) + QLatin1String(kInfoFile));
    CFieldArray fields;
    fields.Split(file.Text(), u'\t');
    return NovelInfo{fields.Field(0), fields.Field(1)};
}

FileResult CNovelStore::WriteChapterFile(const QString& id, const QString& chapterId,
                                         const QString& name, const QString& text)
{
    if (chapterId.isEmpty())
        return FileResult::Success();
    if (!NovelIds::IsSafeChapterId(chapterId))
        return Refused(ChapterPath(id, chapterId), "not a chapter id");
    return WriteTextFile(ChapterPath(id, chapterId),
                         name + QStringLiteral("\r\n") + TextCodec::ToCrLf(text));
}

QString CNovelStore::ReadChapterText(const QString& id, const QString& chapterId) const
{
    if (!NovelIds::IsSafeChapterId(chapterId))
        return QString();
    CTextLines file;
    file.Load(ChapterPath(id, chapterId));
    const qsizetype breakAt = file.Text().indexOf(QLatin1String("\r\n"));
    if (breakAt < 0)
        return QString();
    return TextCodec::FromCrLf(file.Text().mid(breakAt + 2));
}

FileResult CNovelStore::DeleteChapterFile(const QString& id, const QString& chapterId)
{
    const QString path = ChapterPath(id, chapterId);
    if (!NovelIds::IsSafeChapterId(chapterId))
        return Refused(path, "not a chapter id");
    QFile file(path);
    if (file.exists() && !file.remove())
        return FileResult::Failure(path, file.errorString());
    return FileResult::Success();
}

FileResult CNovelStore::WriteChapterList(const QString& id, const QStringList& items)
{
    QString text;
    for (const QString& item : items) {
        text += item;
        text += QLatin1String("\r\n");
    }
    return WriteTextFile(NovelFolder(id) + QLatin1String(kChapterListFile), text);
}

QStringList CNovelStore::ReadChapterList(const QString& id) const
{
    CTextLines file;
    file.Load(NovelFolder(id) + QLatin1String(kChapterListFile));
    QStringList items;
    QString line;
    while (file.NextLine(line) == 0)
        items.append(line);
    return items;
}

FileResult CNovelStore::WriteNotebook(const QString& id, Notebook which, const QString& text)
{
    return WriteTextFile(NovelFolder(id) + NotebookFileName(which), TextCodec::ToCrLf(text));
}

QString CNovelStore::ReadNotebook(const QString& id, Notebook which) const
{
    CTextLines file;
    file.Load(NovelFolder(id) + NotebookFileName(which));
    return TextCodec::FromCrLf(file.Text());
}

FileResult CNovelStore::DeleteNovelFolder(const QString& id)
{
    const QString folder = NovelFolder(id);
    if (!NovelIds::IsNovelId(id))
        return Refused(folder, "not a novel id");
    if (!QFileInfo(folder).isDir())
        return FileResult::Success();
    FileResult result;
    for (const QFileInfo& entry : PlainFiles(folder)) {
        QFile file(entry.absoluteFilePath());
        if (!file.remove() && result)
            result = FileResult::Failure(file.fileName(), file.errorString());
    }
    if (!QDir(m_library).rmdir(id) && result)
        result = Refused(folder, "the folder is not empty or cannot be removed");
    return result;
}

FileResult CNovelStore::CopyNovelFolder(const QString& sourceId, const QString& targetId)
{
    const QString source = NovelFolder(sourceId);
    const QString target = NovelFolder(targetId);
    if (!NovelIds::IsNovelId(sourceId) || !QFileInfo(source).isDir())
        return Refused(source, "not a novel folder");
    if (!NovelIds::IsNovelId(targetId))
        return Refused(target, "not a novel id");
    if (FileResult made = EnsureFolder(targetId); !made)
        return made;
    for (const QFileInfo& entry : PlainFiles(source)) {
        QByteArray bytes;
        if (FileResult read = ReadWholeFile(entry.absoluteFilePath(), bytes); !read)
            return read;
        if (FileResult written = WriteWholeFile(target + entry.fileName(), bytes); !written)
            return written;
    }
    return FileResult::Success();
}
