// The hand-over at exit: when a downloaded program waits in data/, and how the outside updater
// "zorvex" is started (a real script stands in for it and reports how it was run).
#include "OnlineFixtures.h"
#include "online/UpdateHandOver.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace
{

// Records its arguments and working folder beside the program folder; the file appears whole.
const char kRecordingUpdater[] = "#!/bin/sh\n"
                                 "out=\"$(dirname \"$0\")/../ran.txt\"\n"
                                 "{ echo \"$#\"; for a in \"$@\"; do echo \"arg:$a\"; done;"
                                 " echo \"cwd:$(pwd -P)\"; } > \"$out.part\" && mv \"$out.part\" "
                                 "\"$out\"\n";

// Tells what updatePending() lays at data/scribora before the check: nothing, a regular file
// holding the row's bytes, or a directory of that name.
enum Download { Absent, File, Folder };

// A throwaway publisher key for the whole run.
const CodeSigner::KeyPair& Keys()
{
    // Made on the first call and kept until exit. The data function signs with the private half
    // and the test checks with the public half, so both must get the same pair; a fresh pair per
    // call would make each signature fail.
    static const CodeSigner::KeyPair keys = CodeSigner::GenerateKeyPair();
    return keys;
}

} // namespace

// Lets Download travel through addColumn and QFETCH, which store values as QVariant. It
// specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Download)

class TestUpdateHandOver : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, not just once per test function, so no row sees
    // files left by another.
    void init();
    void updatePending_data();
    void updatePending();
    void updaterStartedInProgramFolder_data();
    void updaterStartedInProgramFolder();
    void updaterNotStarted_data();
    void updaterNotStarted();

private:
    // A program folder inside the temporary folder, as the callers pass it: ending in "/".
    QString MakeProgramFolder(const QString& name) const;
    // The same place the script reaches by "/../ran.txt" from its own folder: directly in the
    // temporary folder, beside the program folder.
    QString RecordPath() const { return m_dir->filePath(QStringLiteral("ran.txt")); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestUpdateHandOver::init()
{
    // Replacing the pointer destroys the previous row's QTemporaryDir, which removes that folder
    // with its contents.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestUpdateHandOver::MakeProgramFolder(const QString& name) const
{
    const QString folder = m_dir->filePath(name);
    // Making data/ makes the program folder on the way. On failure the null string tells the
    // caller, which checks isEmpty() before using the path.
    if (!QDir().mkpath(folder + QStringLiteral("/data")))
        return QString();
    return folder + u'/';
}

void TestUpdateHandOver::updatePending_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<Download>("download");
    QTest::addColumn<QByteArray>("downloaded");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("kept");

    // The literal is split because a hex escape takes in every hex digit after it, and the E of
    // "ELF" is one. The result is 4 + 4096 = 4100 bytes.
    const QByteArray program = QByteArray("\x7f"
                                          "ELF") +
                               QByteArray(4096, 'a');
    QByteArray oneByteOff = program;
    // Index 2000 lies inside the run of 'a', so the size stays 4100 and a check by length alone
    // could not tell the two programs apart.
    oneByteOff[2000] = 'b';

    const QByteArray newer = OnlineFixtures::Signed("newer", Keys().privatePem);
    const QByteArray signedOff = OnlineFixtures::Signed(oneByteOff, Keys().privatePem);
    // Correctly signed, but by a pair made just for this value, so Keys().publicKey must not
    // accept it.
    const QByteArray otherKey =
        OnlineFixtures::Signed("newer", CodeSigner::GenerateKeyPair().privatePem);
    QTest::newRow("nothing downloaded") << program << Absent << QByteArray() << false << false;
    // A copy equal to the installed program is not pending, yet stays on disk; the rows that fail
    // the signature check expect the file to be gone.
    QTest::newRow("same bytes") << program << File << program << false << true;
    QTest::newRow("different bytes, signed") << program << File << newer << true << true;
    QTest::newRow("one byte differs, signed") << program << File << signedOff << true << true;
    QTest::newRow("different bytes, unsigned")
        << program << File << QByteArray("newer") << false << false;
    QTest::newRow("different bytes, another key") << program << File << otherKey << false << false;
    // A directory is neither an update nor something to clear away.
    QTest::newRow("a folder in its place") << program << Folder << QByteArray() << false << true;
}

void TestUpdateHandOver::updatePending()
{
    QFETCH(QByteArray, program);
    QFETCH(Download, download);
    QFETCH(QByteArray, downloaded);
    QFETCH(bool, pending);

    const QString folder = MakeProgramFolder(QStringLiteral("prog"));
    QVERIFY(!folder.isEmpty());
    QVERIFY(TestFiles::Put(folder + QStringLiteral("scribora"), program));
    if (download == File)
        QVERIFY(TestFiles::Put(folder + QStringLiteral("data/scribora"), downloaded));
    if (download == Folder)
        QVERIFY(QDir().mkpath(folder + QStringLiteral("data/scribora")));

    // The call has a side effect: it is what removes a download that fails the signature check. So
    // whether the entry still exists can only be checked afterwards.
    QCOMPARE(UpdateHandOver::IsUpdatePending(folder, Keys().publicKey), pending);
    QFETCH(bool, kept);
    QCOMPARE(QFileInfo::exists(folder + QStringLiteral("data/scribora")), kept);
}

void TestUpdateHandOver::updaterStartedInProgramFolder_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::newRow("plain folder") << QStringLiteral("prog");
    QTest::newRow("blank and Chinese in the name") << QStringLiteral("程序 文件夹");
    // Nothing passes through a shell: the name is only a name.
    QTest::newRow("shell characters in the name")
        << QStringLiteral("a;b $(touch hacked) `touch hacked` 'q\"");
}

void TestUpdateHandOver::updaterStartedInProgramFolder()
{
    QFETCH(QString, folderName);
    const QString folder = MakeProgramFolder(folderName);
    QVERIFY(!folder.isEmpty());
    const QString updater = folder + QStringLiteral("zorvex");
    QVERIFY(TestFiles::Put(updater, kRecordingUpdater));
    // The owner's execute bit is what lets the script start; the "not executable" row differs from
    // this setup only by that bit.
    QVERIFY(QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QVERIFY(UpdateHandOver::StartUpdater(folder));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(RecordPath()), 10000);
    // One argument, the word "update", then the working folder. The script prints it with pwd -P,
    // which resolves symbolic links, so the expected path must be canonical too, or a linked
    // temporary folder would fail the comparison.
    const QString expected =
        QStringLiteral("1\narg:update\ncwd:%1\n").arg(QFileInfo(folder).canonicalFilePath());
    QCOMPARE(QString::fromUtf8(TestFiles::Bytes(RecordPath())), expected);
    // Had a shell read the folder name, touch would have left a file named "hacked" in its working
    // folder; both likely places are searched.
    QVERIFY(QDir(m_dir->path()).entryList({QStringLiteral("hacked")}).isEmpty());
    QVERIFY(QDir(folder).entryList({QStringLiteral("hacked")}).isEmpty());
}

void TestUpdateHandOver::updaterNotStarted_data()
{
    QTest::addColumn<QString>("what");
    // "none" matches neither branch of the test, so no entry named zorvex is made.
    QTest::newRow("no updater") << QStringLiteral("none");
    QTest::newRow("not executable") << QStringLiteral("plain file");
    QTest::newRow("a folder named zorvex") << QStringLiteral("folder");
}

void TestUpdateHandOver::updaterNotStarted()
{
    QFETCH(QString, what);
    const QString folder = MakeProgramFolder(QStringLiteral("prog"));
    QVERIFY(!folder.isEmpty());
    const QString updater = folder + QStringLiteral("zorvex");
    if (what == QStringLiteral("plain file")) {
        QVERIFY(TestFiles::Put(updater, kRecordingUpdater));
        // The script itself is the working one, so the missing execute bit is the sole reason for
        // the refusal.
        QVERIFY(QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner));
    } else if (what == QStringLiteral("folder")) {
        QVERIFY(QDir().mkpath(updater));
    }

    // False means no process was made, so there is nothing to wait for.
    QVERIFY(!UpdateHandOver::StartUpdater(folder));
    QVERIFY(!QFile::exists(RecordPath()));
}

QTEST_GUILESS_MAIN(TestUpdateHandOver)
#include "tst_updatehandover.moc"
