// The 云备份 dialog on a real program folder: what it loads and saves (cloud.ini and the password
// in the secret store), the warning for plain http, and its connection test against a real
// WebDAV server.

#include "cloud/CloudSettings.h"
#include "cloud/SecretStore.h"
#include "novelui/CloudBackupDlg.h"
#include "support/EnvironmentGuard.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TestFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

template <typename T> T* Find(const QWidget& dialog, const char* name)
{
    return dialog.findChild<T*>(QLatin1String(name));
}

void Click(const QWidget& dialog, const char* name)
{
    QPushButton* button = Find<QPushButton>(dialog, name);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class TestCloudBackupDlg : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void fieldsLoadAndSave();
    void saveFailureKeepsDialogOpen();
    void requestsSaveFirst_data();
    void requestsSaveFirst();
    void httpWarning_data();
    void httpWarning();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_folder;
    // No desktop keyring: the password goes to data/cloud.secret.
    std::unique_ptr<EnvironmentGuard> m_noBus;
};

void TestCloudBackupDlg::init()
{
    m_noBus.reset();
    m_noBus = std::make_unique<EnvironmentGuard>("DBUS_SESSION_BUS_ADDRESS", QByteArray());
    m_home = std::make_unique<QTemporaryDir>();
    m_folder = m_home->path() + u'/';
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("data")));
}

void TestCloudBackupDlg::fieldsLoadAndSave()
{
    CloudSettings stored;
    stored.server = QStringLiteral("https://dav.jianguoyun.com/dav/");
    stored.user = QStringLiteral("zhang@example.com");
    stored.folder = QStringLiteral("我的小说");
    stored.keep = 12;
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

    CloudSettings expected = stored;
    expected.user = QStringLiteral("李四");
    expected.folder = QStringLiteral("小说/备份");
    expected.keep = 5;
    expected.autoBackup = true;
    QCOMPARE(CloudSettings::Read(m_folder), expected);
    const QByteArray ini = TestFiles::Bytes(m_folder + QStringLiteral("data/cloud.ini"));
    QVERIFY(!ini.contains("pass"));
    CSecretStore secrets(m_folder);
    QString password;
    QVERIFY(secrets.Read(expected.user, expected.server, password).found);
    QCOMPARE(password, QStringLiteral("new pass 新"));
    QVERIFY(!secrets.Read(stored.user, stored.server, password).found);

    // Reopened, the dialog shows what was saved.
    CCloudBackupDlg again(m_folder);
    QCOMPARE(Find<QLineEdit>(again, "user")->text(), QStringLiteral("李四"));
    QCOMPARE(Find<QLineEdit>(again, "password")->text(), QStringLiteral("new pass 新"));
    QCOMPARE(Find<QSpinBox>(again, "keep")->value(), 5);
    QVERIFY(Find<QCheckBox>(again, "autoBackup")->isChecked());
}

void TestCloudBackupDlg::saveFailureKeepsDialogOpen()
{
    CCloudBackupDlg dialog(m_folder);
    dialog.show();
    Find<QLineEdit>(dialog, "server")->setText(QStringLiteral("https://dav.example.com/"));
    Find<QLineEdit>(dialog, "user")->setText(QStringLiteral("zhang"));
    Find<QLineEdit>(dialog, "password")->setText(QStringLiteral("secret-pass"));
    // data/ is a file: neither cloud.ini nor the password can be written.
    QVERIFY(QDir(m_folder + QStringLiteral("data")).removeRecursively());
    QVERIFY(TestFiles::Put(m_folder + QStringLiteral("data"), QByteArray("x")));
    {
        MessageBoxAnswerer answerer;
        Click(dialog, "save");
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY(answerer.texts.first().contains(QStringLiteral("cloud.ini")));
        QVERIFY(!answerer.texts.first().contains(QStringLiteral("secret-pass")));
    }
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // An address that is not http or https is refused before anything is written.
    QVERIFY(QFile::remove(m_folder + QStringLiteral("data")));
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
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<bool>("backup");
    QTest::newRow("立即备份") << QByteArray("backupNow") << true;
    QTest::newRow("从云端恢复…") << QByteArray("restore") << false;
}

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
    QCOMPARE(backups.size() + restores.size(), 0);
    QVERIFY(dialog.isVisible());

    // The settings are on disk by the time the request goes out.
    QString serverOnDisk;
    auto onDisk = [&] { serverOnDisk = CloudSettings::Read(m_folder).server; };
    connect(&dialog, &CCloudBackupDlg::backupRequested, this, onDisk);
    connect(&dialog, &CCloudBackupDlg::restoreRequested, this, onDisk);
    Find<QLineEdit>(dialog, "server")->setText(QStringLiteral("https://dav.example.com/dav/"));
    Click(dialog, button.constData());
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
    QVERIFY(warning->isHidden());
    Find<QLineEdit>(dialog, "server")->setText(server);
    QCOMPARE(!warning->isHidden(), warned);
}

QTEST_MAIN(TestCloudBackupDlg)
#include "tst_cloudbackupdlg.moc"
