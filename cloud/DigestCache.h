#pragma once

#include <QHash>
#include <QString>

// The MD5s of the library's files from the last backup, by path, with the size, modification and
// change times (in nanoseconds) and inode each file had then, in data/cloud/digests.txt. A file
// whose details are the same is not read again, so a backup after one saved chapter reads that
// chapter, not the whole library. The program's writes replace a file (a new inode and change
// time), and a file changed within the last seconds before it was looked at is never trusted
// from here, since a second write within the same clock tick would not show.
class CDigestCache
{
public:
    struct Stamp {
        bool ok = false;
        qint64 size = -1;
        qint64 modified = 0;
        qint64 changed = 0;
        qint64 inode = 0;
        bool operator==(const Stamp& other) const
        {
            return ok && other.ok && size == other.size && modified == other.modified &&
                   changed == other.changed && inode == other.inode;
        }
    };
    // One look at a file (not following a link); ok false when it cannot be looked at.
    static Stamp StampOf(const QString& absolutePath);

    // nowMs: the time the files are looked at (tests move it on).
    explicit CDigestCache(const QString& programFolder, qint64 nowMs = -1);

    // A missing or damaged file is an empty cache.
    void Load();
    // The MD5 remembered for a file with this stamp, or empty.
    QString Known(const QString& path, const Stamp& stamp) const;
    // stamp: as the file was before it was read, so that a write meanwhile shows next time.
    void Remember(const QString& path, const Stamp& stamp, const QString& md5);
    // Only a convenience: a cache that cannot be written is rebuilt by reading the files.
    void Save() const;

private:
    struct Entry {
        Stamp stamp;
        QString md5;
    };

    QString m_path;
    QHash<QString, Entry> m_known;
    QHash<QString, Entry> m_seen;
    qint64 m_nowNs = 0;
};
