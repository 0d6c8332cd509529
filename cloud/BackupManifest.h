#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

// One file of the library as a version holds it. holder names the version whose folder on the
// server keeps the bytes: the version that first uploaded them, so an unchanged file is stored
// once however many versions list it.
struct ManifestFile {
    // Relative to the program folder, "/"-separated: "xsdata/xs.ini", "xsdata/<novel id>/…".
    QString path;
    qint64 size = 0;
    // 32 lowercase hex digits.
    QString md5;
    QString holder;
};

struct ManifestNovel {
    QString id;
    QString name;
};

// The name of the novel with this id in a list, or empty.
QString NovelNameIn(const QList<ManifestNovel>& novels, const QString& id);

// What one backup version holds: every file of the library with its size and MD5, and the
// novels by id and name so that a list of versions can show them without fetching more. Stored
// on the server as versions/<version>.txt, GB18030 with CR LF, ending with a line that counts
// the files, so that a cut-short manifest reads as damaged rather than as a smaller library.
struct BackupManifest {
    QString version;
    QString machine;
    QString user;
    QDateTime created; // UTC
    // For a conflict version: the novels whose copy here differs from one changed on the
    // server by another machine.
    QStringList conflicts;
    QList<ManifestNovel> novels;
    QList<ManifestFile> files;

    bool IsConflict() const { return !conflicts.isEmpty(); }
    QString NovelName(const QString& id) const;
    // The files of one novel (those under xsdata/<id>/).
    QList<ManifestFile> NovelFiles(const QString& id) const;

    QByteArray Serialize() const;
    // False, with error set, for anything malformed or cut short.
    static bool Parse(const QByteArray& bytes, BackupManifest& manifest, QString* error = nullptr);
};

// Names and places on the server, relative to the backup folder.
namespace BackupLayout
{
// "YYYYMMDD-HHMMSS-xxxx" (UTC, four random hex digits); a conflict version ends with
// "-conflict". Names sort by time as long as no two share a second (a backup makes sure).
QString NewVersionName(const QDateTime& utc, bool conflict);
bool IsVersionName(const QString& name);
bool IsConflictName(const QString& name);
// The time a version's name gives.
QDateTime VersionTime(const QString& name);
QString ManifestPath(const QString& version);
// The folder that holds the bytes a version uploaded, and one file in it (named by its MD5).
QString HolderFolder(const QString& version);
QString StoredFilePath(const QString& holder, const QString& md5);
inline QString VersionsFolder()
{
    return QStringLiteral("versions/");
}
inline QString FilesFolder()
{
    return QStringLiteral("files/");
}
inline QString LockPath()
{
    return QStringLiteral("lock");
}
// The library's index file and the folder of novels, relative to the program folder.
inline QString IndexPath()
{
    return QStringLiteral("xsdata/xs.ini");
}
inline QString LibraryPrefix()
{
    return QStringLiteral("xsdata/");
}
// The novel a library path belongs to, or empty for a file of the library itself.
QString NovelOfPath(const QString& path);
// A path from a manifest that may be written below the program folder: "xsdata/" followed by
// plain names, no "..", no empty or hidden parts, no backslash.
bool IsSafeLibraryPath(const QString& path);
} // namespace BackupLayout
