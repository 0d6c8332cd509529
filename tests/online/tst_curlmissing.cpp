// Without a working libcurl every transfer fails cleanly, says which library is missing, and
// touches no file. ctest runs this with a library path whose libcurl.so.4 is not a library.
#include "online/CurlLibrary.h"
#include "online/InetTransfer.h"
#include "online/WebDav.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Nothing listens here; without the library no connection is even tried.
const QString kAddress = QStringLiteral("http://127.0.0.1:9/");
} // namespace

class TestCurlMissing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadSaysWhy();
    void transfersEndWithoutTouchingFiles();
    void webDavSaysWhy();
};

void TestCurlMissing::initTestCase()
{
    if (CurlLibrary::Load())
        QSKIP("libcurl loaded: run through ctest, which hides it");
}

void TestCurlMissing::loadSaysWhy()
{
    QString error;
    QVERIFY(!CurlLibrary::Load(&error));
    QVERIFY2(error.contains(QStringLiteral("无法加载")) &&
                 error.contains(QStringLiteral("libcurl")),
             qPrintable(error));
}

void TestCurlMissing::transfersEndWithoutTouchingFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString kept = dir.filePath(QStringLiteral("kept.txt"));
    QFile file(kept);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("old"), qint64(3));
    file.close();

    CInetTransfer transfer;
    QByteArray out("stale");
    bool complete = true;
    QCOMPARE(transfer.FetchText(kAddress, out, &complete), int(CInetTransfer::NoRoot));
    QVERIFY(out.isEmpty());
    QVERIFY(!complete);
    QCOMPARE(transfer.DownloadToFile(kAddress, kept), int(CInetTransfer::NoRoot));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old"));
    file.close();
    QCOMPARE(transfer.DownloadWithProgress(kAddress, file, nullptr), int(CInetTransfer::NoRoot));
}

void TestCurlMissing::webDavSaysWhy()
{
    CWebDav dav(DavAccount{kAddress, QStringLiteral("user"), QStringLiteral("secret"), {}});
    const DavReply reply = dav.Get(QStringLiteral("a.txt"));
    QVERIFY(!reply);
    QVERIFY2(reply.message.contains(QStringLiteral("libcurl")), qPrintable(reply.message));
    QVERIFY(!reply.message.contains(QStringLiteral("secret")));

    QString key, fingerprint, error;
    QVERIFY(!dav.FetchServerKey(key, fingerprint, error));
    QVERIFY2(error.contains(QStringLiteral("libcurl")), qPrintable(error));
    QVERIFY(key.isEmpty());
}

QTEST_GUILESS_MAIN(TestCurlMissing)
#include "tst_curlmissing.moc"
