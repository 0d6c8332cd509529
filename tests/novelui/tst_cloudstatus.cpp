// Backups from the window: on a worker, told in the main page's status line, started by hand or a
// few minutes after a save, stopped cleanly when the program closes.

#include "base/BackgroundWork.h"
#include "cloud/CloudSettings.h"
#include "cloud/SecretStore.h"
#include "novel/NovelIds.h"
#include "novel/NovelIndex.h"
#include "novelui/CloudBackup.h"
#include "novelui/CloudStatusLabel.h"
#include "support/DavServer.h"
#include "support/EnvironmentGuard.h"
#include "support/LibraryInputs.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

class TestCloudStatus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase() { QThreadPool::globalInstance()->waitForDone(); }

    void backupNowShowsProgressAndResult();
    void notSetUpSaysSo();
    void saveStartsABackupWhenAutomatic();
    void closingDuringABackupLeavesNoVersion();

private:
    void SetUp(bool automatic);
    QStringList Manifests() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    std::unique_ptr<CDavServer> m_server;
    // The password goes to the file, never to a keyring of the machine running the tests.
    EnvironmentGuard m_noBus{"DBUS_SESSION_BUS_ADDRESS", QByteArray()};
};

void TestCloudStatus::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_folder = m_dir->path() + u'/';
    QVERIFY(QDir().mkpath(m_folder + "data"));
    m_server = std::make_unique<CDavServer>();
    QString error;
    QVERIFY2(m_server->Start(&error), qPrintable(error));
    const QString id = NovelIds::MakeNovelId(QDateTime::currentDateTime());
    QVERIFY(LibraryInputs::WriteNovel(m_folder, id, QStringLiteral("剑来"), 300,
                                      LibraryInputs::ChapterText(3000),
                                      LibraryInputs::ChapterText(3000)));
    CNovelIndex index(m_folder + "xsdata/xs.ini");
    QVERIFY(index.LoadNovelIndex());
    QVERIFY(index.AddNovelRow(QStringLiteral("剑来"), id));
}

void TestCloudStatus::cleanup()
{
    m_server.reset();
    m_dir.reset();
}

void TestCloudStatus::SetUp(bool automatic)
{
    CloudSettings settings;
    settings.server = m_server->Url();
    settings.user = m_server->User();
    settings.folder = QStringLiteral("备份");
    settings.autoBackup = automatic;
    QVERIFY(settings.Write(m_folder));
    QVERIFY(CSecretStore(m_folder).Write(settings.user, settings.server, m_server->Password()));
}

QStringList TestCloudStatus::Manifests() const
{
    return QDir(m_server->Folder() + "/备份/versions").entryList(QDir::Files);
}

void TestCloudStatus::backupNowShowsProgressAndResult()
{
    SetUp(false);
    QWidget page;
    page.resize(900, 400);
    CCloudBackup backup(m_folder, nullptr);
    auto* label = new CCloudStatusLabel(&backup, &page);
    QSignalSpy finished(&backup, &CCloudBackup::finished);
    QVERIFY(backup.BackupNow());
    QVERIFY(backup.IsRunning());
    QVERIFY(label->text().startsWith(QStringLiteral("云备份：")));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(backup.CurrentState(), CCloudBackup::State::Done);
    QVERIFY2(label->text().contains(QStringLiteral("云备份完成")), qPrintable(label->text()));
    QVERIFY(label->toolTip().contains(QStringLiteral("备份完成：版本")));
    QCOMPARE(Manifests().size(), 1);
    // The label shares the row with the day's goal.
    QCOMPARE(label->geometry(), QRect(365, 5, 265, 22));

    // Nothing changed: no second version, and the line says so.
    QVERIFY(backup.BackupNow());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 60000);
    QVERIFY(label->text().contains(QStringLiteral("已是最新")));
    QCOMPARE(Manifests().size(), 1);
}

void TestCloudStatus::notSetUpSaysSo()
{
    CCloudBackup backup(m_folder, nullptr);
    QSignalSpy finished(&backup, &CCloudBackup::finished);
    QVERIFY(!backup.BackupNow());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(backup.CurrentState(), CCloudBackup::State::Failed);
    QVERIFY(backup.StatusText().startsWith(QStringLiteral("云备份：")));
}

void TestCloudStatus::saveStartsABackupWhenAutomatic()
{
    SetUp(false);
    CCloudBackup backup(m_folder, nullptr);
    backup.SetAutoDelay(50);
    backup.NoteSaved();
    QVERIFY(!backup.AutoPending());

    SetUp(true);
    QSignalSpy finished(&backup, &CCloudBackup::finished);
    backup.NoteSaved();
    QVERIFY(backup.AutoPending());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QCOMPARE(Manifests().size(), 1);
}

void TestCloudStatus::closingDuringABackupLeavesNoVersion()
{
    SetUp(false);
    {
        CCloudBackup backup(m_folder, nullptr);
        QVERIFY(backup.BackupNow());
        // Well into the upload, then the program closes.
        QTRY_VERIFY_WITH_TIMEOUT(backup.StatusText().contains(QStringLiteral("正在上传")), 60000);
    }
    QVERIFY(Manifests().isEmpty());
    // The library is as it was, and the next backup completes.
    CCloudBackup again(m_folder, nullptr);
    QSignalSpy finished(&again, &CCloudBackup::finished);
    QVERIFY(again.BackupNow());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    QVERIFY2(finished.first().first().toBool(), qPrintable(again.Details()));
    QCOMPARE(Manifests().size(), 1);
}

QTEST_MAIN(TestCloudStatus)
#include "tst_cloudstatus.moc"
