// The writer's tools on real editor pages and files: the crash journal kept while typing and
// cleared by a save or a close, the restore offer at start, chapter history with its dialog, and
// search and replace across the novel with one undo step.
#include "EditPageControls.h"
#include "base/TextCodec.h"
#include "novel/ChapterHistory.h"
#include "novel/ChapterItem.h"
#include "novel/CrashJournal.h"
#include "novel/JournalKeeper.h"
#include "novelui/ChapterEditor.h"
#include "novelui/ChapterHistoryDlg.h"
#include "novelui/ChapterListBox.h"
#include "novelui/ChapterStatusLine.h"
#include "novelui/JournalRestore.h"
#include "novelui/NotesDlg.h"
#include "novelui/NotesWindows.h"
#include "novelui/NovelEditPage.h"
#include "novelui/PageHost.h"
#include "novelui/SearchReplaceDlg.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

using namespace EditPageControls;

namespace
{

// The pages around the editors: editor pages are real and kept here, as tabs would keep them.
class PagesHost : public IPageHost
{
public:
    PagesHost(const QString& home, CNotesWindows* notes) : m_home(home), m_notes(notes) {}
    ~PagesHost() override { qDeleteAll(pages); }

    IEditPanel* OpenEditorPage(const QString& command) override
    {
        auto* page = new CNovelEditPage(m_home, this, m_notes, nullptr);
        page->resize(900, 600);
        page->show();
        pages.append(page);
        page->HandleCommand(command);
        page->Journal()->SetPauseMs(20);
        return page;
    }
    bool ShowWebPage(const QString&) override { return true; }
    QList<IEditPanel*> EditPanels() const override
    {
        QList<IEditPanel*> panels;
        for (CNovelEditPage* page : pages)
            panels.append(page);
        return panels;
    }
    void ActivateEditPanel(const IEditPanel*) override {}
    IListPanel* MainListPanel() const override { return nullptr; }
    void PanelTitleChanged(const IEditPanel*) override {}
    QWidget* DialogParent() const override { return nullptr; }

    QList<CNovelEditPage*> pages;

private:
    QString m_home;
    CNotesWindows* m_notes;
};

// Answers each message box that opens while it lives and keeps its text.
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer) : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts.append(box->text());
            if (QAbstractButton* button = box->button(m_answer))
                button->click();
            else
                box->reject();
        });
        m_timer.start(10);
    }
    QStringList texts;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

// Typed at the end of the text, as a writer going on would.
void Type(QPlainTextEdit* box, const QString& text)
{
    box->moveCursor(QTextCursor::End);
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

} // namespace

class TestWriterTools : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void journalFollowsTypingSavesAndClose();
    void notesWindowIsJournaledToo();
    void unwritableJournalIsToldOnce();
    void restoreOffer_data();
    void restoreOffer();
    void historyDialogShowsAndRestores();
    void searchOpensMatchesAndReplacesInOneStep();
    void searchListShowsEachMatchOfALongParagraph();
    void searchOpensANotebookAtItsMatch();
    void textMenuAndShortcutOpenTheTools();

private:
    CNovelEditPage* NewNovel();
    QStringList JournalFiles() const
    {
        return QDir(m_home + QStringLiteral("data/journal")).entryList(QDir::Files);
    }
    QString ChapterFile(CNovelEditPage* page) const
    {
        return m_home + QStringLiteral("xsdata/") + page->NovelId() + QStringLiteral("/sec_") +
               page->Chapters()->CurrentId() + QStringLiteral(".ini");
    }

    QTemporaryDir* m_dir = nullptr;
    QString m_home;
    CNotesWindows* m_notes = nullptr;
    PagesHost* m_host = nullptr;
};

void TestWriterTools::init()
{
    m_dir = new QTemporaryDir;
    m_home = m_dir->path() + u'/';
    QDir().mkpath(m_home + QStringLiteral("data"));
    m_notes = new CNotesWindows(m_home, nullptr);
    m_host = new PagesHost(m_home, m_notes);
}

void TestWriterTools::cleanup()
{
    delete m_host;
    delete m_notes;
    delete m_dir;
}

CNovelEditPage* TestWriterTools::NewNovel()
{
    return static_cast<CNovelEditPage*>(m_host->OpenEditorPage(QStringLiteral("new\t \t \t \t")));
}

void TestWriterTools::journalFollowsTypingSavesAndClose()
{
    CNovelEditPage* page = NewNovel();
    QVERIFY(JournalFiles().isEmpty());
    Type(ChapterText(page), QStringLiteral("乗风"));
    // Not on the keystroke: only once typing has paused.
    QVERIFY(JournalFiles().isEmpty());
    QVERIFY(page->Journal()->IsPending());
    QTRY_COMPARE(JournalFiles().size(), 1);
    const QList<JournalEntry> entries = CCrashJournal(m_home).ReadAll();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].novelId, page->NovelId());
    QCOMPARE(entries[0].chapterId, page->Chapters()->CurrentId());
    QCOMPARE(entries[0].text, QStringLiteral("编写章节内容乗风"));
    // The chapter file is the writer's: the journal never touched it.
    QCOMPARE(TestFiles::Bytes(ChapterFile(page)),
             TextCodec::Encode(QStringLiteral("第1章 输入章节名称\r\n编写章节内容")));

    QVERIFY(page->SaveNovel());
    QVERIFY(JournalFiles().isEmpty());

    Type(ChapterText(page), QStringLiteral("再"));
    QTRY_COMPARE(JournalFiles().size(), 1);
    // Closing without saving (the writer said No) gives the text up, journal entry included.
    m_host->pages.removeOne(page);
    delete page;
    QVERIFY(JournalFiles().isEmpty());
}

void TestWriterTools::unwritableJournalIsToldOnce()
{
    // A file where the journal's folder should be: nothing can be kept for a crash.
    QVERIFY(TestFiles::Put(m_home + QStringLiteral("data/journal"), "not a folder"));
    CNovelEditPage* page = NewNovel();
    auto* status = page->findChild<CChapterStatusLine*>();
    QVERIFY(status);
    Type(ChapterText(page), QStringLiteral("乗风"));
    QTRY_VERIFY(status->text().contains(QStringLiteral("崩溃")));
    QVERIFY(status->toolTip().contains(QStringLiteral("data/journal")));
    // The figures go on beside it.
    QVERIFY(status->text().contains(QStringLiteral("本章节共")));
    QCOMPARE(TestFiles::Bytes(m_home + QStringLiteral("data/journal")), QByteArray("not a folder"));
}

void TestWriterTools::notesWindowIsJournaledToo()
{
    CNovelEditPage* page = NewNovel();
    page->ShowNotebook(Notebook::Role);
    CNotesDlg* notes = m_notes->Window(Notebook::Role);
    QVERIFY(notes);
    notes->Journal()->SetPauseMs(20);
    Type(notes->Editor(), QStringLiteral("乗风，剑客"));
    QTRY_COMPARE(JournalFiles(), QStringList{page->NovelId() + QStringLiteral(".role.jnl")});
    const QList<JournalEntry> entries = CCrashJournal(m_home).ReadAll();
    QCOMPARE(int(entries[0].kind), int(JournalEntry::Kind::Notebook));
    QCOMPARE(int(entries[0].notebook), int(Notebook::Role));
    QVERIFY(entries[0].text.endsWith(QStringLiteral("乗风，剑客")));
    QVERIFY(notes->SaveNotebook());
    QVERIFY(JournalFiles().isEmpty());
}

void TestWriterTools::restoreOffer_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("restored") << true;
    QTest::newRow("given up") << false;
}

void TestWriterTools::restoreOffer()
{
    QFETCH(bool, accept);
    // A run that was killed: a novel on disk and what its windows held in the journal.
    CNovelEditPage* first = NewNovel();
    const QString id = first->NovelId();
    const QString chapterId = first->Chapters()->CurrentId();
    const QString chapterFile = ChapterFile(first);
    const QByteArray saved = TestFiles::Bytes(chapterFile);
    CCrashJournal journal(m_home);
    JournalEntry editor;
    editor.novelId = id;
    editor.type = QStringLiteral("武侠修真");
    editor.name = QStringLiteral("乗风录");
    editor.chapterId = chapterId;
    editor.chapterName = QStringLiteral("第1章 乗风");
    editor.text = QStringLiteral("编写章节内容\n未保存的一段");
    editor.written = QDateTime::currentDateTime();
    QVERIFY(journal.Write(editor));
    JournalEntry notes;
    notes.kind = JournalEntry::Kind::Notebook;
    notes.novelId = id;
    notes.notebook = Notebook::Story;
    notes.text = QStringLiteral("未保存的概述");
    notes.written = editor.written;
    QVERIFY(journal.Write(notes));
    // An entry of a novel deleted since has nowhere to go and is dropped without a question.
    JournalEntry gone = editor;
    gone.novelId = QStringLiteral("2001-1-1-1-1-1-1");
    QVERIFY(journal.Write(gone));
    m_host->pages.removeOne(first);
    first->Journal()->SetPauseMs(1000000);
    delete first;

    BoxAnswerer answers(accept ? QMessageBox::Yes : QMessageBox::No);
    const int restored = JournalRestore::Offer(m_home, m_host, m_notes);
    QCOMPARE(answers.texts.size(), 1);
    QVERIFY(answers.texts[0].contains(QStringLiteral("《乗风录》：第1章 乗风、故事概述")));
    QVERIFY(!answers.texts[0].contains(QStringLiteral("2001-1-1")));
    // Nothing is written over the novel either way.
    QCOMPARE(TestFiles::Bytes(chapterFile), saved);
    if (!accept) {
        QCOMPARE(restored, 0);
        QVERIFY(m_host->pages.isEmpty());
        QVERIFY(JournalFiles().isEmpty());
        return;
    }
    QCOMPARE(restored, 2);
    QCOMPARE(m_host->pages.size(), 1);
    CNovelEditPage* page = m_host->pages[0];
    QCOMPARE(page->NovelId(), id);
    QCOMPARE(ChapterText(page)->toPlainText(), editor.text);
    QCOMPARE(page->Name(), QStringLiteral("乗风录"));
    QCOMPARE(page->Type(), QStringLiteral("武侠修真"));
    QCOMPARE(page->Chapters()->CurrentName(), QStringLiteral("第1章 乗风"));
    QVERIFY(page->EditCount() > 0);
    QVERIFY(page->PageTitle().startsWith(u'*'));
    QCOMPARE(m_notes->Window(Notebook::Story)->Editor()->toPlainText(), notes.text);
    QVERIFY(m_notes->Window(Notebook::Story)->IsModified());
    // Still journaled until saved, so a second crash loses nothing.
    QCOMPARE(JournalFiles().size(), 2);
    // The restored text is one edit: undo gives the file's text back.
    ChapterText(page)->undo();
    QCOMPARE(ChapterText(page)->toPlainText(), QStringLiteral("编写章节内容"));
    ChapterText(page)->redo();
    QVERIFY(page->SaveNovel());
    QCOMPARE(TestFiles::Bytes(chapterFile),
             TextCodec::Encode(QStringLiteral("第1章 乗风\r\n编写章节内容\r\n未保存的一段")));
    QCOMPARE(JournalFiles(), QStringList{id + QStringLiteral(".story.jnl")});
}

void TestWriterTools::historyDialogShowsAndRestores()
{
    CNovelEditPage* page = NewNovel();
    QPlainTextEdit* box = ChapterText(page);
    box->setPlainText(QStringLiteral("第一段\n第二段"));
    QVERIFY(page->SaveNovel());
    box->setPlainText(QStringLiteral("第一段\n改过的第二段\n第三段"));
    QVERIFY(page->SaveNovel());

    CChapterHistory history(m_home);
    CChapterHistoryDlg dialog(history, page->NovelId(), page->Chapters()->CurrentId(),
                              page->Chapters()->CurrentName(), box, WordCount::Rule::NonBlank,
                              nullptr);
    QCOMPARE(dialog.VersionList()->count(), 2);
    QVERIFY(dialog.VersionList()->item(0)->text().endsWith(QStringLiteral("    6 字")));
    QVERIFY(dialog.VersionList()->item(1)->text().endsWith(QStringLiteral("    6 字")));
    // The newest version against the text in the editor.
    const QString shown = dialog.Differences()->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("－第二段")), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("＋改过的第二段")));
    QVERIFY(shown.contains(QStringLiteral("＋第三段")));

    const int before = page->EditCount();
    QVERIFY(dialog.Restore(0));
    QCOMPARE(box->toPlainText(), QStringLiteral("第一段\n第二段"));
    QVERIFY(page->EditCount() > before);
    box->undo();
    QCOMPARE(box->toPlainText(), QStringLiteral("第一段\n改过的第二段\n第三段"));

    // A chapter with no versions says so and offers no restore.
    page->Chapters()->AddChapter();
    CChapterHistoryDlg empty(history, page->NovelId(), page->Chapters()->CurrentId(),
                             page->Chapters()->CurrentName(), box, WordCount::Rule::NonBlank,
                             nullptr);
    QCOMPARE(empty.VersionList()->count(), 1);
    QVERIFY(!empty.RestoreButton()->isEnabled());
    QVERIFY(!empty.Restore(0));
}

void TestWriterTools::searchOpensMatchesAndReplacesInOneStep()
{
    CNovelEditPage* page = NewNovel();
    QPlainTextEdit* box = ChapterText(page);
    box->setPlainText(QStringLiteral("张三出门。\n张三见李四"));
    page->Chapters()->AddChapter();
    box->setPlainText(QStringLiteral("李四说：\n“张三来了”"));
    const QString second = page->Chapters()->CurrentId();
    page->Chapters()->AddChapter(); // stores the second chapter's text
    const QString third = page->Chapters()->CurrentId();
    QVERIFY(page->SaveNovel());

    CSearchReplaceDlg* dialog = page->ShowSearchDialog();
    QVERIFY(dialog);
    Control<QLineEdit>(dialog, "find")->setText(QStringLiteral("张三"));
    QVERIFY(dialog->FindAll());
    QTRY_VERIFY(!dialog->Searching());
    QTreeWidget* results = Control<QTreeWidget>(dialog, "results");
    QCOMPARE(results->topLevelItemCount(), 3);
    QCOMPARE(results->topLevelItem(0)->text(0), QStringLiteral("第1章 输入章节名称 第1行"));
    QCOMPARE(results->topLevelItem(1)->text(1), QStringLiteral("张三见李四"));
    QCOMPARE(results->topLevelItem(2)->text(0), QStringLiteral("第2章 输入章节名称 第2行"));

    // Clicking the last result opens the second chapter at the match.
    dialog->OpenResult(results->topLevelItem(2));
    QCOMPARE(page->Chapters()->CurrentId(), second);
    QCOMPARE(box->textCursor().selectedText(), QStringLiteral("张三"));
    QCOMPARE(box->textCursor().selectionStart(), 6);

    // Replace all works on the chapter in the editor, as one edit.
    dialog->OpenResult(results->topLevelItem(0));
    QVERIFY(page->Chapters()->CurrentId() != third);
    const QString original = box->toPlainText();
    Control<QLineEdit>(dialog, "replace")->setText(QStringLiteral("王五"));
    QCOMPARE(dialog->ReplaceAll(), 2);
    QTRY_VERIFY(!dialog->Searching());
    QCOMPARE(box->toPlainText(), QStringLiteral("王五出门。\n王五见李四"));
    QVERIFY(page->EditCount() > 0);
    QVERIFY(page->PageTitle().startsWith(u'*'));
    // The list now counts what is left: the second chapter's match only.
    QCOMPARE(results->topLevelItemCount(), 1);
    box->undo();
    QCOMPARE(box->toPlainText(), original);
    box->redo();
    QVERIFY(page->SaveNovel());
    QVERIFY(TestFiles::Bytes(ChapterFile(page))
                .contains(TextCodec::Encode(QStringLiteral("王五见李四"))));

    // A regular expression that does not compile is reported, not searched.
    Control<QCheckBox>(dialog, "regex")->setChecked(true);
    Control<QLineEdit>(dialog, "find")->setText(QStringLiteral("张(三"));
    QVERIFY(!dialog->FindAll());
    QVERIFY(!Control<QLabel>(dialog, "status")->text().isEmpty());
    QCOMPARE(dialog->ReplaceAll(), -1);
}

void TestWriterTools::searchListShowsEachMatchOfALongParagraph()
{
    CNovelEditPage* page = NewNovel();
    // One paragraph of 20,000 characters with 1,000 matches, each beside a number of its own.
    const auto piece = [](int i) {
        return QStringLiteral("甲%1").arg(i, 5, 10, QChar(u'0')) + QString(14, QChar(u'乙'));
    };
    QString line;
    for (int i = 0; i < 1000; ++i)
        line += piece(i);
    ChapterText(page)->setPlainText(line);

    CSearchReplaceDlg* dialog = page->ShowSearchDialog();
    QVERIFY(dialog);
    Control<QLineEdit>(dialog, "find")->setText(QStringLiteral("甲"));
    QVERIFY(dialog->FindAll());
    QTRY_VERIFY(!dialog->Searching());
    QTreeWidget* results = Control<QTreeWidget>(dialog, "results");
    QCOMPARE(results->topLevelItemCount(), 1000);
    for (int i = 0; i < 1000; ++i) {
        const QString shown = results->topLevelItem(i)->text(1);
        // Each row shows its own match with the text around it, cut where the line goes on.
        QVERIFY2(shown.contains(piece(i)), qPrintable(QString::number(i)));
        QVERIFY(shown.size() <= SearchHit::kShownLine + 2);
        QCOMPARE(shown.startsWith(QStringLiteral("…")), i > 3);
        QCOMPARE(shown.endsWith(QStringLiteral("…")), i < 993);
    }
    // A row still opens its match.
    dialog->OpenResult(results->topLevelItem(500));
    QCOMPARE(ChapterText(page)->textCursor().selectionStart(), 500 * 20);
}

void TestWriterTools::searchOpensANotebookAtItsMatch()
{
    CNovelEditPage* page = NewNovel();
    CSearchReplaceDlg* dialog = page->ShowSearchDialog();
    QVERIFY(dialog);
    Control<QLineEdit>(dialog, "find")->setText(QStringLiteral("整理"));
    QVERIFY(dialog->FindAll());
    QTRY_VERIFY(!dialog->Searching());
    auto* results = Control<QTreeWidget>(dialog, "results");
    // Not in the chapter; once in each notebook, in the order of the editor's buttons.
    QCOMPARE(results->topLevelItemCount(), 6);
    QCOMPARE(results->topLevelItem(1)->text(0), QStringLiteral("人物资料 第2行"));

    dialog->OpenResult(results->topLevelItem(1));
    CNotesDlg* notes = m_notes->Window(Notebook::Role);
    QVERIFY(notes);
    QVERIFY(notes->isVisible());
    QCOMPARE(notes->NovelId(), page->NovelId());
    QCOMPARE(notes->Editor()->textCursor().selectedText(), QStringLiteral("整理"));
    QCOMPARE(notes->Editor()->textCursor().selectionStart(), 8);
    // Opening a notebook leaves the chapter and the page's edits alone.
    QCOMPARE(ChapterText(page)->toPlainText(), QStringLiteral("编写章节内容"));
    QCOMPARE(page->EditCount(), 0);
}

void TestWriterTools::textMenuAndShortcutOpenTheTools()
{
    CNovelEditPage* page = NewNovel();
    QPlainTextEdit* box = ChapterText(page);
    QStringList entries;
    QTimer::singleShot(50, this, [&entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            entries.append(action->text() +
                           (action->isEnabled() ? QString() : QStringLiteral("!")));
        menu->close();
    });
    emit box->customContextMenuRequested(QPoint(10, 10));
    // The box's own entries stay, and the tools follow them.
    QVERIFY2(entries.size() > 4, qPrintable(entries.join(u',')));
    QCOMPARE(entries.mid(entries.size() - 4),
             (QStringList{QStringLiteral("查找和替换...\tCtrl+F"), QStringLiteral("发布前检查…"),
                          QStringLiteral("历史版本..."), QStringLiteral("进入小黑屋…\tF11")}));

    page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(page));
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_F, Qt::ControlModifier);
    auto* dialog = page->findChild<CSearchReplaceDlg*>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    // A selection on one line is what the writer wants to find.
    QCOMPARE(Control<QLineEdit>(dialog, "find")->text(), QStringLiteral("编写章节内容"));
}

QTEST_MAIN(TestWriterTools)
#include "tst_searchhistory.moc"
