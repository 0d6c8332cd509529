// The channel through which a later start of a library finds its open window: a real socket in
// the user's own folder, whatever spelling of the program folder each start uses, and clients
// that send too much or nothing at all.
#include "app/InstanceChannel.h"
#include "novel/LibraryLock.h"
#include "support/EnvironmentGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <future>
#include <unistd.h>

namespace
{

const QByteArray kRequest = "come forward\n";
const QFileDevice::Permissions kOthersRights = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;

// Asks from another thread: the channel under test answers on this thread's event loop.
bool AskFromAnotherThread(const QString& programFolder, int timeoutMs = 3000)
{
    std::future<bool> asked = std::async(std::launch::async, [programFolder, timeoutMs] {
        return CInstanceChannel::AskToComeForward(programFolder, timeoutMs);
    });
    while (asked.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return asked.get();
}

// A listener that answers every request as a window would, at the name the program once used:
// a fixed name in the shared temporary folder that anybody could take first.
class SharedPlaceListener
{
public:
    explicit SharedPlaceListener(const QString& programFolder)
    {
        const QByteArray digest =
            QCryptographicHash::hash(programFolder.toUtf8(), QCryptographicHash::Sha256).toHex();
        name = QStringLiteral("scribora-%1-%2")
                   .arg(::getuid())
                   .arg(QString::fromLatin1(digest.left(24)));
        QLocalServer::removeServer(name);
        server.setSocketOptions(QLocalServer::WorldAccessOption);
        listening = server.listen(name);
        QObject::connect(&server, &QLocalServer::newConnection, &server, [this] {
            while (QLocalSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                    ++answered;
                    socket->write(kRequest);
                    socket->flush();
                });
            }
        });
    }
    ~SharedPlaceListener()
    {
        server.close();
        QLocalServer::removeServer(name);
    }

    QString name;
    QLocalServer server;
    bool listening = false;
    int answered = 0;
};

} // namespace

class TestInstanceChannel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void socketLivesInTheUsersFolder();
    void listenerInTheSharedPlaceIsNotAsked();
    void leftSocketIsReplaced();
    void sameLibraryBySpelling_data();
    void sameLibraryBySpelling();
    void otherLibraryIsNotAsked();
    void misbehavingClientIsDropped_data();
    void misbehavingClientIsDropped();
    void startIsNotStoppedByASharedPlaceListener();

private:
    QString Folder() const { return m_home->path() + u'/'; }

    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<EnvironmentGuard> m_tempGuard;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<EnvironmentGuard> m_runtimeGuard;
};

void TestInstanceChannel::init()
{
    // A temporary folder of the test's own stands for the shared one.
    m_temp = std::make_unique<QTemporaryDir>();
    m_tempGuard = std::make_unique<EnvironmentGuard>("TMPDIR", m_temp->path().toLocal8Bit());
    m_home = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(QFile::setPermissions(m_runtime->path(), QFileDevice::ReadOwner |
                                                         QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner));
    m_runtimeGuard =
        std::make_unique<EnvironmentGuard>("XDG_RUNTIME_DIR", m_runtime->path().toLocal8Bit());
}

void TestInstanceChannel::cleanup()
{
    m_runtimeGuard.reset();
    m_runtime.reset();
    m_home.reset();
    m_tempGuard.reset();
    m_temp.reset();
}

void TestInstanceChannel::socketLivesInTheUsersFolder()
{
    const QString name = CInstanceChannel::ServerName(Folder());
    QCOMPARE(QFileInfo(name).absolutePath(), m_runtime->path());
    {
        CInstanceChannel channel(Folder());
        QVERIFY(channel.Listen());
        const QFileInfo socket(name);
        QVERIFY(socket.exists());
        QCOMPARE(socket.permissions() & kOthersRights, QFileDevice::Permissions());
    }
    // The socket goes with its window.
    QVERIFY(!QFileInfo::exists(name));
    // Without a runtime folder of the user's, a folder of the user's own in the temporary
    // folder takes its place, closed to everybody else.
    EnvironmentGuard noRuntime("XDG_RUNTIME_DIR", QByteArray());
    const QString fallback = QFileInfo(CInstanceChannel::ServerName(Folder())).absolutePath();
    QCOMPARE(fallback, QDir::tempPath() + QStringLiteral("/scribora-%1").arg(::geteuid()));
    const QFileInfo folder(fallback);
    QVERIFY(folder.isDir() && !folder.isSymLink());
    QCOMPARE(folder.ownerId(), ::geteuid());
    QCOMPARE(folder.permissions() & kOthersRights, QFileDevice::Permissions());
}

void TestInstanceChannel::listenerInTheSharedPlaceIsNotAsked()
{
    SharedPlaceListener squatter(Folder());
    QVERIFY(squatter.listening);
    QVERIFY(!AskFromAnotherThread(Folder(), 1000));
    QCOMPARE(squatter.answered, 0);
    // The window listens all the same and is found.
    CInstanceChannel channel(Folder());
    QVERIFY(channel.Listen());
    QVERIFY(AskFromAnotherThread(Folder()));
    QCOMPARE(squatter.answered, 0);
}

void TestInstanceChannel::leftSocketIsReplaced()
{
    // A killed window leaves its socket's file behind, with nobody listening.
    const QString name = CInstanceChannel::ServerName(Folder());
    QFile left(name);
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.close();
    QVERIFY(!AskFromAnotherThread(Folder(), 500));
    CInstanceChannel channel(Folder());
    int requests = 0;
    connect(&channel, &CInstanceChannel::comeForwardRequested, this, [&] { ++requests; });
    QVERIFY(channel.Listen());
    QVERIFY(AskFromAnotherThread(Folder()));
    QCOMPARE(requests, 1);
}

void TestInstanceChannel::sameLibraryBySpelling_data()
{
    QTest::addColumn<QString>("spelling"); // "F" stands for the program folder
    QTest::addColumn<QString>("link");     // made in the test folder, pointing at the folder
    QTest::newRow("as written") << "F"
                                << "";
    QTest::newRow("doubled slash and dot") << "F/./"
                                           << "";
    QTest::newRow("through a link") << "L/"
                                    << "library";
    QTest::newRow("through a link to a parent") << "L/home/"
                                                << "parent";
}

void TestInstanceChannel::sameLibraryBySpelling()
{
    QFETCH(QString, spelling);
    QFETCH(QString, link);
    QTemporaryDir links;
    const QString folder = Folder() + QStringLiteral("home/");
    QVERIFY(QDir().mkpath(folder));
    QString asked = spelling;
    asked.replace(QStringLiteral("F"), folder);
    if (!link.isEmpty()) {
        const QString target = link == QLatin1String("parent") ? Folder() : folder;
        QVERIFY(QFile::link(target, links.filePath(link)));
        asked.replace(u'L', links.filePath(link));
    }
    CInstanceChannel channel(folder);
    int requests = 0;
    connect(&channel, &CInstanceChannel::comeForwardRequested, this, [&] { ++requests; });
    QVERIFY(channel.Listen());
    QVERIFY2(AskFromAnotherThread(asked), qPrintable(asked));
    QCOMPARE(requests, 1);
}

void TestInstanceChannel::otherLibraryIsNotAsked()
{
    QVERIFY(QDir().mkpath(Folder() + "one"));
    QVERIFY(QDir().mkpath(Folder() + "two"));
    CInstanceChannel channel(Folder() + "one/");
    QVERIFY(channel.Listen());
    QVERIFY(!AskFromAnotherThread(Folder() + "two/", 500));
}

void TestInstanceChannel::misbehavingClientIsDropped_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("sends nothing") << QByteArray();
    QTest::newRow("half a request") << QByteArray("come for");
    QTest::newRow("endless line") << QByteArray(1 << 20, 'x');
    QTest::newRow("long line") << QByteArray(64 * 1024, 'x') + kRequest;
}

void TestInstanceChannel::misbehavingClientIsDropped()
{
    QFETCH(QByteArray, sent);
    CInstanceChannel channel(Folder());
    int requests = 0;
    connect(&channel, &CInstanceChannel::comeForwardRequested, this, [&] { ++requests; });
    QVERIFY(channel.Listen());
    QLocalSocket client;
    client.connectToServer(CInstanceChannel::ServerName(Folder()));
    QVERIFY(client.waitForConnected(3000));
    client.write(sent);
    // The window hangs up on it, soon, and was never asked to come forward.
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 10000);
    QCOMPARE(requests, 0);
    QVERIFY(!client.readAll().contains(kRequest));
    // A proper ask still gets its answer.
    QVERIFY(AskFromAnotherThread(Folder()));
    QCOMPARE(requests, 1);
}

void TestInstanceChannel::startIsNotStoppedByASharedPlaceListener()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("the window needs an X display");
    SharedPlaceListener squatter(Folder());
    QVERIFY(squatter.listening);
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SCRIBORA_HOME"), Folder());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(
        QStringLiteral("ASAN_OPTIONS"),
        QStringLiteral("detect_leaks=0:detect_odr_violation=0:new_delete_type_mismatch=0"));
    window.setProcessEnvironment(environment);
    window.start(QStringLiteral(SCRIBORA_BINARY), QStringList());
    QVERIFY(window.waitForStarted());
    // The window opens and holds its library; it did not take the shared place's answer.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            qint64 pid = 0;
            QString host;
            QString application;
            QLockFile taken(LibraryLock::Path(Folder()));
            return window.state() != QProcess::Running ||
                   (taken.getLockInfo(&pid, &host, &application) && pid == window.processId());
        }(),
        60000);
    QCOMPARE(window.state(), QProcess::Running);
    QCOMPARE(squatter.answered, 0);
    // A second start of the same library finds this window, in the user's own folder.
    QProcess second;
    second.setProcessEnvironment(environment);
    int code = -1;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            second.start(QStringLiteral(SCRIBORA_BINARY), QStringList());
            if (!second.waitForFinished(30000)) {
                second.kill();
                second.waitForFinished();
                return false;
            }
            code = second.exitCode();
            return true;
        }(),
        60000);
    QCOMPARE(code, 0);
    QCOMPARE(window.state(), QProcess::Running);
    window.terminate();
    QVERIFY(window.waitForFinished(60000));
}

QTEST_GUILESS_MAIN(TestInstanceChannel)
#include "tst_instancechannel.moc"
