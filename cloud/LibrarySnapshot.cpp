/*
 * Lists the library's files with size and MD5, and reduces such lists to one value per novel. Take
 * works in two passes: the first walks the index and stamps the candidate files, which gives the
 * byte total for progress; the second gets each MD5 from the digest cache or by reading the file.
 * NovelDigests and IndexLines need no disk: they work on a file list and on index bytes handed in,
 * and answer by novel id.
 */
#include "cloud/LibrarySnapshot.h"

#include "base/TextCodec.h"
#include "base/WorkProgress.h"
#include "cloud/DigestCache.h"
#include "novel/NovelIds.h"
#include "novel/NovelIndex.h"
#include "online/Md5.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

LibrarySnapshot LibrarySnapshot::Take(const QString& programFolder, CWorkProgress* progress)
{
    LibrarySnapshot snapshot;
    const QString indexPath = programFolder + BackupLayout::IndexPath();
    CNovelIndex index(indexPath);
    snapshot.result = index.LoadNovelIndex();
    if (!snapshot.result)
        return snapshot;
    // No index yet means an empty library, not a failure: novels and files stay empty.
    if (snapshot.result.missing) {
        snapshot.result = FileResult::Success();
        return snapshot;
    }

    // One look at each file: its stamp tells a regular file from anything else and is what the
    // digest cache compares.
    struct Pending {
        QString path;
        QString absolute;
        CDigestCache::Stamp stamp;
    };
    QList<Pending> pending;
    qint64 total = 0;
    pending << Pending{BackupLayout::IndexPath(), indexPath, CDigestCache::StampOf(indexPath)};
    for (int row = 0; row < index.Count(); ++row) {
        const NovelRecord& record = index.Record(row);
        const QString id = record.Id();
        // The id becomes part of a path below, so only a well-formed one may pass.
        if (!NovelIds::IsNovelId(id))
            continue;
        const QString folder = programFolder + BackupLayout::LibraryPrefix() + id;
        const QFileInfo folderInfo(folder);
        if (folderInfo.isSymLink() || !folderInfo.isDir())
            continue;
        bool listed = false;
        // An index that names one id in two rows would list its files twice; the first row's name
        // is kept.
        for (const ManifestNovel& novel : snapshot.novels)
            listed = listed || novel.id == id;
        if (listed)
            continue;
        snapshot.novels << ManifestNovel{id, record.Name()};
        // Sorted here by plain comparison: the locale's collation costs more than the rest.
        QStringList names = QDir(folder).entryList(
            QDir::Files | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Unsorted);
        std::sort(names.begin(), names.end());
        for (const QString& name : names) {
            if (name.startsWith(u'.'))
                continue;
            const QString absolute = folder + u'/' + name;
            const CDigestCache::Stamp stamp = CDigestCache::StampOf(absolute);
            // Links, pipes and devices are not the writer's files.
            if (!stamp.ok)
                continue;
            pending << Pending{BackupLayout::LibraryPrefix() + id + u'/' + name, absolute, stamp};
        }
    }
    // The index is queued without a check of its stamp, so a size of -1 can occur here.
    for (const Pending& file : pending)
        total += qMax<qint64>(0, file.stamp.size);

    CDigestCache cache(programFolder);
    cache.Load();
    if (progress)
        progress->SetTotal(total);
    qint64 done = 0;
    for (const Pending& file : pending) {
        if (CWorkProgress::Cancelled(progress)) {
            snapshot.result = FileResult::Failure(file.absolute, QStringLiteral("已取消"));
            return snapshot;
        }
        CDigestCache::Stamp stamp = file.stamp;
        QString md5 = cache.Known(file.path, stamp);
        // A file saved again while it was read is read once more, so that its MD5 and size
        // belong together.
        for (int tries = 0; md5.isEmpty() && tries < 3; ++tries) {
            if (!DigestFile(file.absolute, md5)) {
                snapshot.result = FileResult::Failure(
                    file.absolute, QStringLiteral("无法读取 %1").arg(file.absolute));
                return snapshot;
            }
            const CDigestCache::Stamp after = CDigestCache::StampOf(file.absolute);
            // A changed stamp means the bytes read may mix two versions. The MD5 is dropped and
            // the new stamp becomes the one to match: a file saved once during the first read
            // settles on the second.
            if (!(after == stamp)) {
                stamp = after;
                md5.clear();
            }
        }
        // Three reads that each saw a change end here, and so does a file without a valid stamp,
        // which never compares equal.
        if (md5.isEmpty() || !stamp.ok) {
            snapshot.result = FileResult::Failure(
                file.absolute,
                QStringLiteral("%1 在备份时一直在改动，稍后请再备份一次").arg(file.absolute));
            return snapshot;
        }
        cache.Remember(file.path, stamp, md5);
        snapshot.files << ManifestFile{file.path, stamp.size, md5, {}};
        done += stamp.size;
        if (progress)
            progress->SetDone(done);
    }
    // Reached only when each file has its MD5; a cancelled or failed run returns earlier and
    // leaves the previous cache file as it was.
    cache.Save();
    QFile indexFile(indexPath);
    if (indexFile.open(QIODevice::ReadOnly))
        snapshot.indexBytes = indexFile.readAll();
    return snapshot;
}

namespace LibraryFiles
{

QString NovelDigest(const QList<ManifestFile>& files, const QString& novelId)
{
    QList<const ManifestFile*> own;
    for (const ManifestFile& file : files)
        if (BackupLayout::NovelOfPath(file.path) == novelId)
            own << &file;
    // A novel without files gets an empty digest, not the MD5 of no data.
    if (own.isEmpty())
        return {};
    // Sorting makes the digest independent of the order of the incoming list. Each file then adds
    // its path, a tab, its MD5 and a line feed, so a renamed file changes the result just as an
    // edited one does.
    std::sort(own.begin(), own.end(),
              [](const ManifestFile* a, const ManifestFile* b) { return a->path < b->path; });
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (const ManifestFile* file : own)
        hash.addData((file->path + u'\t' + file->md5 + u'\n').toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

QHash<QString, QString> NovelDigests(const QList<ManifestFile>& files)
{
    QHash<QString, QList<ManifestFile>> byNovel;
    // Grouping first lets NovelDigest scan one novel's files instead of the whole list for each
    // id. Paths that belong to no novel are left out.
    for (const ManifestFile& file : files) {
        const QString id = BackupLayout::NovelOfPath(file.path);
        if (!id.isEmpty())
            byNovel[id] << file;
    }
    QHash<QString, QString> digests;
    for (auto it = byNovel.cbegin(); it != byNovel.cend(); ++it)
        digests.insert(it.key(), NovelDigest(it.value(), it.key()));
    return digests;
}

QHash<QString, QByteArray> IndexLines(const QByteArray& indexBytes)
{
    QHash<QString, QByteArray> lines;
    for (QByteArray line : indexBytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString id = NovelRecord::FromIndexLine(TextCodec::Decode(line)).Id();
        // The first line for an id wins, as in Take. The stored line keeps its raw bytes without
        // the line end; decoding serves only to find the id.
        if (NovelIds::IsNovelId(id) && !lines.contains(id))
            lines.insert(id, line);
    }
    return lines;
}

} // namespace LibraryFiles
