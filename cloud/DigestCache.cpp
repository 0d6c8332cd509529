#include "cloud/DigestCache.h"

#include "base/AtomicFile.h"
#include "base/Paths.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

namespace
{
// A file changed this recently may change again within the same clock tick.
constexpr qint64 kSettleMs = 3000;
} // namespace

CDigestCache::CDigestCache(const QString& programFolder, qint64 nowMs)
    : m_path(programFolder + QStringLiteral("data/cloud/digests.txt")),
      m_now(nowMs < 0 ? QDateTime::currentMSecsSinceEpoch() : nowMs)
{
}

CDigestCache::Entry CDigestCache::Details(const QFileInfo& info)
{
    Entry entry;
    entry.size = info.size();
    entry.modified = info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
    entry.changed = info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch();
    return entry;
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
        if (f.size() != 5)
            continue;
        Entry entry;
        bool ok[3] = {};
        entry.size = f[1].toLongLong(&ok[0]);
        entry.modified = f[2].toLongLong(&ok[1]);
        entry.changed = f[3].toLongLong(&ok[2]);
        entry.md5 = QString::fromLatin1(f[4]);
        if (ok[0] && ok[1] && ok[2] && md5.match(entry.md5).hasMatch())
            m_known.insert(QString::fromUtf8(f[0]), entry);
    }
}

QString CDigestCache::Known(const QString& path, const QFileInfo& info) const
{
    const auto it = m_known.constFind(path);
    if (it == m_known.constEnd())
        return {};
    const Entry now = Details(info);
    if (now.size != it->size || now.modified != it->modified || now.changed != it->changed)
        return {};
    return it->md5;
}

void CDigestCache::Remember(const QString& path, const QFileInfo& info, const QString& md5)
{
    Entry entry = Details(info);
    if (m_now - qMax(entry.modified, entry.changed) < kSettleMs)
        return;
    entry.md5 = md5;
    m_seen.insert(path, entry);
}

void CDigestCache::Save() const
{
    QByteArray bytes;
    bytes.reserve(m_seen.size() * 100);
    for (auto it = m_seen.cbegin(); it != m_seen.cend(); ++it)
        bytes += it.key().toUtf8() + '\t' + QByteArray::number(it->size) + '\t' +
                 QByteArray::number(it->modified) + '\t' + QByteArray::number(it->changed) + '\t' +
                 it->md5.toLatin1() + '\n';
    CreateFolderPath(m_path);
    WriteWholeFile(m_path, bytes);
}
