// Atomic whole-file writes and the program-folder and path helpers.
#include "base/AtomicFile.h"
#include "base/Paths.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestFileHelpers : public QObject
{
    Q_OBJECT

private slots:
    void writeReplacesWholeFile();
    void writeFailureIsReportedAndKeepsOldContent();
    void createFolderPath();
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

void TestFileHelpers::createFolderPath()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Forward and back slashes mix; a doubled separator counts once; the last part is a file.
    QCOMPARE(CreateFolderPath(root + QStringLiteral("/a\\b//c.txt")), 0);
    QVERIFY(QFileInfo(root + "/a/b").isDir());
    QVERIFY(!QFileInfo::exists(root + "/a/b/c.txt"));
    QCOMPARE(CreateFolderPath(root + QStringLiteral("/x/y/")), 0);
    QVERIFY(QFileInfo(root + "/x/y").isDir());
    // Relative paths are refused and create nothing.
    const QString before = QDir::currentPath();
    QDir::setCurrent(root);
    QCOMPARE(CreateFolderPath(QStringLiteral("data\\rel\\")), 1);
    QVERIFY(!QFileInfo::exists(root + "/data"));
    QDir::setCurrent(before);
    // A file where a folder should be: reported later by the write, not here.
    QVERIFY(TestFiles::Put(root + "/file", "x"));
    QCOMPARE(CreateFolderPath(root + QStringLiteral("/file/sub/")), 0);
    QVERIFY(!WriteWholeFile(root + "/file/sub/t.ini", "x").ok);
}

void TestFileHelpers::moduleFolderFollowsHome()
{
    QTemporaryDir dir;
    const QByteArray old = qgetenv("SCRIBORA_HOME");
    qputenv("SCRIBORA_HOME", QFile::encodeName(dir.path() + "/sub/.."));
    QCOMPARE(GetModuleFolder(), QDir::cleanPath(dir.path()) + u'/');
    const QString before = QDir::currentPath();
    QCOMPARE(EnterModuleFolder(), QDir::cleanPath(dir.path()) + u'/');
    QCOMPARE(QDir::currentPath(), QFileInfo(dir.path()).canonicalFilePath());
    QDir::setCurrent(before);
    qunsetenv("SCRIBORA_HOME");
    // Without the variable: the folder of this test program.
    QCOMPARE(GetModuleFolder(), QCoreApplication::applicationDirPath() + u'/');
    if (!old.isEmpty())
        qputenv("SCRIBORA_HOME", old);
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
    const QByteArray old = qgetenv("ProgramFiles");
    if (value.isEmpty())
        qunsetenv("ProgramFiles");
    else
        qputenv("ProgramFiles", value);
    QCOMPARE(GetProgramFilesFolder(), expected);
    if (old.isEmpty())
        qunsetenv("ProgramFiles");
    else
        qputenv("ProgramFiles", old);
}

QTEST_GUILESS_MAIN(TestFileHelpers)
#include "tst_filehelpers.moc"
