// MD5 of files, against the RFC 1321 test suite and against OpenSSL.
#include "online/Md5.h"
#include "support/TestFiles.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <openssl/evp.h>

namespace
{

QString OpenSslMd5(const QByteArray& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &size, EVP_md5(),
               nullptr);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), int(size)).toHex());
}

} // namespace

class TestMd5 : public QObject
{
    Q_OBJECT

private slots:
    void rfcSuite_data();
    void rfcSuite();
    void matchesOpenSslOnManySizes();
    void feedInPieces();
    void missingFileLeavesBufferAlone();
};

void TestMd5::rfcSuite_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << QByteArray("") << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("a") << QByteArray("a") << "0cc175b9c0f1b6a831c399e269772661";
    QTest::newRow("abc") << QByteArray("abc") << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("message digest")
        << QByteArray("message digest") << "f96b697d7cb7938d525a2f31aaf161d0";
    QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz")
                              << "c3fcd3d76192e4007dfb496cca67e13b";
    QTest::newRow("alphanumeric")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
        << "d174ab98d277d9f5a5611c2c9f419d9f";
    QTest::newRow("digits")
        << QByteArray("1234567890123456789012345678901234567890123456789012345678901234567890"
                      "1234567890")
        << "57edf4a22be3c955ac49da2e2107b67a";
}

void TestMd5::rfcSuite()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, digest);
    QTemporaryDir dir;
    const QString path = dir.filePath("f.bin");
    QVERIFY(TestFiles::Put(path, input));
    QString hex;
    QVERIFY(DigestFile(path, hex));
    QCOMPARE(hex, digest);
}

void TestMd5::matchesOpenSslOnManySizes()
{
    // Sizes around the 64-byte block, the padding boundary at 56 and the read buffer.
    QTemporaryDir dir;
    QRandomGenerator random(20261216);
    const QList<int> sizes = {1,    55,   56,   57,   63,    64,    65,    119,     120,
                              1023, 1024, 1025, 4095, 65535, 65536, 65537, 1 << 17, (1 << 20) + 3};
    for (const int size : sizes) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& c : bytes)
            c = static_cast<char>(random.bounded(256));
        const QString path = dir.filePath(QString::number(size));
        QVERIFY(TestFiles::Put(path, bytes));
        QString hex;
        QVERIFY(DigestFile(path, hex));
        QCOMPARE(hex, OpenSslMd5(bytes));
    }
}

void TestMd5::feedInPieces()
{
    // The same digest whatever the sizes of the pieces fed in.
    QByteArray bytes(1000, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    for (const int piece : {1, 3, 63, 64, 65, 999}) {
        CMd5 md5;
        for (int at = 0; at < bytes.size(); at += piece)
            md5.Update(bytes.constData() + at,
                       static_cast<size_t>(qMin(piece, int(bytes.size()) - at)));
        QCOMPARE(CMd5::ToHex(md5.Finish()), OpenSslMd5(bytes));
    }
}

void TestMd5::missingFileLeavesBufferAlone()
{
    QTemporaryDir dir;
    QString hex;
    QVERIFY(!DigestFile(dir.filePath("missing"), hex));
    QVERIFY(hex.isEmpty());
    // A folder cannot be read as a file either.
    QVERIFY(!DigestFile(dir.path(), hex));
    QVERIFY(hex.isEmpty());
}

QTEST_GUILESS_MAIN(TestMd5)
#include "tst_md5.moc"
