// The WebDAV server the tests and the benchmarks share, asked by the curl command line over real
// sockets: what a backup does with it, what it refuses, and that it leaves nothing running.
#include "support/DavServer.h"
#include "support/PageServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <cerrno>
#include <csignal>
#include <memory>

namespace
{

constexpr int kWaitMs = 10000;

struct CurlResult {
    int exitCode = -1;
    int status = 0;
    QByteArray body;
    QByteArray headers;
};

// One request by curl, logged in as user unless that is empty. The credentials go through its
// standard input, as a config line, so they never show on a command line.
CurlResult Curl(const QString& user, const QString& password, const QStringList& arguments)
{
    QTemporaryDir scratch;
    const QString headers = scratch.filePath(QStringLiteral("headers"));
    QProcess curl;
    curl.start(QStringLiteral("curl"), QStringList{"-s", "-K", "-", "-D", headers, "-w",
                                                   "\n%{http_code}", "--max-time", "8"} +
                                           arguments);
    CurlResult result;
    if (!curl.waitForStarted(kWaitMs))
        return result;
    if (!user.isEmpty())
        curl.write("user = \"" + (user + u':' + password).toUtf8() + "\"\n");
    curl.closeWriteChannel();
    if (!curl.waitForFinished(kWaitMs))
        return result;
    result.exitCode = curl.exitCode();
    const QByteArray out = curl.readAllStandardOutput();
    const int cut = out.lastIndexOf('\n');
    result.status = out.mid(cut + 1).toInt();
    result.body = out.left(cut);
    QFile file(headers);
    if (file.open(QIODevice::ReadOnly))
        result.headers = file.readAll();
    return result;
}

// The same as the server's own user, or with another password.
CurlResult Curl(const CDavServer& server, const QStringList& arguments,
                const QString& password = QString())
{
    return Curl(server.User(), password.isNull() ? server.Password() : password, arguments);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// True while any process of the group is alive.
bool GroupAlive(qint64 group)
{
    return ::kill(static_cast<pid_t>(-group), 0) == 0 || errno != ESRCH;
}

const QByteArray kLockBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/>"
                             "</D:lockscope><D:locktype><D:write/></D:locktype>"
                             "<D:owner>scribora</D:owner></D:lockinfo>";

} // namespace

class TestDavServer : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void credentials_data();
    void credentials();
    void fullThenRoomAgain();
    void certificateAndPin_data();
    void certificateAndPin();
    void restartKeepsFilesAndPort();
    void nothingLeftRunning();
    void busyServer();
};

void TestDavServer::roundTrip_data()
{
    QTest::addColumn<bool>("https");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

void TestDavServer::roundTrip()
{
    QFETCH(bool, https);
    CDavServer server;
    server.SetHttps(https);
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));
    QVERIFY(server.Url().startsWith(https ? "https://127.0.0.1:" : "http://127.0.0.1:"));
    QVERIFY(server.Url().endsWith(QStringLiteral("/dav/")));
    QStringList trust;
    if (https)
        trust << QStringLiteral("--cacert") << server.CertificatePath();

    const QString folder = server.Url() + QStringLiteral("%E7%AB%A0%E8%8A%82/");
    const QString file = folder + QStringLiteral("%E7%AC%AC%E4%B8%80%E7%AB%A0.txt");
    // GBK bytes with CR LF, as a chapter file holds them.
    const QByteArray chapter = QByteArray("\xb5\xda\xd2\xbb\xd5\xc2\r\n\r\n", 10).repeated(300);
    QTemporaryDir scratch;
    const QString upload = scratch.filePath(QStringLiteral("upload"));
    {
        QFile out(upload);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(chapter) == chapter.size());
    }

    QCOMPARE(Curl(server, trust + QStringList{"-X", "MKCOL", folder}).status, 201);
    QCOMPARE(Curl(server, trust + QStringList{"-T", upload, file}).status, 201);
    const CurlResult got = Curl(server, trust + QStringList{file});
    QCOMPARE(got.status, 200);
    QCOMPARE(got.body, chapter);
    QCOMPARE(ReadFile(server.Folder() + QStringLiteral("/章节/第一章.txt")), chapter);

    const CurlResult listing =
        Curl(server, trust + QStringList{"-X", "PROPFIND", "-H", "Depth: 1", folder});
    QCOMPARE(listing.status, 207);
    QVERIFY(listing.body.contains("%e7%ac%ac%e4%b8%80%e7%ab%a0.txt") ||
            listing.body.contains("%E7%AC%AC%E4%B8%80%E7%AB%A0.txt"));

    const CurlResult lock =
        Curl(server, trust + QStringList{"-X", "LOCK", "-H", "Timeout: Second-60", "-H",
                                         "Content-Type: application/xml", "--data-binary",
                                         QString::fromLatin1(kLockBody), file});
    QCOMPARE(lock.status, 200);
    QVERIFY(lock.headers.contains("Lock-Token: <opaquelocktoken:"));
    // A locked file refuses a writer without the token.
    QCOMPARE(Curl(server, trust + QStringList{"-T", upload, file}).status, 423);

    // A file the test plants is the server's to delete.
    QVERIFY(server.Plant(QStringLiteral("planted/deep/a.txt"), "planted"));
    QCOMPARE(Curl(server, trust + QStringList{server.Url() + "planted/deep/a.txt"}).body,
             QByteArray("planted"));
    QCOMPARE(Curl(server, trust + QStringList{"-X", "DELETE", server.Url() + "planted"}).status,
             204);
    QVERIFY(!QDir(server.Folder() + QStringLiteral("/planted")).exists());

    const QStringList expected{"MKCOL /dav/章节/ 201",
                               "PUT /dav/章节/第一章.txt 201",
                               "GET /dav/章节/第一章.txt 200",
                               "PROPFIND /dav/章节/ 207",
                               "LOCK /dav/章节/第一章.txt 200",
                               "PUT /dav/章节/第一章.txt 423",
                               "GET /dav/planted/deep/a.txt 200",
                               "DELETE /dav/planted 204"};
    QTRY_COMPARE_WITH_TIMEOUT(server.Requests(), expected, kWaitMs);
    QCOMPARE(server.CountRequests(QStringLiteral("PUT")), 2);
    QCOMPARE(server.CountRequests(), expected.size());
    server.ClearRequests();
    QCOMPARE(server.CountRequests(), 0);
    QCOMPARE(Curl(server, trust + QStringList{file}).status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(server.Requests(),
                              QStringList{QStringLiteral("GET /dav/章节/第一章.txt 200")}, kWaitMs);
}

void TestDavServer::credentials_data()
{
    QTest::addColumn<QString>("serverUser");
    QTest::addColumn<QString>("serverPassword");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    // An empty server user stands for the default account.
    QTest::newRow("the default account") << ""
                                         << ""
                                         << "writer"
                                         << "s3cret-Pass" << 207;
    QTest::newRow("wrong password") << ""
                                    << ""
                                    << "writer"
                                    << "s3cret-pass" << 401;
    QTest::newRow("empty password") << ""
                                    << ""
                                    << "writer"
                                    << "" << 401;
    QTest::newRow("another user") << ""
                                  << ""
                                  << "reader"
                                  << "s3cret-Pass" << 401;
    QTest::newRow("no credentials") << ""
                                    << ""
                                    << ""
                                    << "" << 401;
    QTest::newRow("an account of the test's own") << "novelist"
                                                  << "another-Pass"
                                                  << "novelist"
                                                  << "another-Pass" << 207;
    QTest::newRow("the default against an own account") << "novelist"
                                                        << "another-Pass"
                                                        << "writer"
                                                        << "s3cret-Pass" << 401;
}

void TestDavServer::credentials()
{
    QFETCH(QString, serverUser);
    QFETCH(QString, serverPassword);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, status);
    const auto server = serverUser.isEmpty()
                            ? std::make_unique<CDavServer>()
                            : std::make_unique<CDavServer>(serverUser, serverPassword);
    QString error;
    QVERIFY2(server->Start(&error), qPrintable(error));
    const CurlResult result =
        Curl(user, password, {"-X", "PROPFIND", "-H", "Depth: 0", server->Url()});
    QCOMPARE(result.status, status);
    if (status == 401)
        QVERIFY(result.headers.contains("WWW-Authenticate: Basic"));
}

void TestDavServer::fullThenRoomAgain()
{
    CDavServer server;
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));
    QVERIFY(server.Plant(QStringLiteral("kept.txt"), "kept"));
    QVERIFY(server.SetFull(true));

    QTemporaryDir scratch;
    const QString upload = scratch.filePath(QStringLiteral("upload"));
    QFile out(upload);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write("new") == 3);
    out.close();
    const CurlResult refused = Curl(server, {"-T", upload, server.Url() + "new.txt"});
    QCOMPARE(refused.status, 507);
    QVERIFY(refused.body.contains("Insufficient Storage"));
    QCOMPARE(Curl(server, {"-X", "MKCOL", server.Url() + "folder"}).status, 507);
    // Reading still works, and a stranger is told to log in before anything else.
    QCOMPARE(Curl(server, {server.Url() + "kept.txt"}).body, QByteArray("kept"));
    QCOMPARE(Curl(server, {"-T", upload, server.Url() + "new.txt"}, QStringLiteral("wrong")).status,
             401);
    QVERIFY(!QFile::exists(server.Folder() + QStringLiteral("/new.txt")));

    QVERIFY(server.SetFull(false));
    QCOMPARE(Curl(server, {"-T", upload, server.Url() + "new.txt"}).status, 201);
    QCOMPARE(Curl(server, {"-X", "MKCOL", server.Url() + "folder"}).status, 201);
    QCOMPARE(ReadFile(server.Folder() + QStringLiteral("/new.txt")), QByteArray("new"));
}

void TestDavServer::certificateAndPin_data()
{
    QTest::addColumn<bool>("trustCertificate");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<int>("curlExit");
    // curl's exit codes: 60 an untrusted certificate, 90 a pin that does not match.
    QTest::newRow("trusted certificate") << true << "" << 0;
    QTest::newRow("pinned key alone") << false << "right" << 0;
    QTest::newRow("trusted and pinned") << true << "right" << 0;
    QTest::newRow("another key pinned") << false << "wrong" << 90;
    QTest::newRow("neither") << false << "" << 60;
}

void TestDavServer::certificateAndPin()
{
    QFETCH(bool, trustCertificate);
    QFETCH(QString, pin);
    QFETCH(int, curlExit);
    CDavServer server;
    server.SetHttps(true);
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));

    // The fingerprint as the openssl command tells it.
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"x509", "-in", server.CertificatePath(), "-noout", "-fingerprint", "-sha256"});
    QVERIFY(openssl.waitForFinished(kWaitMs));
    QCOMPARE(server.CertificateSha256(),
             QString::fromLatin1(openssl.readAllStandardOutput().trimmed()).section(u'=', 1));
    QVERIFY(server.PublicKeyPin().startsWith(QStringLiteral("sha256//")));

    QStringList arguments{"-X", "PROPFIND", "-H", "Depth: 0", server.Url()};
    if (trustCertificate)
        arguments << QStringLiteral("--cacert") << server.CertificatePath();
    else if (!pin.isEmpty())
        arguments << QStringLiteral("--insecure");
    if (pin == QStringLiteral("right"))
        arguments << QStringLiteral("--pinnedpubkey") << server.PublicKeyPin();
    if (pin == QStringLiteral("wrong"))
        arguments << QStringLiteral("--pinnedpubkey")
                  << QStringLiteral("sha256//") + QString(43, u'A') + u'=';
    const CurlResult result = Curl(server, arguments);
    QCOMPARE(result.exitCode, curlExit);
    QCOMPARE(result.status, curlExit == 0 ? 207 : 0);
}

void TestDavServer::restartKeepsFilesAndPort()
{
    CDavServer server;
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));
    QVERIFY(server.Plant(QStringLiteral("a.txt"), "first"));
    const QString url = server.Url();
    const qint64 first = server.ProcessId();

    // An upload in flight, slowed so that the stop comes in its middle.
    QTemporaryDir scratch;
    const QString upload = scratch.filePath(QStringLiteral("upload"));
    QFile out(upload);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(QByteArray(400000, 'x')) == 400000);
    out.close();
    QProcess slow;
    slow.start(QStringLiteral("curl"),
               {"-s", "-K", "-", "--limit-rate", "40k", "-T", upload, url + "big.txt"});
    QVERIFY(slow.waitForStarted(kWaitMs));
    slow.write("user = \"" + (server.User() + u':' + server.Password()).toUtf8() + "\"\n");
    slow.closeWriteChannel();
    const auto uploading = [&] {
        return !QDir(server.Folder())
                    .entryList({".davfs.tmp*"}, QDir::Files | QDir::Hidden)
                    .isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(uploading(), kWaitMs);

    server.Stop();
    QVERIFY(!server.IsRunning());
    QVERIFY(!GroupAlive(first));
    QCOMPARE(Curl(server, {url + "a.txt"}).exitCode, 7); // nothing listens

    QVERIFY2(server.Restart(&error), qPrintable(error));
    QCOMPARE(server.Url(), url);
    QVERIFY(server.ProcessId() != first);
    QCOMPARE(Curl(server, {url + "a.txt"}).body, QByteArray("first"));
    // The cut upload left no file behind, and the log goes on across the restart.
    QCOMPARE(Curl(server, {url + "big.txt"}).status, 404);
    QTRY_COMPARE_WITH_TIMEOUT(server.CountRequests(QStringLiteral("GET")), 2, kWaitMs);
    // curl takes seconds to notice its peer is gone; its end is not what this test is about.
    slow.kill();
    slow.waitForFinished(kWaitMs);
}

void TestDavServer::nothingLeftRunning()
{
    qint64 group = 0;
    {
        CDavServer server;
        QString error;
        QVERIFY2(server.Start(&error), qPrintable(error));
        group = server.ProcessId();
        // A request, so that the children that serve are surely up.
        QCOMPARE(Curl(server, {"-X", "PROPFIND", "-H", "Depth: 0", server.Url()}).status, 207);
        QVERIFY(GroupAlive(group));
    }
    QVERIFY(group > 0);
    QVERIFY(!GroupAlive(group));
}

void TestDavServer::busyServer()
{
    CPageServer server;
    QVERIFY(server.Start());
    QTemporaryDir scratch;
    const QString upload = scratch.filePath(QStringLiteral("upload"));
    QFile out(upload);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write("chapter") == 7);
    out.close();

    // Each refusal tells when to come back; its count is its own prefix's.
    const QString unavailable = server.Url(QStringLiteral("/busy/503/1/a.txt"));
    const CurlResult refused = Curl(QString(), QString(), {"-T", upload, unavailable});
    QCOMPARE(refused.status, 503);
    QVERIFY(refused.headers.contains("Retry-After: 1\r\n"));
    QCOMPARE(Curl(QString(), QString(), {"-T", upload, unavailable}).status, 201);

    // curl tries again after the pause Retry-After asks for.
    const QString path = QStringLiteral("/busy/429/1/章.txt");
    QCOMPARE(Curl(QString(), QString(), {"--retry", "2", "-T", upload, server.Url(path)}).status,
             201);
    QCOMPARE(Curl(QString(), QString(), {server.Url(path)}).body, QByteArray("chapter"));
    QCOMPARE(Curl(QString(), QString(), {server.Url(QStringLiteral("/busy/429/0/none"))}).status,
             404);

    const QList<CPageServer::BusyRequest> requests = server.BusyRequests();
    QStringList seen;
    for (const CPageServer::BusyRequest& request : requests)
        seen << QStringLiteral("%1 %2 %3")
                    .arg(request.method, QUrl::fromPercentEncoding(request.path.toUtf8()))
                    .arg(request.status);
    QCOMPARE(seen, QStringList({"PUT /busy/503/1/a.txt 503", "PUT /busy/503/1/a.txt 201",
                                "PUT /busy/429/1/章.txt 429", "PUT /busy/429/1/章.txt 201",
                                "GET /busy/429/1/章.txt 200", "GET /busy/429/0/none 404"}));
    const qint64 pause = requests[3].atMs - requests[2].atMs;
    QVERIFY2(pause >= 950 && pause < 5000, qPrintable(QString::number(pause)));
}

QTEST_GUILESS_MAIN(TestDavServer)
#include "tst_davserver.moc"
