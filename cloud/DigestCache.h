#pragma once

#include <QFileInfo>
#include <QHash>
#include <QString>

// The MD5s of the library's files from the last backup, by path, with the size, modification time
// and change time each file had then, in data/cloud/digests.txt. A file whose details are the
// same is not read again, so a backup after one saved chapter reads that chapter, not the whole
// library. A write changes the change time (the program's writes replace the file), and a file
// changed within the last seconds before it was hashed is never trusted from here, since a
// second write in the same millisecond would not show.
class CDigestCache
{
public:
    // nowMs: the time the files are looked at (tests move it on).
    explicit CDigestCache(const QString& programFolder, qint64 nowMs = -1);

    // A missing or damaged file is an empty cache.
    void Load();
    // The MD5 remembered for a file with these details, or empty.
    QString Known(const QString& path, const QFileInfo& info) const;
    void Remember(const QString& path, const QFileInfo& info, const QString& md5);
    // Only a convenience: a cache that cannot be written is rebuilt by reading the files.
    void Save() const;

private:
    struct Entry {
        qint64 size = -1;
        qint64 modified = 0;
        qint64 changed = 0;
        QString md5;
    };
    static Entry Details(const QFileInfo& info);

    QString m_path;
    QHash<QString, Entry> m_known;
    QHash<QString, Entry> m_seen;
    qint64 m_now = 0;
};
