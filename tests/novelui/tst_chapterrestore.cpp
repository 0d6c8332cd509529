// 删除章节 on a real editor page keeps the chapter's last text in its history, and 历史版本
// lists the deleted chapters and puts one back at its old place, or at the end when that place
// is gone; a chapter whose text cannot be kept is not deleted.
#include "EditPageControls.h"
#include "NovelPageFixtures.h"
#include "base/TextCodec.h"
#include "controls/SkinButton.h"
#include "novel/ChapterHistory.h"
#include "novel/ChapterItem.h"
#include "novelui/ChapterEditor.h"
#include "novelui/ChapterHistoryDlg.h"
#include "novelui/ChapterListBox.h"
#include "novelui/NovelEditPage.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace EditPageControls;

namespace
{

// Runs act on the 历史版本 dialog once it is open, then closes it if act left it open.
class HistoryDialogDriver : public QObject
{
public:
    explicit HistoryDialogDriver(std::function<void(CChapterHistoryDlg*)> act)
        : m_act(std::move(act))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<CChapterHistoryDlg*>(w);
                if (!dialog || !dialog->isVisible() || m_done)
                    continue;
                m_done = true;
                m_act(dialog);
                if (dialog->isVisible())
                    dialog->reject();
            }
        });
        m_timer.start(20);
    }
    bool Done() const { return m_done; }

private:
    std::function<void(CChapterHistoryDlg*)> m_act;
    QTimer m_timer;
    bool m_done = false;
};

void Type(QPlainTextEdit* box, const QString& text)
{
    box->moveCursor(QTextCursor::End);
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

} // namespace

class TestChapterRestore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deletedChapterComesBackAtItsPlace();
    void restoreGoesToTheEndWhenItsPlaceIsGone();
    void restoreWithNoChapterLeft();
    void chapterWhoseTextCannotBeKeptIsNotDeleted();

private:
    // A new novel with chapters named 甲, 乙, 丙 ... holding texts 甲文, 乙文 ..., saved.
    CNovelEditPage* NovelWith(const QStringList& names);
    void Delete(CNovelEditPage* page, int row);
    QString ChapterFile(const CNovelEditPage* page, const QString& chapterId) const
    {
        return m_home + QStringLiteral("xsdata/") + page->NovelId() + QStringLiteral("/sec_") +
               chapterId + QStringLiteral(".ini");
    }
    QByteArray ListFile(const CNovelEditPage* page) const
    {
        return TestFiles::Bytes(m_home + QStringLiteral("xsdata/") + page->NovelId() +
                                QStringLiteral("/sectionlist.ini"));
    }
    QList<DeletedChapter> Deleted(const CNovelEditPage* page) const
    {
        return CChapterHistory(m_home).DeletedChapters(page->NovelId());
    }

    QTemporaryDir* m_dir = nullptr;
    QString m_home;
    ListedPageHost* m_host = nullptr;
    QList<CNovelEditPage*> m_pages;
};

void TestChapterRestore::init()
{
    m_dir = new QTemporaryDir;
    m_home = m_dir->path() + u'/';
    QDir().mkpath(m_home + QStringLiteral("data"));
    m_host = new ListedPageHost(m_home);
}

void TestChapterRestore::cleanup()
{
    qDeleteAll(m_pages);
    m_pages.clear();
    delete m_host;
    delete m_dir;
}

CNovelEditPage* TestChapterRestore::NovelWith(const QStringList& names)
{
    CNovelEditPage* page = NovelPageWith(m_home, m_host, names);
    if (page)
        m_pages.append(page);
    return page;
}

void TestChapterRestore::Delete(CNovelEditPage* page, int row)
{
    ChapterList(page)->Select(row);
    page->Chapters()->ChangeChapter();
    Button(page, "deleteChapterButton")->click();
}

void TestChapterRestore::deletedChapterComesBackAtItsPlace()
{
    CNovelEditPage* page =
        NovelWith({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    QVERIFY(page);
    CChapterListBox* list = ChapterList(page);
    const QString second = ChapterItem::Id(list->Item(1));
    ChapterList(page)->Select(1);
    page->Chapters()->ChangeChapter();
    // Typed and never saved: the last text the writer saw.
    Type(ChapterText(page), QStringLiteral("\n未存的一段"));
    Button(page, "deleteChapterButton")->click();
    // Deleted as before: no question, the file gone, the chapter before it shown.
    QVERIFY(!QFile::exists(ChapterFile(page, second)));
    QCOMPARE(ChapterNames(list), (QStringList{QStringLiteral("甲"), QStringLiteral("丙")}));
    QCOMPARE(ChapterNameBox(page)->text(), QStringLiteral("甲"));

    const QList<DeletedChapter> deleted = Deleted(page);
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted[0].chapterId, second);
    QCOMPARE(deleted[0].name, QStringLiteral("乙"));
    QCOMPARE(deleted[0].row, 1);

    // The chapter list's menu offers 历史版本; the dialog lists the chapter and puts it back.
    QStringList entries;
    QTimer::singleShot(50, this, [&entries] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                entries.append(action->text());
            menu->close();
        }
    });
    emit list->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(entries,
             (QStringList{QStringLiteral("历史版本..."), QString(),
                          QStringLiteral("拆分本章（在光标处）"), QStringLiteral("与下一章合并"),
                          QStringLiteral("本章目标字数…")}));
    QString shownText;
    const int editsBefore = page->EditCount();
    HistoryDialogDriver driver([&](CChapterHistoryDlg* dialog) {
        QCOMPARE(dialog->Tabs()->count(), 2);
        QCOMPARE(dialog->DeletedList()->count(), 1);
        QVERIFY(dialog->DeletedList()->item(0)->text().startsWith(QStringLiteral("乙\n")));
        shownText = dialog->DeletedText()->toPlainText();
        dialog->RestoreDeletedButton()->click();
    });
    page->ShowHistoryDialog();
    QVERIFY(driver.Done());
    QCOMPARE(shownText, QStringLiteral("乙文\n未存的一段"));

    // Back between 甲 and 丙, under its own id, written at once and shown in the editor.
    QCOMPARE(ChapterNames(list),
             (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    QCOMPARE(ChapterItem::Id(list->Item(1)), second);
    QCOMPARE(list->Selected(), 1);
    QCOMPARE(page->Chapters()->CurrentId(), second);
    QCOMPARE(ChapterText(page)->toPlainText(), QStringLiteral("乙文\n未存的一段"));
    QVERIFY(ChapterText(page)->isEnabled());
    QCOMPARE(TestFiles::Bytes(ChapterFile(page, second)),
             TextCodec::Encode(QStringLiteral("乙\r\n乙文\r\n未存的一段")));
    QCOMPARE(ListFile(page), TextCodec::Encode(list->Items().join(QStringLiteral("\r\n")) +
                                               QStringLiteral("\r\n")));
    // Written at once, as an added chapter is: no more unsaved edits than before.
    QCOMPARE(page->EditCount(), editsBefore);
    // No longer offered as deleted.
    QVERIFY(Deleted(page).isEmpty());
}

void TestChapterRestore::restoreGoesToTheEndWhenItsPlaceIsGone()
{
    CNovelEditPage* page = NovelWith(
        {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")});
    QVERIFY(page);
    CChapterListBox* list = ChapterList(page);
    Delete(page, 1); // 乙, between 甲 and 丙
    Delete(page, 0); // 甲
    Delete(page, 0); // 丙
    QCOMPARE(ChapterNames(list), QStringList{QStringLiteral("丁")});
    const QList<DeletedChapter> deleted = Deleted(page);
    QCOMPARE(deleted.size(), 3);
    // 乙's neighbours are both gone: it goes to the end.
    const auto second = std::find_if(deleted.begin(), deleted.end(), [](const DeletedChapter& c) {
        return c.name == QStringLiteral("乙");
    });
    QVERIFY(second != deleted.end());
    QCOMPARE(second->row, 1);
    HistoryDialogDriver driver([&](CChapterHistoryDlg* dialog) {
        QCOMPARE(dialog->DeletedList()->count(), 3);
        for (int row = 0; row < dialog->DeletedList()->count(); ++row) {
            if (dialog->DeletedList()->item(row)->text().startsWith(QStringLiteral("乙\n")))
                dialog->DeletedList()->setCurrentRow(row);
        }
        dialog->RestoreDeletedButton()->click();
    });
    page->ShowHistoryDialog();
    QVERIFY(driver.Done());
    QCOMPARE(ChapterNames(list), (QStringList{QStringLiteral("丁"), QStringLiteral("乙")}));
    QCOMPARE(ChapterText(page)->toPlainText(), QStringLiteral("乙文"));
    // 丙 stood before 丁, which is still there: it goes back before it.
    HistoryDialogDriver again([&](CChapterHistoryDlg* dialog) {
        QCOMPARE(dialog->DeletedList()->count(), 2);
        for (int row = 0; row < dialog->DeletedList()->count(); ++row) {
            if (dialog->DeletedList()->item(row)->text().startsWith(QStringLiteral("丙\n")))
                QVERIFY(dialog->RestoreDeleted(row));
        }
    });
    page->ShowHistoryDialog();
    QVERIFY(again.Done());
    QCOMPARE(ChapterNames(list),
             (QStringList{QStringLiteral("丙"), QStringLiteral("丁"), QStringLiteral("乙")}));
    QCOMPARE(Deleted(page).size(), 1);
}

void TestChapterRestore::restoreWithNoChapterLeft()
{
    CNovelEditPage* page = NovelWith({QStringLiteral("甲")});
    QVERIFY(page);
    const QString id = page->Chapters()->CurrentId();
    Button(page, "deleteChapterButton")->click();
    QCOMPARE(ChapterList(page)->Count(), 0);
    QVERIFY(!ChapterText(page)->isEnabled());
    HistoryDialogDriver driver([&](CChapterHistoryDlg* dialog) {
        // With no chapter open, the dialog opens on the deleted chapters.
        QCOMPARE(dialog->Tabs()->currentIndex(), 1);
        QVERIFY(!dialog->RestoreButton()->isEnabled());
        QVERIFY(dialog->RestoreDeleted(0));
    });
    page->ShowHistoryDialog();
    QVERIFY(driver.Done());
    QCOMPARE(ChapterNames(ChapterList(page)), QStringList{QStringLiteral("甲")});
    QCOMPARE(page->Chapters()->CurrentId(), id);
    QVERIFY(ChapterText(page)->isEnabled());
    QCOMPARE(ChapterText(page)->toPlainText(), QStringLiteral("甲文"));

    // Its id taken meanwhile by a chapter of the same id (a hand-made file): a new id is made,
    // and nothing is written over the chapter that has it.
    Button(page, "deleteChapterButton")->click();
    QVERIFY(TestFiles::Put(ChapterFile(page, id), TextCodec::Encode(QStringLiteral("别\r\n别的"))));
    HistoryDialogDriver taken(
        [](CChapterHistoryDlg* dialog) { QVERIFY(dialog->RestoreDeleted(0)); });
    page->ShowHistoryDialog();
    QVERIFY(taken.Done());
    QCOMPARE(ChapterList(page)->Count(), 1);
    QVERIFY(page->Chapters()->CurrentId() != id);
    QCOMPARE(ChapterText(page)->toPlainText(), QStringLiteral("甲文"));
    QCOMPARE(TestFiles::Bytes(ChapterFile(page, id)),
             TextCodec::Encode(QStringLiteral("别\r\n别的")));
}

void TestChapterRestore::chapterWhoseTextCannotBeKeptIsNotDeleted()
{
    CNovelEditPage* page = NovelWith({QStringLiteral("甲"), QStringLiteral("乙")});
    QVERIFY(page);
    const QString id = page->Chapters()->CurrentId();
    // The novel's history folder is a link to a folder elsewhere.
    const QString elsewhere = m_home + QStringLiteral("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    const QString history = m_home + QStringLiteral("data/history/") + page->NovelId();
    QVERIFY(QDir(history).removeRecursively());
    QVERIFY(QDir().mkpath(m_home + QStringLiteral("data/history")));
    QVERIFY(QFile::link(elsewhere, history));
    MessageBoxAnswerer answerer;
    Button(page, "deleteChapterButton")->click();
    QTRY_COMPARE(answerer.texts.size(), 1);
    QVERIFY2(answerer.texts[0].contains(QStringLiteral("章节未删除")),
             qPrintable(answerer.texts[0]));
    QVERIFY(answerer.texts[0].contains(QStringLiteral("符号链接")));
    QCOMPARE(ChapterList(page)->Count(), 2);
    QVERIFY(QFile::exists(ChapterFile(page, id)));
    QVERIFY(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // The dialog says why it shows nothing, rather than looking empty.
    HistoryDialogDriver driver([](CChapterHistoryDlg* dialog) {
        QVERIFY(dialog->VersionList()->item(0)->text().contains(QStringLiteral("符号链接")));
        QVERIFY(dialog->DeletedList()->item(0)->text().contains(QStringLiteral("符号链接")));
        QVERIFY(!dialog->RestoreDeletedButton()->isEnabled());
    });
    page->ShowHistoryDialog();
    QVERIFY(driver.Done());
}

QTEST_MAIN(TestChapterRestore)
#include "tst_chapterrestore.moc"
