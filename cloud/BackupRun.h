#pragma once

#include "cloud/BackupManifest.h"
#include "online/WebDav.h"

#include <QString>
#include <QStringList>
#include <functional>

class CWorkProgress;
class CSyncState;

struct BackupOptions {
    // Versions kept on the server; older ones are pruned after a backup.
    int keep = 30;
    // Who backs up, as the server's lock shows it to other machines.
    QString machine;
    QString user;
    // The server drops a lock that is not renewed for this long (a machine that died while
    // backing up); a running backup renews it at a third of that.
    int lockSeconds = 600;
    // How often a backup that waits for another machine's asks again.
    int lockPollMs = 15000;
    // Shortens the pauses before retries, for tests.
    double retryScale = 1.0;
};

struct BackupOutcome {
    bool ok = false;
    DavError error = DavError::None;
    QString message;
    // The version made (empty when nothing changed since the server's newest).
    QString version;
    // The version that holds this machine's copies of novels changed on both sides.
    QString conflictVersion;
    QStringList conflictNovels; // names
    bool unchanged = false;
    int uploadedFiles = 0;
    qint64 uploadedBytes = 0;
    int prunedVersions = 0;
    int requests = 0;
};

// One backup of the program folder's library to a WebDAV folder, on the calling thread (a
// worker's or the command line's). Local files are only read. On the server a version becomes
// visible only when its manifest is written, after every file it needs is there; a backup cut
// short leaves at most a folder of files that no manifest names, removed by the next backup.
//
// Novels are compared three ways: this machine's copy, the server's newest version and what
// this machine last sent or fetched. A novel changed only here goes up; one changed only on the
// server stays as the server has it; one changed on both is never overwritten: the new version
// keeps the server's copy and this machine's copy goes into a separate conflict version.
class CBackupRun
{
public:
    using Status = std::function<void(const QString&)>;

    CBackupRun(QString programFolder, DavAccount account, BackupOptions options);

    // progress counts bytes (read for the MD5s, then sent) and cancels; status tells the phase
    // in words (called on this thread).
    BackupOutcome Run(CWorkProgress& progress, const Status& status = {});

private:
    struct Plan;
    bool TakeLock(CWebDav& dav, CWorkProgress& progress, const Status& status, QString& token,
                  BackupOutcome& outcome);
    void Prune(CWebDav& dav, CSyncState& state, QStringList names, BackupOutcome& outcome);

    QString m_folder;
    DavAccount m_account;
    BackupOptions m_options;
};

// The owner text of a lock: machine and user.
QString LockOwnerText(const QString& machine, const QString& user);
