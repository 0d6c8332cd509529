#pragma once

#include "base/FileResult.h"
#include "cloud/BackupManifest.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class CWorkProgress;

// The library as it lies on disk, as a backup sees it: the index file and the files of every
// novel the index lists, each with its size and MD5. Hidden files (marks, writes cut short) and
// anything that is not a regular file are left out; so are folders no row names.
struct LibrarySnapshot {
    FileResult result;
    // The index's bytes, for composing an index that mixes novels from two places.
    QByteArray indexBytes;
    QList<ManifestNovel> novels;
    // path, size and MD5; holder empty.
    QList<ManifestFile> files;

    // Reads the program folder's library. progress counts bytes hashed and is asked between
    // files; a cancel gives a failed result.
    static LibrarySnapshot Take(const QString& programFolder, CWorkProgress* progress = nullptr);
};

namespace LibraryFiles
{
// One value for the content of a novel: MD5 over its files' paths and MD5s, in path order.
// Empty when the list holds none of its files.
QString NovelDigest(const QList<ManifestFile>& files, const QString& novelId);
// Every novel's digest at once.
QHash<QString, QString> NovelDigests(const QList<ManifestFile>& files);
// The lines of an index file by novel id, as stored (without their line ends).
QHash<QString, QByteArray> IndexLines(const QByteArray& indexBytes);
} // namespace LibraryFiles
