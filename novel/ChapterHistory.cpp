#include "novel/ChapterHistory.h"

#include "base/AtomicFile.h"
#include "base/Paths.h"
#include "base/TextCodec.h"
#include "novel/NovelIds.h"
#include "novel/NovelStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char kSuffix[] = ".ini";

// Version files are named by the time their content was saved, in microseconds, with "-n"
// added when two share one.
qint64 TimeOfName(const QString& fileName)
{
    return fileName.section(u'.', 0, 0).section(u'-', 0, 0).toLongLong();
}

int TieOfName(const QString& fileName)
{
    return fileName.section(u'.', 0, 0).section(u'-', 1, 1).toInt();
}

bool NewerFirst(const QFileInfo& a, const QFileInfo& b)
{
    const qint64 ta = TimeOfName(a.fileName());
    const qint64 tb = TimeOfName(b.fileName());
    return ta != tb ? ta > tb : TieOfName(a.fileName()) > TieOfName(b.fileName());
}

QFileInfoList VersionFiles(const QString& folder)
{
    QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*") + QLatin1String(kSuffix)},
                                                     QDir::Files | QDir::NoSymLinks);
    std::sort(files.begin(), files.end(), NewerFirst);
    return files;
}

} // namespace

CChapterHistory::CChapterHistory(const QString& programFolder, HistoryLimits limits)
    : m_root(programFolder + QStringLiteral("data/history/")), m_limits(limits)
{
}

QString CChapterHistory::NovelFolder(const QString& novelId) const
{
    return m_root + novelId + u'/';
}

QString CChapterHistory::ChapterFolder(const QString& novelId, const QString& chapterId) const
{
    return NovelFolder(novelId) + chapterId + u'/';
}

FileResult CChapterHistory::KeepBefore(const QString& novelId, const QString& chapterId,
                                       const QString& chapterPath, const QByteArray& newBytes)
{
    if (!NovelIds::IsNovelId(novelId) || !NovelIds::IsChapterId(chapterId))
        return FileResult::Failure(chapterPath, QStringLiteral("标记无效，不保留历史版本"));
    const QByteArray encoded = QFile::encodeName(chapterPath);
    struct stat st {
    };
    if (::lstat(encoded.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return FileResult::Success();
    // A file of another size cannot hold the same bytes; only an equal size needs a look.
    if (st.st_size == newBytes.size()) {
        QByteArray old;
        if (ReadWholeFile(chapterPath, old, Links::Refuse) && old == newBytes)
            return FileResult::Success();
    }
    const qint64 total = Total(novelId);
    const QString folder = ChapterFolder(novelId, chapterId);
    CreateFolderPath(folder);
    const qint64 us = qint64(st.st_mtim.tv_sec) * 1000000 + st.st_mtim.tv_nsec / 1000;
    QString path = folder + QString::number(us) + QLatin1String(kSuffix);
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = folder + QStringLiteral("%1-%2").arg(us).arg(n) + QLatin1String(kSuffix);
    // The old file is about to be replaced by a new one, so a link keeps exactly its content.
    if (::link(encoded.constData(), QFile::encodeName(path).constData()) != 0) {
        QByteArray old;
        if (FileResult read = ReadWholeFile(chapterPath, old, Links::Refuse); !read)
            return read;
        if (FileResult written = WriteWholeFile(path, old); !written)
            return written;
    }
    m_totals.insert(novelId, total + st.st_size);
    Rotate(novelId, chapterId, path);
    return FileResult::Success();
}

void CChapterHistory::Rotate(const QString& novelId, const QString& chapterId, const QString& keep)
{
    const QFileInfoList versions = VersionFiles(ChapterFolder(novelId, chapterId));
    qint64& total = m_totals[novelId];
    // Sizes are taken before removing: a file's details are read when first asked for.
    for (qsizetype i = m_limits.versionsPerChapter; i < versions.size(); ++i) {
        const qint64 size = versions[i].size();
        if (QFile::remove(versions[i].filePath()))
            total -= size;
    }
    if (total <= m_limits.bytesPerNovel)
        return;
    // Too large: the oldest versions of the whole novel go, never the one just kept.
    QFileInfoList all;
    QDirIterator it(NovelFolder(novelId), {QStringLiteral("*") + QLatin1String(kSuffix)},
                    QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        all.append(it.fileInfo());
    }
    std::sort(all.begin(), all.end(), NewerFirst);
    while (total > m_limits.bytesPerNovel && !all.isEmpty()) {
        const QFileInfo oldest = all.takeLast();
        const qint64 size = oldest.size();
        if (QFileInfo(oldest.filePath()) == QFileInfo(keep))
            continue;
        if (QFile::remove(oldest.filePath()))
            total -= size;
    }
}

qint64 CChapterHistory::Total(const QString& novelId) const
{
    const auto known = m_totals.constFind(novelId);
    if (known != m_totals.constEnd())
        return *known;
    qint64 total = 0;
    QDirIterator it(NovelFolder(novelId), {QStringLiteral("*") + QLatin1String(kSuffix)},
                    QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    m_totals.insert(novelId, total);
    return total;
}

QList<HistoryVersion> CChapterHistory::Versions(const QString& novelId,
                                                const QString& chapterId) const
{
    QList<HistoryVersion> versions;
    if (!NovelIds::IsNovelId(novelId) || !NovelIds::IsChapterId(chapterId))
        return versions;
    for (const QFileInfo& file : VersionFiles(ChapterFolder(novelId, chapterId))) {
        versions.append({file.filePath(),
                         QDateTime::fromMSecsSinceEpoch(TimeOfName(file.fileName()) / 1000),
                         file.size()});
    }
    return versions;
}

FileResult CChapterHistory::ReadVersion(const HistoryVersion& version, QString& text) const
{
    text.clear();
    QByteArray bytes;
    const FileResult read = ReadWholeFile(version.path, bytes, Links::Refuse);
    if (read && !read.missing)
        text = CNovelStore::TextAfterNameLine(TextCodec::Decode(bytes));
    return read;
}

int CChapterHistory::CountCharacters(QStringView text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A pair of surrogates is one character.
        if (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
            continue;
        if (!c.isSpace())
            ++count;
    }
    return count;
}
