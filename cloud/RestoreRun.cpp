/*
 * Turns the file list of a server version's manifest into local files. FetchNovel and FetchLibrary
 * both get the manifest through Manifest, pass its files to FetchFiles and clean up when that
 * fails or is cancelled. A single novel takes two calls in order: FetchNovel fills a folder marked
 * as importing, then AddRestoredNovel writes the index row and clears the mark. A whole library is
 * gathered in a staging folder, renamed into place and then recorded in the sync state.
 */
#include "cloud/RestoreRun.h"

#include "base/AtomicFile.h"
#include "base/Paths.h"
#include "base/WorkProgress.h"
#include "cloud/LibrarySnapshot.h"
#include "cloud/ServerVersions.h"
#include "cloud/SyncState.h"
#include "novel/NovelIds.h"
#include "novel/NovelIndex.h"
#include "novel/NovelStore.h"
#include "online/Md5.h"

#include <QDir>
#include <QFileInfo>

namespace
{

RestoreOutcome Failed(DavError error, const QString& message)
{
    RestoreOutcome outcome;
    outcome.error = error;
    outcome.message = message;
    return outcome;
}

RestoreOutcome Failed(const DavReply& reply, const QString& what)
{
    return Failed(reply.error, what + QStringLiteral("：") + reply.message);
}

} // namespace

CRestoreRun::CRestoreRun(QString programFolder, DavAccount account)
    : m_folder(std::move(programFolder)), m_account(std::move(account))
{
}

// The state is not loaded here, because Fetch uses only its manifest cache.
DavReply CRestoreRun::Manifest(CWebDav& dav, const QString& version, BackupManifest& manifest)
{
    const CSyncState state(m_folder);
    return ServerVersions::Fetch(dav, state, version, manifest);
}

DavReply CRestoreRun::ListVersions(QList<VersionInfo>& versions, CWorkProgress* progress)
{
    versions.clear();
    CWebDav dav(m_account);
    dav.SetCancel(progress);
    QStringList names;
    DavReply reply = ServerVersions::List(dav, names);
    if (!reply)
        return reply;
    CWorkProgress::SetTotal(progress, names.size());
    // The names are sorted ascending, so walking them backwards puts the newest first.
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        VersionInfo info;
        info.name = *it;
        info.time = BackupLayout::VersionTime(*it);
        info.conflict = BackupLayout::IsConflictName(*it);
        const DavReply fetched = Manifest(dav, *it, info.manifest);
        // These two errors concern one version, which stays in the list with its damage text. Any
        // other error ends the listing, and versions then holds just the entries read before it.
        if (fetched.error == DavError::Other || fetched.error == DavError::NotFound)
            info.damage = fetched.message;
        else if (!fetched)
            return fetched;
        versions << info;
        CWorkProgress::Advance(progress);
    }
    return reply;
}

// Takes the first match, so the list must be newest first, as ListVersions builds it. Given a
// conflict version, then a damaged one, then one that reads, it returns the third name.
QString CRestoreRun::NewestVersion(const QList<VersionInfo>& versions)
{
    for (const VersionInfo& info : versions)
        if (!info.conflict && info.damage.isEmpty())
            return info.name;
    return {};
}

// Stops at the first file that fails and leaves what it has written in folder; removing that is
// the caller's task. Progress runs in bytes: files of 300 and 700 give a total of 1000, with 300
// done after the first.
RestoreOutcome CRestoreRun::FetchFiles(CWebDav& dav, const QList<ManifestFile>& files,
                                       const QString& folder, bool wholeLibrary,
                                       CWorkProgress& progress)
{
    qint64 total = 0;
    for (const ManifestFile& file : files)
        total += file.size;
    progress.SetDone(0);
    progress.SetTotal(total);
    qint64 done = 0;
    RestoreOutcome outcome;
    for (const ManifestFile& file : files) {
        // Paths come from the server: only plain names below the library are written.
        if (!BackupLayout::IsSafeLibraryPath(file.path))
            return Failed(DavError::Other, QStringLiteral("版本中有无效的路径：%1").arg(file.path));
        // From "xsdata/n1/a.txt" a whole library keeps "n1/a.txt", a single novel "a.txt".
        const QString relative = wholeLibrary ? file.path.mid(BackupLayout::LibraryPrefix().size())
                                              : file.path.section(u'/', -1);
        const QString target = folder + relative;
        if (wholeLibrary && !CreateFolderPath(target))
            return Failed(DavError::LocalFile, QStringLiteral("无法建立文件夹：%1").arg(target));
        // The place on the server follows from holder and MD5; file.path decides only where the
        // local copy goes.
        const DavReply got =
            dav.GetToFile(BackupLayout::StoredFilePath(file.holder, file.md5), target);
        if (!got) {
            if (got.error == DavError::NotFound)
                return Failed(DavError::NotFound,
                              QStringLiteral("这个版本不完整：服务器上缺少 %1").arg(file.path));
            return Failed(got, QStringLiteral("下载 %1 失败").arg(file.path));
        }
        QString md5;
        if (!DigestFile(target, md5) || md5 != file.md5 || QFileInfo(target).size() != file.size)
            return Failed(DavError::Other,
                          QStringLiteral("这个版本已损坏：%1 的内容与清单不符").arg(file.path));
        done += file.size;
        progress.SetDone(done);
        ++outcome.files;
    }
    outcome.ok = true;
    return outcome;
}

RestoreOutcome CRestoreRun::FetchNovel(const QString& version, const QString& novelIdOrName,
                                       const std::function<bool(const QString&)>& taken,
                                       CWorkProgress& progress)
{
    CWebDav dav(m_account);
    dav.SetCancel(&progress);
    BackupManifest manifest;
    const DavReply read = Manifest(dav, version, manifest);
    if (!read)
        return Failed(read, QStringLiteral("无法读取版本 %1").arg(version));
    QString id;
    for (const ManifestNovel& novel : manifest.novels)
        if (novel.id == novelIdOrName)
            id = novel.id;
    // An id match wins over a name match. Among novels of the same name the first in the manifest
    // is taken.
    if (id.isEmpty())
        for (const ManifestNovel& novel : manifest.novels)
            if (novel.name == novelIdOrName && id.isEmpty())
                id = novel.id;
    const QList<ManifestFile> files = manifest.NovelFiles(id);
    if (id.isEmpty() || files.isEmpty())
        return Failed(DavError::NotFound,
                      QStringLiteral("版本 %1 中没有小说“%2”").arg(version, novelIdOrName));

    CNovelStore store(m_folder);
    // taken may be an empty function; the store alone then decides whether an id is free.
    const QString newId =
        NovelIds::MakeNovelId(QDateTime::currentDateTime(), [&](const QString& candidate) {
            return store.NovelExists(candidate) || (taken && taken(candidate));
        });
    if (newId.isEmpty())
        return Failed(DavError::LocalFile, QStringLiteral("找不到可用的小说编号"));
    // Marked before the first file arrives, so that an interrupted run leaves a folder known as an
    // unfinished import.
    const FileResult marked = store.MarkImporting(newId);
    if (!marked) {
        store.DeleteNovelFolder(newId);
        return Failed(DavError::LocalFile, marked.message);
    }
    RestoreOutcome outcome = FetchFiles(dav, files, store.NovelFolder(newId), false, progress);
    // A cancel counts even when every file has arrived, and it replaces whatever error the stopped
    // transfer gave.
    if (!outcome.ok || progress.Cancelled()) {
        store.DeleteNovelFolder(newId);
        if (progress.Cancelled())
            return Failed(DavError::Stopped, CWebDav::ErrorText(DavError::Stopped));
        return outcome;
    }
    outcome.novelId = newId;
    outcome.novelName = manifest.NovelName(id);
    outcome.message =
        QStringLiteral("已恢复《%1》（%2 个文件）。").arg(outcome.novelName).arg(outcome.files);
    return outcome;
}

RestoreOutcome CRestoreRun::FetchLibrary(const QString& version, CWorkProgress& progress)
{
    if (!CloudRestore::LibraryIsEmpty(m_folder))
        return Failed(DavError::LocalFile,
                      QStringLiteral(
                          "这里的书库中已有小说。整个书库只能恢复到没有小说的程序文件夹（新电脑）；"
                          "要取回单部小说，请选择恢复小说。"));
    CWebDav dav(m_account);
    dav.SetCancel(&progress);
    BackupManifest manifest;
    const DavReply read = Manifest(dav, version, manifest);
    if (!read)
        return Failed(read, QStringLiteral("无法读取版本 %1").arg(version));

    // Fetched beside the library and moved into place whole, so that nothing half-restored
    // ever reads as a library.
    const QString staging = m_folder + QStringLiteral("xsdata.restoring/");
    // Leftovers of an interrupted run would otherwise move into the library with the new files.
    QDir(staging).removeRecursively();
    if (!CreateFolderPath(staging))
        return Failed(DavError::LocalFile, QStringLiteral("无法建立文件夹：%1").arg(staging));
    RestoreOutcome outcome = FetchFiles(dav, manifest.files, staging, true, progress);
    if (!outcome.ok || progress.Cancelled()) {
        QDir(staging).removeRecursively();
        if (progress.Cancelled())
            return Failed(DavError::Stopped, CWebDav::ErrorText(DavError::Stopped));
        return outcome;
    }
    const QString library = m_folder + BackupLayout::LibraryPrefix();
    // An empty library may still have its folder and an empty index.
    QFile::remove(library + QStringLiteral("xs.ini"));
    // rmdir removes only an empty folder. If anything else lies in the library, the folder
    // survives, the exists check refuses the move and the fetched copy is dropped.
    QDir().rmdir(library);
    if (QFileInfo::exists(library) || !QDir().rename(staging, library)) {
        QDir(staging).removeRecursively();
        return Failed(DavError::LocalFile, QStringLiteral("无法把恢复的书库放到 %1").arg(library));
    }
    // This machine now holds that version: the next backup compares against it.
    CSyncState state(m_folder);
    state.Load();
    state.ForFolder(m_account.url);
    // A conflict version is not recorded as the last one, in line with NewestVersion and
    // ServerVersions::Latest, which skip such versions.
    state.lastVersion = BackupLayout::IsConflictName(version) ? QString() : version;
    state.pendingVersion.clear();
    // The manifest's MD5s serve without hashing the disk again, since FetchFiles has compared each
    // file with them.
    state.novelDigests = LibraryFiles::NovelDigests(manifest.files);
    state.CacheManifest(manifest);
    const FileResult saved = state.Save();
    outcome.message = QStringLiteral("已恢复整个书库：版本 %1，%2 部小说，%3 个文件。")
                          .arg(version)
                          .arg(manifest.novels.size())
                          .arg(outcome.files);
    // The library is already in place, so a record that cannot be saved adds a note to the message
    // and leaves ok true.
    if (!saved)
        outcome.message += QStringLiteral("（备份记录无法保存：%1）").arg(saved.message);
    return outcome;
}

namespace CloudRestore
{

// Expects the outcome of a FetchNovel that succeeded; its ok and file count are passed on as they
// are.
RestoreOutcome AddRestoredNovel(CNovelIndex& index, CNovelStore& store,
                                const RestoreOutcome& fetched, const QString& version)
{
    RestoreOutcome outcome = fetched;
    QString name = fetched.novelName;
    bool clash = false;
    for (int row = 0; row < index.Count(); ++row)
        clash = clash || index.Record(row).Name() == name;
    if (clash)
        name += BackupLayout::VersionTime(version).toLocalTime().toString(
            QStringLiteral("(云备份yyyy年MM月dd日HH时mm分)"));
    const FileResult added = index.AddNovelRow(name, fetched.novelId);
    if (!added) {
        // If the failed add left its row in the index, that row would name a folder that is about
        // to be deleted.
        const int row = index.RowOf(fetched.novelId);
        if (row >= 0)
            index.DeleteNovelRow(row);
        store.DeleteNovelFolder(fetched.novelId);
        outcome.ok = false;
        outcome.error = DavError::LocalFile;
        outcome.message = added.message;
        return outcome;
    }
    // Cleared only once the row is in: a folder with neither mark nor row would not show that its
    // import was unfinished.
    store.UnmarkImporting(fetched.novelId);
    outcome.novelName = name;
    return outcome;
}

// An index that cannot be read counts as not empty, so FetchLibrary refuses to replace a library
// whose content is unknown. A novel folder that no row names counts as a novel too.
bool LibraryIsEmpty(const QString& programFolder)
{
    const QString library = programFolder + BackupLayout::LibraryPrefix();
    CNovelIndex index(library + QStringLiteral("xs.ini"));
    const FileResult read = index.LoadNovelIndex();
    if (!read || index.Count() > 0)
        return false;
    const QStringList folders = QDir(library).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& folder : folders)
        if (NovelIds::IsNovelId(folder))
            return false;
    return true;
}

} // namespace CloudRestore
