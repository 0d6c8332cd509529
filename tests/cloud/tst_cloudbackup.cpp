// Versioned backup of a library to a real WebDAV server, and restoring from it.
#include "base/AtomicFile.h"
#include "base/Paths.h"
#include "base/WorkProgress.h"
#include "cloud/BackupManifest.h"
#include "cloud/BackupRun.h"
#include "cloud/DigestCache.h"
#include "cloud/RestoreRun.h"
#include "cloud/SyncState.h"
#include "novel/NovelIds.h"
#include "novel/NovelIndex.h"
#include "novel/NovelStore.h"
#include "support/DavServer.h"
#include "support/LibraryInputs.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

namespace
{

// One machine's program folder with its library.
struct Machine {
    // Declared before folder, because members are initialised in declaration order and folder
    // takes its path from dir. The directory is deleted with the Machine, so nothing survives a
    // test.
    QTemporaryDir dir;
    QString folder = dir.path() + u'/';
    QString name;

    explicit Machine(QString machineName) : name(std::move(machineName)) {}

    // Opens its own store and index on every call, so what it sees is what earlier steps left on
    // disk. The callback tells MakeNovelId whether a candidate id is already in this machine's
    // store. The files are written first and the index row after them.
    QString AddNovel(const QString& title, int chapters)
    {
        CNovelStore store(folder);
        CNovelIndex index(folder + "xsdata/xs.ini");
        // The first call on a new machine runs before xsdata/xs.ini exists, so the result is not
        // treated as an error here.
        index.LoadNovelIndex();
        const QString id = NovelIds::MakeNovelId(
            QDateTime::currentDateTime(), [&](const QString& c) { return store.NovelExists(c); });
        LibraryInputs::WriteNovel(folder, id, title, chapters, LibraryInputs::ChapterText(4000));
        index.AddNovelRow(title, id);
        return id;
    }

    // Rewrites one chapter of a novel with new text.
    void EditChapter(const QString& id, int chapter, const QString& text)
    {
        // chapter is a zero-based position in the chapter list and must lie within it. A failing
        // QVERIFY returns from this helper only: the test is marked as failed, but its next lines
        // still run.
        CNovelStore store(folder);
        QStringList items;
        QVERIFY(store.ReadChapterList(id, items));
        // A chapter list entry is tab-separated, and WriteChapterFile takes its second field
        // before its first. Swapping them would address another file instead of rewriting this
        // one.
        const QStringList fields = items.at(chapter).split(u'\t');
        QVERIFY(store.WriteChapterFile(id, fields.at(1), fields.at(0), text));
    }

    // Every file of the library by its path below xsdata/.
    QMap<QString, QByteArray> Library() const { return Tree(folder + "xsdata/"); }

    // Keys are relative to root, so trees under different roots can be compared with one ==. That
    // comparison also catches missing and extra files, not just changed bytes. A root that does
    // not exist gives an empty map.
    static QMap<QString, QByteArray> Tree(const QString& root)
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Without QDir::Hidden, Qt already leaves out dot files on Unix, but a leading dot
            // does not hide a file on Windows. This check gives the same tree on both.
            if (QFileInfo(path).fileName().startsWith(u'.'))
                continue;
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            files.insert(QDir(root).relativeFilePath(path), file.readAll());
        }
        return files;
    }

    // The default of 30 is more versions than any test here makes, so pruning shows only where a
    // test passes a smaller number. The machine name set here comes back in the manifest. The lock
    // poll of 50 ms must stay far below the five seconds that QTRY_VERIFY waits by default.
    BackupOptions Options(int keep = 30) const
    {
        BackupOptions options;
        options.keep = keep;
        options.machine = name;
        options.user = QStringLiteral("writer");
        options.lockPollMs = 50;
        options.retryScale = 0.01;
        return options;
    }
};

// Every machine that uses this account shares one remote folder, which is how their backups meet.
// An empty password argument means the server's real one, so an empty password cannot be tried
// through this helper.
DavAccount AccountOf(const CDavServer& server, const QString& password = {})
{
    return DavAccount{server.Url() + QStringLiteral("书库备份/"),
                      server.User(),
                      password.isEmpty() ? server.Password() : password,
                      {}};
}

// Builds a new CBackupRun each time, so two calls share nothing in memory. What a second backup
// knows of the first comes from the machine's folder or from the server.
BackupOutcome Backup(const Machine& machine, const CDavServer& server, int keep = 30,
                     const CBackupRun::Status& status = {})
{
    CWorkProgress progress;
    CBackupRun run(machine.folder, AccountOf(server), machine.Options(keep));
    return run.Run(progress, status);
}

// A failed listing does not fail the test here. The reason goes to the test output and the list is
// returned as it stands, so a wrong count in the caller can be traced to that warning.
QList<VersionInfo> Versions(const Machine& machine, const CDavServer& server)
{
    QList<VersionInfo> versions;
    CRestoreRun restore(machine.folder, AccountOf(server));
    const DavReply reply = restore.ListVersions(versions);
    if (!reply)
        qWarning() << reply.message;
    return versions;
}

RestoreOutcome RestoreLibrary(const Machine& machine, const CDavServer& server,
                              const QString& version)
{
    CWorkProgress progress;
    CRestoreRun restore(machine.folder, AccountOf(server));
    return restore.FetchLibrary(version, progress);
}

} // namespace

// Runs backups and restores against a WebDAV server that init starts anew for every test and
// cleanup takes down. Each test builds Machine folders, backs them up through Backup, and then
// checks the outcome, the server's request log or its disk. Most then restore into a second, empty
// Machine and compare the two trees, which proves that the remote copy is complete without help
// from the first machine's local state. Tests share no library and no remote data, so they can run
// singly or in another order.
class TestCloudBackup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void manifestRefusesWhatIsNotOne_data();
    void manifestRefusesWhatIsNotOne();
    void digestCacheTrustsOnlySettledFiles();
    void firstBackupRestoresByteForByte();
    void secondBackupSendsOnlyTheEditedChapter();
    void backupIntoAnotherFolderCarriesEveryNovel();
    void unchangedLibraryMakesNoVersion();
    void novelRestoresAsANewNovel();
    void stoppedServerLeavesNoHalfVersion();
    void wrongPasswordAndFullServerAreReported();
    void waitsForAnotherMachinesLock();
    void changesFromTwoMachinesMergeNovelByNovel();
    void novelChangedOnBothSidesBecomesAConflictVersion();
    void pruningKeepsWhatKeptVersionsNeed();
    void damagedVersionRestoresNothing();

private:
    std::unique_ptr<CDavServer> m_server;
};

// Qt Test calls this before every test function and every data row. If the start fails, the test
// function itself is not run, so tests can use m_server without a check.
void TestCloudBackup::init()
{
    m_server = std::make_unique<CDavServer>();
    QString error;
    QVERIFY2(m_server->Start(&error), qPrintable(error));
}

// Runs after failed tests too, so a server never outlives its test.
void TestCloudBackup::cleanup()
{
    m_server.reset();
}

// Builds one good manifest and derives the broken rows from its bytes, each with a single fault. A
// replacement that found nothing would leave the good manifest in place, and its row would then
// fail because it reads. A change to the serialized form therefore cannot silently empty these
// rows.
void TestCloudBackup::manifestRefusesWhatIsNotOne_data()
{
    BackupManifest manifest;
    manifest.version = "20261217-034412-00ab";
    manifest.machine = "书房";
    manifest.user = "writer";
    manifest.created = QDateTime::currentDateTimeUtc();
    // The tab in the name is deliberate: tabs also occur in the format itself, as in the end line.
    // The round trip has to give the name back with a space in its place.
    manifest.novels << ManifestNovel{"2026-12-17-3-44-12-77", "剑\t来"};
    manifest.files << ManifestFile{"xsdata/xs.ini", 12, QString(32, u'a'), manifest.version}
                   << ManifestFile{"xsdata/2026-12-17-3-44-12-77/info.ini", 3, QString(32, u'b'),
                                   manifest.version};
    const QByteArray good = manifest.Serialize();

    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("reads");
    QTest::newRow("whole") << good << true;
    // Twelve bytes off the end is a cut at an arbitrary place, as a broken transfer would leave
    // it.
    QTest::newRow("cut short") << good.left(good.size() - 12) << false;
    // Here the cut falls exactly before the end line, so the lines that remain are whole. Only the
    // missing end line shows that the manifest is incomplete.
    QTest::newRow("end line missing") << good.left(good.lastIndexOf("end\t")) << false;
    QByteArray escaping = good;
    // The path still begins with xsdata/, so a prefix check is not enough. The first .. leads back
    // to the program folder and the second one out of it.
    escaping.replace("xsdata/2026-12-17-3-44-12-77/info.ini", "xsdata/../../.bashrc");
    QTest::newRow("path out of the library") << escaping << false;
    QByteArray absolute = good;
    absolute.replace("xsdata/xs.ini", "/etc/passwd");
    QTest::newRow("absolute path") << absolute << false;
    QByteArray hidden = good;
    hidden.replace("info.ini", ".scribora-importing");
    QTest::newRow("hidden file") << hidden << false;
    QByteArray badDigest = good;
    // Thirty-one letters and a G still make 32 characters, so the length is right and only a check
    // for hex digits can refuse it.
    badDigest.replace(QByteArray(32, 'a'), QByteArray(31, 'a') + 'G');
    QTest::newRow("bad MD5") << badDigest << false;
    // What a server may send in place of the file: an error page.
    QTest::newRow("something else") << QByteArray("<html>404</html>") << false;
}

void TestCloudBackup::manifestRefusesWhatIsNotOne()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, reads);
    BackupManifest manifest;
    QCOMPARE(BackupManifest::Parse(bytes, manifest), reads);
    // The contents are checked only for the row that reads; nothing is promised about the manifest
    // after a refusal.
    if (reads) {
        QCOMPARE(manifest.files.size(), 2);
        QCOMPARE(manifest.novels.value(0).name, QString("剑 来"));
    }
}

// Each step saves with one cache object and loads with another, so the answers come from the saved
// file and not from memory. The steps reuse one path and differ in the time given to the cache and
// in the state of the file.
void TestCloudBackup::digestCacheTrustsOnlySettledFiles()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const QString path = folder + "xsdata/a.ini";
    QVERIFY(CreateFolderPath(path));
    QVERIFY(WriteWholeFile(path, "第一稿"));
    // Ten seconds ahead, in milliseconds. Passed to the cache as its present time, it makes the
    // file look settled without the test having to sleep.
    const qint64 later = QDateTime::currentMSecsSinceEpoch() + 10000;

    // Just written: not trusted yet.
    CDigestCache fresh(folder);
    fresh.Remember("xsdata/a.ini", CDigestCache::StampOf(path), QString(32, u'a'));
    fresh.Save();
    CDigestCache reread(folder);
    reread.Load();
    // An empty string is the answer for "not known"; the caller then has to compute the MD5
    // itself.
    QVERIFY(reread.Known("xsdata/a.ini", CDigestCache::StampOf(path)).isEmpty());

    // Settled: trusted while the file keeps its details.
    CDigestCache settled(folder, later);
    settled.Remember("xsdata/a.ini", CDigestCache::StampOf(path), QString(32, u'b'));
    settled.Save();
    CDigestCache loaded(folder, later);
    loaded.Load();
    QCOMPARE(loaded.Known("xsdata/a.ini", CDigestCache::StampOf(path)), QString(32, u'b'));
    // The stamp matches but the path does not: an entry counts only for the path it was remembered
    // under.
    QVERIFY(loaded.Known("xsdata/b.ini", CDigestCache::StampOf(path)).isEmpty());

    // Written again with the same size: a new file, the MD5 is not trusted.
    QVERIFY(WriteWholeFile(path, "第二稿"));
    QVERIFY(loaded.Known("xsdata/a.ini", CDigestCache::StampOf(path)).isEmpty());
}

void TestCloudBackup::firstBackupRestoresByteForByte()
{
    Machine desk("书房电脑");
    desk.AddNovel("剑来", 12);
    desk.AddNovel("雪中悍刀行", 5);
    const BackupOutcome outcome = Backup(desk, *m_server);
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    QVERIFY(!outcome.version.isEmpty());
    // Every distinct content went up once.
    const auto files = desk.Library();
    // The set folds files with equal bytes into one. Three files of which two are the same would
    // count as 2 uploads.
    QCOMPARE(outcome.uploadedFiles, int(QSet<QByteArray>(files.cbegin(), files.cend()).size()));

    const QList<VersionInfo> versions = Versions(desk, *m_server);
    QCOMPARE(versions.size(), 1);
    QCOMPARE(versions[0].name, outcome.version);
    QCOMPARE(versions[0].manifest.novels.size(), 2);
    QCOMPARE(versions[0].manifest.machine, QString("书房电脑"));

    Machine laptop("笔记本");
    const RestoreOutcome restored = RestoreLibrary(laptop, *m_server, outcome.version);
    QVERIFY2(restored.ok, qPrintable(restored.message));
    // Comparing the whole maps also shows that the restore added no file of its own.
    QCOMPARE(laptop.Library(), desk.Library());
    // The working folder of a restore must be gone after success, as damagedVersionRestoresNothing
    // requires after a failure.
    QVERIFY(!QFileInfo::exists(laptop.folder + "xsdata.restoring"));

    // A library with novels is never restored over.
    const RestoreOutcome again = RestoreLibrary(desk, *m_server, outcome.version);
    QVERIFY(!again.ok);
    QVERIFY(again.message.contains("已有小说"));
}

void TestCloudBackup::secondBackupSendsOnlyTheEditedChapter()
{
    Machine desk("书房电脑");
    const QString id = desk.AddNovel("剑来", 40);
    const BackupOutcome first = Backup(desk, *m_server);
    QVERIFY2(first.ok, qPrintable(first.message));

    desk.EditChapter(id, 7, "新的一章。\n第二段。");
    // The log shows a request just after its answer: the first backup's last one is waited for.
    QTRY_COMPARE(m_server->CountRequests(), first.requests);
    // Clearing before the first backup's last entry arrived would count that entry for the second
    // backup and break the exact comparison below.
    m_server->ClearRequests();
    const BackupOutcome second = Backup(desk, *m_server);
    QVERIFY2(second.ok, qPrintable(second.message));
    QCOMPARE(second.uploadedFiles, 1);
    // A fixed ceiling, however many chapters there are: two PUTs leave at most four other
    // requests. One request per unchanged file would go far beyond it with 40 chapters.
    QVERIFY2(second.requests <= 6, qPrintable(QString::number(second.requests)));
    QTRY_COMPARE(m_server->CountRequests(), second.requests);
    // The chapter and the manifest.
    QCOMPARE(m_server->CountRequests("PUT"), 2);

    // The new version names the first one's files for everything unchanged.
    BackupManifest manifest;
    // Read from the desk's own folder, where the backup left a copy of the manifest, so no request
    // is added.
    QVERIFY(CSyncState(desk.folder).CachedManifest(second.version, manifest));
    int fromFirst = 0;
    for (const ManifestFile& file : manifest.files)
        fromFirst += file.holder == first.version;
    // holder is the version whose folder stores the file's bytes. All files but the edited chapter
    // must still point at the first version.
    QCOMPARE(fromFirst, manifest.files.size() - 1);

    Machine laptop("笔记本");
    QVERIFY(RestoreLibrary(laptop, *m_server, second.version).ok);
    QCOMPARE(laptop.Library(), desk.Library());
}

// The desk already holds sync state from the first folder when it turns to the second. The backup
// must neither call the library unchanged nor name files held by versions that exist only in the
// first folder. The restore from the new folder alone proves both.
void TestCloudBackup::backupIntoAnotherFolderCarriesEveryNovel()
{
    Machine desk("书房电脑");
    desk.AddNovel("剑来", 6);
    QVERIFY(Backup(desk, *m_server).ok);

    // The writer points the backup at a new, empty folder.
    DavAccount other = AccountOf(*m_server);
    other.url = m_server->Url() + QStringLiteral("新的备份/");
    CWorkProgress progress;
    const BackupOutcome moved = CBackupRun(desk.folder, other, desk.Options()).Run(progress);
    QVERIFY2(moved.ok, qPrintable(moved.message));
    QVERIFY(!moved.version.isEmpty());

    Machine laptop("笔记本");
    CWorkProgress restoring;
    const RestoreOutcome restored =
        CRestoreRun(laptop.folder, other).FetchLibrary(moved.version, restoring);
    QVERIFY2(restored.ok, qPrintable(restored.message));
    QCOMPARE(laptop.Library(), desk.Library());
}

// An unchanged library is a success with its own flag, not an error, and the version count stays
// at 1.
void TestCloudBackup::unchangedLibraryMakesNoVersion()
{
    Machine desk("书房电脑");
    desk.AddNovel("剑来", 3);
    QVERIFY(Backup(desk, *m_server).ok);
    const BackupOutcome again = Backup(desk, *m_server);
    QVERIFY(again.ok);
    QVERIFY(again.unchanged);
    QCOMPARE(again.uploadedFiles, 0);
    QCOMPARE(Versions(desk, *m_server).size(), 1);
}

// Restoring one novel takes two steps. FetchNovel puts the files under a new id, and
// AddRestoredNovel then enters them in the index under a free name. The index is loaded between
// the two and passed to the second step.
void TestCloudBackup::novelRestoresAsANewNovel()
{
    Machine desk("书房电脑");
    const QString id = desk.AddNovel("剑来", 6);
    const BackupOutcome outcome = Backup(desk, *m_server);
    QVERIFY(outcome.ok);

    CWorkProgress progress;
    CRestoreRun restore(desk.folder, AccountOf(*m_server));
    const RestoreOutcome fetched = restore.FetchNovel(outcome.version, "剑来", {}, progress);
    QVERIFY2(fetched.ok, qPrintable(fetched.message));
    QVERIFY(fetched.novelId != id);
    CNovelIndex index(desk.folder + "xsdata/xs.ini");
    QVERIFY(index.LoadNovelIndex());
    CNovelStore store(desk.folder);
    const RestoreOutcome added =
        CloudRestore::AddRestoredNovel(index, store, fetched, outcome.version);
    QVERIFY2(added.ok, qPrintable(added.message));
    // The local novel keeps its name; the restored one says where it came from.
    QCOMPARE(index.Count(), 2);
    QVERIFY(added.novelName.startsWith("剑来(云备份"));
    // This marker in the novel's folder must be gone once the novel is in the index.
    QVERIFY(!QFileInfo::exists(store.NovelFolder(fetched.novelId) + ".scribora-importing"));
    const auto original = Machine::Tree(store.NovelFolder(id));
    // The two folders have different ids, but paths relative to each folder make the trees
    // comparable byte for byte.
    QCOMPARE(Machine::Tree(store.NovelFolder(fetched.novelId)), original);

    const RestoreOutcome missing = restore.FetchNovel(outcome.version, "不存在", {}, progress);
    QVERIFY(!missing.ok);
    QVERIFY(missing.message.contains("不存在"));
}

void TestCloudBackup::stoppedServerLeavesNoHalfVersion()
{
    Machine desk("书房电脑");
    desk.AddNovel("剑来", 120);
    const BackupOutcome cut = Backup(desk, *m_server, 30, [&](const QString& status) {
        // The slash after 40 matters: it keeps the prefix from matching a count such as 400. With
        // 120 chapters, many uploads are still to come when the server goes away.
        if (status.startsWith("正在上传 40/"))
            m_server->Stop();
    });
    QVERIFY(!cut.ok);
    QCOMPARE(cut.error, DavError::Unreachable);
    // When the status for the 40th file appears, 39 are done; whether the 40th still got through
    // is left open.
    QVERIFY(cut.uploadedFiles >= 39);

    QVERIFY(m_server->Restart());
    // Uploaded files alone do not make a version, so the cut-short backup is not listed.
    QCOMPARE(Versions(desk, *m_server).size(), 0);
    const QStringList leftBehind =
        QDir(m_server->Folder() + "/书库备份/files").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Shows that the interrupted backup did leave a folder. Without this, the check below that it
    // was cleared away would prove nothing.
    QCOMPARE(leftBehind.size(), 1);

    const BackupOutcome next = Backup(desk, *m_server);
    QVERIFY2(next.ok, qPrintable(next.message));
    // The cut-short folder is gone; only the new version's is there.
    QCOMPARE(
        QDir(m_server->Folder() + "/书库备份/files").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList{next.version});
    Machine laptop("笔记本");
    QVERIFY(RestoreLibrary(laptop, *m_server, next.version).ok);
    QCOMPARE(laptop.Library(), desk.Library());
}

// Both refusals must carry their own error code and message, and neither may keep a later backup
// from working. The single version at the end shows that the failed runs left none behind.
void TestCloudBackup::wrongPasswordAndFullServerAreReported()
{
    Machine desk("书房电脑");
    desk.AddNovel("剑来", 3);
    CWorkProgress progress;
    CBackupRun wrong(desk.folder, AccountOf(*m_server, "not-the-password"), desk.Options());
    const BackupOutcome refused = wrong.Run(progress);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.error, DavError::Unauthorized);
    QVERIFY(refused.message.contains("用户名或密码错误"));
    // The message is shown to the user, so the password must not appear in it.
    QVERIFY(!refused.message.contains("not-the-password"));

    QVERIFY(m_server->SetFull(true));
    const BackupOutcome full = Backup(desk, *m_server);
    QVERIFY(!full.ok);
    QCOMPARE(full.error, DavError::Full);
    QVERIFY(full.message.contains("服务器空间已满"));
    QVERIFY(m_server->SetFull(false));
    const BackupOutcome later = Backup(desk, *m_server);
    QVERIFY2(later.ok, qPrintable(later.message));
    QCOMPARE(Versions(desk, *m_server).size(), 1);
}

void TestCloudBackup::waitsForAnotherMachinesLock()
{
    Machine desk("书房电脑");
    const QString id = desk.AddNovel("剑来", 3);
    QVERIFY(Backup(desk, *m_server).ok);
    // Gives the second backup something to send; otherwise it would make no new version and the
    // count of 2 at the end could not be reached.
    desk.EditChapter(id, 0, "改过");

    CWebDav other(AccountOf(*m_server));
    QString token;
    QVERIFY(other.Lock("lock", LockOwnerText("客厅电脑", "li"), 60, token));

    QStringList statuses;
    QMutex mutex;
    // Backup blocks until the lock is released, and this thread is the one that releases it, so
    // the backup has to run on another. The status callback is then called away from this thread
    // too, hence the mutex around statuses.
    QFuture<BackupOutcome> running = QtConcurrent::run([&] {
        return Backup(desk, *m_server, 30, [&](const QString& status) {
            QMutexLocker lock(&mutex);
            statuses << status;
        });
    });
    // QTRY_VERIFY evaluates the lambda again and again until it is true or time runs out, and each
    // evaluation takes the mutex afresh. The awaited text names the lock's owner, machine and
    // user, as given to LockOwnerText.
    QTRY_VERIFY([&] {
        QMutexLocker lock(&mutex);
        return statuses.join(u'\n').contains("客厅电脑（li） 正在备份");
    }());
    // The backup has reported the lock and is still waiting, so it did not go ahead in spite of
    // it.
    QVERIFY(!running.isFinished());
    QVERIFY(other.Unlock("lock", token));
    QTRY_VERIFY(running.isFinished());
    QVERIFY2(running.result().ok, qPrintable(running.result().message));
    QCOMPARE(Versions(desk, *m_server).size(), 2);
}

// The first restore gives both machines a common starting version. The desk backs up first, so the
// laptop's backup meets a newer remote version that it has not seen and has to merge it.
void TestCloudBackup::changesFromTwoMachinesMergeNovelByNovel()
{
    Machine desk("书房电脑");
    const QString sword = desk.AddNovel("剑来", 4);
    const QString snow = desk.AddNovel("雪中悍刀行", 4);
    const BackupOutcome first = Backup(desk, *m_server);
    QVERIFY(first.ok);
    Machine laptop("笔记本");
    QVERIFY(RestoreLibrary(laptop, *m_server, first.version).ok);

    // Each machine edits a different novel, and the laptop adds one.
    desk.EditChapter(sword, 1, "书房里写的。");
    QVERIFY(Backup(desk, *m_server).ok);
    laptop.EditChapter(snow, 2, "路上写的。");
    laptop.AddNovel("新书", 2);
    const BackupOutcome merged = Backup(laptop, *m_server);
    QVERIFY2(merged.ok, qPrintable(merged.message));
    QVERIFY(merged.conflictVersion.isEmpty());

    // The laptop's version carries the desk's chapter, its own, and its new novel.
    Machine third("网吧");
    QVERIFY(RestoreLibrary(third, *m_server, merged.version).ok);
    const auto restored = third.Library();
    const auto deskFiles = desk.Library();
    const auto laptopFiles = laptop.Library();
    // Keys begin with the novel's id, so this takes only the novel edited on the desk; the next
    // loop takes the rest from the laptop. xs.ini belongs to no single novel and is checked
    // through its row count instead.
    for (auto it = deskFiles.cbegin(); it != deskFiles.cend(); ++it)
        if (it.key().startsWith(sword))
            QCOMPARE(restored.value(it.key()), it.value());
    for (auto it = laptopFiles.cbegin(); it != laptopFiles.cend(); ++it)
        if (!it.key().startsWith(sword) && it.key() != "xs.ini")
            QCOMPARE(restored.value(it.key()), it.value());
    CNovelIndex index(third.folder + "xsdata/xs.ini");
    QVERIFY(index.LoadNovelIndex());
    QCOMPARE(index.Count(), 3);

    // The desk, unchanged since, takes the merged version as it is: nothing to send.
    const BackupOutcome deskAgain = Backup(desk, *m_server);
    QVERIFY(deskAgain.ok);
    QVERIFY(deskAgain.conflictVersion.isEmpty());
}

// Both machines start from the same version and change the same chapter. The test follows the
// conflict through its whole life: found, kept apart, found again without a second copy, and
// settled.
void TestCloudBackup::novelChangedOnBothSidesBecomesAConflictVersion()
{
    Machine desk("书房电脑");
    const QString sword = desk.AddNovel("剑来", 4);
    const BackupOutcome first = Backup(desk, *m_server);
    Machine laptop("笔记本");
    QVERIFY(RestoreLibrary(laptop, *m_server, first.version).ok);

    desk.EditChapter(sword, 1, "书房的写法。");
    const BackupOutcome fromDesk = Backup(desk, *m_server);
    QVERIFY(fromDesk.ok);
    laptop.EditChapter(sword, 1, "笔记本的写法。");
    const BackupOutcome fromLaptop = Backup(laptop, *m_server);
    QVERIFY2(fromLaptop.ok, qPrintable(fromLaptop.message));
    QVERIFY(!fromLaptop.conflictVersion.isEmpty());
    // The outcome lists conflicting novels by name for the user, while the manifest further down
    // lists them by id.
    QCOMPARE(fromLaptop.conflictNovels, QStringList{"剑来"});
    QVERIFY(fromLaptop.message.contains("冲突"));

    // The desk's chapter stays in the newest version; the laptop's is in the conflict version.
    const QList<VersionInfo> versions = Versions(desk, *m_server);
    // The conflict version was made after the desk's, yet NewestVersion passes over it. Otherwise
    // the laptop's side would become the base for everyone.
    QCOMPARE(CRestoreRun::NewestVersion(versions), fromDesk.version);
    const auto conflict = std::find_if(versions.cbegin(), versions.cend(),
                                       [](const VersionInfo& v) { return v.conflict; });
    QVERIFY(conflict != versions.cend());
    QCOMPARE(conflict->manifest.conflicts, QStringList{sword});

    Machine check("网吧");
    QVERIFY(RestoreLibrary(check, *m_server, fromDesk.version).ok);
    QCOMPARE(check.Library(), desk.Library());
    Machine check2("网吧2");
    QVERIFY(RestoreLibrary(check2, *m_server, conflict->name).ok);
    // A conflict version is a full copy of the laptop's library, not just the novel in dispute, so
    // it can be restored by itself.
    QCOMPARE(check2.Library(), laptop.Library());

    // Until it is settled the laptop's next backups find the same conflict but make no more
    // conflict versions, which would push good ones out.
    const BackupOutcome again = Backup(laptop, *m_server);
    QVERIFY2(again.ok, qPrintable(again.message));
    QCOMPARE(again.conflictVersion, conflict->name);
    QVERIFY(again.message.contains("冲突还没有解决"));
    QCOMPARE(Versions(laptop, *m_server).size(), versions.size());

    // Settled by deleting the laptop's copy (it is in the conflict version): the desk's stays.
    CNovelIndex index(laptop.folder + "xsdata/xs.ini");
    QVERIFY(index.LoadNovelIndex());
    // The index row and the folder are removed separately; both have to go for the novel to be
    // deleted here.
    QVERIFY(index.DeleteNovelRow(index.RowOf(sword)));
    QVERIFY(CNovelStore(laptop.folder).DeleteNovelFolder(sword));
    const BackupOutcome settled = Backup(laptop, *m_server);
    QVERIFY2(settled.ok, qPrintable(settled.message));
    QVERIFY(settled.conflictVersion.isEmpty());
    // Deleting the local copy settles the conflict without deleting the novel remotely: the desk's
    // version is still the newest.
    QCOMPARE(CRestoreRun::NewestVersion(Versions(laptop, *m_server)), fromDesk.version);
}

// Four backups with a limit of two. made[0] holds the whole library, and each later version holds
// only its own rewrite of chapter 0. At the end made[2] and made[3] are kept, and both still need
// the unchanged files in made[0]'s folder, though made[0] is no longer listed.
void TestCloudBackup::pruningKeepsWhatKeptVersionsNeed()
{
    Machine desk("书房电脑");
    const QString id = desk.AddNovel("剑来", 6);
    QStringList made;
    for (int i = 0; i < 4; ++i) {
        desk.EditChapter(id, 0, QStringLiteral("第%1次修改。").arg(i));
        const BackupOutcome outcome = Backup(desk, *m_server, 2);
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        made << outcome.version;
    }
    const QList<VersionInfo> versions = Versions(desk, *m_server);
    QCOMPARE(versions.size(), 2);
    // The list runs from newest to oldest.
    QCOMPARE(versions[0].name, made[3]);
    QCOMPARE(versions[1].name, made[2]);
    // The first version's folder keeps only what the kept versions still name; the second's
    // chapter was replaced by later ones, so its folder is gone.
    const QString files = m_server->Folder() + "/书库备份/files/";
    const QStringList folders = QDir(files).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // entryList sorts by name, so this order also relies on version names that sort in the order
    // they were made.
    QCOMPARE(folders, (QStringList{made[0], made[2], made[3]}));
    // One kept version is enough to look at: the two differ only in chapter 0, which each holds in
    // its own folder. Stored files are named by their MD5, so the names on disk can be compared
    // with the manifest directly. made[0]'s own chapter 0 must be gone.
    QSet<QString> stillNamed;
    for (const ManifestFile& file : versions[0].manifest.files)
        if (file.holder == made[0])
            stillNamed.insert(file.md5);
    const QStringList kept = QDir(files + made[0]).entryList(QDir::Files);
    QCOMPARE(QSet<QString>(kept.cbegin(), kept.cend()), stillNamed);

    Machine laptop("笔记本");
    QVERIFY(RestoreLibrary(laptop, *m_server, made[2]).ok);
    Machine laptop2("笔记本2");
    QVERIFY(RestoreLibrary(laptop2, *m_server, made[3]).ok);
    QCOMPARE(laptop2.Library(), desk.Library());
}

void TestCloudBackup::damagedVersionRestoresNothing()
{
    Machine desk("书房电脑");
    const QString id = desk.AddNovel("剑来", 5);
    const BackupOutcome outcome = Backup(desk, *m_server);
    QVERIFY(outcome.ok);
    // One stored chapter changed on the server's disk.
    const QString folder = m_server->Folder() + "/书库备份/files/" + outcome.version + "/";
    BackupManifest manifest;
    QVERIFY(CSyncState(desk.folder).CachedManifest(outcome.version, manifest));
    const QString victim = manifest.NovelFiles(id).last().md5;
    // ReadWrite does not truncate, so one byte is overwritten and the size stays the same. Only a
    // check of the content can notice the damage.
    QFile file(folder + victim);
    QVERIFY(file.open(QIODevice::ReadWrite));
    file.seek(0);
    file.write("X");
    file.close();

    Machine laptop("笔记本");
    const RestoreOutcome library = RestoreLibrary(laptop, *m_server, outcome.version);
    QVERIFY(!library.ok);
    QVERIFY2(library.message.contains("损坏"), qPrintable(library.message));
    // Nothing is kept, not even the files that arrived intact, so the laptop is still empty and
    // can be restored again.
    QVERIFY(laptop.Library().isEmpty());
    QVERIFY(!QFileInfo::exists(laptop.folder + "xsdata.restoring"));

    // A novel restore of the same version leaves no folder behind either.
    QVERIFY(QFile::remove(folder + victim));
    CWorkProgress progress;
    CRestoreRun restore(desk.folder, AccountOf(*m_server));
    const RestoreOutcome novel = restore.FetchNovel(outcome.version, id, {}, progress);
    QVERIFY(!novel.ok);
    // Only the desk's own novel folder may remain; a half-fetched one would show up as a second
    // entry.
    QCOMPARE(QDir(desk.folder + "xsdata").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{id});
}

// The tests need an event loop for QTRY_ but no display, so they run without a GUI application.
// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestCloudBackup)
#include "tst_cloudbackup.moc"
