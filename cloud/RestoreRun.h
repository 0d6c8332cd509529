#pragma once

#include "cloud/BackupManifest.h"
#include "online/WebDav.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class CNovelIndex;
class CNovelStore;
class CWorkProgress;

// One version on the server as a list shows it.
struct VersionInfo {
    QString name;
    QDateTime time; // UTC
    bool conflict = false;
    // Empty when the manifest reads; else why it does not.
    QString damage;
    BackupManifest manifest;
};

struct RestoreOutcome {
    bool ok = false;
    DavError error = DavError::None;
    QString message;
    // A restored novel: its new id and the name it had in the version.
    QString novelId;
    QString novelName;
    int files = 0;
};

// Reading versions back: the list of versions, one novel into the library as a new novel, or a
// whole library into a program folder without novels. Every file's size and MD5 are checked
// before anything becomes part of the library; a version that is incomplete or damaged is
// reported and what was fetched of it is removed.
class CRestoreRun
{
public:
    CRestoreRun(QString programFolder, DavAccount account);

    // Newest first. progress counts manifests; a version whose manifest does not read is listed
    // with its damage.
    DavReply ListVersions(QList<VersionInfo>& versions, CWorkProgress* progress = nullptr);

    // The files of one novel of a version (by id, or by its name there) into a new novel folder
    // under an id that neither the store nor taken holds. The folder stays marked as an import
    // until AddRestoredNovel has put its row into the index.
    RestoreOutcome FetchNovel(const QString& version, const QString& novelIdOrName,
                              const std::function<bool(const QString&)>& taken,
                              CWorkProgress& progress);
    // The whole library of a version into this program folder, which must hold no novel.
    RestoreOutcome FetchLibrary(const QString& version, CWorkProgress& progress);

    // The newest version that is not a conflict version, or empty.
    static QString NewestVersion(const QList<VersionInfo>& versions);

private:
    DavReply Manifest(CWebDav& dav, const QString& version, BackupManifest& manifest);
    // Fetches files into folder (a local folder ending with "/"), each under its last path part
    // or its path below "xsdata/" (wholeLibrary), checking size and MD5.
    RestoreOutcome FetchFiles(CWebDav& dav, const QList<ManifestFile>& files, const QString& folder,
                              bool wholeLibrary, CWorkProgress& progress);

    QString m_folder;
    DavAccount m_account;
};

namespace CloudRestore
{
// Adds the row of a novel FetchNovel brought (on the index's thread); the name gets the version's
// date when a novel of the library already has it. On failure the folder is removed.
RestoreOutcome AddRestoredNovel(CNovelIndex& index, CNovelStore& store,
                                const RestoreOutcome& fetched, const QString& version);
// Whether the program folder's library holds no novel (a new machine's).
bool LibraryIsEmpty(const QString& programFolder);
} // namespace CloudRestore
