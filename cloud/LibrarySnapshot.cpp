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
    if (snapshot.result.missing) {
        snapshot.result = FileResult::Success();
        return snapshot;
    }

    struct Pending {
        QString path;
        QString absolute;
        qint64 size;
    };
    QList<Pending> pending;
    qint64 total = 0;
    const QFileInfo indexInfo(indexPath);
    pending << Pending{BackupLayout::IndexPath(), indexPath, indexInfo.size()};
    total += indexInfo.size();
    for (int row = 0; row < index.Count(); ++row) {
        const NovelRecord& record = index.Record(row);
        const QString id = record.Id();
        if (!NovelIds::IsNovelId(id))
            continue;
        const QString folder = programFolder + BackupLayout::LibraryPrefix() + id;
        const QFileInfo folderInfo(folder);
        if (folderInfo.isSymLink() || !folderInfo.isDir())
            continue;
        bool listed = false;
        for (const ManifestNovel& novel : snapshot.novels)
            listed = listed || novel.id == id;
        if (listed)
            continue;
        snapshot.novels << ManifestNovel{id, record.Name()};
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::Files | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (entry.isSymLink() || !entry.isFile() || entry.fileName().startsWith(u'.'))
                continue;
            pending << Pending{BackupLayout::LibraryPrefix() + id + u'/' + entry.fileName(),
                               entry.absoluteFilePath(), entry.size()};
            total += entry.size();
        }
    }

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
        const CDigestCache::Stamp stamp = CDigestCache::StampOf(file.absolute);
        QString md5 = cache.Known(file.path, stamp);
        if (md5.isEmpty()) {
            if (!DigestFile(file.absolute, md5)) {
                snapshot.result = FileResult::Failure(
                    file.absolute, QStringLiteral("无法读取 %1").arg(file.absolute));
                return snapshot;
            }
            // What was hashed is remembered by the file's details as they were before the
            // read; a write meanwhile changes them and the file is hashed again next time.
        }
        cache.Remember(file.path, stamp, md5);
        snapshot.files << ManifestFile{file.path, stamp.ok ? stamp.size : file.size, md5, {}};
        done += file.size;
        if (progress)
            progress->SetDone(done);
    }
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
    if (own.isEmpty())
        return {};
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
        if (NovelIds::IsNovelId(id) && !lines.contains(id))
            lines.insert(id, line);
    }
    return lines;
}

} // namespace LibraryFiles
