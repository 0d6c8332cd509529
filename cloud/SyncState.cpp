/*
 * Keeps this machine's sync record in a tab-separated text file, with one cached manifest per
 * version in a folder beside it. Load fills the public fields from the file and Save writes them
 * back, so a change made by ForFolder or by a caller reaches the disk only through Save. ForFolder
 * compares with the loaded folder address and therefore belongs after Load. The manifest methods
 * leave those fields alone and work directly on the cache files.
 */
#include "cloud/SyncState.h"

#include "base/AtomicFile.h"
#include "base/Paths.h"
#include "base/TextCodec.h"

#include <QFile>

namespace
{
QString StatePath(const QString& folder)
{
    return folder + QStringLiteral("state.txt");
}

QString ManifestCachePath(const QString& folder, const QString& version)
{
    return folder + QStringLiteral("manifests/") + version + QStringLiteral(".txt");
}
} // namespace

CSyncState::CSyncState(const QString& programFolder)
    : m_folder(programFolder + QStringLiteral("data/cloud/"))
{
}

FileResult CSyncState::Load()
{
    // Cleared before the read, so a missing or unreadable file leaves an empty record and not the
    // previous values.
    folderUrl.clear();
    lastVersion.clear();
    pendingVersion.clear();
    lockToken.clear();
    novelDigests.clear();
    QByteArray bytes;
    const FileResult read = ReadWholeFile(StatePath(m_folder), bytes, Links::Refuse);
    if (!read || read.missing)
        return read;
    // A line counts only with a known key and exactly its number of fields; others, like the empty
    // piece after the last line end, are skipped. "novel\t12\tab" stores "ab" under "12", but a
    // fourth field would drop the line.
    for (const QString& line : TextCodec::Decode(bytes).split(QStringLiteral("\r\n"))) {
        const QStringList f = line.split(u'\t');
        if (f.size() == 2 && f[0] == QLatin1String("folder"))
            folderUrl = f[1];
        else if (f.size() == 2 && f[0] == QLatin1String("last") &&
                 BackupLayout::IsVersionName(f[1]))
            lastVersion = f[1];
        else if (f.size() == 2 && f[0] == QLatin1String("pending") &&
                 BackupLayout::IsVersionName(f[1]))
            pendingVersion = f[1];
        else if (f.size() == 2 && f[0] == QLatin1String("lock"))
            lockToken = f[1];
        else if (f.size() == 3 && f[0] == QLatin1String("novel"))
            novelDigests.insert(f[1], f[2]);
    }
    return read;
}

FileResult CSyncState::Save() const
{
    QString text;
    if (!folderUrl.isEmpty())
        text += QStringLiteral("folder\t%1\r\n").arg(folderUrl);
    if (!lastVersion.isEmpty())
        text += QStringLiteral("last\t%1\r\n").arg(lastVersion);
    if (!pendingVersion.isEmpty())
        text += QStringLiteral("pending\t%1\r\n").arg(pendingVersion);
    if (!lockToken.isEmpty())
        text += QStringLiteral("lock\t%1\r\n").arg(lockToken);
    for (auto it = novelDigests.cbegin(); it != novelDigests.cend(); ++it)
        text += QStringLiteral("novel\t%1\t%2\r\n").arg(it.key(), it.value());
    CreateFolderPath(m_folder);
    return WriteTextFile(StatePath(m_folder), text);
}

void CSyncState::ForFolder(const QString& url)
{
    // The slash is added before the comparison, so an address given with or without it is the same
    // folder and keeps its record.
    QString folder = url;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (folder == folderUrl)
        return;
    folderUrl = folder;
    lastVersion.clear();
    pendingVersion.clear();
    lockToken.clear();
    novelDigests.clear();
}

bool CSyncState::CachedManifest(const QString& version, BackupManifest& manifest) const
{
    // The name becomes part of a file path, so only a well-formed version name gets that far.
    if (!BackupLayout::IsVersionName(version))
        return false;
    QByteArray bytes;
    const FileResult read =
        ReadWholeFile(ManifestCachePath(m_folder, version), bytes, Links::Refuse);
    // The version inside the file must match the one asked for, otherwise the copy counts as
    // absent. Use manifest only when this returns true.
    return read && !read.missing && BackupManifest::Parse(bytes, manifest) &&
           manifest.version == version;
}

void CSyncState::CacheManifest(const BackupManifest& manifest) const
{
    if (!BackupLayout::IsVersionName(manifest.version))
        return;
    const QString path = ManifestCachePath(m_folder, manifest.version);
    CreateFolderPath(path);
    // Only a convenience: a copy that cannot be written is fetched again next time.
    WriteCacheFile(path, manifest.Serialize());
}

void CSyncState::ForgetManifest(const QString& version) const
{
    if (BackupLayout::IsVersionName(version))
        QFile::remove(ManifestCachePath(m_folder, version));
}
