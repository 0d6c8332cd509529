#pragma once

#include "base/FileResult.h"
#include "cloud/BackupManifest.h"

#include <QHash>
#include <QString>

// What this machine knows of the server between backups, in data/cloud/: the last version it
// made or restored, the content of each novel as it last went to or came from the server (so
// that a novel changed by another machine since is told from one changed here), the version
// folder a backup cut short left behind, and copies of manifests already read (a version never
// changes once written, so a copy saves fetching it again).
class CSyncState
{
public:
    // programFolder ends with "/".
    explicit CSyncState(const QString& programFolder);

    // A missing file is a machine that never backed up.
    FileResult Load();
    FileResult Save() const;
    // Forgets what was recorded about another folder than url (the writer chose another server
    // or folder since): its versions and its lock mean nothing there.
    void ForFolder(const QString& url);

    // The backup folder's address this record is about; a record of another folder counts as
    // none (see ForFolder).
    QString folderUrl;
    QString lastVersion;
    // Novel id → LibraryFiles::NovelDigest of its files at the last backup or restore.
    QHash<QString, QString> novelDigests;
    // The version whose files were being uploaded when a backup ended early.
    QString pendingVersion;
    // The server lock this machine took and has not released yet (a backup cut short): the next
    // backup releases it rather than wait for it to time out.
    QString lockToken;

    bool CachedManifest(const QString& version, BackupManifest& manifest) const;
    void CacheManifest(const BackupManifest& manifest) const;
    void ForgetManifest(const QString& version) const;

    QString Folder() const { return m_folder; }

private:
    QString m_folder;
};
