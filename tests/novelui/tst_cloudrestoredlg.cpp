// The 从云端恢复 dialog against a real WebDAV server: the versions it lists and how it marks them,
// one novel restored into a library, a whole library into an empty program folder, and failures
// that leave the library as it was.

#include "base/WorkProgress.h"
#include "cloud/BackupRun.h"
#include "cloud/CloudSettings.h"
#include "cloud/SecretStore.h"
#include "novel/NovelIds.h"
#include "novel/NovelIndex.h"
#include "novel/NovelStore.h"
#include "novelui/CloudRestoreDlg.h"
#include "support/DavServer.h"
#include "support/EnvironmentGuard.h"
#include "support/LibraryInputs.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TestFiles.h"

#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTreeWidget>
#include <QtTest>

namespace
{

const QString kBackupFolder = QStringLiteral("书库备份");
constexpr int kWorkMs = 30000;

// A writer's program folder on one machine, backing up to the test's server.
class Desk
{
public:
    explicit Desk(QString machine) : m_machine(std::move(machine)) {}

    QString Folder() const { return m_dir.path() + u'/'; }
    QString IndexPath() const { return Folder() + QStringLiteral("xsdata/xs.ini"); }

    QString AddNovel(const QString& name, int chapters)
    {
        CNovelIndex index(IndexPath());
        index.LoadNovelIndex();
        const CNovelStore store(Folder());
        const QString id = NovelIds::MakeNovelId(
            QDateTime::currentDateTime(), [&](const QString& c) { return store.NovelExists(c); });
        Rewrite(id, name, chapters, QStringLiteral("　　第一章的正文。"));
        index.AddNovelRow(name, id);
        return id;
    }
    // The novel written again with another first chapter: a change the next backup sends.
    void Rewrite(const QString& id, const QString& name, int chapters, const QString& first)
    {
        LibraryInputs::WriteNovel(Folder(), id, name, chapters, first);
    }

    DavAccount Account(const CDavServer& server) const
    {
        return {server.Url() + kBackupFolder + u'/', server.User(), server.Password(), {}};
    }

    BackupOutcome Backup(const CDavServer& server) const
    {
        BackupOptions options;
        options.machine = m_machine;
        options.user = QStringLiteral("writer");
        options.lockPollMs = 50;
        options.retryScale = 0.01;
        CWorkProgress progress;
        return CBackupRun(Folder(), Account(server), options).Run(progress);
    }

    // The dialog over this library's index, as the main page opens it; null when the index does
    // not read. The desk outlives the dialog.
    std::unique_ptr<CCloudRestoreDlg> OpenRestore(const CDavServer& server)
    {
        m_index = std::make_unique<CNovelIndex>(IndexPath());
        if (!m_index->LoadNovelIndex())
            return nullptr;
        auto dialog = std::make_unique<CCloudRestoreDlg>(Folder(), *m_index, Account(server));
        dialog->show();
        return dialog;
    }
    CNovelIndex& Index() const { return *m_index; }

    // Every file below a folder of this program folder by its relative path, the program's
    // hidden marks included so that a left-over import mark shows.
    QMap<QString, QByteArray> Files(const QString& below) const
    {
        QMap<QString, QByteArray> files;
        const QString root = Folder() + below;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(QDir(root).relativeFilePath(path), TestFiles::Bytes(path));
        }
        return files;
    }

private:
    QTemporaryDir m_dir;
    QString m_machine;
    std::unique_ptr<CNovelIndex> m_index;
};

template <typename T> T* Find(const QWidget& dialog, const char* name)
{
    return dialog.findChild<T*>(QLatin1String(name));
}

bool Idle(const CCloudRestoreDlg& dialog)
{
    return QTest::qWaitFor([&] { return !dialog.Working(); }, kWorkMs);
}

QTreeWidget& Tree(const QWidget& dialog)
{
    return *Find<QTreeWidget>(dialog, "versions");
}

QString Status(const QWidget& dialog)
{
    return Find<QLabel>(dialog, "status")->text();
}

bool StatusIsRed(const QWidget& dialog)
{
    return Find<QLabel>(dialog, "status")->styleSheet().contains(QLatin1String("#b00000"));
}

QTreeWidgetItem* VersionRow(const QWidget& dialog, const QString& version)
{
    const QString shown = BackupLayout::VersionTime(version).toLocalTime().toString(
        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QList<QTreeWidgetItem*> rows = Tree(dialog).findItems(shown, Qt::MatchExactly, 0);
    // Two versions of one second differ by their marks; the caller picks by what it made.
    for (QTreeWidgetItem* row : rows)
        if (BackupLayout::IsConflictName(version) ==
            row->text(3).startsWith(QStringLiteral("冲突")))
            return row;
    return nullptr;
}

QTreeWidgetItem* NovelRow(QTreeWidgetItem* version, const QString& name)
{
    for (int i = 0; version && i < version->childCount(); ++i)
        if (version->child(i)->text(0) == name)
            return version->child(i);
    return nullptr;
}

void Select(QTreeWidgetItem* item)
{
    QVERIFY(item);
    item->treeWidget()->setCurrentItem(item);
}

const QString kOnlyEmptyLibrary = QStringLiteral(
    "只有没有小说的书库（例如新电脑）才能恢复整个书库；要取回单部小说，请选择它并恢复所选小说。");

} // namespace

class TestCloudRestoreDlg : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void listsVersionsNewestFirst();
    void marksConflictAndDamagedVersions();
    void unreachableServerIsToldAndReadAgain();
    void restoresSelectedNovelAsNewNovel();
    void restoresWholeLibraryOnlyWhenEmpty_data();
    void restoresWholeLibraryOnlyWhenEmpty();
    void failureLeavesLibraryAsItWas_data();
    void failureLeavesLibraryAsItWas();
    void closingWhileRestoringLeavesNoHalfNovel();
    void openTellsWhatIsMissing();

private:
    std::unique_ptr<CDavServer> m_server;
    // No desktop keyring: the password goes to data/cloud.secret.
    std::unique_ptr<EnvironmentGuard> m_noBus;
};

void TestCloudRestoreDlg::init()
{
    m_noBus = std::make_unique<EnvironmentGuard>("DBUS_SESSION_BUS_ADDRESS", QByteArray());
    m_server = std::make_unique<CDavServer>();
    QString error;
    QVERIFY2(m_server->Start(&error), qPrintable(error));
}

void TestCloudRestoreDlg::cleanup()
{
    m_server.reset();
    m_noBus.reset();
}

void TestCloudRestoreDlg::cleanupTestCase()
{
    // The transfers ran on the pool's threads; ended before OpenSSL's exit handler, each frees
    // what it kept, and the leak check counts nothing.
    QThreadPool::globalInstance()->waitForDone();
}

void TestCloudRestoreDlg::listsVersionsNewestFirst()
{
    Desk desk(QStringLiteral("书房电脑"));
    const QString sword = desk.AddNovel(QStringLiteral("剑来"), 4);
    desk.AddNovel(QStringLiteral("雪中悍刀行"), 2);
    const BackupOutcome first = desk.Backup(*m_server);
    QVERIFY2(first.ok, qPrintable(first.message));
    desk.AddNovel(QStringLiteral("新书"), 3);
    const BackupOutcome second = desk.Backup(*m_server);
    QVERIFY2(second.ok, qPrintable(second.message));

    const auto dialog = desk.OpenRestore(*m_server);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("从云端恢复"));
    QVERIFY(dialog->Working());
    QCOMPARE(Status(*dialog), QStringLiteral("正在读取服务器上的版本…"));
    QVERIFY(Idle(*dialog));

    const QTreeWidget& tree = Tree(*dialog);
    QCOMPARE(tree.topLevelItemCount(), 2);
    const struct {
        QString version;
        QStringList novels;
    } expected[] = {
        {second.version, {"剑来", "雪中悍刀行", "新书"}},
        {first.version, {"剑来", "雪中悍刀行"}},
    };
    for (int row = 0; row < 2; ++row) {
        const QTreeWidgetItem* item = tree.topLevelItem(row);
        QCOMPARE(item, VersionRow(*dialog, expected[row].version));
        QCOMPARE(item->text(1), QStringLiteral("书房电脑"));
        QCOMPARE(item->text(2), QStringLiteral("%1 部小说").arg(expected[row].novels.size()));
        QVERIFY(item->text(3).isEmpty());
        QStringList names;
        for (int i = 0; i < item->childCount(); ++i)
            names << item->child(i)->text(0);
        QCOMPARE(names, expected[row].novels);
    }
    // A novel row counts the files the version holds of it.
    QStringList files = desk.Files(QStringLiteral("xsdata/") + sword + u'/').keys();
    files.removeIf([](const QString& name) { return name.startsWith(u'.'); });
    QCOMPARE(NovelRow(tree.topLevelItem(0), QStringLiteral("剑来"))->text(2),
             QStringLiteral("%1 个文件").arg(files.size()));
    QVERIFY(Status(*dialog).isEmpty());
    QVERIFY(!StatusIsRed(*dialog));
    QVERIFY(!Find<QPushButton>(*dialog, "restoreNovel")->isEnabled());
    QVERIFY(!Find<QPushButton>(*dialog, "restoreLibrary")->isEnabled());
}

void TestCloudRestoreDlg::marksConflictAndDamagedVersions()
{
    Desk desk(QStringLiteral("书房电脑"));
    const QString sword = desk.AddNovel(QStringLiteral("剑来"), 4);
    const BackupOutcome first = desk.Backup(*m_server);
    QVERIFY(first.ok);
    Desk laptop(QStringLiteral("笔记本"));
    {
        CWorkProgress progress;
        QVERIFY(CRestoreRun(laptop.Folder(), laptop.Account(*m_server))
                    .FetchLibrary(first.version, progress)
                    .ok);
    }
    // The same novel changed on both machines: the laptop's backup keeps the desk's copy in
    // its version and its own in a conflict version.
    desk.Rewrite(sword, QStringLiteral("剑来"), 4, QStringLiteral("书房的写法。"));
    const BackupOutcome fromDesk = desk.Backup(*m_server);
    QVERIFY(fromDesk.ok);
    laptop.Rewrite(sword, QStringLiteral("剑来"), 4, QStringLiteral("笔记本的写法。"));
    const BackupOutcome both = laptop.Backup(*m_server);
    QVERIFY2(both.ok, qPrintable(both.message));
    QVERIFY(!both.conflictVersion.isEmpty());
    // A manifest cut short on the server, older than the rest.
    const QString damaged = QStringLiteral("20200101-080000-0bad");
    QVERIFY(m_server->Plant(kBackupFolder + QStringLiteral("/versions/") + damaged +
                                QStringLiteral(".txt"),
                            QByteArray("SCRIBORA BACKUP 1\r\nversion\t") + damaged.toLatin1()));

    Desk fresh(QStringLiteral("新电脑"));
    const auto dialog = fresh.OpenRestore(*m_server);
    QVERIFY(dialog);
    QVERIFY(Idle(*dialog));
    QTreeWidget& tree = Tree(*dialog);
    // The laptop changed nothing else, so its backup made only the conflict version.
    QVERIFY(both.version.isEmpty());
    QCOMPARE(tree.topLevelItemCount(), 4);

    QTreeWidgetItem* conflict = VersionRow(*dialog, both.conflictVersion);
    QVERIFY(conflict);
    QCOMPARE(conflict->text(3), QStringLiteral("冲突版本：《剑来》在两台电脑上都改过"));
    QCOMPARE(conflict->text(1), QStringLiteral("笔记本"));
    // Beside the normal version it conflicts with, and coloured apart from it.
    QTreeWidgetItem* normal = VersionRow(*dialog, fromDesk.version);
    QVERIFY(normal);
    QCOMPARE(qAbs(tree.indexOfTopLevelItem(conflict) - tree.indexOfTopLevelItem(normal)), 1);
    QVERIFY(conflict->foreground(0).color() != normal->foreground(0).color());
    QVERIFY(Find<QLabel>(*dialog, "conflictNote")
                ->text()
                .startsWith(QStringLiteral("冲突版本保存的是本机的稿子")));
    // A conflict version restores like any other.
    Select(NovelRow(conflict, QStringLiteral("剑来")));
    QVERIFY(Find<QPushButton>(*dialog, "restoreNovel")->isEnabled());

    QTreeWidgetItem* broken = tree.topLevelItem(tree.topLevelItemCount() - 1);
    QCOMPARE(broken, VersionRow(*dialog, damaged));
    QVERIFY2(broken->text(3).startsWith(QStringLiteral("已损坏：")), qPrintable(broken->text(3)));
    QCOMPARE(broken->childCount(), 0);
    Select(broken);
    QVERIFY(!Find<QPushButton>(*dialog, "restoreLibrary")->isEnabled());
    Select(normal);
    QVERIFY(Find<QPushButton>(*dialog, "restoreLibrary")->isEnabled());
}

void TestCloudRestoreDlg::unreachableServerIsToldAndReadAgain()
{
    Desk desk(QStringLiteral("书房电脑"));
    desk.AddNovel(QStringLiteral("剑来"), 2);
    QVERIFY(desk.Backup(*m_server).ok);
    m_server->Stop();

    const auto dialog = desk.OpenRestore(*m_server);
    QVERIFY(dialog);
    QVERIFY(Idle(*dialog));
    QVERIFY2(Status(*dialog).startsWith(QStringLiteral("无法读取服务器上的版本：") +
                                        CWebDav::ErrorText(DavError::Unreachable)),
             qPrintable(Status(*dialog)));
    QVERIFY(StatusIsRed(*dialog));
    QCOMPARE(Tree(*dialog).topLevelItemCount(), 0);

    QVERIFY(m_server->Restart());
    QTest::mouseClick(Find<QPushButton>(*dialog, "reload"), Qt::LeftButton);
    QVERIFY(Idle(*dialog));
    QCOMPARE(Tree(*dialog).topLevelItemCount(), 1);
    QVERIFY(Status(*dialog).isEmpty());
    QVERIFY(!StatusIsRed(*dialog));
}

void TestCloudRestoreDlg::restoresSelectedNovelAsNewNovel()
{
    Desk desk(QStringLiteral("书房电脑"));
    const QString sword = desk.AddNovel(QStringLiteral("剑来"), 5);
    desk.AddNovel(QStringLiteral("雪中悍刀行"), 2);
    const BackupOutcome backup = desk.Backup(*m_server);
    QVERIFY(backup.ok);
    const QMap<QString, QByteArray> original = desk.Files(QStringLiteral("xsdata/") + sword + u'/');

    const auto dialog = desk.OpenRestore(*m_server);
    QVERIFY(dialog);
    QVERIFY(Idle(*dialog));
    auto* restore = Find<QPushButton>(*dialog, "restoreNovel");
    auto* library = Find<QPushButton>(*dialog, "restoreLibrary");
    QTreeWidgetItem* version = VersionRow(*dialog, backup.version);
    Select(version);
    QVERIFY(!restore->isEnabled());
    // The library has novels: the whole of it is not restored over them, and the button says so.
    QVERIFY(!library->isEnabled());
    QCOMPARE(library->toolTip(), kOnlyEmptyLibrary);

    Select(NovelRow(version, QStringLiteral("剑来")));
    QVERIFY(restore->isEnabled());
    QTest::mouseClick(restore, Qt::LeftButton);
    QVERIFY(dialog->Working());
    QVERIFY(Idle(*dialog));

    QCOMPARE(desk.Index().Count(), 3);
    const NovelRecord& added = desk.Index().Record(2);
    QVERIFY(added.Id() != sword);
    // Its name says where it came from, as the library already has a 剑来.
    QVERIFY2(added.Name().startsWith(QStringLiteral("剑来(云备份")), qPrintable(added.Name()));
    QCOMPARE(Status(*dialog),
             QStringLiteral("已恢复《%1》，作为新小说加入小说库。").arg(added.Name()));
    QVERIFY(!StatusIsRed(*dialog));
    QCOMPARE(desk.Files(QStringLiteral("xsdata/") + added.Id() + u'/'), original);
    // The row is in the index file too, not only in the list.
    CNovelIndex reread(desk.IndexPath());
    QVERIFY(reread.LoadNovelIndex());
    QCOMPARE(reread.RowOf(added.Id()), 2);
}

enum class Place { WithNovels, NoFolder, EmptyIndex };

void TestCloudRestoreDlg::restoresWholeLibraryOnlyWhenEmpty_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("restored");
    QTest::newRow("library with a novel") << Place::WithNovels << QMessageBox::Yes << false;
    QTest::newRow("new machine") << Place::NoFolder << QMessageBox::Yes << true;
    QTest::newRow("empty index file") << Place::EmptyIndex << QMessageBox::Yes << true;
    QTest::newRow("not confirmed") << Place::NoFolder << QMessageBox::No << false;
}

void TestCloudRestoreDlg::restoresWholeLibraryOnlyWhenEmpty()
{
    QFETCH(Place, place);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, restored);

    Desk desk(QStringLiteral("书房电脑"));
    desk.AddNovel(QStringLiteral("剑来"), 6);
    desk.AddNovel(QStringLiteral("雪中悍刀行"), 3);
    const BackupOutcome backup = desk.Backup(*m_server);
    QVERIFY(backup.ok);

    Desk laptop(QStringLiteral("笔记本"));
    if (place == Place::WithNovels)
        laptop.AddNovel(QStringLiteral("草稿"), 1);
    if (place == Place::EmptyIndex)
        QVERIFY(TestFiles::Put(laptop.IndexPath(), QByteArray()));
    const QMap<QString, QByteArray> before = laptop.Files(QStringLiteral("xsdata/"));
    const auto dialog = laptop.OpenRestore(*m_server);
    QVERIFY(dialog);
    const int rows = laptop.Index().Count();
    QVERIFY(Idle(*dialog));
    auto* button = Find<QPushButton>(*dialog, "restoreLibrary");
    Select(VersionRow(*dialog, backup.version));
    const bool enabled = place != Place::WithNovels;
    QCOMPARE(button->isEnabled(), enabled);
    QCOMPARE(button->toolTip(), enabled ? QString() : kOnlyEmptyLibrary);
    if (enabled) {
        MessageBoxAnswerer answerer({answer});
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(Idle(*dialog));
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().contains(QStringLiteral("2 部小说")),
                 qPrintable(answerer.texts.first()));
    }

    if (!restored) {
        QCOMPARE(laptop.Index().Count(), rows);
        QCOMPARE(laptop.Files(QStringLiteral("xsdata/")), before);
        return;
    }
    QCOMPARE(laptop.Files(QStringLiteral("xsdata/")), desk.Files(QStringLiteral("xsdata/")));
    // The list the main page shows holds the restored novels.
    QCOMPARE(laptop.Index().Count(), 2);
    QCOMPARE(laptop.Index().Record(0).Name(), QStringLiteral("剑来"));
    QVERIFY2(Status(*dialog).startsWith(QStringLiteral("已恢复整个书库")),
             qPrintable(Status(*dialog)));
    QVERIFY(!StatusIsRed(*dialog));
    // Now the library has novels.
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->toolTip(), kOnlyEmptyLibrary);
}

// StopClicked and Closed: the server takes the request and never answers, and the writer ends
// the wait.
enum class Failure { ServerStopped, StoredFileChanged, StopClicked, Closed };

void TestCloudRestoreDlg::failureLeavesLibraryAsItWas_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<bool>("wholeLibrary");
    QTest::addColumn<QString>("told");
    QTest::newRow("novel, server stopped")
        << Failure::ServerStopped << false << CWebDav::ErrorText(DavError::Unreachable);
    QTest::newRow("novel, stored chapter changed")
        << Failure::StoredFileChanged << false << QStringLiteral("损坏");
    QTest::newRow("library, server stopped")
        << Failure::ServerStopped << true << CWebDav::ErrorText(DavError::Unreachable);
    QTest::newRow("library, stored chapter changed")
        << Failure::StoredFileChanged << true << QStringLiteral("损坏");
    const QString stopped = CWebDav::ErrorText(DavError::Stopped);
    QTest::newRow("novel, 停止") << Failure::StopClicked << false << stopped;
    QTest::newRow("novel, 关闭") << Failure::Closed << false << stopped;
    QTest::newRow("library, 停止") << Failure::StopClicked << true << stopped;
}

void TestCloudRestoreDlg::failureLeavesLibraryAsItWas()
{
    QFETCH(Failure, failure);
    QFETCH(bool, wholeLibrary);
    QFETCH(QString, told);

    Desk desk(QStringLiteral("书房电脑"));
    desk.AddNovel(QStringLiteral("剑来"), 5);
    const BackupOutcome backup = desk.Backup(*m_server);
    QVERIFY(backup.ok);

    // A whole library goes to another machine; a novel comes back to this one.
    Desk laptop(QStringLiteral("笔记本"));
    Desk& target = wholeLibrary ? laptop : desk;
    const QMap<QString, QByteArray> before = target.Files(QStringLiteral("xsdata/"));
    const auto dialog = target.OpenRestore(*m_server);
    QVERIFY(dialog);
    const int rows = target.Index().Count();
    QVERIFY(Idle(*dialog));
    QTreeWidgetItem* version = VersionRow(*dialog, backup.version);
    Select(wholeLibrary ? version : NovelRow(version, QStringLiteral("剑来")));

    const bool hangs = failure == Failure::StopClicked || failure == Failure::Closed;
    QTcpServer silent;
    if (failure == Failure::ServerStopped || hangs) {
        const quint16 port = quint16(m_server->Port());
        m_server->Stop();
        if (hangs)
            QVERIFY(silent.listen(QHostAddress::LocalHost, port));
    } else {
        // A stored file of the novel (not the library's index, which a novel's restore does not
        // fetch): the check of the bytes fails.
        const QString stored = m_server->Folder() + u'/' + kBackupFolder +
                               QStringLiteral("/files/") + backup.version + u'/';
        const QString index = QString::fromLatin1(
            QCryptographicHash::hash(TestFiles::Bytes(desk.IndexPath()), QCryptographicHash::Md5)
                .toHex());
        QStringList names = QDir(stored).entryList(QDir::Files, QDir::Name);
        names.removeAll(index);
        QVERIFY(!names.isEmpty());
        QVERIFY(TestFiles::Put(stored + names.last(), QByteArray("changed on the server")));
    }
    MessageBoxAnswerer answerer({QMessageBox::Yes});
    QTest::mouseClick(Find<QPushButton>(*dialog, wholeLibrary ? "restoreLibrary" : "restoreNovel"),
                      Qt::LeftButton);
    auto* stop = Find<QPushButton>(*dialog, "stop");
    if (hangs) {
        QTRY_VERIFY(silent.hasPendingConnections());
        QVERIFY(dialog->Working());
        QVERIFY(stop->isVisible());
        QTest::mouseClick(Find<QPushButton>(*dialog, failure == Failure::Closed ? "close" : "stop"),
                          Qt::LeftButton);
    }
    QVERIFY(Idle(*dialog));
    QCOMPARE(dialog->isVisible(), failure != Failure::Closed);
    QVERIFY(!stop->isVisible());

    QVERIFY2(Status(*dialog).startsWith(QStringLiteral("恢复失败，书库未改动：")),
             qPrintable(Status(*dialog)));
    QVERIFY2(Status(*dialog).contains(told), qPrintable(Status(*dialog)));
    QVERIFY(StatusIsRed(*dialog));
    QCOMPARE(target.Index().Count(), rows);
    // Nothing fetched stays: no novel folder, no staging folder, the index as it was.
    QCOMPARE(target.Files(QStringLiteral("xsdata/")), before);
    QVERIFY(!QFileInfo::exists(target.Folder() + QStringLiteral("xsdata.restoring")));
}

void TestCloudRestoreDlg::closingWhileRestoringLeavesNoHalfNovel()
{
    Desk desk(QStringLiteral("书房电脑"));
    desk.AddNovel(QStringLiteral("长篇"), 400);
    const BackupOutcome backup = desk.Backup(*m_server);
    QVERIFY(backup.ok);

    {
        const auto dialog = desk.OpenRestore(*m_server);
        QVERIFY(dialog);
        QVERIFY(Idle(*dialog));
        Select(NovelRow(VersionRow(*dialog, backup.version), QStringLiteral("长篇")));
        QTest::mouseClick(Find<QPushButton>(*dialog, "restoreNovel"), Qt::LeftButton);
        QVERIFY(dialog->Working());
        QTest::mouseClick(Find<QPushButton>(*dialog, "close"), Qt::LeftButton);
        QVERIFY(!dialog->Working());
        QVERIFY(!dialog->isVisible());
    }
    // However far the transfer came, every novel folder is a whole novel with its row: the
    // stop removed what it had fetched, or the finished restore went into the library.
    const QStringList folders =
        QDir(desk.Folder() + QStringLiteral("xsdata")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const CNovelIndex& index = desk.Index();
    QCOMPARE(folders.size(), index.Count());
    for (const QString& folder : folders) {
        QVERIFY2(index.RowOf(folder) >= 0, qPrintable(folder));
        QVERIFY(!QFileInfo::exists(desk.Folder() + QStringLiteral("xsdata/") + folder +
                                   QStringLiteral("/.scribora-importing")));
    }
}

void TestCloudRestoreDlg::openTellsWhatIsMissing()
{
    Desk desk(QStringLiteral("书房电脑"));
    desk.AddNovel(QStringLiteral("剑来"), 2);
    QVERIFY(desk.Backup(*m_server).ok);
    QVERIFY(QDir().mkpath(desk.Folder() + QStringLiteral("data")));
    CNovelIndex index(desk.IndexPath());
    QVERIFY(index.LoadNovelIndex());

    // Backup not set up: a box says so and no dialog opens.
    {
        MessageBoxAnswerer answerer;
        QVERIFY(!CCloudRestoreDlg::Open(desk.Folder(), index, nullptr));
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().startsWith(QStringLiteral("无法从云端恢复：")),
                 qPrintable(answerer.texts.first()));
    }

    // Set up: the dialog reaches the server with the stored account.
    CloudSettings settings;
    settings.server = m_server->Url();
    settings.user = m_server->User();
    settings.folder = kBackupFolder;
    QVERIFY(settings.Write(desk.Folder()).ok);
    QVERIFY(
        CSecretStore(desk.Folder()).Write(settings.user, settings.server, m_server->Password()).ok);
    int listed = -1;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    connect(&poll, &QTimer::timeout, this, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<CCloudRestoreDlg*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            if (dialog->Working() && clock.elapsed() < kWorkMs)
                return;
            listed = Tree(*dialog).topLevelItemCount();
            dialog->reject();
        }
    });
    poll.start(20);
    QVERIFY(CCloudRestoreDlg::Open(desk.Folder(), index, nullptr));
    QCOMPARE(listed, 1);
}

QTEST_MAIN(TestCloudRestoreDlg)
#include "tst_cloudrestoredlg.moc"
