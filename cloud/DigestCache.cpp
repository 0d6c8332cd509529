/*
 * Keeps two tables: Load fills m_known from the file and Known answers from it, while Remember
 * collects into m_seen and Save writes m_seen alone. The order is therefore Load, then Known and
 * Remember for each file, then Save. A file that was not remembered in this run, because it is
 * gone or changed too recently, drops out of the cache that way.
 */
#include "cloud/DigestCache.h"

#include "base/AtomicFile.h"
#include "base/Paths.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <sys/stat.h>

namespace
{
// A file changed this recently may change again within the same clock tick.
constexpr qint64 kSettleNs = qint64(3) * 1000 * 1000 * 1000;

qint64 Nanoseconds(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}
} // namespace

CDigestCache::Stamp CDigestCache::StampOf(const QString& absolutePath)
{
    Stamp stamp;
    struct stat st {
    };
    // lstat looks at a link itself, so a link fails S_ISREG as a folder or pipe does. The stamp
    // returned then has ok false and equals no stamp, not even itself.
    if (::lstat(QFile::encodeName(absolutePath).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.ok = true;
    stamp.size = qint64(st.st_size);
    stamp.modified = Nanoseconds(st.st_mtim);
    stamp.changed = Nanoseconds(st.st_ctim);
    stamp.inode = qint64(st.st_ino);
    return stamp;
}

CDigestCache::CDigestCache(const QString& programFolder, qint64 nowMs)
    : m_path(programFolder + QStringLiteral("data/cloud/digests.txt")),
      m_nowNs((nowMs < 0 ? QDateTime::currentMSecsSinceEpoch() : nowMs) * 1000000)
{
}

void CDigestCache::Load()
{
    m_known.clear();
    QByteArray bytes;
    const FileResult read = ReadWholeFile(m_path, bytes, Links::Refuse);
    if (!read || read.missing)
        return;
    static const QRegularExpression md5(QStringLiteral("^[0-9a-f]{32}$"));
    for (const QByteArray& line : bytes.split('\n')) {
        const QList<QByteArray> f = line.trimmed().split('\t');
        // A file name with a tab in it yields more than six fields; its line is skipped and the
        // file is read again next time.
        if (f.size() != 6)
            continue;
        Entry entry;
        bool ok[4] = {};
        entry.stamp.size = f[1].toLongLong(&ok[0]);
        entry.stamp.modified = f[2].toLongLong(&ok[1]);
        entry.stamp.changed = f[3].toLongLong(&ok[2]);
        entry.stamp.inode = f[4].toLongLong(&ok[3]);
        entry.stamp.ok = true;
        entry.md5 = QString::fromLatin1(f[5]);
        if (ok[0] && ok[1] && ok[2] && ok[3] && md5.match(entry.md5).hasMatch())
            m_known.insert(QString::fromUtf8(f[0]), entry);
    }
}

QString CDigestCache::Known(const QString& path, const Stamp& stamp) const
{
    const auto it = m_known.constFind(path);
    if (it == m_known.constEnd() || !(it->stamp == stamp))
        return {};
    return it->md5;
}

void CDigestCache::Remember(const QString& path, const Stamp& stamp, const QString& md5)
{
    // The later of the two times counts, since a program can set the modification time back but
    // not, in the same way, the change time. A file changed 2 seconds before m_nowNs is left out,
    // one changed 3 seconds before is kept; a time in the future gives a negative age and is left
    // out too.
    if (!stamp.ok || m_nowNs - qMax(stamp.modified, stamp.changed) < kSettleNs)
        return;
    m_seen.insert(path, Entry{stamp, md5});
}

void CDigestCache::Save() const
{
    QByteArray bytes;
    bytes.reserve(m_seen.size() * 110);
    for (auto it = m_seen.cbegin(); it != m_seen.cend(); ++it) {
        const Stamp& s = it->stamp;
        bytes += it.key().toUtf8() + '\t' + QByteArray::number(s.size) + '\t' +
                 QByteArray::number(s.modified) + '\t' + QByteArray::number(s.changed) + '\t' +
                 QByteArray::number(s.inode) + '\t' + it->md5.toLatin1() + '\n';
    }
    CreateFolderPath(m_path);
    WriteCacheFile(m_path, bytes);
}
