#include "platform/CodeSignature.h"
#include "platform/ProgramStart.h"
#include "tools/CodeSigner.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCodeSignature : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keyFromHex_data();
    void keyFromHex();
    void signedFileVerifies();
    void tamperedFileFails_data();
    void tamperedFileFails();
    void otherKeyFails();
    void builtInKeyIsASetting();
    void bytesVerify();
    void signingTool();
    void programStart();

private:
    QTemporaryDir m_dir;
    CodeSigner::KeyPair m_keys;
};

void TestCodeSignature::initTestCase()
{
    m_keys = CodeSigner::GenerateKeyPair();
    QCOMPARE(m_keys.publicKey.size(), CodeSignature::kPublicKeyBytes);
    QCOMPARE(CodeSigner::PublicKeyOf(m_keys.privatePem), m_keys.publicKey);
    QVERIFY(CodeSigner::PublicKeyOf("not a key").isEmpty());
}

void TestCodeSignature::keyFromHex_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<int>("size");
    QTest::newRow("64 digits") << QString(64, 'a') << 32;
    QTest::newRow("capitals") << QString(64, 'F') << 32;
    QTest::newRow("too short") << QString(62, 'a') << 0;
    QTest::newRow("not hex") << QString(63, 'a') + "g" << 0;
    QTest::newRow("empty") << QString() << 0;
}

void TestCodeSignature::keyFromHex()
{
    QFETCH(QString, hex);
    QTEST(int(CodeSignature::KeyFromHex(hex).size()), "size");
}

void TestCodeSignature::signedFileVerifies()
{
    const QString path = m_dir.filePath("signed.bin");
    const QByteArray content(300000, 'p');
    QVERIFY(WriteAll(path, content));
    QVERIFY(!CodeSignature::VerifyFile(path, m_keys.publicKey));
    QString error;
    QVERIFY2(CodeSigner::SignFile(path, m_keys.privatePem, &error), qPrintable(error));
    QVERIFY(CodeSignature::VerifyFile(path, m_keys.publicKey));
    QCOMPARE(QFileInfo(path).size(), content.size() + CodeSignature::kTrailerBytes);
    QVERIFY(ReadAll(path).startsWith(content));
}

void TestCodeSignature::tamperedFileFails_data()
{
    QTest::addColumn<int>("position"); // -1: a byte appended
    QTest::newRow("first byte") << 0;
    QTest::newRow("last content byte") << 999;
    QTest::newRow("in the tag") << 1000 + 2;
    QTest::newRow("in the signature") << 1000 + 40;
    QTest::newRow("appended byte") << -1;
}

void TestCodeSignature::tamperedFileFails()
{
    QFETCH(int, position);
    const QString path = m_dir.filePath("tampered.bin");
    QVERIFY(WriteAll(path, QByteArray(1000, 't')));
    QVERIFY(CodeSigner::SignFile(path, m_keys.privatePem));
    QByteArray bytes = ReadAll(path);
    if (position < 0)
        bytes.append('x');
    else
        bytes[position] = char(bytes[position] ^ 1);
    QVERIFY(WriteAll(path, bytes));
    QVERIFY(!CodeSignature::VerifyFile(path, m_keys.publicKey));
    QVERIFY(!CodeSignature::VerifyBytes(bytes, m_keys.publicKey));
}

void TestCodeSignature::otherKeyFails()
{
    const QString path = m_dir.filePath("other.bin");
    QVERIFY(WriteAll(path, "content"));
    QVERIFY(CodeSigner::SignFile(path, CodeSigner::GenerateKeyPair().privatePem));
    QVERIFY(!CodeSignature::VerifyFile(path, m_keys.publicKey));
    QVERIFY(!CodeSignature::VerifyFile(path, QByteArray()));
    QVERIFY(!CodeSignature::VerifyFile(m_dir.filePath("missing"), m_keys.publicKey));
}

void TestCodeSignature::builtInKeyIsASetting()
{
    // The test build has no publisher key unless the build setting gives one; then it is 32
    // bytes. Either way it is never this test's key.
    const QByteArray key = CodeSignature::PublisherKey();
    QVERIFY(key.isEmpty() || key.size() == 32);
    QVERIFY(key != m_keys.publicKey);
}

void TestCodeSignature::bytesVerify()
{
    const QString path = m_dir.filePath("bytes.bin");
    QVERIFY(WriteAll(path, "#!/bin/sh\nexit 0\n"));
    QVERIFY(CodeSigner::SignFile(path, m_keys.privatePem));
    QVERIFY(CodeSignature::VerifyBytes(ReadAll(path), m_keys.publicKey));
    QVERIFY(!CodeSignature::VerifyBytes("short", m_keys.publicKey));
}

void TestCodeSignature::signingTool()
{
    const QString tool = QStringLiteral(SCRIBORA_SIGN_TOOL);
    const QString keyPath = m_dir.filePath("publisher.pem");
    QProcess keygen;
    keygen.start(tool, {"keygen", keyPath});
    QVERIFY(keygen.waitForFinished(30000));
    QCOMPARE(keygen.exitCode(), 0);
    const QString publicHex = QString::fromLatin1(keygen.readAllStandardOutput()).trimmed();
    QCOMPARE(publicHex.size(), 64);
    QVERIFY(!(QFileInfo(keyPath).permissions() & QFileDevice::ReadOther));
    // An existing key is never overwritten.
    QCOMPARE(QProcess::execute(tool, {"keygen", keyPath}), 1);

    const QString release = m_dir.filePath("release.bin");
    QVERIFY(WriteAll(release, "release"));
    QCOMPARE(QProcess::execute(tool, {"sign", keyPath, release}), 0);
    QVERIFY(CodeSignature::VerifyFile(release, CodeSignature::KeyFromHex(publicHex)));
    QCOMPARE(QProcess::execute(tool, {"verify", publicHex, release}), 0);
    QCOMPARE(QProcess::execute(tool, {"verify", m_keys.publicKey.toHex(), release}), 1);
}

void TestCodeSignature::programStart()
{
    const QString marker = m_dir.filePath("ran.txt");
    const QString script = m_dir.filePath("tool.sh");
    QVERIFY(WriteAll(script, "#!/bin/sh\necho ran > '" + QFile::encodeName(marker) + "'\n"));
    QVERIFY(!ProgramStart::StartProgram(script));
    QVERIFY(QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner));
    QVERIFY(!ProgramStart::StartProgram(m_dir.path()));
    QVERIFY(ProgramStart::StartProgram(script));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 10000);
}

QTEST_GUILESS_MAIN(TestCodeSignature)
#include "tst_codesignature.moc"
