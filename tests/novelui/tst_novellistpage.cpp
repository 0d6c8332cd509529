// The novel list page on a real library in a temporary program folder: its columns and layout,
// the four buttons, clicks on the action cells, deleting with its question, and backups.
#include "base/BackgroundWork.h"
#include "controls/ActionListCtrl.h"
#include "controls/SkinButton.h"
#include "novel/NovelBackup.h"
#include "novel/NovelIndex.h"
#include "novel/NovelStore.h"
#include "novelui/NovelListPage.h"
#include "support/MessageBoxAnswerer.h"
#include "support/RecordingPageHost.h"
#include "support/TestFiles.h"

#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace
{

// Each id names a folder under xsdata and fills the second field of an index row. The ids stand in
// ascending name order, because failedBackupAddsNoRow compares a sorted folder listing with this
// list directly.
const QStringList kIds = {"2014-5-3-9-7-21-1", "2014-5-3-9-7-21-2", "2014-5-3-9-7-21-3",
                          "2014-5-3-9-7-21-4"};
// Runs parallel to kIds: the name at i belongs to the id at i, so both lists must keep the same
// length and order.
const QStringList kNames = {"剑来", "雪中悍刀行", "诡秘之主", "凡人修仙传"};

// Builds row i of xs.ini as the page is expected to write it back: name, id, created, modified, an
// empty last field and CRLF, split by tabs. The tests compare the whole file with sums of these
// lines, so one changed byte here breaks them.
QByteArray IndexLine(int i)
{
    // The name goes through GBK, the encoding of the index; the id is plain ASCII, so toLatin1
    // loses nothing.
    return TestFiles::Gbk(kNames[i].toUtf8().constData()) + '\t' + kIds[i].toLatin1() +
           "\t2014-05-03 09:07:21\t2014-05-04 10:00:00\t\r\n";
}

} // namespace

// Every test starts from a fresh program folder with four novels, and the page reads it only when
// MakePage or the test itself calls InitNovelList. What the page then asks of the main window is
// read from the host's commands and activated lists, what it asks the user from
// MessageBoxAnswerer, and what it does to the library from the files on disk.
class TestNovelListPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void columnsAndLayout();
    void buttonsWithoutSelection_data();
    void buttonsWithoutSelection();
    void editButtonEditsUpperSelectedRow();
    void editOfOpenNovelBringsItForward();
    void editOfUnusableNovelTells();
    void newNovelCommand();
    void deleteCellAsksAboutItsRow();
    void deleteYesRemovesFolderAndRow();
    void deleteRowWithoutFolder_data();
    void deleteRowWithoutFolder();
    void rowsSharingAnIdAreTold();
    void clicksOnCells();
    void doubleClickOnDeleteCellAsksThenEdits();
    void enterAndEscAreSwallowed();
    void backupAddsRowAndCopy();
    void failedBackupAddsNoRow();
    void unreadableIndexRefusesWrites();

private:
    // Relies on m_folder ending in a slash.
    QString IndexPath() const { return m_folder + QStringLiteral("xsdata/xs.ini"); }
    // Kept apart from init so that a test can first rewrite the index or swap a folder; the page
    // then meets the altered library when it loads.
    void MakePage();
    // Gives null when no button bears the caption, so columnsAndLayout checks the result before
    // using it.
    CSkinButton* Button(const QString& text) const;
    QPoint CellCentre(int row, int column) const;
    void Select(const QList<int>& rows);
    // As a mouse does it: a click, then the second press, which is the double click.
    void DoubleClick(const QPoint& pos) const;

    std::unique_ptr<QTemporaryDir> m_home;
    QString m_folder;
    // The page keeps a plain pointer to this host, so the host must outlive it.
    std::unique_ptr<RecordingPageHost> m_host;
    // Has no parent and is deleted in cleanup. It stays null in enterAndEscAreSwallowed, where a
    // dialog owns the page instead.
    CNovelListPage* m_page = nullptr;
};

// Qt Test runs this before each test function and again before each data row, so no test sees
// files another one changed.
void TestNovelListPage::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // The trailing slash is part of the value, as paths are made by plain appending.
    m_folder = m_home->path() + u'/';
    CNovelStore store(m_folder);
    QByteArray index;
    for (int i = 0; i < kIds.size(); ++i) {
        // Together with the two writes below this leaves nine files in the novel's folder, the
        // number backupAddsRowAndCopy counts.
        QVERIFY(store
                    .CreateNovelFiles(kIds[i], {QStringLiteral("玄幻奇幻"), kNames[i]},
                                      {"a", "b", "c", "d", "e", "f"})
                    .ok);
        // The second field is the chapter's id and has to match the one given to WriteChapterFile
        // on the next line.
        QVERIFY(store.WriteChapterList(kIds[i], {QStringLiteral("第1章\t1-1-1-1-1-1-0")}).ok);
        QVERIFY(store.WriteChapterFile(kIds[i], "1-1-1-1-1-1-0", "第1章", "正文").ok);
        index += IndexLine(i);
    }
    // Written in one go after the loop, with the rows in the order of kIds, so row numbers in the
    // tests equal indexes into kIds and kNames.
    QVERIFY(TestFiles::Put(IndexPath(), index));
    m_host = std::make_unique<RecordingPageHost>();
    m_host->window.resize(300, 200);
    m_host->window.show();
}

// Takes things down in reverse order of dependence: the page uses the host, and both work on the
// temporary folder. Resetting m_page keeps a later test that makes no page of its own from
// deleting this one twice.
void TestNovelListPage::cleanup()
{
    delete m_page;
    m_page = nullptr;
    m_host.reset();
    m_home.reset();
}

void TestNovelListPage::MakePage()
{
    // Without a parent the page is a window of its own, which can be shown, exposed and clicked.
    m_page = new CNovelListPage(m_folder, m_host.get(), nullptr);
    // columnsAndLayout works out the list's rectangle from this size, so the two must change
    // together.
    m_page->resize(800, 400);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
    // Reads the index. An unreadable one is reported from here, which is why
    // unreadableIndexRefusesWrites sets up its answerer before MakePage.
    m_page->InitNovelList();
}

// Searches all descendants of the page and returns the first whose caption matches exactly.
CSkinButton* TestNovelListPage::Button(const QString& text) const
{
    for (CSkinButton* button : m_page->findChildren<CSkinButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The result is in viewport coordinates, so clicks must be sent to the list's viewport and not to
// the list itself. Column 1 is the edit cell and column 2 the delete cell.
QPoint TestNovelListPage::CellCentre(int row, int column) const
{
    return m_page->List()->visualRect(m_page->Index().index(row, column)).center();
}

// Replaces the selection with exactly these rows. The order given is the order of selecting, so
// {3, 1} tells the upper row from the one selected first.
void TestNovelListPage::Select(const QList<int>& rows)
{
    CActionListCtrl* list = m_page->List();
    list->clearSelection();
    for (int row : rows)
        list->selectionModel()->select(m_page->Index().index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TestNovelListPage::DoubleClick(const QPoint& pos) const
{
    QWidget* viewport = m_page->List()->viewport();
    // A whole click comes first because the list answers it on its own: on a delete cell it
    // already asks the question before the double click is handled.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, pos);
    // Ends the second press, so that no button is left held down in the viewport.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, pos);
}

void TestNovelListPage::columnsAndLayout()
{
    MakePage();
    CActionListCtrl* list = m_page->List();
    const QStringList titles = {"小说名称", "编辑小说", "删除小说", "标记", "创建时间", "修改时间"};
    const QList<int> widths = {250, 80, 80, 40, 80, 80};
    QCOMPARE(list->model()->columnCount(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(list->model()->headerData(i, Qt::Horizontal).toString(), titles[i]);
        QCOMPARE(list->horizontalHeader()->sectionSize(i), widths[i]);
    }
    QCOMPARE(list->ColumnCount(), 6);
    QCOMPARE(list->DrawingStyle(), int(CActionListCtrl::ActionStyle));
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(m_page->Index().Count(), 4);
    QCOMPARE(list->model()->data(list->model()->index(1, 0)).toString(), kNames[1]);
    // The fourth column, 标记, shows the novel's id.
    QCOMPARE(list->model()->data(list->model()->index(1, 3)).toString(), kIds[1]);

    const struct {
        const char* text;
        int x;
    } buttons[] = {{"新建小说", 5}, {"编辑小说", 95}, {"小说备份", 185}, {"删除小说", 275}};
    // Each button is 80 wide with a gap of 10, so the left edges go up by 90: 5, 95, 185, 275.
    for (const auto& b : buttons) {
        CSkinButton* button = Button(QString::fromUtf8(b.text));
        QVERIFY2(button, b.text);
        QCOMPARE(button->geometry(), QRect(b.x, 5, 80, 22));
    }
    // QRect takes both corners as inside, hence the extra 1. At 800 by 400 the list reaches from
    // (5, 32) to (794, 394), which leaves a margin of 5 at the right and bottom. Its top is 5 + 22
    // + 5.
    QCOMPARE(list->geometry(), QRect(QPoint(5, 32), QPoint(800 - 5 - 1, 400 - 5 - 1)));
    // The page's light grey shows right of the buttons and between them and the list.
    const QImage look = m_page->grab().toImage();
    // x 500 lies right of the last button, which ends before 355; x 90 falls in the gap from 85 to
    // 94 between the first two; y 29 lies between the buttons' last line, 26, and the list's
    // first, 32.
    QCOMPARE(look.pixel(500, 15), qRgb(240, 240, 240));
    QCOMPARE(look.pixel(90, 15), qRgb(240, 240, 240));
    QCOMPARE(look.pixel(400, 29), qRgb(240, 240, 240));
    m_page->resize(600, 300);
    // Retried, since the list may be laid out only after the resize event is handled. The far
    // corner should then be (594, 294).
    QTRY_COMPARE(list->geometry(), QRect(QPoint(5, 32), QPoint(600 - 5 - 1, 300 - 5 - 1)));
}

// 新建小说 is left out because it needs no selection; newNovelCommand covers it.
void TestNovelListPage::buttonsWithoutSelection_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("edit") << "编辑小说"
                          << "请从列表中选择要编辑的小说";
    QTest::newRow("delete") << "删除小说"
                            << "请从列表中选择要删除的小说";
    QTest::newRow("backup") << "小说备份"
                            << "请从列表中选择要备份的小说";
}

void TestNovelListPage::buttonsWithoutSelection()
{
    QFETCH(QString, button);
    QFETCH(QString, message);
    MakePage();
    // Taken after the page has loaded, so a difference later could only come from the button.
    const QByteArray before = TestFiles::Bytes(IndexPath());
    MessageBoxAnswerer boxes;
    Button(button)->click();
    // Compared without waiting: the message must have been shown and closed before click()
    // returns.
    QCOMPARE(boxes.texts, QStringList{message});
    QVERIFY(m_host->commands.isEmpty());
    QCOMPARE(m_page->Index().Count(), 4);
    QCOMPARE(TestFiles::Bytes(IndexPath()), before);
}

void TestNovelListPage::editButtonEditsUpperSelectedRow()
{
    MakePage();
    // Row 3 is selected first, so a page that took the first selected row would send the wrong id.
    Select({3, 1});
    Button(QStringLiteral("编辑小说"))->click();
    // The command is the word edit, the novel's id and two empty fields, parted by tabs.
    QCOMPARE(m_host->commands, QStringList{"edit\t" + kIds[1] + "\t\t"});
    QVERIFY(m_host->activated.isEmpty());
}

void TestNovelListPage::editOfOpenNovelBringsItForward()
{
    MakePage();
    OpenNovelPanel other(kIds[0]);
    OpenNovelPanel open(kIds[2]);
    OpenNovelPanel second(kIds[2]);
    // The list stands for the tab order. The editor of another novel comes first to show that it
    // is passed over, and the two for the same novel show that the search ends at the first match.
    m_host->editors = {&other, &open, &second};
    Select({2});
    Button(QStringLiteral("编辑小说"))->click();
    // The first editor of that novel, in tab order, comes forward; no page is opened.
    QVERIFY(m_host->commands.isEmpty());
    QCOMPARE(m_host->activated.size(), 1);
    QVERIFY(m_host->activated[0] == &open);

    // An id that merely begins like an open one is another novel.
    OpenNovelPanel prefix(kIds[3].left(kIds[3].size() - 1));
    m_host->editors = {&prefix};
    Select({3});
    Button(QStringLiteral("编辑小说"))->click();
    QCOMPARE(m_host->commands, QStringList{"edit\t" + kIds[3] + "\t\t"});
    // Still 1 from the first half: the near match brought nothing forward.
    QCOMPARE(m_host->activated.size(), 1);
}

void TestNovelListPage::editOfUnusableNovelTells()
{
    // The novel's folder is a link to another novel's: no editor page is opened over it.
    CNovelStore store(m_folder);
    // NovelFolder ends in a slash; without it the path names the entry itself, which is what
    // removing and linking need.
    const QString folder = store.NovelFolder(kIds[2]).chopped(1);
    // The real folder has to go first, because a link cannot be made where the name is already
    // taken.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QFile::link(store.NovelFolder(kIds[0]).chopped(1), folder));
    MakePage();
    MessageBoxAnswerer boxes;
    QTest::mouseClick(m_page->List()->viewport(), Qt::LeftButton, {}, CellCentre(2, 1));
    // Clicks on cells are handled later from the event loop, so the message has to be waited for.
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("打开小说失败")), qPrintable(boxes.texts[0]));
    QVERIFY(m_host->commands.isEmpty());
}

void TestNovelListPage::newNovelCommand()
{
    MakePage();
    Select({0});
    Button(QStringLiteral("新建小说"))->click();
    // The four fields after the word new hold one space each and nothing of the selected row. The
    // row count stays the same, since pressing the button alone adds no novel.
    QCOMPARE(m_host->commands, QStringList{"new\t \t \t \t"});
    QCOMPARE(m_page->Index().Count(), 4);
}

void TestNovelListPage::deleteCellAsksAboutItsRow()
{
    MakePage();
    const QByteArray before = TestFiles::Bytes(IndexPath());
    Select({0});
    MessageBoxAnswerer boxes({QMessageBox::No});
    // Row 0 is selected but row 2 is clicked, so the question must name the clicked row and not
    // the selected one.
    QTest::mouseClick(m_page->List()->viewport(), Qt::LeftButton, {}, CellCentre(2, 2));
    QTRY_COMPARE(boxes.texts, QStringList{"你是否确定删除小说《" + kNames[2] + "》?"});
    // No changes nothing.
    QCOMPARE(m_page->Index().Count(), 4);
    QCOMPARE(TestFiles::Bytes(IndexPath()), before);
    QVERIFY(QFileInfo(CNovelStore(m_folder).NovelFolder(kIds[2])).isDir());
    QVERIFY(m_host->commands.isEmpty());
}

void TestNovelListPage::deleteYesRemovesFolderAndRow()
{
    MakePage();
    CNovelStore store(m_folder);
    // One answer for each of the two deletions below, used in turn.
    MessageBoxAnswerer boxes({QMessageBox::Yes, QMessageBox::Yes});
    // The button acts on the upper selected row.
    Select({3, 1});
    Button(QStringLiteral("删除小说"))->click();
    QCOMPARE(boxes.texts, QStringList{"你是否确定删除小说《" + kNames[1] + "》?"});
    QCOMPARE(m_page->Index().Count(), 3);
    QVERIFY(!QFileInfo::exists(store.NovelFolder(kIds[1])));
    // The other rows are written back as they were read.
    QCOMPARE(TestFiles::Bytes(IndexPath()), IndexLine(0) + IndexLine(2) + IndexLine(3));

    // A click on the delete cell of the last row, then Yes.
    QTest::mouseClick(m_page->List()->viewport(), Qt::LeftButton, {}, CellCentre(2, 2));
    // The row goes only after the queued click and its question, so once the count is 2 the
    // question can be checked without waiting.
    QTRY_COMPARE(m_page->Index().Count(), 2);
    QCOMPARE(boxes.texts.last(), "你是否确定删除小说《" + kNames[3] + "》?");
    QVERIFY(!QFileInfo::exists(store.NovelFolder(kIds[3])));
    QVERIFY(QFileInfo(store.NovelFolder(kIds[0])).isDir());
    QCOMPARE(TestFiles::Bytes(IndexPath()), IndexLine(0) + IndexLine(2));
    QVERIFY(m_host->commands.isEmpty());
}

void TestNovelListPage::deleteRowWithoutFolder_data()
{
    QTest::addColumn<QByteArray>("id");
    // A row whose folder is gone, and rows of a hand-edited index whose id names no folder the
    // program could have made: nothing on disk to keep, so the row goes.
    QTest::newRow("folder gone") << QByteArray("2014-5-3-9-7-21-9");
    // Joined to the xsdata path, this id would lead out of that folder; the listing compared at
    // the end shows that nothing inside it was touched.
    QTest::newRow("malformed id") << QByteArray("../2014-5-3");
    QTest::newRow("empty id") << QByteArray();
}

void TestNovelListPage::deleteRowWithoutFolder()
{
    QFETCH(QByteArray, id);
    const QByteArray broken =
        TestFiles::Gbk("残缺的书") + '\t' + id + "\t2014-05-03 09:07:21\t2014-05-04 10:00:00\t\r\n";
    const QByteArray others = IndexLine(0) + IndexLine(1) + IndexLine(2) + IndexLine(3);
    // The broken row stands between good ones, so the byte comparison shows that exactly this row
    // is cut out and its neighbours stay whole.
    QVERIFY(TestFiles::Put(IndexPath(),
                           IndexLine(0) + broken + IndexLine(1) + IndexLine(2) + IndexLine(3)));
    MakePage();
    QCOMPARE(m_page->Index().Count(), 5);
    // The names in xsdata must be the same after the deletion: no novel folder gone and no
    // leftover file added.
    const QStringList before =
        QDir(m_folder + "xsdata").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    MessageBoxAnswerer boxes({QMessageBox::Yes});
    Select({1});
    Button(QStringLiteral("删除小说"))->click();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("你是否确定删除小说《残缺的书》?")});
    QCOMPARE(m_page->Index().Count(), 4);
    QCOMPARE(TestFiles::Bytes(IndexPath()), others);
    QCOMPARE(QDir(m_folder + "xsdata").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestNovelListPage::rowsSharingAnIdAreTold()
{
    // A hand-edited index names the first novel's folder twice, under another name below.
    const QByteArray twin = TestFiles::Gbk("同号的书") + '\t' + kIds[0].toLatin1() +
                            "\t2014-05-03 09:07:21\t2014-05-04 10:00:00\t\r\n";
    QVERIFY(TestFiles::Put(IndexPath(), IndexLine(0) + IndexLine(1) + twin + IndexLine(2)));
    MakePage();
    MessageBoxAnswerer boxes({QMessageBox::Yes});
    QTest::mouseClick(m_page->List()->viewport(), Qt::LeftButton, {}, CellCentre(2, 2));
    QTRY_COMPARE(boxes.texts, QStringList{QStringLiteral("你是否确定删除小说《同号的书》?")});
    // The question is recorded before the row is removed, so the removal needs a wait of its own.
    QTRY_COMPARE(m_page->Index().Count(), 3);
    // The clicked row went; the folder stays, since the first row still names it.
    QCOMPARE(TestFiles::Bytes(IndexPath()), IndexLine(0) + IndexLine(1) + IndexLine(2));
    QVERIFY(QFileInfo(CNovelStore(m_folder).NovelFolder(kIds[0])).isDir());
}

void TestNovelListPage::clicksOnCells()
{
    MakePage();
    MessageBoxAnswerer boxes;
    QWidget* viewport = m_page->List()->viewport();
    // Name, mask and date cells and the empty space below the rows do nothing.
    for (int column : {0, 3, 4, 5})
        QTest::mouseClick(viewport, Qt::LeftButton, {}, CellCentre(1, column));
    // With rows 20 pixels high the four rows end at 80, so y 110 is empty viewport.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(100, 4 * 20 + 30));
    // The list's clicks arrive queued.
    QCoreApplication::processEvents();
    QVERIFY(m_host->commands.isEmpty());
    // The edit cell of a row that is not selected edits that row.
    Select({0});
    QTest::mouseClick(viewport, Qt::LeftButton, {}, CellCentre(2, 1));
    QTRY_COMPARE(m_host->commands, QStringList{"edit\t" + kIds[2] + "\t\t"});
    // A double click on any cell edits the row.
    m_host->commands.clear();
    // Column 4 is a date cell, where a single click does nothing, so the command can only come
    // from the double click.
    DoubleClick(CellCentre(3, 4));
    QTRY_COMPARE(m_host->commands, QStringList{"edit\t" + kIds[3] + "\t\t"});
    // Gives a second, unwanted command the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(m_host->commands.size(), 1);
    QVERIFY(boxes.texts.isEmpty());
}

void TestNovelListPage::doubleClickOnDeleteCellAsksThenEdits()
{
    MakePage();
    // The answer is No so that the row is still there for the double click to edit.
    MessageBoxAnswerer boxes({QMessageBox::No});
    DoubleClick(CellCentre(1, 2));
    QTRY_COMPARE(m_host->commands, QStringList{"edit\t" + kIds[1] + "\t\t"});
    QCOMPARE(boxes.texts, QStringList{"你是否确定删除小说《" + kNames[1] + "》?"});
    QCOMPARE(m_page->Index().Count(), 4);
}

void TestNovelListPage::enterAndEscAreSwallowed()
{
    // In a dialog, Esc would reject it and Enter would press its default button.
    QDialog dialog;
    auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setDefault(true);
    // The dialog is the parent and deletes the page, so m_page stays out of it.
    auto* page = new CNovelListPage(m_folder, m_host.get(), &dialog);
    page->setGeometry(0, 30, 700, 300);
    dialog.resize(700, 330);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    page->InitNovelList();
    QSignalSpy finished(&dialog, &QDialog::finished);
    // Return and the keypad's Enter are separate keys in Qt. A key the page ignored would pass on
    // to its parent, the dialog, and close it.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(page, key);
    QVERIFY(dialog.isVisible());
    QCOMPARE(finished.count(), 0);
    QVERIFY(m_host->commands.isEmpty());
}

void TestNovelListPage::backupAddsRowAndCopy()
{
    MakePage();
    CNovelStore store(m_folder);
    Select({2, 1});
    MessageBoxAnswerer boxes;
    // The backup's name carries the minute it was made in. Times from before and after the run
    // allow for the minute changing meanwhile, so either name is accepted.
    const QDateTime before = QDateTime::currentDateTime();
    Button(QStringLiteral("小说备份"))->click();
    // The copying runs in the background, and neither the files nor the new row may be checked
    // until it has ended.
    QTRY_VERIFY(!m_page->BackupWork()->IsRunning());
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(m_page->Index().Count(), 5);
    const NovelRecord row = m_page->Index().Record(4);
    const QStringList names = {NovelBackup::BackupName(kNames[1], before),
                               NovelBackup::BackupName(kNames[1], after)};
    QVERIFY2(names.contains(row.Name()), qPrintable(row.Name()));
    QVERIFY(QRegularExpression(
                QStringLiteral("^雪中悍刀行\\(备份\\d{4}年\\d\\d月\\d\\d日\\d\\d时\\d\\d分\\)$"))
                .match(row.Name())
                .hasMatch());
    QVERIFY(!kIds.contains(row.Id()));
    QCOMPARE(row.Created(), row.Modified());
    // Every file of the novel, copied byte for byte.
    const QDir source(store.NovelFolder(kIds[1]));
    const QDir copy(store.NovelFolder(row.Id()));
    const QStringList files = source.entryList(QDir::Files);
    // Also keeps the comparisons below from passing on two empty folders.
    QCOMPARE(files.size(), 9);
    QCOMPARE(copy.entryList(QDir::Files), files);
    for (const QString& file : files)
        QCOMPARE(TestFiles::Bytes(copy.filePath(file)), TestFiles::Bytes(source.filePath(file)));
    // The index on disk has the row.
    CNovelIndex reloaded(IndexPath());
    QVERIFY(reloaded.LoadNovelIndex().ok);
    QCOMPARE(reloaded.Count(), 5);
    QCOMPARE(reloaded.Record(4).Id(), row.Id());
    QCOMPARE(reloaded.Record(4).Name(), row.Name());
}

void TestNovelListPage::failedBackupAddsNoRow()
{
    // The page loads the good index first; only writing it back fails later.
    MakePage();
    // The index cannot be replaced: a folder stands where the file was (this stops root too).
    QVERIFY(QFile::remove(IndexPath()));
    // The subfolder keeps xs.ini from being an empty folder, which could be removed to make room
    // for the new file.
    QVERIFY(QDir().mkpath(IndexPath() + QStringLiteral("/keep")));
    Select({0});
    MessageBoxAnswerer boxes;
    Button(QStringLiteral("小说备份"))->click();
    QTRY_VERIFY(!m_page->BackupWork()->IsRunning());
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("小说备份失败")), qPrintable(boxes.texts[0]));
    QCOMPARE(m_page->Index().Count(), 4);
    QStringList folders =
        QDir(m_folder + QStringLiteral("xsdata")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Here xs.ini is itself a folder and would show up in the listing. What remains must equal
    // kIds, so the folder made for the copy has been removed again.
    folders.removeOne(QStringLiteral("xs.ini"));
    QCOMPARE(folders, kIds);
}

void TestNovelListPage::unreadableIndexRefusesWrites()
{
    // A folder in the index's place cannot be read, whoever runs the program.
    QVERIFY(QFile::remove(IndexPath()));
    QVERIFY(QDir().mkpath(IndexPath()));
    MessageBoxAnswerer boxes({QMessageBox::Yes});
    MakePage();
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("小说列表失败")), qPrintable(boxes.texts[0]));
    QCOMPARE(m_page->Index().Count(), 0);
    // Later writes are refused with the reason, and nothing is written.
    const FileResult added = m_page->AddNovelRow(QStringLiteral("新书"), "2015-1-1-1-1-1-1");
    QVERIFY(!added.ok);
    QVERIFY(!added.message.isEmpty());
    QVERIFY(QFileInfo(IndexPath()).isDir());
    // Nor may a temporary file be left inside.
    QVERIFY(QDir(IndexPath()).isEmpty());
}

// Supplies main with the QApplication that widgets need. The moc include after it is required
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestNovelListPage)
#include "tst_novellistpage.moc"
