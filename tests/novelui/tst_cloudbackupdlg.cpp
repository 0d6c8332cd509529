// The 云备份 dialog on a real program folder: what it loads and saves (cloud.ini and the password
// in the secret store), the warning for plain http, and its connection test against a real
// WebDAV server.

#include "cloud/CloudSettings.h"
#include "cloud/SecretStore.h"
#include "novelui/CloudBackupDlg.h"
#include "online/WebDav.h"
#include "support/DavServer.h"
#include "support/EnvironmentGuard.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TestFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

namespace
{

// Looks a widget up by object name at any depth below the dialog. The result is null when no child
// has both that name and type T, and most callers use it unchecked, so renaming a widget in the
// dialog means renaming it here too.
template <typename T> T* Find(const QWidget& dialog, const char* name)
{
    return dialog.findChild<T*>(QLatin1String(name));
}

// The click is delivered before this returns, so callers can look at the dialog's result or its
// files on the next line. A failing QVERIFY leaves just this helper: the calling test is marked as
// failed but runs on.
void Click(const QWidget& dialog, const char* name)
{
    QPushButton* button = Find<QPushButton>(dialog, name);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Leaves the keep count and the automatic backup box as the dialog loaded them.
void Fill(const QWidget& dialog, const QString& server, const QString& user,
          const QString& password, const QString& folder)
{
    Find<QLineEdit>(dialog, "server")->setText(server);
    Find<QLineEdit>(dialog, "user")->setText(user);
    Find<QLineEdit>(dialog, "password")->setText(password);
    Find<QLineEdit>(dialog, "folder")->setText(folder);
}

// Runs the dialog's connection test and gives the first line of its answer.
QString TestAnswer(CCloudBackupDlg& dialog)
{
    // Listening starts before the click, so an answer given at once would be counted too.
    QSignalSpy tested(&dialog, &CCloudBackupDlg::connectionTested);
    Click(dialog, "testConnection");
    // QVERIFY cannot be used in a function that returns a value. The text returned instead matches
    // no expected answer, so the caller's QCOMPARE fails and shows the reason.
    if (!QTest::qWaitFor([&] { return tested.size() == 1; }, 30000))
        return QStringLiteral("(no answer)");
    // One more turn of the event loop, so that events still queued when the signal came are
    // handled before the label is read.
    QTest::qWait(0);
    return Find<QLabel>(dialog, "testResult")->text().section(u'\n', 0, 0);
}

// The names in a served folder, Apache's own ".DAV" left out.
QStringList Served(const CDavServer& server, const QString& folder)
{
    // Hidden entries are listed as well, so a leftover file whose name starts with a dot would be
    // noticed.
    QStringList names = QDir(server.Folder() + u'/' + folder)
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral(".DAV"));
    return names;
}

} // namespace

// Every test, and every row of a test with data, works in a fresh program folder made by init, so
// none sees settings or passwords saved by another.
class TestCloudBackupDlg : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();

    void fieldsLoadAndSave();
    void saveFailureKeepsDialogOpen();
    // QtTest calls a slot ending in _data first to fill the table, then runs the test of the same
    // name once for each row.
    void requestsSaveFirst_data();
    void requestsSaveFirst();
    void httpWarning_data();
    void httpWarning();
    void connectionAnswers_data();
    void connectionAnswers();
    void untrustedCertificate_data();
    void untrustedCertificate();
    void closingStopsTest();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    // The path of m_home with a slash at its end, so names such as "data/cloud.ini" are appended
    // directly. It is valid for as long as m_home holds the same folder.
    QString m_folder;
    // No desktop keyring: the password goes to data/cloud.secret.
    std::unique_ptr<EnvironmentGuard> m_noBus;
};

void TestCloudBackupDlg::init()
{
    // Ends the previous guard before the next one starts. Assignment alone would build the new
    // guard first and destroy the old one after it, so the two would overlap on the same variable.
    m_noBus.reset();
    m_noBus = std::make_unique<EnvironmentGuard>("DBUS_SESSION_BUS_ADDRESS", QByteArray());
    // Replacing the old object also deletes the previous test's folder with everything in it.
    m_home = std::make_unique<QTemporaryDir>();
    m_folder = m_home->path() + u'/';
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("data")));
}

// Runs once, after the last test. Waiting has no time limit here, and it also makes the pool's
// threads exit, not just finish their tasks.
void TestCloudBackupDlg::cleanupTestCase()
{
    // The connection tests run on the pool's threads. Ended here, each frees what OpenSSL keeps for
    // it (a refused certificate's errors); ended after OpenSSL's exit handler, they could not, and
    // the leak check would count it.
    QThreadPool::globalInstance()->waitForDone();
}

// Follows the settings both ways: written to disk by the storage classes and loaded by the dialog,
// then changed in the dialog and read back by the storage classes.
void TestCloudBackupDlg::fieldsLoadAndSave()
{
    CloudSettings stored;
    stored.server = QStringLiteral("https://dav.jianguoyun.com/dav/");
    stored.user = QStringLiteral("zhang@example.com");
    stored.folder = QStringLiteral("我的小说");
    stored.keep = 12;
    // Settings and password must be on disk before the dialog is built, as the fields are checked
    // straight after construction.
    QVERIFY(stored.Write(m_folder).ok);
    QVERIFY(
        CSecretStore(m_folder).Write(stored.user, stored.server, QStringLiteral("old-pass")).ok);

    CCloudBackupDlg dialog(m_folder);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("云备份"));
    QCOMPARE(Find<QLineEdit>(dialog, "server")->text(), stored.server);
    QCOMPARE(Find<QLineEdit>(dialog, "server")->placeholderText(),
             QStringLiteral("https://dav.jianguoyun.com/dav/"));
    QCOMPARE(Find<QLineEdit>(dialog, "user")->text(), stored.user);
    QCOMPARE(Find<QLineEdit>(dialog, "password")->text(), QStringLiteral("old-pass"));
    QCOMPARE(Find<QLineEdit>(dialog, "password")->echoMode(), QLineEdit::Password);
    QCOMPARE(Find<QLineEdit>(dialog, "folder")->text(), stored.folder);
    QCOMPARE(Find<QSpinBox>(dialog, "keep")->value(), 12);
    // autoBackup was not set in stored, so this is its default after a trip through the file.
    QVERIFY(!Find<QCheckBox>(dialog, "autoBackup")->isChecked());
    QCOMPARE(
        Find<QLabel>(dialog, "secretPlace")->text(),
        QStringLiteral("没有可用的密钥环，密码保存在只有你能读取的文件 data/cloud.secret 中。"));

    // Another account: its password is stored, the old one's goes.
    Find<QLineEdit>(dialog, "user")->setText(QStringLiteral("李四"));
    Find<QLineEdit>(dialog, "password")->setText(QStringLiteral("new pass 新"));
    Find<QLineEdit>(dialog, "folder")->setText(QStringLiteral("小说/备份"));
    Find<QSpinBox>(dialog, "keep")->setValue(5);
    Find<QCheckBox>(dialog, "autoBackup")->setChecked(true);
    Click(dialog, "save");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // Starts from a copy of stored, so the comparison of the whole object also catches a change to
    // a field that was not edited, such as the server.
    CloudSettings expected = stored;
    expected.user = QStringLiteral("李四");
    expected.folder = QStringLiteral("小说/备份");
    expected.keep = 5;
    expected.autoBackup = true;
    QCOMPARE(CloudSettings::Read(m_folder), expected);
    const QByteArray ini = TestFiles::Bytes(m_folder + QStringLiteral("data/cloud.ini"));
    // Both "old-pass" and "new pass 新" contain "pass", so one search covers the old and the new
    // password.
    QVERIFY(!ini.contains("pass"));
    CSecretStore secrets(m_folder);
    QString password;
    QVERIFY(secrets.Read(expected.user, expected.server, password).found);
    QCOMPARE(password, QStringLiteral("new pass 新"));
    // Passwords are looked up by user and server together. The server is the same here, so the
    // user alone tells the old entry from the new one.
    QVERIFY(!secrets.Read(stored.user, stored.server, password).found);

    // Reopened, the dialog shows what was saved.
    CCloudBackupDlg again(m_folder);
    QCOMPARE(Find<QLineEdit>(again, "user")->text(), QStringLiteral("李四"));
    QCOMPARE(Find<QLineEdit>(again, "password")->text(), QStringLiteral("new pass 新"));
    QCOMPARE(Find<QSpinBox>(again, "keep")->value(), 5);
    QVERIFY(Find<QCheckBox>(again, "autoBackup")->isChecked());
}

// Two ways for saving to fail, a write error and a refused address. After each one the dialog must
// stay open with one message shown.
void TestCloudBackupDlg::saveFailureKeepsDialogOpen()
{
    CCloudBackupDlg dialog(m_folder);
    dialog.show();
    Find<QLineEdit>(dialog, "server")->setText(QStringLiteral("https://dav.example.com/"));
    Find<QLineEdit>(dialog, "user")->setText(QStringLiteral("zhang"));
    Find<QLineEdit>(dialog, "password")->setText(QStringLiteral("secret-pass"));
    // data/ is a file: neither cloud.ini nor the password can be written.
    QVERIFY(QDir(m_folder + QStringLiteral("data")).removeRecursively());
    // With a plain file in place of the folder, nothing can be created below it, whatever rights
    // the test runs with.
    QVERIFY(TestFiles::Put(m_folder + QStringLiteral("data"), QByteArray("x")));
    {
        // Set up before the click, because a modal message box would otherwise keep Click from
        // returning. The block ends it before the next part makes its own.
        MessageBoxAnswerer answerer;
        Click(dialog, "save");
        // Two things cannot be written, yet one message is expected.
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY(answerer.texts.first().contains(QStringLiteral("cloud.ini")));
        QVERIFY(!answerer.texts.first().contains(QStringLiteral("secret-pass")));
    }
    QVERIFY(dialog.isVisible());
    // Rejected is also the result of a dialog that has not been closed, so it is the visibility
    // check above that shows it is still open.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // An address that is not http or https is refused before anything is written.
    QVERIFY(QFile::remove(m_folder + QStringLiteral("data")));
    // The folder is usable again, so a missing cloud.ini below means that the address was refused,
    // not that writing failed.
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("data")));
    Find<QLineEdit>(dialog, "server")->setText(QStringLiteral("ftp://dav.example.com/"));
    {
        MessageBoxAnswerer answerer;
        Click(dialog, "save");
        QCOMPARE(answerer.texts.size(), 1);
    }
    QVERIFY(dialog.isVisible());
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("data/cloud.ini")));
}

void TestCloudBackupDlg::requestsSaveFirst_data()
{
    // The column holds the button's object name, as bytes because Find and Click take a const
    // char*.
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<bool>("backup");
    QTest::newRow("立即备份") << QByteArray("backupNow") << true;
    QTest::newRow("从云端恢复…") << QByteArray("restore") << false;
}

// Clicks the same button twice: first with the empty address of a folder without cloud.ini, then
// with an address filled in.
void TestCloudBackupDlg::requestsSaveFirst()
{
    QFETCH(QByteArray, button);
    QFETCH(bool, backup);

    CCloudBackupDlg dialog(m_folder);
    dialog.show();
    QSignalSpy backups(&dialog, &CCloudBackupDlg::backupRequested);
    QSignalSpy restores(&dialog, &CCloudBackupDlg::restoreRequested);
    // Nothing to back up to yet: the writer is told, nothing is asked for.
    {
        MessageBoxAnswerer answerer;
        Click(dialog, button.constData());
        QCOMPARE(answerer.texts.size(), 1);
    }
    // The sum is zero just when neither signal was sent.
    QCOMPARE(backups.size() + restores.size(), 0);
    QVERIFY(dialog.isVisible());

    // The settings are on disk by the time the request goes out.
    QString serverOnDisk;
    // Reads the file while the signal is being sent. Reading it after Click would show that the
    // settings were saved, but not that this came before the request.
    auto onDisk = [&] { serverOnDisk = CloudSettings::Read(m_folder).server; };
    connect(&dialog, &CCloudBackupDlg::backupRequested, this, onDisk);
    connect(&dialog, &CCloudBackupDlg::restoreRequested, this, onDisk);
    Find<QLineEdit>(dialog, "server")->setText(QStringLiteral("https://dav.example.com/dav/"));
    Click(dialog, button.constData());
    // The spies have counted since before the refused click, so the expected 1 and 0 also rule out
    // a late request from it and a request of the wrong kind.
    QCOMPARE(backups.size(), backup ? 1 : 0);
    QCOMPARE(restores.size(), backup ? 0 : 1);
    QCOMPARE(serverOnDisk, QStringLiteral("https://dav.example.com/dav/"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void TestCloudBackupDlg::httpWarning_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("warned");
    QTest::newRow("http") << QStringLiteral("http://192.168.1.5/dav/") << true;
    // The address is judged without its leading blanks and whatever the case of its scheme.
    QTest::newRow("HTTP, blanks before") << QStringLiteral("  HTTP://nas.local/") << true;
    QTest::newRow("https") << QStringLiteral("https://dav.jianguoyun.com/dav/") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestCloudBackupDlg::httpWarning()
{
    QFETCH(QString, server);
    QFETCH(bool, warned);

    CCloudBackupDlg dialog(m_folder);
    QLabel* warning = Find<QLabel>(dialog, "httpWarning");
    QVERIFY(warning);
    QCOMPARE(warning->text(), QStringLiteral("这个地址不加密，密码和书稿会以明文传送。"));
    // This dialog is not shown, so isVisible would be false for the label in any case. isHidden
    // tells the label's own state.
    QVERIFY(warning->isHidden());
    Find<QLineEdit>(dialog, "server")->setText(server);
    QCOMPARE(!warning->isHidden(), warned);
}

// Reached is the plain working setup; each of the others departs from it in one respect: the
// password, the planted folder, the server's space or the address.
enum class Case { Reached, WrongPassword, FolderMissing, Full, Unreachable };

// The error rows take their wording from CWebDav::ErrorText and add the full stop, so a reworded
// error needs no change here. The other two answers are spelled out.
void TestCloudBackupDlg::connectionAnswers_data()
{
    QTest::addColumn<Case>("kind");
    QTest::addColumn<QString>("answer");
    QTest::newRow("reached") << Case::Reached << QStringLiteral("连接成功，可以备份。");
    QTest::newRow("wrong password")
        << Case::WrongPassword << CWebDav::ErrorText(DavError::Unauthorized) + u'。';
    QTest::newRow("folder missing")
        << Case::FolderMissing << QStringLiteral("远程文件夹不存在，第一次备份时会创建它。");
    QTest::newRow("server full") << Case::Full << CWebDav::ErrorText(DavError::Full) + u'。';
    QTest::newRow("closed port") << Case::Unreachable
                                 << CWebDav::ErrorText(DavError::Unreachable) + u'。';
}

void TestCloudBackupDlg::connectionAnswers()
{
    QFETCH(Case, kind);
    QFETCH(QString, answer);

    // Declared before the dialog, so the server outlives it.
    CDavServer server;
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));
    const QString folder = QStringLiteral("书稿");
    // Planting a file also creates its folder; without it the folder is missing on the server.
    if (kind != Case::FolderMissing)
        QVERIFY(server.Plant(folder + QStringLiteral("/第一章.txt"), QByteArray("x")));
    if (kind == Case::Full)
        QVERIFY(server.SetFull(true));
    QString url = server.Url();
    if (kind == Case::Unreachable) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        url = QStringLiteral("http://127.0.0.1:%1/dav/").arg(closed.serverPort());
    }
    const QString password =
        kind == Case::WrongPassword ? QStringLiteral("not-the-password") : server.Password();

    CCloudBackupDlg dialog(m_folder);
    dialog.show();
    Fill(dialog, url, server.User(), password, folder);
    QCOMPARE(TestAnswer(dialog), answer);
    QVERIFY(Find<QPushButton>(dialog, "testConnection")->isEnabled());
    // Checks the whole label, including the lines that TestAnswer cuts off.
    QVERIFY(!Find<QLabel>(dialog, "testResult")->text().contains(password));
    if (kind == Case::Reached) {
        // The probe was written and taken away again.
        QTRY_COMPARE(server.CountRequests(QStringLiteral("DELETE")), 1);
        // Needs no waiting, as the probe is written before the deletion already waited for. The
        // planted chapter must be all that is left in the folder.
        QCOMPARE(server.CountRequests(QStringLiteral("PUT")), 1);
        QCOMPARE(Served(server, folder), QStringList{QStringLiteral("第一章.txt")});
    }
    // A test saves nothing.
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("data/cloud.ini")));
}

void TestCloudBackupDlg::untrustedCertificate_data()
{
    QTest::addColumn<bool>("trust");
    QTest::newRow("trusted") << true;
    QTest::newRow("not trusted") << false;
}

// The same server is met with the certificate accepted or refused in the question. Both rows then
// save, so the refusing row shows that saving alone stores no pin.
void TestCloudBackupDlg::untrustedCertificate()
{
    QFETCH(bool, trust);

    CDavServer server;
    server.SetHttps(true);
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));
    QVERIFY(server.Plant(QStringLiteral("Scribora/a.txt"), QByteArray("x")));

    {
        CCloudBackupDlg dialog(m_folder);
        dialog.show();
        Fill(dialog, server.Url(), server.User(), server.Password(), QStringLiteral("Scribora"));
        // Holds the one answer to be given: Yes accepts the certificate, Cancel turns it down.
        MessageBoxAnswerer answerer({trust ? QMessageBox::Yes : QMessageBox::Cancel});
        QCOMPARE(TestAnswer(dialog), trust ? QStringLiteral("连接成功，可以备份。")
                                           : CWebDav::ErrorText(DavError::Untrusted) + u'。');
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY(answerer.texts.first().startsWith(QStringLiteral("服务器的证书不受系统信任。")));
        // The question must show the certificate's fingerprint, so that the writer has something
        // to compare.
        QVERIFY2(answerer.texts.first().contains(server.CertificateSha256()),
                 qPrintable(answerer.texts.first()));
        // The pin reaches cloud.ini through saving, not through the test itself. Closing the block
        // then ends this dialog, so the next one has nothing but the disk to load from.
        Click(dialog, "save");
    }
    QCOMPARE(CloudSettings::Read(m_folder).pinnedKey, trust ? server.PublicKeyPin() : QString());
    if (!trust)
        return;

    // The saved pin serves the next time without a question.
    CCloudBackupDlg reopened(m_folder);
    // No Fill here: address, account, password and pin all come from what was saved.
    reopened.show();
    // Given no answers, it is here to record a question if one appears.
    MessageBoxAnswerer answerer;
    QCOMPARE(TestAnswer(reopened), QStringLiteral("连接成功，可以备份。"));
    QVERIFY(answerer.texts.isEmpty());
}

void TestCloudBackupDlg::closingStopsTest()
{
    // A server that takes the connection and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    CCloudBackupDlg dialog(m_folder);
    dialog.show();
    Fill(dialog, QStringLiteral("http://127.0.0.1:%1/dav/").arg(silent.serverPort()),
         QStringLiteral("writer"), QStringLiteral("pass"), QStringLiteral("Scribora"));
    Click(dialog, "testConnection");
    // No events have been handled since the click, so the test counts as running from the click
    // itself.
    QVERIFY(dialog.Testing());
    // Waits until the connection has arrived, so that cancelling meets a request under way and not
    // one still to be sent.
    QTRY_VERIFY(silent.hasPendingConnections() || silent.nextPendingConnection());

    // Started after the connection is made, so just the closing is timed. The limit of 5000 ms
    // shows that it does not wait for an answer that will not come.
    QElapsedTimer clock;
    clock.start();
    Click(dialog, "cancel");
    QVERIFY(!dialog.Testing());
    QVERIFY(!dialog.isVisible());
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

// Creates the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is defined in a source file, not a header.
QTEST_MAIN(TestCloudBackupDlg)
#include "tst_cloudbackupdlg.moc"
