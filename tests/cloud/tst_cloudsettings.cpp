// The backup's settings in data/cloud.ini and the password's keeping without a keyring, in
// data/cloud.secret.

#include "cloud/CloudSettings.h"
#include "cloud/SecretStore.h"
#include "support/EnvironmentGuard.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace
{

QByteArray Gb(const QString& text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

const QString kPin =
    QStringLiteral("sha256//") + QString::fromLatin1(QByteArray(32, 'k').toBase64());

int ModeOf(const QString& path)
{
    struct stat st {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Every message the program logs while alive, to show that none holds the password.
class LogCapture
{
public:
    LogCapture() : m_old(qInstallMessageHandler(&LogCapture::Handle)) { s_messages.clear(); }
    ~LogCapture() { qInstallMessageHandler(m_old); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    static QStringList Messages() { return s_messages; }

private:
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        s_messages.append(message);
    }
    static inline QStringList s_messages;
    QtMessageHandler m_old;
};

} // namespace

class TestCloudSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void readFile_data();
    void readFile();
    void roundTrip();
    void unreadableFileNotOverwritten();
    void folderUrl_data();
    void folderUrl();
    void account();

    void secretFileRoundTrip_data();
    void secretFileRoundTrip();
    void secretFileModeRepaired();
    void secretLinkRefused();
    void secretWriteFailure();
    void secretServiceNeverAnswers();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_folder;
    // The desktop's keyring is out of reach, as on a machine without one: the file is used.
    std::unique_ptr<EnvironmentGuard> m_noBus;
};

void TestCloudSettings::init()
{
    m_noBus.reset();
    m_noBus = std::make_unique<EnvironmentGuard>("DBUS_SESSION_BUS_ADDRESS", QByteArray());
    m_home = std::make_unique<QTemporaryDir>();
    m_folder = m_home->path() + u'/';
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("data")));
}

void TestCloudSettings::readFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("keep");
    QTest::addColumn<bool>("autoBackup");
    QTest::addColumn<QString>("pin");

    const QString dav = QStringLiteral("https://dav.jianguoyun.com/dav/");
    const QString scribora = QStringLiteral("Scribora");
    QTest::newRow("missing file") << QByteArray() << QString() << QString() << scribora << 30
                                  << false << QString();
    QTest::newRow("every key, GB18030")
        << Gb(QStringLiteral("[SERVER]\r\n%1\r\n[USER]\r\n张三@example.com\r\n[FOLDER]\r\n小说/备份"
                             "\r\n[KEEP]\r\n999\r\n[AUTO]\r\n1\r\n[PIN]\r\n%2\r\n")
                  .arg(dav, kPin))
        << dav << QStringLiteral("张三@example.com") << QStringLiteral("小说/备份") << 999 << true
        << kPin;
    QTest::newRow("LF only, keys in any order")
        << QByteArray("[AUTO]\n1\n[KEEP]\n1\n[SERVER]\nhttp://127.0.0.1:8080/dav\n")
        << QStringLiteral("http://127.0.0.1:8080/dav") << QString() << scribora << 1 << true
        << QString();
    QTest::newRow("bad values fall back")
        << Gb(QStringLiteral("[SERVER]\r\nftp://example.com/\r\n[FOLDER]\r\n..\r\n[KEEP]\r\n1000"
                             "\r\n[AUTO]\r\nyes\r\n[PIN]\r\nsha256//abc\r\n"))
        << QString() << QString() << scribora << 30 << false << QString();
    QTest::newRow("keep zero and not a number")
        << QByteArray("[KEEP]\r\n0\r\n") << QString() << QString() << scribora << 30 << false
        << QString();
    QTest::newRow("password in the address")
        << QByteArray("[SERVER]\r\nhttps://zhang:secret@dav.example.com/\r\n") << QString()
        << QString() << scribora << 30 << false << QString();
    // Empty lines vanish in the reader: a missing value must not take the next key as its own.
    QTest::newRow("empty values")
        << QByteArray("[SERVER]\r\n\r\n[USER]\r\n\r\n[FOLDER]\r\n\r\n[KEEP]\r\n12\r\n") << QString()
        << QString() << scribora << 12 << false << QString();
    QTest::newRow("garbage") << QByteArray("\xff\xfe\x00[[\r\n\x01") << QString() << QString()
                             << scribora << 30 << false << QString();
}

void TestCloudSettings::readFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, folder);
    QFETCH(int, keep);
    QFETCH(bool, autoBackup);
    QFETCH(QString, pin);

    if (!file.isEmpty())
        QVERIFY(TestFiles::Put(m_folder + QStringLiteral("data/cloud.ini"), file));
    FileResult loaded;
    const CloudSettings read = CloudSettings::Read(m_folder, &loaded);
    QVERIFY(loaded.ok);
    QCOMPARE(read.server, server);
    QCOMPARE(read.user, user);
    QCOMPARE(read.folder, folder);
    QCOMPARE(read.keep, keep);
    QCOMPARE(read.autoBackup, autoBackup);
    QCOMPARE(read.pinnedKey, pin);
}

void TestCloudSettings::roundTrip()
{
    CloudSettings settings;
    settings.server = QStringLiteral("https://cloud.example.org/remote.php/dav/files/张三/");
    settings.user = QStringLiteral("张三");
    settings.folder = QStringLiteral("我的小说");
    settings.keep = 7;
    settings.autoBackup = true;
    settings.pinnedKey = kPin;
    QVERIFY(settings.Write(m_folder).ok);
    QCOMPARE(TestFiles::Bytes(m_folder + QStringLiteral("data/cloud.ini")),
             Gb(QStringLiteral("[SERVER]\r\n%1\r\n[USER]\r\n张三\r\n[FOLDER]\r\n我的小说\r\n[KEEP]"
                               "\r\n7\r\n[AUTO]\r\n1\r\n[PIN]\r\n%2\r\n")
                    .arg(settings.server, kPin)));
    QCOMPARE(CloudSettings::Read(m_folder), settings);

    // Not set up: empty values are left out, and read back as they were.
    const CloudSettings empty;
    QVERIFY(empty.Write(m_folder).ok);
    QCOMPARE(TestFiles::Bytes(m_folder + QStringLiteral("data/cloud.ini")),
             QByteArray("[FOLDER]\r\nScribora\r\n[KEEP]\r\n30\r\n[AUTO]\r\n0\r\n"));
    QCOMPARE(CloudSettings::Read(m_folder), empty);
}

void TestCloudSettings::unreadableFileNotOverwritten()
{
    // Larger than any file the program reads; sparse, so it costs no disk.
    const QString path = m_folder + QStringLiteral("data/cloud.ini");
    QFile big(path);
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(qint64(300) * 1024 * 1024));
    big.close();

    FileResult loaded;
    QCOMPARE(CloudSettings::Read(m_folder, &loaded), CloudSettings());
    QVERIFY(!loaded.ok);
    CloudSettings settings;
    settings.server = QStringLiteral("https://dav.example.com/");
    const FileResult written = settings.Write(m_folder);
    QVERIFY(!written.ok);
    QVERIFY(!written.message.isEmpty());
    QCOMPARE(QFileInfo(path).size(), qint64(300) * 1024 * 1024);
}

void TestCloudSettings::folderUrl_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("folder");
    // Empty: the settings are refused.
    QTest::addColumn<QString>("url");

    QTest::newRow("trailing slash")
        << QStringLiteral("https://dav.jianguoyun.com/dav/") << QStringLiteral("Scribora")
        << QStringLiteral("https://dav.jianguoyun.com/dav/Scribora/");
    QTest::newRow("no trailing slash, slashes around the folder")
        << QStringLiteral("https://dav.jianguoyun.com/dav") << QStringLiteral("/Scribora/")
        << QStringLiteral("https://dav.jianguoyun.com/dav/Scribora/");
    QTest::newRow("Chinese folder in two levels")
        << QStringLiteral("https://dav.jianguoyun.com/dav/") << QStringLiteral("小说//备份")
        << QStringLiteral("https://dav.jianguoyun.com/dav/%E5%B0%8F%E8%AF%B4/%E5%A4%87%E4%BB%BD/");
    QTest::newRow("Chinese user in the server's path")
        << QStringLiteral("https://cloud.example.org/remote.php/dav/files/张三")
        << QStringLiteral("Scribora")
        << QStringLiteral("https://cloud.example.org/remote.php/dav/files/%E5%BC%A0%E4%B8%89/"
                          "Scribora/");
    QTest::newRow("server's path already encoded")
        << QStringLiteral("https://cloud.example.org/remote.php/dav/files/%E5%BC%A0%E4%B8%89/")
        << QStringLiteral("Scribora")
        << QStringLiteral("https://cloud.example.org/remote.php/dav/files/%E5%BC%A0%E4%B8%89/"
                          "Scribora/");
    QTest::newRow("characters with a meaning in addresses")
        << QStringLiteral("http://127.0.0.1:8080") << QStringLiteral("my book #1?%")
        << QStringLiteral("http://127.0.0.1:8080/my%20book%20%231%3F%25/");
    QTest::newRow("upper-case scheme and host, blanks around")
        << QStringLiteral("  HTTPS://Dav.Example.COM/dav  ") << QStringLiteral(" Scribora ")
        << QStringLiteral("https://dav.example.com/dav/Scribora/");
    QTest::newRow("ftp") << QStringLiteral("ftp://example.com/") << QStringLiteral("Scribora")
                         << QString();
    QTest::newRow("no scheme") << QStringLiteral("dav.jianguoyun.com/dav/")
                               << QStringLiteral("Scribora") << QString();
    QTest::newRow("file") << QStringLiteral("file:///home/zhang/") << QStringLiteral("Scribora")
                          << QString();
    QTest::newRow("password in the address")
        << QStringLiteral("https://zhang:secret@dav.example.com/") << QStringLiteral("Scribora")
        << QString();
    QTest::newRow("query") << QStringLiteral("https://dav.example.com/dav?x=1")
                           << QStringLiteral("Scribora") << QString();
    QTest::newRow("empty server") << QString() << QStringLiteral("Scribora") << QString();
    QTest::newRow("empty folder") << QStringLiteral("https://dav.example.com/")
                                  << QStringLiteral("/") << QString();
    QTest::newRow("folder steps out") << QStringLiteral("https://dav.example.com/dav/")
                                      << QStringLiteral("Scribora/../other") << QString();
}

void TestCloudSettings::folderUrl()
{
    QFETCH(QString, server);
    QFETCH(QString, folder);
    QFETCH(QString, url);

    CloudSettings settings;
    settings.server = server;
    settings.folder = folder;
    QCOMPARE(settings.FolderUrl(), url);
    QCOMPARE(settings.Problem().isEmpty(), !url.isEmpty());
}

void TestCloudSettings::account()
{
    CloudSettings settings;
    settings.server = QStringLiteral("https://dav.example.com/dav/");
    settings.user = QStringLiteral("zhang");
    settings.pinnedKey = kPin;
    DavAccount account;
    QString problem;
    QVERIFY(settings.MakeAccount(QStringLiteral("pa ss"), account, problem));
    QCOMPARE(account.url, QStringLiteral("https://dav.example.com/dav/Scribora/"));
    QCOMPARE(account.user, QStringLiteral("zhang"));
    QCOMPARE(account.password, QStringLiteral("pa ss"));
    QCOMPARE(account.pinnedKey, kPin);

    settings.server = QStringLiteral("dav.example.com");
    QVERIFY(!settings.MakeAccount(QStringLiteral("pa ss"), account, problem));
    QVERIFY(!problem.isEmpty());
}

void TestCloudSettings::secretFileRoundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QStringLiteral("app-password-1234");
    QTest::newRow("blanks, Chinese and a line break") << QStringLiteral(" 密码 with\r\nbreak ");
}

void TestCloudSettings::secretFileRoundTrip()
{
    QFETCH(QString, password);
    const QString user = QStringLiteral("张三");
    const QString server = QStringLiteral("https://dav.example.com/dav/");
    const QString path = m_folder + QStringLiteral("data/cloud.secret");

    LogCapture log;
    CSecretStore store(m_folder);
    QCOMPARE(store.Place(), SecretPlace::File);
    const SecretResult written = store.Write(user, server, password);
    QVERIFY2(written.ok, qPrintable(written.message));
    QCOMPARE(written.place, SecretPlace::File);
    QCOMPARE(ModeOf(path), 0600);
    QVERIFY(!TestFiles::Bytes(path).contains(password.toUtf8()));
    QVERIFY(!TestFiles::Bytes(m_folder + QStringLiteral("data/cloud.ini")).contains("密码"));

    // Another store, as the next start of the program.
    CSecretStore again(m_folder);
    QString read;
    SecretResult found = again.Read(user, server, read);
    QVERIFY(found.ok && found.found);
    QCOMPARE(found.place, SecretPlace::File);
    QCOMPARE(read, password);

    // Another account's password is not handed out.
    found = again.Read(QStringLiteral("李四"), server, read);
    QVERIFY(found.ok && !found.found);
    QVERIFY(read.isEmpty());
    QVERIFY(again.Remove(QStringLiteral("李四"), server).ok);
    QVERIFY(QFile::exists(path));

    QVERIFY(again.Remove(user, server).ok);
    QVERIFY(!QFile::exists(path));
    found = again.Read(user, server, read);
    QVERIFY(found.ok && !found.found);

    for (const QString& message : LogCapture::Messages())
        QVERIFY2(!message.contains(password), qPrintable(message));
}

void TestCloudSettings::secretFileModeRepaired()
{
    const QString path = m_folder + QStringLiteral("data/cloud.secret");
    CSecretStore store(m_folder);
    QVERIFY(
        store.Write(QStringLiteral("zhang"), QStringLiteral("https://h/"), QStringLiteral("first"))
            .ok);
    // Given to others (a copy, a chmod): taken back on the next read ...
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QCOMPARE(ModeOf(path), 0644);
    QString read;
    QVERIFY(store.Read(QStringLiteral("zhang"), QStringLiteral("https://h/"), read).found);
    QCOMPARE(read, QStringLiteral("first"));
    QCOMPARE(ModeOf(path), 0600);
    // ... and on the next write, which does not keep the old file's mode.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadOther));
    QVERIFY(
        store.Write(QStringLiteral("zhang"), QStringLiteral("https://h/"), QStringLiteral("second"))
            .ok);
    QCOMPARE(ModeOf(path), 0600);
}

void TestCloudSettings::secretLinkRefused()
{
    // A link in its place would lead the store to read, or change the mode of, a file elsewhere.
    const QString target = m_folder + QStringLiteral("elsewhere");
    QVERIFY(
        TestFiles::Put(target, QByteArray("[ACCOUNT]\r\nzhang@https://h/\r\n[PASSWORD]\r\nYQ==")));
    QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadOther));
    QVERIFY(QFile::link(target, m_folder + QStringLiteral("data/cloud.secret")));
    CSecretStore store(m_folder);
    QString read;
    const SecretResult result =
        store.Read(QStringLiteral("zhang"), QStringLiteral("https://h/"), read);
    QVERIFY(!result.ok);
    QVERIFY(read.isEmpty());
    QCOMPARE(ModeOf(target), 0604);
}

void TestCloudSettings::secretWriteFailure()
{
    const QString password = QStringLiteral("do-not-show-me");
    CSecretStore store(m_folder);
    LogCapture log;
    SecretResult result;
    {
        // As on a full disk.
        FileSizeLimit limit(8);
        result = store.Write(QStringLiteral("zhang"), QStringLiteral("https://h/"), password);
    }
    QVERIFY(!result.ok);
    QVERIFY(!result.message.isEmpty());
    QVERIFY(!result.message.contains(password));
    for (const QString& message : LogCapture::Messages())
        QVERIFY(!message.contains(password));
    // Nothing half-written stays behind.
    QCOMPARE(QDir(m_folder + QStringLiteral("data")).entryList(QDir::Files | QDir::Hidden),
             QStringList());
}

void TestCloudSettings::secretServiceNeverAnswers()
{
    // A session bus of its own (the program's connection to it stays for the process: one test).
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"),
               QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
    if (!bus.waitForStarted(5000))
        QSKIP("dbus-daemon is not installed");
    QVERIFY(bus.waitForReadyRead(5000));
    const QByteArray address = bus.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    EnvironmentGuard guard("DBUS_SESSION_BUS_ADDRESS", address);

    // A wallet service that takes its name on the bus and never reads a call.
    QProcess wallet;
    {
        const QString python =
            QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        wallet.start(python, {QStringLiteral("-c"),
                              QStringLiteral("import dbus, sys, time\n"
                                             "bus = dbus.bus.BusConnection(sys.argv[1])\n"
                                             "bus.request_name('org.kde.kwalletd5')\n"
                                             "print('ready', flush=True)\n"
                                             "time.sleep(60)\n"),
                              QString::fromLatin1(address)});
        if (!wallet.waitForReadyRead(5000) || !wallet.readAll().startsWith("ready"))
            QSKIP("Debian's python3-dbus is not installed");
    }

    const int timeoutMs = 1000;
    QElapsedTimer clock;
    clock.start();
    CSecretStore store(m_folder, timeoutMs);
    QCOMPARE(store.Place(), SecretPlace::File);
    const SecretResult written =
        store.Write(QStringLiteral("zhang"), QStringLiteral("https://h/"), QStringLiteral("pw"));
    QVERIFY2(written.ok, qPrintable(written.message));
    QCOMPARE(written.place, SecretPlace::File);
    QVERIFY(QFile::exists(store.FilePath()));
    // Asked once, and waited for no longer than the bound.
    QVERIFY2(clock.elapsed() < timeoutMs + 2000, qPrintable(QString::number(clock.elapsed())));
    wallet.kill();
    wallet.waitForFinished(5000);
    bus.kill();
    bus.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(TestCloudSettings)
#include "tst_cloudsettings.moc"
