// Atomic whole-file writes and the program-folder and path helpers.
#include "base/AtomicFile.h"
#include "base/Paths.h"
#include "support/EnvironmentGuard.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

class TestFileHelpers : public QObject
{
    Q_OBJECT

private slots:
    void writeReplacesWholeFile();
    void writeFailureIsReportedAndKeepsOldContent();
    void readTakesOnlyRegularFiles_data();
    void readTakesOnlyRegularFiles();
    void createFolderPath();
    void unfinishedWritesAreRemoved();
    void moduleFolderFollowsHome();
    void programFilesFolder_data();
    void programFilesFolder();
};

void TestFileHelpers::writeReplacesWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    QVERIFY(TestFiles::Put(path, QByteArray(1000, 'x')));
    QVERIFY(WriteWholeFile(path, "short").ok);
    QCOMPARE(TestFiles::Bytes(path), QByteArray("short"));
    QVERIFY(WriteTextFile(path, QStringLiteral("中文")).ok);
    QCOMPARE(TestFiles::Bytes(path), TestFiles::Gbk("中文"));
    // No temporary file is left beside the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.ini"});
}

void TestFileHelpers::writeFailureIsReportedAndKeepsOldContent()
{
    // A file size limit makes the write fail part-way, as a full disk would, even for root.
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.ini");
    QVERIFY(TestFiles::Put(path, "old"));
    FileResult result;
    {
        FileSizeLimit limit(4);
        result = WriteWholeFile(path, QByteArray(64, 'n'));
    }
    QVERIFY(!result.ok);
    QCOMPARE(result.path, path);
    QVERIFY(!result.message.isEmpty());
    QCOMPARE(TestFiles::Bytes(path), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.ini"});

    // A folder that does not exist.
    QVERIFY(!WriteWholeFile(dir.filePath("none/x.ini"), "x").ok);
}

void TestFileHelpers::readTakesOnlyRegularFiles_data()
{
    // What stands at the path; each is made in a fresh folder by the test body.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("followed"); // result with Links::Follow: ok
    QTest::addColumn<bool>("refused");  // result with Links::Refuse: ok
    QTest::addColumn<bool>("missing");
    QTest::newRow("regular file") << "file" << true << true << false;
    QTest::newRow("missing file") << "none" << true << true << true;
    QTest::newRow("FIFO never blocks") << "fifo" << false << false << false;
    QTest::newRow("link to an endless device") << "zero" << false << false << false;
    QTest::newRow("folder") << "folder" << false << false << false;
    QTest::newRow("larger than the bound") << "huge" << false << false << false;
    QTest::newRow("link to a file") << "link" << true << false << false;
}

void TestFileHelpers::readTakesOnlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, followed);
    QFETCH(bool, refused);
    QFETCH(bool, missing);
    QTemporaryDir dir;
    const QString path = dir.filePath("t.ini");
    QVERIFY(TestFiles::Put(dir.filePath("target.ini"), "text"));
    if (kind == "file")
        QVERIFY(TestFiles::Put(path, "text"));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == "zero")
        QVERIFY(QFile::link("/dev/zero", path));
    else if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir("t.ini"));
    else if (kind == "link")
        QVERIFY(QFile::link(dir.filePath("target.ini"), path));
    else if (kind == "huge") {
        // Sparse: no disk space is used.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(kMaxReadBytes + 1));
    }
    for (const Links links : {Links::Follow, Links::Refuse}) {
        QByteArray bytes = "stale";
        const FileResult result = ReadWholeFile(path, bytes, links);
        QCOMPARE(result.ok, links == Links::Follow ? followed : refused);
        QCOMPARE(result.missing, missing);
        QCOMPARE(bytes, result.ok && !missing ? QByteArray("text") : QByteArray());
        if (!result.ok) {
            QCOMPARE(result.path, path);
            QVERIFY(!result.message.isEmpty());
        }
    }
}

void TestFileHelpers::unfinishedWritesAreRemoved()
{
    QTemporaryDir dir;
    const QString f = dir.path() + u'/';
    const QStringList leftovers{QStringLiteral("xs.ini.AbC123"),
                                QStringLiteral("gconfig.dat.q1W2e3"),
                                QStringLiteral("sec_2014-5-3-9-7-21-0.ini.ZZZZZZ")};
    const QStringList kept{QStringLiteral("xs.ini"), QStringLiteral("xs.ini.abc12"),
                           QStringLiteral("notes.doc.ABCDEF"), QStringLiteral("story.ini.bak"),
                           QStringLiteral("target.ini")};
    for (const QString& name : leftovers + kept)
        QVERIFY(TestFiles::Put(f + name, "x"));
    // A link and a folder with a leftover's name are not the program's.
    QVERIFY(QFile::link(f + QStringLiteral("target.ini"), f + QStringLiteral("link.ini.ABCDEF")));
    QVERIFY(QDir().mkpath(f + QStringLiteral("sub.ini.ABCDEF")));
    QVERIFY(TestFiles::Put(f + QStringLiteral("sub.ini.ABCDEF/inner.ini.ABCDEF"), "x"));

    QCOMPARE(RemoveUnfinishedWrites(f), int(leftovers.size()));
    for (const QString& name : leftovers)
        QVERIFY2(!QFileInfo::exists(f + name), qPrintable(name));
    for (const QString& name :
         kept + QStringList{QStringLiteral("sub.ini.ABCDEF/inner.ini.ABCDEF")})
        QVERIFY2(QFileInfo::exists(f + name), qPrintable(name));
    QVERIFY(QFileInfo(f + QStringLiteral("link.ini.ABCDEF")).isSymLink());
}

void TestFileHelpers::createFolderPath()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Forward and back slashes mix; a doubled separator counts once; the last part is a file.
    QVERIFY(CreateFolderPath(root + QStringLiteral("/a\\b//c.txt")));
    QVERIFY(QFileInfo(root + "/a/b").isDir());
    QVERIFY(!QFileInfo::exists(root + "/a/b/c.txt"));
    QVERIFY(CreateFolderPath(root + QStringLiteral("/x/y/")));
    QVERIFY(QFileInfo(root + "/x/y").isDir());
    // Relative paths are refused and create nothing.
    {
        CurrentDirGuard inRoot(root);
        QVERIFY(!CreateFolderPath(QStringLiteral("data\\rel\\")));
    }
    QVERIFY(!QFileInfo::exists(root + "/data"));
    // A file where a folder should be: reported later by the write, not here.
    QVERIFY(TestFiles::Put(root + "/file", "x"));
    QVERIFY(CreateFolderPath(root + QStringLiteral("/file/sub/")));
    QVERIFY(!WriteWholeFile(root + "/file/sub/t.ini", "x").ok);
}

void TestFileHelpers::moduleFolderFollowsHome()
{
    QTemporaryDir dir;
    {
        EnvironmentGuard home("SCRIBORA_HOME", QFile::encodeName(dir.path() + "/sub/.."));
        QCOMPARE(GetModuleFolder(), QDir::cleanPath(dir.path()) + u'/');
        CurrentDirGuard restore(QDir::currentPath());
        QCOMPARE(EnterModuleFolder(), QDir::cleanPath(dir.path()) + u'/');
        QCOMPARE(QDir::currentPath(), QFileInfo(dir.path()).canonicalFilePath());
    }
    // Without the variable: the folder of this test program, where its plugins are too.
    EnvironmentGuard noHome("SCRIBORA_HOME", QByteArray());
    QCOMPARE(GetModuleFolder(), QCoreApplication::applicationDirPath() + u'/');
    QCOMPARE(ExecutableFolder(), QCoreApplication::applicationDirPath() + u'/');
    QCOMPARE(PluginFolder(), QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/"));
}

void TestFileHelpers::programFilesFolder_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("set without slash") << QByteArray("/opt/apps") << "/opt/apps/";
    QTest::newRow("set with slash") << QByteArray("/opt/apps/") << "/opt/apps/";
    QTest::newRow("unset") << QByteArray() << QDir::homePath() + "/.local/opt/";
}

void TestFileHelpers::programFilesFolder()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    EnvironmentGuard programFiles("ProgramFiles", value.isEmpty() ? QByteArray() : value);
    QCOMPARE(GetProgramFilesFolder(), expected);
}

QTEST_GUILESS_MAIN(TestFileHelpers)
#include "tst_filehelpers.moc"
