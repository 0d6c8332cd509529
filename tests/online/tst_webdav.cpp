// The WebDAV client against a real Apache httpd with mod_dav and, for busy answers, the page
// server, both on 127.0.0.1.
#include "base/WorkProgress.h"
#include "online/WebDav.h"
#include "support/DavServer.h"
#include "support/PageServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

namespace
{

// Builds the login for a test server. The folder is appended to the address as it stands, so the
// caller must pass it already percent-encoded and ending in "/". The last field stays empty.
DavAccount AccountOf(const CDavServer& server, const QString& folder = {})
{
    return DavAccount{server.Url() + folder, server.User(), server.Password(), {}};
}

// A file that can't be opened yields "<missing>" rather than an empty array, so an absent file
// never passes for an empty one where a test expects "".
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces the old content and succeeds only if the full length was accepted. The file is closed
// when the local object goes, so callers can read it at once.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Names in a folder, hidden ones included, so that a stray temporary file shows.
QStringList NamesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Each row runs against a fresh Apache server made by init(). The tests of busy answers talk to a
// page server of their own, and the HTTPS test starts a second Apache, because encryption is set
// before the start. Results are checked from both sides: the reply the client gives, and what the
// server then holds on disk or has written in its request log.
class TestWebDav : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void busyAnswersAreTriedAgain_data();
    void busyAnswersAreTriedAgain();
    void stopEndsThePauseAtOnce_data();
    void stopEndsThePauseAtOnce();
    void namesAreEncodedOnceAndListedAsTheyAre();
    void foldersAreMadeAndMissingPathsDeleted();
    void moveHonoursOverwrite_data();
    void moveHonoursOverwrite();
    void getToFileKeepsOnlyWholeSuccessfulBodies_data();
    void getToFileKeepsOnlyWholeSuccessfulBodies();
    void lockNamesItsHolderToOthers();
    void failuresAreTold_data();
    void failuresAreTold();
    void selfSignedServerWorksOnlyWithItsPin();

private:
    std::unique_ptr<CDavServer> m_server;
};

void TestWebDav::init()
{
    m_server = std::make_unique<CDavServer>();
    QString error;
    // Start() hands back its reason through error, so a server that can't start explains itself in
    // the test output.
    QVERIFY2(m_server->Start(&error), qPrintable(error));
}

void TestWebDav::cleanup()
{
    // Runs after each row, also after a failed one, so a server object never outlives the row that
    // made it.
    m_server.reset();
}

void TestWebDav::busyAnswersAreTriedAgain_data()
{
    QTest::addColumn<int>("status");
    // How many busy answers the server gives before it accepts; maxTries is the client's limit.
    // The put succeeds when refusals is below maxTries.
    QTest::addColumn<int>("refusals");
    QTest::addColumn<int>("maxTries");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<bool>("succeeds");
    // Retry-After asks for 1 s: the whole pause once, then shortened to keep the test quick.
    QTest::newRow("429, full pause") << 429 << 1 << 6 << 1.0 << false << true;
    // Two refusals, each followed by a pause of 1000 * 0.05 = 50 ms, then the third request is
    // accepted, well within the six tries.
    QTest::newRow("503 twice, file body") << 503 << 2 << 6 << 0.05 << true << true;
    // Five refusals against three tries: the client gives up after the third 429 and reports it.
    QTest::newRow("429 past the tries") << 429 << 5 << 3 << 0.05 << false << false;
    QTest::newRow("503 past the tries") << 503 << 5 << 2 << 0.05 << true << false;
}

void TestWebDav::busyAnswersAreTriedAgain()
{
    QFETCH(int, status);
    QFETCH(int, refusals);
    QFETCH(int, maxTries);
    QFETCH(double, scale);
    QFETCH(bool, fromFile);
    QFETCH(bool, succeeds);

    CPageServer server;
    QVERIFY(server.Start());
    // The page server reads its behaviour from the path: "/busy/503/2/" refuses with 503 twice and
    // then accepts.
    const QString folder = QStringLiteral("/busy/%1/%2/").arg(status).arg(refusals);
    CWebDav dav(DavAccount{server.Url(folder), QStringLiteral("writer"), QStringLiteral("pw"), {}});
    dav.SetRetryScale(scale);
    dav.SetMaxTries(maxTries);

    // Each try must send the whole body again, from memory or from the file reopened.
    const QByteArray bytes = QStringLiteral("第一章\r\n正文").toUtf8().repeated(5000);
    QTemporaryDir local;
    const QString source = local.filePath(QStringLiteral("章.txt"));
    QVERIFY(WriteFile(source, bytes));
    const DavReply put = fromFile ? dav.PutFile(QStringLiteral("章.txt"), source)
                                  : dav.Put(QStringLiteral("章.txt"), bytes);

    // When the tries run out, the caller gets the last busy status with the error Other.
    // RequestCount() counts each try, not each call, so one Put gives maxTries.
    if (!succeeds) {
        QCOMPARE(put.error, DavError::Other);
        QCOMPARE(put.status, long(status));
        QCOMPARE(dav.RequestCount(), maxTries);
        // The server notes its requests on its own side, so its list is polled rather than read
        // once.
        QTRY_COMPARE(server.BusyRequests().size(), maxTries);
        return;
    }
    QVERIFY2(put, qPrintable(put.message));
    QCOMPARE(put.status, 201L);
    QCOMPARE(dav.RequestCount(), refusals + 1);
    // Reading the file back shows that the accepted try carried the full body, not a rest left
    // over from an earlier try.
    const DavReply got = dav.Get(QStringLiteral("章.txt"));
    QVERIFY(got);
    QCOMPARE(got.body, bytes);

    QList<CPageServer::BusyRequest> seen;
    // The refused puts, the accepted put and the get: with two refusals, 2 + 2 = 4 requests. The
    // assignment stands inside the macro so that each poll fetches a fresh list.
    QTRY_COMPARE((seen = server.BusyRequests()).size(), refusals + 2);
    for (int i = 0; i < refusals; ++i)
        QCOMPARE(seen[i].status, status);
    // Refusals fill the indexes 0 to refusals - 1, so this index is the accepted put.
    QCOMPARE(seen[refusals].status, 201);
    // The client waited as asked before each new try (a little slack for the clocks).
    const qint64 askedMs = qint64(1000 * scale);
    // Compares each try with the one before, ending at the accepted put; the get needs no pause
    // and is left out. At scale 0.05 the gap must be at least 50 * 9 / 10 = 45 ms, at full scale
    // 900 ms.
    for (int i = 1; i <= refusals; ++i)
        QVERIFY2(seen[i].atMs - seen[i - 1].atMs >= askedMs * 9 / 10,
                 qPrintable(QStringLiteral("paused %1 ms").arg(seen[i].atMs - seen[i - 1].atMs)));
}

void TestWebDav::stopEndsThePauseAtOnce_data()
{
    QTest::addColumn<bool>("byProgress");
    QTest::newRow("stop flag") << false;
    QTest::newRow("cancelled progress") << true;
}

void TestWebDav::stopEndsThePauseAtOnce()
{
    QFETCH(bool, byProgress);
    CPageServer server;
    QVERIFY(server.Start());
    // Five refusals, and no retry scale is set, so the put can't finish by itself within the time
    // this test measures.
    const DavAccount account{server.Url(QStringLiteral("/busy/503/5/")),
                             QStringLiteral("writer"),
                             QStringLiteral("pw"),
                             {}};
    // Shared by this thread and the client in the worker, hence the shared pointer and the atomic.
    // Both rows hand it to the client, but only the "stop flag" row sets it.
    const CWebDav::StopFlag stop = std::make_shared<std::atomic<bool>>(false);
    CWorkProgress progress;
    DavReply reply;
    int requests = 0;
    // Put blocks while it pauses, so it runs in a worker and leaves this thread free to stop it.
    // The lambda writes reply and requests by reference; they may be read only after wait() has
    // returned.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        CWebDav dav(account, stop);
        if (byProgress)
            dav.SetCancel(&progress);
        reply = dav.Put(QStringLiteral("a.txt"), QByteArray("x"));
        requests = dav.RequestCount();
    }));
    worker->start();
    // The first refusal arrived: the client now pauses for a whole second.
    QTRY_COMPARE(server.BusyRequests().size(), 1);
    QElapsedTimer sinceStop;
    // Started just before the signal, so it measures the reaction alone and not the first request.
    sinceStop.start();
    if (byProgress)
        progress.Cancel();
    else
        stop->store(true);
    QVERIFY(worker->wait(5000));
    // 300 ms is far below the one-second pause, so a client that slept the pause out before
    // looking at the signal would fail here.
    QVERIFY2(sinceStop.elapsed() < 300, qPrintable(QString::number(sinceStop.elapsed())));
    QCOMPARE(reply.error, DavError::Stopped);
    // The stop also prevents another try: the one refused request stays the only one.
    QCOMPARE(requests, 1);
}

void TestWebDav::namesAreEncodedOnceAndListedAsTheyAre()
{
    // The account's address comes encoded, as the settings make it.
    CWebDav dav(AccountOf(
        *m_server,
        QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("书库 备份"))) + u'/'));
    // An empty name means the account's own folder. It must exist first, since WebDAV refuses to
    // put a file into a missing collection.
    QVERIFY(dav.MakeFolder(QString()));
    // Names a second encoding or a decoding too many would change.
    const QStringList files{QStringLiteral("第一章 开端.txt"), QStringLiteral("100%.txt"),
                            QStringLiteral("#1 章.txt"), QStringLiteral("a%20b.txt"),
                            QStringLiteral("問題?+&=.txt")};
    const QString folder = QStringLiteral("子 文件夹#%");
    // Each file gets a size of its own, 1 to 5 bytes, so the listing can be checked for giving
    // each size to the right name. Sent correctly, "a%20b.txt" travels as "a%2520b.txt"; one
    // decoding too many would store "a b.txt".
    for (int i = 0; i < files.size(); ++i) {
        const DavReply put = dav.Put(files[i], QByteArray(i + 1, 'x'));
        QVERIFY2(put, qPrintable(files[i] + put.message));
    }
    QVERIFY(dav.MakeFolder(folder));
    // The slash separates folder and file and must stay a slash, while the blank, "#" and "%" in
    // the folder name have to be encoded.
    QVERIFY(dav.Put(folder + QStringLiteral("/里面.txt"), "y"));

    // On the server's disk under exactly these names.
    const QString served = m_server->Folder() + QStringLiteral("/书库 备份/");
    for (const QString& name : files)
        QVERIFY2(QFileInfo::exists(served + name), qPrintable(name));
    QVERIFY(QFileInfo::exists(served + folder + QStringLiteral("/里面.txt")));

    QList<DavEntry> entries;
    const DavReply listed = dav.List(QString(), entries);
    QVERIFY2(listed, qPrintable(listed.message));
    // Servers may list entries in any order. The map sorts them by name, and the expected names
    // are sorted the same way before the comparison.
    QMap<QString, DavEntry> byName;
    for (const DavEntry& entry : entries)
        byName.insert(entry.name, entry);
    QStringList expected = files;
    expected << folder;
    expected.sort();
    // Exactly the children: the listed folder itself, which a WebDAV server reports along with its
    // contents, must not appear as an entry.
    QCOMPARE(byName.keys(), expected);
    for (int i = 0; i < files.size(); ++i) {
        QVERIFY(!byName[files[i]].folder);
        QCOMPARE(byName[files[i]].size, qint64(i + 1));
        // The server's clock is ours: written just now.
        QVERIFY(qAbs(byName[files[i]].modified.secsTo(QDateTime::currentDateTimeUtc())) < 120);
    }
    QVERIFY(byName[folder].folder);

    QList<DavEntry> inner;
    QVERIFY(dav.List(folder, inner));
    // Listing a subfolder gives names relative to it, without the folder's part of the path.
    QCOMPARE(inner.size(), 1);
    QCOMPARE(inner[0].name, QStringLiteral("里面.txt"));
}

void TestWebDav::foldersAreMadeAndMissingPathsDeleted()
{
    CWebDav dav(AccountOf(*m_server));
    const QString nested = QStringLiteral("甲/乙 丙/丁#/");
    // Makes each missing level in turn: 甲, then 乙 丙, then 丁#. A single WebDAV request makes only
    // one level and fails if the parent is missing.
    const DavReply made = dav.MakeFolders(nested);
    QVERIFY2(made, qPrintable(made.message));
    QVERIFY(QFileInfo(m_server->Folder() + QStringLiteral("/甲/乙 丙/丁#")).isDir());
    // Again: everything is there already.
    QVERIFY(dav.MakeFolders(nested));
    QVERIFY(dav.Put(QStringLiteral("甲/乙 丙/丁#/章.txt"), "text"));

    // A path that is already gone counts as deleted: the reply is a success, and only its status
    // 404 tells that nothing was there.
    const DavReply missing = dav.Delete(QStringLiteral("甲/没有这个.txt"));
    QVERIFY(missing);
    QCOMPARE(missing.status, 404L);
    // Deleting a folder takes everything below it, here two nested folders and the file put there.
    const DavReply tree = dav.Delete(QStringLiteral("甲/"));
    QVERIFY2(tree, qPrintable(tree.message));
    QVERIFY(!QFileInfo::exists(m_server->Folder() + QStringLiteral("/甲")));
}

void TestWebDav::moveHonoursOverwrite_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<DavError>("error");
    QTest::newRow("to a free name") << false << false << DavError::None;
    // With overwriting off, WebDAV answers 412 when the target exists, which the client reports as
    // PreconditionFailed.
    QTest::newRow("onto a file, kept") << true << false << DavError::PreconditionFailed;
    QTest::newRow("onto a file, replaced") << true << true << DavError::None;
}

void TestWebDav::moveHonoursOverwrite()
{
    QFETCH(bool, targetExists);
    QFETCH(bool, overwrite);
    QFETCH(DavError, error);
    CWebDav dav(AccountOf(*m_server));
    QVERIFY(dav.Put(QStringLiteral("新 稿.txt"), "new"));
    // Both branches make the target's folder, because a move into a missing folder would fail for
    // that reason instead. Only the first also puts a file at the target name.
    if (targetExists)
        QVERIFY(dav.MakeFolders(QStringLiteral("旧 稿")) &&
                dav.Put(QStringLiteral("旧 稿/定稿#1.txt"), "old"));
    else
        QVERIFY(dav.MakeFolders(QStringLiteral("旧 稿")));

    // The target travels in a request header rather than in the request line, so its blanks and
    // "#" need encoding there as well.
    const DavReply moved =
        dav.Move(QStringLiteral("新 稿.txt"), QStringLiteral("旧 稿/定稿#1.txt"), overwrite);
    QCOMPARE(moved.error, error);
    const QString served = m_server->Folder() + u'/';
    // A move that succeeds removes the source; one that is refused must leave both files with
    // their old content.
    if (moved) {
        QVERIFY(!QFileInfo::exists(served + QStringLiteral("新 稿.txt")));
        QCOMPARE(ReadFile(served + QStringLiteral("旧 稿/定稿#1.txt")), QByteArray("new"));
    } else {
        QCOMPARE(ReadFile(served + QStringLiteral("新 稿.txt")), QByteArray("new"));
        QCOMPARE(ReadFile(served + QStringLiteral("旧 稿/定稿#1.txt")), QByteArray("old"));
    }
}

void TestWebDav::getToFileKeepsOnlyWholeSuccessfulBodies_data()
{
    // Null and empty differ in these columns: QByteArray() means no file, QByteArray("") a file of
    // zero bytes. The test therefore asks isNull(), not isEmpty().
    QTest::addColumn<QByteArray>("remote");      // null: no such file on the server
    QTest::addColumn<QByteArray>("localBefore"); // null: no local file
    QTest::addColumn<DavError>("error");
    QTest::addColumn<QByteArray>("localAfter"); // null: still no local file
    // Eight bytes in UTF-8, 40000 times: 320000 bytes. The line ends are CR LF, so a transfer in
    // text mode that changed them would show.
    const QByteArray chapter = QStringLiteral("正文\r\n").toUtf8().repeated(40000);
    QTest::newRow("body into a new file") << chapter << QByteArray() << DavError::None << chapter;
    QTest::newRow("body over an old file")
        << chapter << QByteArray("old text") << DavError::None << chapter;
    // A successful answer without content must still replace the old file, leaving it empty;
    // taking "no bytes came" for a failure would keep the old text.
    QTest::newRow("empty body over an old file")
        << QByteArray("") << QByteArray("old text") << DavError::None << QByteArray("");
    QTest::newRow("404 makes no file")
        << QByteArray() << QByteArray() << DavError::NotFound << QByteArray();
    // The old file must not be opened for writing until the answer is known to be good, or at
    // least not under its own name.
    QTest::newRow("404 keeps an old file")
        << QByteArray() << QByteArray("old text") << DavError::NotFound << QByteArray("old text");
}

void TestWebDav::getToFileKeepsOnlyWholeSuccessfulBodies()
{
    QFETCH(QByteArray, remote);
    QFETCH(QByteArray, localBefore);
    QFETCH(DavError, error);
    QFETCH(QByteArray, localAfter);
    // Planted on the server directly, so the download is tested without relying on the client's
    // own Put.
    if (!remote.isNull())
        QVERIFY(m_server->Plant(QStringLiteral("存档/章 1.txt"), remote));
    QTemporaryDir local;
    const QString target = local.filePath(QStringLiteral("章 1.txt"));
    if (!localBefore.isNull())
        QVERIFY(WriteFile(target, localBefore));

    CWebDav dav(AccountOf(*m_server));
    const DavReply got = dav.GetToFile(QStringLiteral("存档/章 1.txt"), target);
    QCOMPARE(got.error, error);
    if (localAfter.isNull())
        QVERIFY(!QFileInfo::exists(target));
    else
        QCOMPARE(ReadFile(target), localAfter);
    // Nothing else is left beside it, and an error page never becomes the file's content.
    QCOMPARE(NamesIn(local.path()),
             localAfter.isNull() ? QStringList() : QStringList{QStringLiteral("章 1.txt")});
}

void TestWebDav::lockNamesItsHolderToOthers()
{
    const QString owner = QStringLiteral("书房的电脑（writer）");
    // Both clients use the same login, so what sets them apart is the lock token and not the user.
    CWebDav first(AccountOf(*m_server));
    CWebDav second(AccountOf(*m_server));
    QString token;
    const DavReply locked = first.Lock(QStringLiteral("锁"), owner, 60, token);
    QVERIFY2(locked, qPrintable(locked.message));
    QVERIFY(!token.isEmpty());

    QString otherToken;
    QString holder;
    // A refused lock leaves the token empty and fills holder with the text the first client gave
    // as owner, characters outside ASCII included.
    const DavReply refused = second.Lock(QStringLiteral("锁"), QStringLiteral("客厅（writer）"), 60,
                                         otherToken, &holder);
    QCOMPARE(refused.error, DavError::Locked);
    QVERIFY(otherToken.isEmpty());
    QCOMPARE(holder, owner);
    // The lock guards writing too: a put that brings no token is refused even under the same
    // login.
    QCOMPARE(second.Put(QStringLiteral("锁"), "x").error, DavError::Locked);

    // Refreshing takes the token from Lock() and asks for a new term of 120 seconds. The same
    // request with a token the server never gave out must fail.
    QVERIFY(first.RefreshLock(QStringLiteral("锁"), token, 120));
    QVERIFY(
        !second.RefreshLock(QStringLiteral("锁"), QStringLiteral("opaquelocktoken:made-up"), 120));
    QVERIFY(!second.Unlock(QStringLiteral("锁"), QStringLiteral("opaquelocktoken:made-up")));
    // Works only because the second client's attempt with the made-up token left the lock in
    // place.
    const DavReply unlocked = first.Unlock(QStringLiteral("锁"), token);
    QVERIFY2(unlocked, qPrintable(unlocked.message));

    // Once released, the name is free for the other client, which gets a token of its own.
    const DavReply taken = second.Lock(QStringLiteral("锁"), QStringLiteral("客厅（writer）"), 60,
                                       otherToken, &holder);
    QVERIFY2(taken, qPrintable(taken.message));
    QVERIFY(otherToken != token);
    QVERIFY(second.Unlock(QStringLiteral("锁"), otherToken));
}

void TestWebDav::failuresAreTold_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<DavError>("error");
    QTest::newRow("wrong password") << "password" << DavError::Unauthorized;
    QTest::newRow("closed port") << "port" << DavError::Unreachable;
    QTest::newRow("full server") << "full" << DavError::Full;
}

void TestWebDav::failuresAreTold()
{
    QFETCH(QString, failure);
    QFETCH(DavError, error);
    // Starts from a working login, and each row then spoils a single thing, so the error can only
    // come from that.
    DavAccount account = AccountOf(*m_server);
    if (failure == QLatin1String("password"))
        account.password = QStringLiteral("Wr0ng-密码-s3cret");
    // Nothing listens on this port, so the connection itself fails and there is no HTTP answer to
    // report.
    if (failure == QLatin1String("port"))
        account.url = QStringLiteral("http://127.0.0.1:%1/dav/").arg(CPageServer::UnusedPort());
    if (failure == QLatin1String("full"))
        QVERIFY(m_server->SetFull(true));

    CWebDav dav(account);
    const DavReply put = dav.Put(QStringLiteral("章.txt"), "text");
    QCOMPARE(put.error, error);
    // Each failure needs a text to show, but neither it nor the answer's body may contain the
    // password, since such texts can end up on screen or in a log.
    QVERIFY(!put.message.isEmpty());
    QVERIFY(!put.message.contains(account.password));
    QVERIFY(!put.body.contains(account.password.toUtf8()));
    // Whatever the cause, a failed put leaves no file on the server, not even an empty one.
    QVERIFY(!QFileInfo::exists(m_server->Folder() + QStringLiteral("/章.txt")));
}

void TestWebDav::selfSignedServerWorksOnlyWithItsPin()
{
    CDavServer server;
    // Set before Start(), which brings the server up with its certificate. The plain server from
    // init() plays no part in this test.
    server.SetHttps(true);
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));
    DavAccount account = AccountOf(server);
    QList<DavEntry> entries;

    // Without a pin, a self-signed certificate fails the normal check, as no known authority
    // vouches for it.
    QCOMPARE(CWebDav(account).List(QString(), entries).error, DavError::Untrusted);

    // Empties the log so that the key request below can be compared as the only entry.
    server.ClearRequests();
    QString pin;
    QString fingerprint;
    // Works for the very account that was just refused, as its purpose is to learn the key before
    // one is pinned. The pin is what the account stores; the fingerprint is that of the whole
    // certificate.
    QVERIFY2(CWebDav(account).FetchServerKey(pin, fingerprint, error), qPrintable(error));
    QCOMPARE(pin, server.PublicKeyPin());
    QCOMPARE(fingerprint, server.CertificateSha256());
    // Asked without credentials: the server turned the request away.
    QTRY_COMPARE(server.Requests(), QStringList{QStringLiteral("OPTIONS /dav/ 401")});

    // From here the server is accepted by its public key, although the certificate is still
    // self-signed.
    account.pinnedKey = pin;
    {
        CWebDav dav(account);
        QVERIFY(dav.MakeFolders(QStringLiteral("备份/新")));
        QVERIFY(dav.Put(QStringLiteral("备份/新/章.txt"), "text"));
        QCOMPARE(dav.Get(QStringLiteral("备份/新/章.txt")).body, QByteArray("text"));
        QVERIFY(dav.List(QStringLiteral("备份/新"), entries));
        QCOMPARE(entries.size(), 1);
        // Also the last request of this client; its log entry marks the point from which the log
        // can be cleared.
        QVERIFY(dav.Delete(QStringLiteral("备份/")));
    }

    // Another key pinned: the connection ends in the handshake, before any request. The log
    // shows a request just after its answer, so the last one is waited for before clearing.
    QTRY_VERIFY(server.Requests().contains(QStringLiteral("DELETE /dav/备份/ 204")));
    server.ClearRequests();
    DavAccount other = account;
    // Well formed, as a SHA-256 value has 32 bytes, but not the hash of this server's key. So the
    // failure is a mismatch and not a pin that can't be read.
    other.pinnedKey =
        QStringLiteral("sha256//") + QString::fromLatin1(QByteArray(32, '\x5a').toBase64());
    const DavReply mismatch = CWebDav(other).Put(QStringLiteral("章.txt"), "text");
    // Kept apart from Untrusted: a pin was set and the server showed a different key, whereas
    // Untrusted came up with no pin at all.
    QCOMPARE(mismatch.error, DavError::PinMismatch);
    // A request that follows shows up alone in the log: none came before it.
    QVERIFY(CWebDav(account).Get(QStringLiteral("没有.txt")).error == DavError::NotFound);
    // The whole list is compared, so a put that had reached the server in spite of the wrong pin
    // would appear as a second entry and fail the test.
    QTRY_COMPARE(server.Requests(), QStringList{QStringLiteral("GET /dav/没有.txt 404")});
}

QTEST_GUILESS_MAIN(TestWebDav)
#include "tst_webdav.moc"
