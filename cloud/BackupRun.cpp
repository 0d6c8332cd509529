#include "cloud/BackupRun.h"

#include "base/AtomicFile.h"
#include "base/WorkProgress.h"
#include "cloud/LibrarySnapshot.h"
#include "cloud/ServerVersions.h"
#include "cloud/SyncState.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>

namespace
{

bool Fail(BackupOutcome& outcome, const DavReply& reply, const QString& what)
{
    outcome.ok = false;
    outcome.error = reply.error;
    outcome.message = what.isEmpty() ? reply.message : what + QStringLiteral("：") + reply.message;
    return false;
}

// Which copy of a novel a version carries.
enum class Take { Local, Server, Conflict };

QByteArray ComposeIndex(const QStringList& order, const QHash<QString, QByteArray>& localLines,
                        const QHash<QString, QByteArray>& serverLines,
                        const QHash<QString, Take>& taken)
{
    QByteArray bytes;
    for (const QString& id : order) {
        const bool fromServer = taken.value(id) != Take::Local;
        const QByteArray line =
            fromServer ? serverLines.value(id, localLines.value(id)) : localLines.value(id);
        if (line.isEmpty())
            continue;
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

bool SameFiles(const QList<ManifestFile>& a, const QList<ManifestFile>& b)
{
    if (a.size() != b.size())
        return false;
    QHash<QString, QString> md5s;
    for (const ManifestFile& file : a)
        md5s.insert(file.path, file.md5);
    for (const ManifestFile& file : b)
        if (md5s.value(file.path) != file.md5)
            return false;
    return true;
}

// The newest conflict version this machine made, when it holds the same copies of these novels as
// this machine holds now.
QString NewestConflictOfMine(CWebDav& dav, const CSyncState& state, const QStringList& names,
                             const QStringList& novels, const QList<ManifestFile>& local,
                             const QString& machine, const QString& user)
{
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        if (!BackupLayout::IsConflictName(*it))
            continue;
        BackupManifest manifest;
        if (!ServerVersions::Fetch(dav, state, *it, manifest) || manifest.machine != machine ||
            manifest.user != user)
            continue;
        for (const QString& id : novels)
            if (LibraryFiles::NovelDigest(manifest.files, id) !=
                LibraryFiles::NovelDigest(local, id))
                return {};
        return *it;
    }
    return {};
}

} // namespace

QString LockOwnerText(const QString& machine, const QString& user)
{
    return QStringLiteral("%1（%2）").arg(machine, user);
}

CBackupRun::CBackupRun(QString programFolder, DavAccount account, BackupOptions options)
    : m_folder(std::move(programFolder)), m_account(std::move(account)),
      m_options(std::move(options))
{
}

bool CBackupRun::TakeLock(CWebDav& dav, CWorkProgress& progress, const Status& status,
                          QString& token, BackupOutcome& outcome)
{
    const QString owner = LockOwnerText(m_options.machine, m_options.user);
    bool madeFolder = false;
    for (;;) {
        QString holder;
        const DavReply reply =
            dav.Lock(BackupLayout::LockPath(), owner, m_options.lockSeconds, token, &holder);
        if (reply)
            return true;
        if (reply.error == DavError::NotFound && !madeFolder) {
            // The first backup: the folder is made here.
            madeFolder = true;
            const DavReply made = dav.MakeFolder(QString());
            if (!made)
                return Fail(outcome, made, QStringLiteral("无法建立远程文件夹"));
            continue;
        }
        if (reply.error != DavError::Locked)
            return Fail(outcome, reply, QString());
        if (status)
            status(QStringLiteral("%1 正在备份，等它完成…")
                       .arg(holder.isEmpty() ? QStringLiteral("另一台电脑") : holder));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < m_options.lockPollMs) {
            if (progress.Cancelled())
                return Fail(
                    outcome,
                    DavReply{DavError::Stopped, 0, {}, CWebDav::ErrorText(DavError::Stopped)},
                    QString());
            QThread::msleep(20);
        }
    }
}

BackupOutcome CBackupRun::Run(CWorkProgress& progress, const Status& status)
{
    BackupOutcome outcome;
    auto say = [&](const QString& text) {
        if (status)
            status(text);
    };

    say(QStringLiteral("正在检查书库…"));
    const LibrarySnapshot local = LibrarySnapshot::Take(m_folder, &progress);
    if (!local.result) {
        outcome.message =
            progress.Cancelled() ? CWebDav::ErrorText(DavError::Stopped) : local.result.message;
        outcome.error = progress.Cancelled() ? DavError::Stopped : DavError::LocalFile;
        return outcome;
    }
    CSyncState state(m_folder);
    const FileResult stateRead = state.Load();
    if (!stateRead) {
        outcome.error = DavError::LocalFile;
        outcome.message = stateRead.message;
        return outcome;
    }
    state.ForFolder(m_account.url);

    CWebDav dav(m_account);
    dav.SetCancel(&progress);
    dav.SetRetryScale(m_options.retryScale);
    say(QStringLiteral("正在连接服务器…"));
    if (!state.lockToken.isEmpty()) {
        // This machine's own lock, left by a backup that could not release it.
        const DavReply released = dav.Unlock(BackupLayout::LockPath(), state.lockToken);
        if (released || released.status == 409 || released.status == 412 ||
            released.error == DavError::NotFound) {
            state.lockToken.clear();
            state.Save();
        }
    }
    QString token;
    if (!TakeLock(dav, progress, status, token, outcome)) {
        outcome.requests = dav.RequestCount();
        return outcome;
    }
    state.lockToken = token;
    QElapsedTimer sinceRenewal;
    sinceRenewal.start();
    auto renewLock = [&] {
        if (sinceRenewal.elapsed() < qint64(m_options.lockSeconds) * 1000 / 3)
            return;
        dav.RefreshLock(BackupLayout::LockPath(), token, m_options.lockSeconds);
        sinceRenewal.restart();
    };
    auto finish = [&]() -> BackupOutcome {
        // Released even after a stop: the stop only ended the transfer in hand.
        CWebDav release(m_account);
        if (release.Unlock(BackupLayout::LockPath(), token)) {
            state.lockToken.clear();
            state.Save();
        }
        outcome.requests = dav.RequestCount() + release.RequestCount();
        return outcome;
    };
    if (const FileResult noted = state.Save(); !noted) {
        outcome.error = DavError::LocalFile;
        outcome.message = noted.message;
        return finish();
    }

    QStringList names;
    bool noVersions = false;
    DavReply reply = ServerVersions::List(dav, names, &noVersions);
    if (!reply) {
        Fail(outcome, reply, QString());
        return finish();
    }
    if (noVersions) {
        for (const QString& folder :
             {BackupLayout::VersionsFolder(), BackupLayout::FilesFolder()}) {
            reply = dav.MakeFolder(folder);
            if (!reply) {
                Fail(outcome, reply, QStringLiteral("无法建立远程文件夹"));
                return finish();
            }
        }
    }
    // What an earlier backup cut short left on the server is never named by a manifest.
    if (!state.pendingVersion.isEmpty() && !names.contains(state.pendingVersion)) {
        dav.Delete(BackupLayout::HolderFolder(state.pendingVersion));
        state.pendingVersion.clear();
    }

    BackupManifest latest;
    reply = ServerVersions::Latest(dav, state, names, latest);
    if (!reply) {
        Fail(outcome, reply, QStringLiteral("无法读取服务器上的最新版本"));
        return finish();
    }

    // Three-way comparison, novel by novel.
    const QHash<QString, QString> localDigests = LibraryFiles::NovelDigests(local.files);
    const QHash<QString, QString> serverDigests = LibraryFiles::NovelDigests(latest.files);
    QStringList order;
    for (const ManifestNovel& novel : local.novels)
        order << novel.id;
    for (const ManifestNovel& novel : latest.novels)
        if (!order.contains(novel.id))
            order << novel.id;
    QHash<QString, Take> taken;
    QStringList conflicts;
    for (const QString& id : order) {
        const QString here = localDigests.value(id);
        const QString there = serverDigests.value(id);
        // A folder without versions (another server or folder chosen since) holds nothing of
        // this library: what was last exchanged elsewhere must not read as novels removed here.
        const QString before = latest.version.isEmpty() ? QString() : state.novelDigests.value(id);
        Take take = Take::Local;
        if (here == there || there == before)
            take = Take::Local;
        // Deleted here but changed elsewhere: the server's copy stays; a deletion has no copy
        // of its own to keep.
        else if (here == before || here.isEmpty())
            take = Take::Server;
        else
            take = Take::Conflict;
        taken.insert(id, take);
        if (take == Take::Conflict)
            conflicts << id;
    }

    // The new version: each novel from where it was taken; the index as this machine holds it
    // unless some novel comes from the server.
    const bool mixed = std::any_of(order.cbegin(), order.cend(), [&](const QString& id) {
        return taken.value(id) != Take::Local;
    });
    BackupManifest main;
    main.machine = m_options.machine;
    main.user = m_options.user;
    QByteArray composedIndex;
    for (const QString& id : order) {
        const bool fromServer = taken.value(id) != Take::Local;
        const BackupManifest* source = nullptr;
        QList<ManifestFile> files;
        if (fromServer) {
            files = latest.NovelFiles(id);
            source = &latest;
        } else {
            for (const ManifestFile& file : local.files)
                if (BackupLayout::NovelOfPath(file.path) == id)
                    files << file;
        }
        if (files.isEmpty())
            continue;
        main.novels << ManifestNovel{id, source ? source->NovelName(id)
                                                : NovelNameIn(local.novels, id)};
        main.files << files;
    }
    if (!local.files.isEmpty() || mixed) {
        ManifestFile index;
        index.path = BackupLayout::IndexPath();
        if (mixed) {
            QByteArray serverIndex;
            for (const ManifestFile& file : latest.files) {
                if (file.path != BackupLayout::IndexPath())
                    continue;
                const DavReply got = dav.Get(BackupLayout::StoredFilePath(file.holder, file.md5));
                if (!got) {
                    Fail(outcome, got, QStringLiteral("无法读取服务器上的书库索引"));
                    return finish();
                }
                serverIndex = got.body;
            }
            QStringList kept;
            for (const ManifestNovel& novel : main.novels)
                kept << novel.id;
            composedIndex = ComposeIndex(kept, LibraryFiles::IndexLines(local.indexBytes),
                                         LibraryFiles::IndexLines(serverIndex), taken);
            index.size = composedIndex.size();
            index.md5 = QString::fromLatin1(
                QCryptographicHash::hash(composedIndex, QCryptographicHash::Md5).toHex());
        } else {
            for (const ManifestFile& file : local.files)
                if (file.path == BackupLayout::IndexPath())
                    index = file;
        }
        main.files.prepend(index);
    }

    // This machine's own copy of everything, for the conflict version.
    BackupManifest conflict;
    if (!conflicts.isEmpty()) {
        conflict.machine = m_options.machine;
        conflict.user = m_options.user;
        conflict.conflicts = conflicts;
        conflict.novels = local.novels;
        conflict.files = local.files;
        for (const QString& id : conflicts)
            outcome.conflictNovels << NovelNameIn(local.novels, id);
        // Until the writer settles the conflict, every backup finds it again; a conflict
        // version of this machine that already holds these copies is not made twice, so that
        // repeated ones never push good versions out.
        const QString earlier = NewestConflictOfMine(dav, state, names, conflicts, local.files,
                                                     m_options.machine, m_options.user);
        if (!earlier.isEmpty()) {
            conflicts.clear();
            outcome.conflictVersion = earlier;
        }
    }

    const bool mainChanged = latest.version.isEmpty() || !SameFiles(main.files, latest.files);
    auto remember = [&] {
        // What went up from here, or what here and the server agree on, is the new common
        // ground; a conflicting novel keeps the old one until the writer settles it.
        for (const QString& id : order) {
            const QString here = localDigests.value(id);
            if (taken.value(id) == Take::Local || here == serverDigests.value(id)) {
                if (here.isEmpty())
                    state.novelDigests.remove(id);
                else
                    state.novelDigests.insert(id, here);
            }
        }
    };
    if (!mainChanged && conflicts.isEmpty()) {
        remember();
        state.lastVersion = latest.version;
        const FileResult saved = state.Save();
        outcome.ok = saved.ok;
        outcome.unchanged = true;
        outcome.version.clear();
        outcome.message =
            saved ? QStringLiteral("书库没有改动，服务器上的版本已是最新。") : saved.message;
        if (saved && !outcome.conflictVersion.isEmpty())
            outcome.message = QStringLiteral("《%1》的冲突还没有解决：本机的稿子在冲突版本 %2 里。")
                                  .arg(outcome.conflictNovels.join(QStringLiteral("》《")),
                                       outcome.conflictVersion);
        return finish();
    }

    // Names sort by time: a new version comes after every version there, even one made within
    // the same second or by a machine whose clock is ahead.
    QDateTime now = QDateTime::currentDateTimeUtc();
    now = now.addMSecs(-now.time().msec());
    if (!names.isEmpty() && BackupLayout::VersionTime(names.last()) >= now)
        now = BackupLayout::VersionTime(names.last()).addSecs(1);
    if (mainChanged)
        main.version = BackupLayout::NewVersionName(now, false);
    if (!conflicts.isEmpty())
        conflict.version = BackupLayout::NewVersionName(now, true);
    const QString uploadHolder = mainChanged ? main.version : conflict.version;

    // Files the server holds already are named by where they are; the rest go up once.
    QHash<QString, QString> holders;
    for (const ManifestFile& file : latest.files)
        holders.insert(file.md5, file.holder);
    struct Upload {
        QString md5;
        QString localPath;
        qint64 size;
    };
    QList<Upload> uploads;
    qint64 uploadBytes = 0;
    auto assign = [&](QList<ManifestFile>& files, bool isMain) {
        for (ManifestFile& file : files) {
            if (holders.contains(file.md5)) {
                file.holder = holders.value(file.md5);
                continue;
            }
            holders.insert(file.md5, uploadHolder);
            file.holder = uploadHolder;
            uploads << Upload{file.md5,
                              isMain && mixed && file.path == BackupLayout::IndexPath()
                                  ? QString()
                                  : m_folder + file.path,
                              file.size};
            uploadBytes += file.size;
        }
    };
    if (mainChanged)
        assign(main.files, true);
    if (!conflicts.isEmpty())
        assign(conflict.files, false);

    state.pendingVersion = uploadHolder;
    const FileResult marked = state.Save();
    if (!marked) {
        outcome.error = DavError::LocalFile;
        outcome.message = marked.message;
        return finish();
    }
    if (!uploads.isEmpty()) {
        reply = dav.MakeFolder(BackupLayout::HolderFolder(uploadHolder));
        if (!reply) {
            Fail(outcome, reply, QStringLiteral("无法建立版本文件夹"));
            return finish();
        }
    }
    progress.SetDone(0);
    progress.SetTotal(uploadBytes);
    qint64 sent = 0;
    for (int i = 0; i < uploads.size(); ++i) {
        const Upload& upload = uploads[i];
        say(QStringLiteral("正在上传 %1/%2 个文件…").arg(i + 1).arg(uploads.size()));
        renewLock();
        const QString target = BackupLayout::StoredFilePath(uploadHolder, upload.md5);
        QByteArray bytes = composedIndex;
        if (!upload.localPath.isEmpty()) {
            // The bytes sent must be the bytes the manifest names: a file saved again since it
            // was read is left for the next backup rather than stored under another's MD5.
            const FileResult read = ReadWholeFile(upload.localPath, bytes, Links::Refuse);
            if (!read || read.missing ||
                QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex() !=
                    upload.md5.toLatin1()) {
                outcome.error = DavError::LocalFile;
                outcome.message = QStringLiteral("%1 在备份时被修改或无法读取，稍后请再备份一次。")
                                      .arg(upload.localPath);
                return finish();
            }
        }
        reply = dav.Put(target, bytes);
        if (!reply) {
            Fail(outcome, reply, QStringLiteral("上传失败"));
            return finish();
        }
        sent += upload.size;
        progress.SetDone(sent);
        ++outcome.uploadedFiles;
        outcome.uploadedBytes += upload.size;
    }

    // The manifests last: a version exists from the moment its manifest does.
    say(QStringLiteral("正在写入版本清单…"));
    for (BackupManifest* manifest : {&conflict, &main}) {
        if (manifest->version.isEmpty())
            continue;
        manifest->created = now;
        reply = dav.Put(BackupLayout::ManifestPath(manifest->version), manifest->Serialize());
        if (!reply) {
            Fail(outcome, reply, QStringLiteral("无法写入版本清单"));
            return finish();
        }
        state.CacheManifest(*manifest);
        names << manifest->version;
    }
    outcome.version = main.version;
    if (!conflict.version.isEmpty())
        outcome.conflictVersion = conflict.version;
    remember();
    if (mainChanged)
        state.lastVersion = main.version;
    state.pendingVersion.clear();
    const FileResult saved = state.Save();
    if (!saved) {
        outcome.error = DavError::LocalFile;
        outcome.message = saved.message;
        return finish();
    }

    std::sort(names.begin(), names.end());
    if (names.size() > m_options.keep) {
        say(QStringLiteral("正在清理旧版本…"));
        Prune(dav, state, names, outcome);
    }
    outcome.ok = true;
    if (!outcome.conflictNovels.isEmpty())
        outcome.message =
            QStringLiteral("备份完成，但《%1》在另一台电脑上也改过：本机的稿子在冲突版本 %2 里。")
                .arg(outcome.conflictNovels.join(QStringLiteral("》《")), outcome.conflictVersion);
    else
        outcome.message = QStringLiteral("备份完成：版本 %1，上传 %2 个文件。")
                              .arg(main.version)
                              .arg(outcome.uploadedFiles);
    return finish();
}

void CBackupRun::Prune(CWebDav& dav, CSyncState& state, QStringList names, BackupOutcome& outcome)
{
    const QStringList pruned = names.mid(0, names.size() - m_options.keep);
    const QStringList kept = names.mid(names.size() - m_options.keep);
    // Every file a kept version names, by the folder holding it. Without all of them nothing
    // is deleted: a file of a version that could not be read may still be needed.
    QHash<QString, QSet<QString>> referenced;
    for (const QString& version : kept) {
        BackupManifest manifest;
        if (!ServerVersions::Fetch(dav, state, version, manifest))
            return;
        for (const ManifestFile& file : manifest.files)
            referenced[file.holder].insert(file.md5);
    }
    for (const QString& version : pruned) {
        BackupManifest manifest;
        const DavReply fetched = ServerVersions::Fetch(dav, state, version, manifest);
        // The manifest goes first, so a version is never visible with files missing.
        if (!dav.Delete(BackupLayout::ManifestPath(version)))
            return;
        state.ForgetManifest(version);
        ++outcome.prunedVersions;
        if (!referenced.contains(version)) {
            dav.Delete(BackupLayout::HolderFolder(version));
            continue;
        }
        if (!fetched)
            continue;
        const QSet<QString>& needed = referenced[version];
        for (const ManifestFile& file : manifest.files)
            if (file.holder == version && !needed.contains(file.md5))
                dav.Delete(BackupLayout::StoredFilePath(version, file.md5));
    }
    // Folders of versions that no longer exist and that no kept version points into.
    QList<DavEntry> folders;
    if (!dav.List(BackupLayout::FilesFolder(), folders))
        return;
    for (const DavEntry& folder : folders)
        if (folder.folder && BackupLayout::IsVersionName(folder.name) &&
            !kept.contains(folder.name) && !referenced.contains(folder.name))
            dav.Delete(BackupLayout::HolderFolder(folder.name));
}
