// Backing up a novel as a new novel of the same library.
#include "novel/NovelBackup.h"
#include "novel/NovelIds.h"
#include "novel/NovelIndex.h"
#include "novel/NovelStore.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace
{

// Builds a small library in a temporary folder, backs a novel up at a fixed time, and checks the
// result, the rows in memory and the folders and index on disk. The success cases follow the new
// name, the new id and the copied files. The failure cases break the copy or the index save and
// expect neither a row nor a folder to be left over. Each library is a local of its test, so the
// tests share no files.
const QDateTime kMay3{QDate(2014, 5, 3), QTime(9, 7, 21)};

// Members are built in this order and each depends on those above: the store and the index both
// take paths under the temporary folder. Destruction runs backwards, so the folder goes last.
struct Library {
    QTemporaryDir dir;
    QString folder = dir.path() + u'/';
    CNovelStore store{folder};
    CNovelIndex index{folder + "xsdata/xs.ini"};

    // An index that was never loaded refuses to write, so without this load AddNovel would leave
    // no row. The file does not exist yet, which counts as an empty library.
    Library() { index.LoadNovelIndex(); }

    QString AddNovel(const QString& name)
    {
        const QString id = NovelIds::MakeNovelId(
            QDateTime::currentDateTime(), [&](const QString& c) { return store.NovelExists(c); });
        // Files come before the row: the index lies in the same xsdata folder as the novels, and
        // saving it fails while that folder is missing.
        store.CreateNovelFiles(id, {"玄幻奇幻", name}, {"a", "b", "c", "d", "e", "f"});
        store.WriteChapterFile(id, "1-1-1-1-1-1-0", "第1章", "正文");
        store.WriteChapterList(id, {"第1章\t1-1-1-1-1-1-0"});
        index.AddNovelRow(name, id);
        return id;
    }
};

} // namespace

class TestNovelBackup : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void backupCopiesFilesAndAddsRow();
    void backupOfBackupReplacesSuffix();
    void failedCopyLeavesNothing();
    void failedIndexSaveLeavesNothing();
    void fifoInTheNovelFailsTheBackup();
};

void TestNovelBackup::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // The suffix stops at minutes, so the 21 seconds of kMay3 appear in the id but not in the
    // name.
    QTest::newRow("plain") << "剑来"
                           << "剑来(备份2014年05月03日09时07分)";
    QTest::newRow("earlier suffix replaced") << "剑来(备份2013年01月01日00时00分)"
                                             << "剑来(备份2014年05月03日09时07分)";
    // A marker at the very start belongs to the name. Cutting there would leave nothing in front
    // of the new suffix.
    QTest::newRow("suffix at the start kept") << "(备份)旧稿"
                                              << "(备份)旧稿(备份2014年05月03日09时07分)";
    QTest::newRow("full-width bracket is not the suffix")
        << "剑来（备份）"
        << "剑来（备份）(备份2014年05月03日09时07分)";
}

void TestNovelBackup::names()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(NovelBackup::BackupName(name, kMay3), expected);
}

void TestNovelBackup::backupCopiesFilesAndAddsRow()
{
    Library lib;
    const QString sourceId = lib.AddNovel("剑来");
    const NovelBackup::Result result = NovelBackup::BackupNovel(lib.index, lib.store, 0, kMay3);
    QVERIFY2(result.file.ok, qPrintable(result.file.message));
    QVERIFY(NovelIds::IsNovelId(result.newId));
    // The id takes the time without leading zeros, as 5-3-9-7-21, while the row's stamp pads it to
    // 05-03 09:07:21.
    QVERIFY(result.newId.startsWith("2014-5-3-9-7-21-"));
    QCOMPARE(lib.index.Count(), 2);
    const NovelRecord& row = lib.index.Record(1);
    QCOMPARE(row.Name(), QStringLiteral("剑来(备份2014年05月03日09时07分)"));
    QCOMPARE(row.Created(), QStringLiteral("2014-05-03 09:07:21"));
    QCOMPARE(row.Modified(), row.Created());
    // The copy's files are unchanged, so its info still holds the source's name.
    NovelInfo info;
    QVERIFY(lib.store.ReadNovelInfo(result.newId, info).ok);
    QCOMPARE(info.name, QStringLiteral("剑来"));
    QString text;
    QVERIFY(lib.store.ReadChapterText(result.newId, "1-1-1-1-1-1-0", text).ok);
    QCOMPARE(text, QStringLiteral("正文"));
    // This compares file names, not contents. Both lists are sorted by name, so the same set of
    // files gives equal lists.
    QCOMPARE(QDir(lib.store.NovelFolder(result.newId)).entryList(QDir::Files),
             QDir(lib.store.NovelFolder(sourceId)).entryList(QDir::Files));
    // The index on disk has the new row.
    CNovelIndex reloaded(lib.index.IndexPath());
    reloaded.LoadNovelIndex();
    QCOMPARE(reloaded.Count(), 2);
    QCOMPARE(reloaded.Record(1).Id(), result.newId);
}

void TestNovelBackup::backupOfBackupReplacesSuffix()
{
    Library lib;
    lib.AddNovel("剑来");
    // Two backups within the same second still get different ids.
    const NovelBackup::Result first = NovelBackup::BackupNovel(lib.index, lib.store, 0, kMay3);
    // Row 1 is the backup just made. Sixty seconds turn 09:07 into 09:08, and the old suffix is
    // swapped for the new one instead of a second being appended.
    const NovelBackup::Result second =
        NovelBackup::BackupNovel(lib.index, lib.store, 1, kMay3.addSecs(60));
    QVERIFY(first.file.ok && second.file.ok);
    QVERIFY(first.newId != second.newId);
    QCOMPARE(lib.index.Record(2).Name(), QStringLiteral("剑来(备份2014年05月03日09时08分)"));
    NovelInfo info;
    QVERIFY(lib.store.ReadNovelInfo(second.newId, info).ok);
    QCOMPARE(info.name, QStringLiteral("剑来"));
}

void TestNovelBackup::failedCopyLeavesNothing()
{
    Library lib;
    const QString sourceId = lib.AddNovel("剑来");
    // A file larger than the disk will take: the copy must fail as a whole.
    QVERIFY(TestFiles::Put(lib.store.NovelFolder(sourceId) + "zz.ini", QByteArray(4096, 'x')));
    NovelBackup::Result result;
    {
        // The limit object lives only inside these braces, so it covers the backup and not the
        // checks. The 4096 bytes of zz.ini exceed its 1024.
        FileSizeLimit limit(1024);
        result = NovelBackup::BackupNovel(lib.index, lib.store, 0, kMay3);
    }
    QVERIFY(!result.file.ok);
    QCOMPARE(lib.index.Count(), 1);
    // A partly copied novel would show up here as a second folder.
    QCOMPARE(QDir(lib.store.LibraryFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{sourceId});

    // Row 7 does not exist in a library of one novel; the answer is a failed result.
    QVERIFY(!NovelBackup::BackupNovel(lib.index, lib.store, 7, kMay3).file.ok);
}

void TestNovelBackup::failedIndexSaveLeavesNothing()
{
    Library lib;
    const QString sourceId = lib.AddNovel("剑来");
    // The copy succeeds; the index cannot be replaced, since a folder now stands in its place.
    QVERIFY(QFile::remove(lib.index.IndexPath()));
    // The subfolder gives xs.ini content, and a file cannot be renamed over a folder.
    QVERIFY(QDir().mkpath(lib.index.IndexPath() + "/keep"));
    const NovelBackup::Result result = NovelBackup::BackupNovel(lib.index, lib.store, 0, kMay3);
    QVERIFY(!result.file.ok);
    // A failed save on its own leaves an added row in memory, so a count of 1 shows that a failed
    // backup ends without its row.
    QCOMPARE(lib.index.Count(), 1);
    QCOMPARE(lib.index.Record(0).Id(), sourceId);
    // The list holds folders only. xs.ini appears because it is one now, and it sorts after the
    // id, which starts with a digit.
    QCOMPARE(QDir(lib.store.LibraryFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList({sourceId, "xs.ini"}));
}

void TestNovelBackup::fifoInTheNovelFailsTheBackup()
{
    Library lib;
    const QString sourceId = lib.AddNovel("剑来");
    const QString fifo = lib.store.NovelFolder(sourceId) + "pipe.ini";
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a plain
    // copy could hang instead of failing. The error has to name the pipe itself.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const NovelBackup::Result result = NovelBackup::BackupNovel(lib.index, lib.store, 0, kMay3);
    QVERIFY(!result.file.ok);
    QCOMPARE(result.file.path, fifo);
    QCOMPARE(lib.index.Count(), 1);
    QCOMPARE(QDir(lib.store.LibraryFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{sourceId});
}

QTEST_GUILESS_MAIN(TestNovelBackup)
#include "tst_novelbackup.moc"
