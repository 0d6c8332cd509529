/*
 * Reads and writes the files of the novels under xsdata/, one folder per novel id, and creates,
 * copies and deletes those folders. Access to the info, chapter, list and notebook files first
 * gets its path from FilePath, which refuses links and whatever else is not a plain file. Reads
 * note in m_originals where the stored bytes differ from what a save would produce, and Write uses
 * the note to put unchanged content back byte for byte. The import mark lets a folder whose
 * filling was cut short be found and removed later.
 */
#include "novel/NovelStore.h"

#include "base/AtomicFile.h"
#include "base/FieldArray.h"
#include "base/Paths.h"
#include "base/TextCodec.h"
#include "base/TextLines.h"
#include "base/WorkProgress.h"
#include "novel/ChapterFile.h"
#include "novel/ChapterHistory.h"
#include "novel/NovelIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char kInfoFile[] = "info.ini";
const char kChapterListFile[] = "sectionlist.ini";
// Present while an import fills the folder; a name no file of a writer's would carry.
const char kImportingMark[] = ".scribora-importing";

enum class Kind { None, Folder, File, Link, Other };

// What stands at a path, without following a link.
Kind KindAt(const QString& path)
{
    struct stat st {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return Kind::None;
    if (S_ISLNK(st.st_mode))
        return Kind::Link;
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    return S_ISREG(st.st_mode) ? Kind::File : Kind::Other;
}

// lstat on a path with a final slash follows a link to its folder, so the slash must go before
// KindAt can report Link.
QString WithoutSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder.chopped(1) : folder;
}

// Copies a link as a link, with the target it holds (never what it points to).
FileResult CopyLink(const QString& from, const QString& to)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t n =
        ::readlink(QFile::encodeName(from).constData(), target.data(), size_t(target.size()));
    // readlink cuts a long target without an error, so a completely filled buffer counts as
    // failure. It writes no terminator either; truncate sets the length to n and leaves one for
    // symlink.
    if (n < 0 || n >= target.size())
        return FileResult::SystemFailure(from, errno);
    target.truncate(n);
    if (::symlink(target.constData(), QFile::encodeName(to).constData()) != 0)
        return FileResult::SystemFailure(to, errno);
    return FileResult::Success();
}

// Whether text is exactly the items, each followed by CR LF, as WriteChapterList writes them.
bool IsJoinedLines(QStringView text, const QStringList& items)
{
    // For the items "a" and "b", at goes 0, 3, 6 and the text must be 6 characters long. A text
    // whose last line lacks its CR LF does not pass.
    qsizetype at = 0;
    for (const QString& item : items) {
        if (text.sliced(at).first(qMin(item.size(), text.size() - at)) != item)
            return false;
        at += item.size();
        if (!text.sliced(at).startsWith(QLatin1String("\r\n")))
            return false;
        at += 2;
    }
    return at == text.size();
}

QString JoinLines(const QStringList& items)
{
    QString text;
    qsizetype size = 0;
    for (const QString& item : items)
        size += item.size() + 2;
    text.reserve(size);
    for (const QString& item : items)
        text.append(item).append(QLatin1String("\r\n"));
    return text;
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

// The :: is needed: inside this scope Notebook names the function, not the enum.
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

// programFolder must end in a slash, as xsdata/ is appended to it directly.
CNovelStore::CNovelStore(const QString& programFolder)
    : m_library(programFolder + QStringLiteral("xsdata/"))
{
}

bool CNovelStore::NovelExists(const QString& id) const
{
    return KindAt(WithoutSlash(NovelFolder(id))) != Kind::None;
}

bool CNovelStore::ChapterExists(const QString& id, const QString& chapterId) const
{
    // A link counts: its name is taken even though the store will not write through it.
    if (!NovelIds::IsNovelId(id) || !NovelIds::IsChapterId(chapterId))
        return false;
    return KindAt(NovelFolder(id) + QStringLiteral("sec_") + chapterId + QStringLiteral(".ini")) !=
           Kind::None;
}

// Passes a valid id whose folder is a real folder or does not exist yet; EnsureFolder depends on
// the second case. A caller that needs the folder to be there must test for it as well, as
// CopyNovelFolder does.
FileResult CNovelStore::CheckNovel(const QString& id) const
{
    const QString folder = NovelFolder(id);
    if (!NovelIds::IsNovelId(id))
        return FileResult::Failure(
            folder,
            QStringLiteral("小说标记“%1”不是有效的标记（七个以“-”相连的数字），无法打开").arg(id));
    const Kind kind = KindAt(WithoutSlash(folder));
    if (kind == Kind::Link)
        return FileResult::Failure(
            folder, QStringLiteral("小说文件夹是一个符号链接，为免改动书库以外的文件，不打开"));
    if (kind != Kind::None && kind != Kind::Folder)
        return FileResult::Failure(folder, QStringLiteral("小说文件夹的位置上不是文件夹"));
    return FileResult::Success();
}

void CNovelStore::RemoveUnfinishedWrites(const QString& id) const
{
    if (CheckNovel(id) && KindAt(WithoutSlash(NovelFolder(id))) == Kind::Folder)
        ::RemoveUnfinishedWrites(NovelFolder(id));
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

// Sets path even when it fails, and DeleteChapterFile uses it then. A file that does not exist
// passes, so the same check serves a first write.
FileResult CNovelStore::FilePath(const QString& id, const QString& fileName, QString& path) const
{
    path = NovelFolder(id) + fileName;
    if (FileResult novel = CheckNovel(id); !novel)
        return FileResult::Failure(path, novel.message);
    const Kind kind = KindAt(path);
    if (kind == Kind::Link)
        return FileResult::Failure(path,
                                   QStringLiteral("是符号链接，为免改动书库以外的文件，不读写"));
    if (kind == Kind::Folder || kind == Kind::Other)
        return FileResult::Failure(path,
                                   QStringLiteral("不是普通文件（文件夹、管道或设备），不读写"));
    return FileResult::Success();
}

// An invalid chapter id is stopped here, because FilePath checks only the novel id and what stands
// at the path.
FileResult CNovelStore::ChapterPath(const QString& id, const QString& chapterId,
                                    QString& path) const
{
    const QString fileName = QStringLiteral("sec_") + chapterId + QStringLiteral(".ini");
    if (!NovelIds::IsChapterId(chapterId)) {
        path = NovelFolder(id) + fileName;
        return FileResult::Failure(
            path, QStringLiteral("章节标记“%1”不是有效的标记，无法读写").arg(chapterId));
    }
    return FilePath(id, fileName, path);
}

FileResult CNovelStore::EnsureFolder(const QString& id) const
{
    if (FileResult novel = CheckNovel(id); !novel)
        return novel;
    const QString folder = NovelFolder(id);
    // What stands at the path afterwards decides, so a folder that was already there is a success.
    CreateFolderPath(folder);
    if (KindAt(WithoutSlash(folder)) != Kind::Folder)
        return FileResult::Failure(folder, QStringLiteral("无法建立小说文件夹"));
    return FileResult::Success();
}

// text is filled only on success, so result must be looked at first. Links::Refuse makes the read
// itself turn down a link, in addition to FilePath's earlier look.
CNovelStore::ReadText CNovelStore::Read(const QString& path) const
{
    ReadText read;
    read.result = ReadWholeFile(path, read.bytes, Links::Refuse);
    if (read.result)
        read.text = TextCodec::Decode(read.bytes, &read.exact);
    return read;
}

// fileText is what a save of the unchanged content would store. Where its bytes differ from those
// read, both are kept under the path, so that Write can recognise the content and restore the
// original bytes. Where they agree, an older entry is dropped. The reading methods are const, yet
// they change m_originals through this one.
void CNovelStore::Remember(const QString& path, const ReadText& read, const QString& fileText) const
{
    if (!read.result)
        return;
    // The usual case costs one comparison: the text encodes to the bytes it came from.
    if (read.exact && fileText == read.text) {
        m_originals.remove(path);
        return;
    }
    QByteArray wouldWrite = TextCodec::Encode(fileText);
    if (wouldWrite == read.bytes)
        m_originals.remove(path);
    else
        m_originals.insert(path, Original{std::move(wouldWrite), read.bytes});
}

FileResult CNovelStore::Write(const QString& path, const QString& fileText,
                              const std::function<void(const QByteArray&)>& beforeWrite)
{
    QByteArray bytes = TextCodec::Encode(fileText);
    const auto original = m_originals.constFind(path);
    // Equal encoded bytes mean the content is what was last read. The bytes once read then take
    // their place, so unusual line ends or a missing last one survive the save.
    const bool unchanged = original != m_originals.constEnd() && original->wouldWrite == bytes;
    if (unchanged)
        bytes = original->read;
    // Must come before the write: the callback gets the bytes about to be stored while the file
    // still holds its old content.
    if (beforeWrite)
        beforeWrite(bytes);
    const FileResult written = WriteWholeFile(path, bytes);
    // After a changed write the file holds the encoded text and the entry no longer describes it.
    // After an unchanged one it still holds the bytes once read, so the entry stays.
    if (written && !unchanged)
        m_originals.remove(path);
    return written;
}

// Takes one file's path or a folder path. The folder's final slash matters: without it, an id
// ending in 1 would also drop the entries of one ending in 10.
void CNovelStore::Forget(const QString& pathPrefix)
{
    m_originals.removeIf([&](const QHash<QString, Original>::iterator it) {
        return it.key().startsWith(pathPrefix);
    });
}

FileResult CNovelStore::CreateNovelFiles(const QString& id, const NovelInfo& info,
                                         const std::array<QString, kNotebookCount>& notebooks)
{
    if (FileResult made = EnsureFolder(id); !made)
        return made;
    // The first failure ends the loop and is returned; files written before it stay.
    FileResult result = WriteNovelInfo(id, info);
    for (int i = 0; i < kNotebookCount && result; ++i)
        result = WriteNotebook(id, static_cast<Notebook>(i), notebooks[static_cast<size_t>(i)]);
    return result;
}

FileResult CNovelStore::WriteNovelInfo(const QString& id, const NovelInfo& info)
{
    QString path;
    if (FileResult checked = FilePath(id, QLatin1String(kInfoFile), path); !checked)
        return checked;
    return Write(path, info.type + u'\t' + info.name);
}

FileResult CNovelStore::ReadNovelInfo(const QString& id, NovelInfo& info) const
{
    info = NovelInfo();
    QString path;
    if (FileResult checked = FilePath(id, QLatin1String(kInfoFile), path); !checked)
        return checked;
    const ReadText read = Read(path);
    if (!read.result)
        return read.result;
    // A line end is not part of the name, whatever follows it.
    QStringView line(read.text);
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'\r' || line[i] == u'\n') {
            line.truncate(i);
            break;
        }
    }
    CFieldArray fields;
    fields.Split(line, u'\t');
    info = NovelInfo{fields.Field(0), fields.Field(1)};
    // The rebuilt text has two fields and no line end. If the file holds "T", TAB, "N", CR LF,
    // saving the same type and name later still writes the CR LF back.
    Remember(path, read, info.type + u'\t' + info.name);
    return read.result;
}

FileResult CNovelStore::WriteChapterFile(const QString& id, const QString& chapterId,
                                         const QString& name, const QString& text)
{
    // An empty chapter id means there is nothing to save and counts as success; an invalid one
    // that is not empty fails in ChapterPath.
    if (chapterId.isEmpty())
        return FileResult::Success();
    QString path;
    if (FileResult checked = ChapterPath(id, chapterId, path); !checked)
        return checked;
    const auto keep = [&](const QByteArray& bytes) {
        // The history is a convenience: a version it cannot keep never stops the save.
        if (m_history)
            m_history->KeepBefore(id, chapterId, path, bytes);
    };
    return Write(path, ChapterFile::Compose(name, text), keep);
}

FileResult CNovelStore::ReadChapterText(const QString& id, const QString& chapterId,
                                        QString& text) const
{
    text.clear();
    QString path;
    if (FileResult checked = ChapterPath(id, chapterId, path); !checked)
        return checked;
    const ReadText read = Read(path);
    if (!read.result)
        return read.result;
    text = ChapterFile::TextAfterNameLine(read.text);
    // The name line comes from the file, not from the chapter list, so the stored bytes come back
    // only if a later save uses that same name and text.
    Remember(path, read, ChapterFile::Compose(ChapterFile::NameLine(read.text).toString(), text));
    return read.result;
}

FileResult CNovelStore::DeleteChapterFile(const QString& id, const QString& chapterId)
{
    QString path;
    // ChapterPath fails for a link as well as for a bad id, so the reason is worked out again
    // below; path is set in either case.
    const FileResult checked = ChapterPath(id, chapterId, path);
    // A chapter file that is a link may go: unlink removes the link, not what it points to.
    const bool link =
        KindAt(path) == Kind::Link && NovelIds::IsChapterId(chapterId) && CheckNovel(id).ok;
    if (!checked && !link)
        return checked;
    // Without this, a new chapter under the same path could be given the deleted file's bytes.
    Forget(path);
    if (KindAt(path) != Kind::None && ::unlink(QFile::encodeName(path).constData()) != 0)
        return FileResult::SystemFailure(path, errno);
    return FileResult::Success();
}

FileResult CNovelStore::WriteChapterList(const QString& id, const QStringList& items)
{
    QString path;
    if (FileResult checked = FilePath(id, QLatin1String(kChapterListFile), path); !checked)
        return checked;
    return Write(path, JoinLines(items));
}

FileResult CNovelStore::ReadChapterList(const QString& id, QStringList& items) const
{
    items.clear();
    QString path;
    if (FileResult checked = FilePath(id, QLatin1String(kChapterListFile), path); !checked)
        return checked;
    const ReadText read = Read(path);
    if (!read.result)
        return read.result;
    CTextLines lines;
    lines.SetText(read.text);
    QString line;
    while (lines.NextLine(line))
        items.append(line);
    // The usual list is its items joined as written: nothing to remember, nothing to build.
    if (read.exact && IsJoinedLines(read.text, items))
        m_originals.remove(path);
    else
        Remember(path, read, JoinLines(items));
    return read.result;
}

FileResult CNovelStore::WriteNotebook(const QString& id, Notebook which, const QString& text)
{
    QString path;
    if (FileResult checked = FilePath(id, NotebookFileName(which), path); !checked)
        return checked;
    return Write(path, TextCodec::ToCrLf(text));
}

FileResult CNovelStore::ReadNotebook(const QString& id, Notebook which, QString& text) const
{
    text.clear();
    QString path;
    if (FileResult checked = FilePath(id, NotebookFileName(which), path); !checked)
        return checked;
    const ReadText read = Read(path);
    if (!read.result)
        return read.result;
    text = TextCodec::FromCrLf(read.text);
    // If converting to LF and back does not give the stored bytes, as with mixed line ends,
    // Remember keeps them, so an unedited notebook is saved as it was.
    Remember(path, read, TextCodec::ToCrLf(text));
    return read.result;
}

// Belongs before the first file put into the folder, with UnmarkImporting once the novel has its
// index row. A stop in between leaves the mark for RemoveUnfinishedImports to find.
FileResult CNovelStore::MarkImporting(const QString& id)
{
    if (FileResult made = EnsureFolder(id); !made)
        return made;
    return WriteWholeFile(NovelFolder(id) + QLatin1String(kImportingMark), QByteArray());
}

void CNovelStore::UnmarkImporting(const QString& id)
{
    if (NovelIds::IsNovelId(id) && KindAt(WithoutSlash(NovelFolder(id))) == Kind::Folder)
        ::unlink(QFile::encodeName(NovelFolder(id) + QLatin1String(kImportingMark)).constData());
}

QStringList CNovelStore::UnfinishedImports() const
{
    QStringList marked;
    const QStringList ids = QDir(m_library).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& id : ids) {
        // entryList also gives links to folders, so KindAt looks again at the entry itself.
        if (NovelIds::IsNovelId(id) && KindAt(WithoutSlash(NovelFolder(id))) == Kind::Folder &&
            KindAt(NovelFolder(id) + QLatin1String(kImportingMark)) == Kind::File)
            marked << id;
    }
    return marked;
}

// named tells whether an id has its row in the index. A marked folder that has one only loses its
// mark; one without is deleted, and its id returned if that succeeded.
QStringList CNovelStore::RemoveUnfinishedImports(const std::function<bool(const QString&)>& named)
{
    QStringList removed;
    for (const QString& id : UnfinishedImports()) {
        // Cut short after its row was written: the novel is whole.
        if (named(id))
            UnmarkImporting(id);
        else if (DeleteNovelFolder(id))
            removed << id;
    }
    return removed;
}

// Removes the entries directly inside the folder, then the folder itself. A folder that does not
// exist counts as deleted; a file in its place is refused.
FileResult CNovelStore::DeleteNovelFolder(const QString& id)
{
    const QString folder = NovelFolder(id);
    if (!NovelIds::IsNovelId(id))
        return CheckNovel(id);
    Forget(folder);
    switch (KindAt(WithoutSlash(folder))) {
    case Kind::None:
        return FileResult::Success();
    case Kind::Link:
        // Only the link goes; what it points to is not part of the library.
        if (::unlink(QFile::encodeName(WithoutSlash(folder)).constData()) != 0)
            return FileResult::SystemFailure(folder, errno);
        return FileResult::Success();
    case Kind::Folder:
        break;
    default:
        return CheckNovel(id);
    }
    // Holds the first failure only; the loop goes on to remove the other files after it.
    FileResult result;
    // Hidden brings in dot files such as the import mark, System brings in FIFOs and broken links.
    // A name left out here would make rmdir fail.
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = folder + name;
        // Subfolders are not the program's; they stay, and so does the folder.
        if (KindAt(path) == Kind::Folder)
            continue;
        // unlink removes a link or a FIFO by its name, never reaching through it.
        if (::unlink(QFile::encodeName(path).constData()) != 0 && result)
            result = FileResult::SystemFailure(path, errno);
    }
    // rmdir removes only an empty folder, so a subfolder that stayed shows up here as a failure.
    // An earlier unlink failure is kept, being the more exact reason.
    if (!QDir(m_library).rmdir(id) && result)
        result = FileResult::Failure(folder, QStringLiteral("小说文件夹不是空的或无法删除"));
    return result;
}

// Copies stored bytes without decoding them, so text in any encoding arrives unchanged. After a
// failure or a cancel, the files already copied stay in the target, and removing them is left to
// the caller.
FileResult CNovelStore::CopyNovelFolder(const QString& sourceId, const QString& targetId,
                                        CWorkProgress* progress)
{
    const QString source = NovelFolder(sourceId);
    const QString target = NovelFolder(targetId);
    if (FileResult novel = CheckNovel(sourceId); !novel)
        return novel;
    // CheckNovel accepts a missing folder, so its existence is tested here, before the target is
    // created.
    if (KindAt(WithoutSlash(source)) != Kind::Folder)
        return FileResult::Failure(source, QStringLiteral("小说文件夹不存在"));
    if (FileResult made = EnsureFolder(targetId); !made)
        return made;
    const QStringList names = QDir(source).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    CWorkProgress::SetTotal(progress, names.size());
    for (const QString& name : names) {
        if (CWorkProgress::Cancelled(progress))
            return FileResult::Failure(QString(), QStringLiteral("已取消。"));
        // Counted before the skips below, so progress reaches the total even when entries are
        // passed over.
        CWorkProgress::Advance(progress);
        // A copy being made is not itself copied as unfinished.
        if (name == QLatin1String(kImportingMark))
            continue;
        const QString from = source + name;
        switch (KindAt(from)) {
        // Subfolders are not copied. None means the entry went away after the listing.
        case Kind::Folder:
        case Kind::None:
            continue;
        case Kind::Link:
            if (FileResult copied = CopyLink(from, target + name); !copied)
                return copied;
            continue;
        default:
            break;
        }
        QByteArray bytes;
        const FileResult read = ReadWholeFile(from, bytes, Links::Refuse);
        if (!read)
            return read;
        if (read.missing)
            continue;
        if (FileResult written = WriteWholeFile(target + name, bytes); !written)
            return written;
    }
    return FileResult::Success();
}
