// The writer's tools on the pages: 字数 beside the status line following typing and chapter
// changes, the day's progress, the rule switch, the chapter for the clipboard, and the import
// and export dialogs on a real library.
#include "EditPageControls.h"
#include "base/TextCodec.h"
#include "controls/SkinButton.h"
#include "novel/GoalTracker.h"
#include "novel/NovelIndex.h"
#include "novelui/ChapterEditor.h"
#include "novelui/ChapterStatusLine.h"
#include "novelui/EditPageTools.h"
#include "novelui/ExportDlg.h"
#include "novelui/GoalProgressLabel.h"
#include "novelui/ImportDlg.h"
#include "novelui/NovelEditPage.h"
#include "novelui/NovelListPage.h"
#include "novelui/NovelWorkspace.h"
#include "novelui/PageHost.h"
#include "novelui/WordCountField.h"
#include "support/MessageBoxAnswerer.h"
#include "support/RecordingPageHost.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace EditPageControls;

namespace
{

// The recording host with the novel list in its window.
class Host : public RecordingPageHost
{
public:
    // The base class, with the window it brings, is complete before the list is made, so both
    // pointers handed to the list are already usable.
    explicit Host(const QString& programFolder)
        : list(new CNovelListPage(programFolder, this, &window))
    {
        window.resize(900, 600);
        list->InitNovelList();
        listPanel = list;
    }

    CNovelListPage* list;
};

// Closes each message box that opens while it lives and keeps its text.
class BoxCloser : public QObject
{
public:
    // A message box runs its own event loop and holds up the caller until it closes. The timer
    // still fires inside that loop, so the box can be read and accepted while the test is stuck in
    // the call that opened it.
    BoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // An accepted box is hidden, so a later tick does not take its text a second time.
            if (box && box->isVisible()) {
                texts.append(box->text());
                box->accept();
            }
        });
        m_timer.start(10);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

// Commits the text as an input method does, which also works for Chinese characters that have no
// key. It goes in at the box's cursor, so a test that wants to append moves the cursor first;
// sendEvent returns after the box has handled the event.
void Type(QWidget* box, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

// Two headings with one line of text each, so the import tests expect exactly two chapters. The
// text has no title line of its own, which leaves the proposed name to the file's path.
const QString kNovel = QStringLiteral("第一章 风起\r\n他来了。\r\n第二章 雨落\r\n下雨了。\r\n");

} // namespace

// QtTest calls init() before and cleanup() after each test slot, so every test starts with an
// empty folder and a new host and can count on record 0 being its own novel.
class TestWriterPages : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void countsFollowTypingAndChapters();
    void ruleSwitchRecountsWithoutProgress();
    void chapterForClipboard();
    void progressOnMainPage();
    void progressAcrossMidnight();
    void toolsMenuEntries();
    void importDialogPreviewsAndAdds();
    void importFailureAddsNothing();
    void importDialogProposesBookTitle();
    void exportDialogWritesFile();
    void exportDialogWritesEpub();

private:
    CNovelEditPage* NewPage();
    // kNovel imported through the import dialog; its id.
    QString ImportNovel();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    std::unique_ptr<Host> m_host;
};

void TestWriterPages::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The slash at the end matters: paths are made by plain joining, as in m_folder +
    // "data/goallog.txt".
    m_folder = m_dir->path() + u'/';
    QDir().mkpath(m_folder + QStringLiteral("data"));
    m_host = std::make_unique<Host>(m_folder);
}

void TestWriterPages::cleanup()
{
    // The host goes before the folder, because QTemporaryDir deletes the files on disk when it is
    // destroyed and the list still refers to them.
    m_host.reset();
    m_dir.reset();
}

// Gives a page with one new chapter holding the six-character starting text 编写章节内容, already
// counted, so a test can compare ChapterCount() at once.
CNovelEditPage* TestWriterPages::NewPage()
{
    auto* page = new CNovelEditPage(m_folder, m_host.get(), nullptr, &m_host->window);
    page->resize(900, 600);
    page->HandleCommand(QStringLiteral("new\t \t \t \t"));
    // A short pause keeps the waits in the tests brief. UpdateNow() then counts without waiting
    // for it, so the starting text is a settled base before anything is typed.
    WordCountField(page)->SetPauseMs(20);
    WordCountField(page)->UpdateNow();
    return page;
}

void TestWriterPages::countsFollowTypingAndChapters()
{
    CNovelEditPage* page = NewPage();
    // The tracker for this folder is the one the page reports to, so typing on the page shows up
    // here without further wiring.
    CGoalTracker* tracker = CGoalTracker::ForFolder(m_folder);
    CWordCountField* field = WordCountField(page);
    QCOMPARE(field->ChapterCount(), 6); // 编写章节内容
    // The novel's figure may come later than the chapter's, hence the waiting compare here and the
    // plain one above.
    QTRY_COMPARE(field->NovelCount(), 6);
    QCOMPARE(tracker->TodayWords(), 0);

    ChapterText(page)->moveCursor(QTextCursor::End);
    // Eight characters and two punctuation marks, all counted under the default rule: 6 + 10 = 16
    // for the chapter and 10 for the day.
    Type(ChapterText(page), QStringLiteral("天地玄黄，宇宙洪荒。"));
    // Counting waits for the pause; the status line keeps its own text.
    QCOMPARE(field->ChapterCount(), 6);
    QTRY_COMPARE(field->ChapterCount(), 16);
    QCOMPARE(tracker->TodayWords(), 10);
    QVERIFY(StatusLine(page)->text().startsWith(QStringLiteral("本章节共: ")));
    QVERIFY(field->text().contains(QStringLiteral("今日 10 字")));
    QVERIFY(field->geometry().left() >= StatusLine(page)->geometry().right());

    // A new chapter is a base, not typing; the novel's figure adds both.
    Button(page, "addChapterButton")->click();
    // The second chapter starts with the same six characters: 16 + 6 = 22 for the novel, while the
    // day stays at 10.
    QTRY_COMPARE(field->NovelCount(), 22);
    QCOMPARE(field->ChapterCount(), 6);
    QCOMPARE(tracker->TodayWords(), 10);
    // Deleting text counts against the day.
    ChapterText(page)->selectAll();
    ChapterText(page)->textCursor().removeSelectedText();
    QTRY_COMPARE(field->ChapterCount(), 0);
    // Removing the six starting characters takes them off the day although they were never
    // credited to it: 10 - 6 = 4.
    QCOMPARE(tracker->TodayWords(), 4);
    // Flush() writes what is pending at once, so the log can be compared byte for byte: date, tab,
    // words, CRLF.
    QVERIFY(tracker->Flush());
    QCOMPARE(TestFiles::Bytes(m_folder + "data/goallog.txt"),
             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + "\t4\r\n");
}

void TestWriterPages::ruleSwitchRecountsWithoutProgress()
{
    CNovelEditPage* page = NewPage();
    CGoalTracker* tracker = CGoalTracker::ForFolder(m_folder);
    ChapterText(page)->setPlainText(QStringLiteral("Hello world，你好。"));
    // The default rule counts letters and punctuation but not the space: 5 + 5 letters, the comma,
    // two characters and the full stop make 14.
    QTRY_COMPARE(WordCountField(page)->ChapterCount(), 14);
    // Taken as it stands, since the test is about the rule switch leaving the figure alone and not
    // about what setPlainText() adds to it.
    const qint64 before = tracker->TodayWords();
    GoalSettings settings;
    settings.rule = WordCount::Rule::Words;
    settings.wordsPerDay = 2000;
    QVERIFY(tracker->SetSettings(settings));
    // By words, Hello and world count one each, 你 and 好 one each, and punctuation nothing: 4. The
    // plain compare also requires the recount to be done when SetSettings() returns.
    QCOMPARE(WordCountField(page)->ChapterCount(), 4);
    QCOMPARE(tracker->TodayWords(), before);
    QVERIFY(WordCountField(page)->text().contains(QStringLiteral("目标 2,000")));
    QCOMPARE(GoalSettings::Read(m_folder), settings);
    QVERIFY(tracker->SetSettings(GoalSettings()));
}

void TestWriterPages::chapterForClipboard()
{
    CNovelEditPage* page = NewPage();
    // The prologue is there for the numbering: the second chapter in the list must still come out
    // as 第1章.
    ChapterNameBox(page)->setText(QStringLiteral("序章"));
    Button(page, "addChapterButton")->click();
    ChapterNameBox(page)->setText(QStringLiteral("初到"));
    ChapterText(page)->setPlainText(QStringLiteral("他来了。\n\n她走了。"));
    page->findChild<CEditPageTools*>()->CopyChapterForPublishing();
    // The heading gets its number, each paragraph an indent of two full-width spaces, and one
    // blank line stands between the parts whatever the editor held.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("第1章 初到\n\n　　他来了。\n\n　　她走了。\n"));
}

void TestWriterPages::progressOnMainPage()
{
    CGoalTracker* tracker = CGoalTracker::ForFolder(m_folder);
    auto* label = new CGoalProgressLabel(tracker, m_host->list);
    m_host->window.show();
    // Qt holds back resize events for hidden widgets, so the window must be showing before the
    // resize below can move the label.
    QVERIFY(QTest::qWaitForWindowExposed(&m_host->window));
    m_host->list->resize(800, 400);
    // 580 + 215 = 795: the label ends 5 pixels short of the list's right edge at a width of 800.
    QCOMPARE(label->geometry(), QRect(580, 5, 215, 22));
    tracker->AddWords(1234);
    QCOMPARE(label->text(), QStringLiteral("今日 1,234 字"));
    QVERIFY(tracker->Flush());
    // A separate log object reads the folder again, so the figure comes from the file and not from
    // the tracker's memory.
    QCOMPARE(CGoalLog(m_folder).TodayWords(), 1234);
}

void TestWriterPages::progressAcrossMidnight()
{
    QDateTime now(QDate(2026, 12, 16), QTime(23, 59, 58));
    // The clock captures now by reference, so changing the variable moves the tracker's time. The
    // variable has to outlive the tracker and is therefore declared first.
    CGoalTracker tracker(m_folder, [&now] { return now; });
    // A minute's delay keeps the tracker from writing by itself during the test, so the 300 words
    // are still pending when the date changes.
    tracker.SetFlushDelayMs(60000);
    tracker.AddWords(300);
    QCOMPARE(tracker.TodayWords(), 300);
    // 23:59:58 plus 4 seconds is 00:00:02 on the 17th.
    now = now.addSecs(4);
    // Typed before midnight stays with the day before, though it was not written yet.
    QCOMPARE(tracker.TodayWords(), 0);
    tracker.AddWords(20);
    QCOMPARE(tracker.TodayWords(), 20);
    // One flush writes both days, each under its own date and with the earlier one first.
    QVERIFY(tracker.Flush());
    QCOMPARE(TestFiles::Bytes(m_folder + "data/goallog.txt"),
             QByteArray("2026-12-16\t300\r\n2026-12-17\t20\r\n"));
}

void TestWriterPages::toolsMenuEntries()
{
    CNovelWorkspace workspace(m_folder, &m_host->window);
    QMenu menu;
    workspace.AddToolsEntries(&menu, m_host.get());
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << action->text();
    // Compares order as well as wording. A separator would add an empty text to the list, so a new
    // one has to be entered here too.
    QCOMPARE(texts, (QStringList{"导入TXT小说…", "导出TXT或EPUB…", "字数与每日目标…", "写作统计…",
                                 "云备份…", "从云端恢复…", "写作助手", "阅读主题", "进入小黑屋…"}));
}

void TestWriterPages::importDialogPreviewsAndAdds()
{
    // The encoder is asked for by name because GB18030 is not among the encodings QStringConverter
    // lists in its enum.
    const QByteArray bytes = QStringEncoder("GB18030").encode(kNovel);
    // The bytes are handed over directly, so the path need not exist; its base name serves as the
    // proposed title.
    CImportDlg dialog(m_folder, m_host->list->Index(), QStringLiteral("/x/长夜.txt"), bytes);
    // The preview is worked out apart from the constructor, so nothing in the dialog may be read
    // until Working() turns false.
    QTRY_VERIFY(!dialog.Working());
    QCOMPARE(dialog.EncodingList()->currentText(), QStringLiteral("GB18030（自动识别）"));
    QCOMPARE(dialog.Preview()->count(), 2);
    QVERIFY(dialog.Preview()->item(1)->text().startsWith(QStringLiteral("第二章 雨落")));
    // Nothing is written while the preview is shown.
    QVERIFY(!QDir(m_folder + "xsdata").exists() ||
            QDir(m_folder + "xsdata").entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    QCOMPARE(dialog.NameBox()->text(), QStringLiteral("长夜"));
    // The spy has to exist before Import() starts, or the signal could be missed. Import()
    // returning true means the work was taken on; whether it succeeded comes with importDone.
    QSignalSpy done(&dialog, &CImportDlg::importDone);
    QVERIFY(dialog.Import());
    QVERIFY(done.wait());
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(m_host->list->Index().Count(), 1);
    QCOMPARE(m_host->list->Index().Record(0).Name(), QStringLiteral("长夜"));
    QCOMPARE(dialog.Result().chapters, 2);
    // The library's index holds name, tab and id in the form TextCodec::Encode gives, so the
    // expected piece is encoded the same way.
    QVERIFY(TestFiles::Bytes(m_folder + "xsdata/xs.ini")
                .contains(TextCodec::Encode(QStringLiteral("长夜\t") + dialog.Result().id)));
}

void TestWriterPages::importFailureAddsNothing()
{
    // UTF-8 chosen for bytes that are not: the dialog refuses and writes nothing.
    const QByteArray bytes = QStringEncoder("GB18030").encode(kNovel);
    CImportDlg dialog(m_folder, m_host->list->Index(), QStringLiteral("/x/a.txt"), bytes);
    QTRY_VERIFY(!dialog.Working());
    // Picked by the encoding's value, not its position, so the order of the list may change.
    // Choosing another encoding starts a new reading, which has to be waited for again.
    dialog.EncodingList()->setCurrentIndex(
        dialog.EncodingList()->findData(int(TxtImport::Encoding::Utf8)));
    QTRY_VERIFY(!dialog.Working());
    QCOMPARE(dialog.Preview()->count(), 0);
    BoxCloser closer;
    // With an empty preview the refusal comes from Import() itself, after the first message box.
    QVERIFY(!dialog.Import());
    // A name that cannot be stored is refused too.
    dialog.EncodingList()->setCurrentIndex(
        dialog.EncodingList()->findData(int(TxtImport::Encoding::Gb18030)));
    QTRY_VERIFY(!dialog.Working());
    dialog.NameBox()->setText(QStringLiteral("   "));
    QSignalSpy done(&dialog, &CImportDlg::importDone);
    // The blank name is taken on by Import() and fails later, so here the return value is true and
    // the signal carries false. This gives the second box.
    QVERIFY(dialog.Import());
    QVERIFY(done.wait());
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QCOMPARE(closer.texts.size(), 2);
    QCOMPARE(m_host->list->Index().Count(), 0);
    QVERIFY(!QFile::exists(m_folder + "xsdata/xs.ini"));
}

void TestWriterPages::importDialogProposesBookTitle()
{
    // The title in 《》 stands before the first heading, behind an empty line and two spaces, and is
    // proposed without its marks.
    const QByteArray bytes =
        QStringEncoder("GB18030").encode(QStringLiteral("\r\n  《大道争锋》\r\n") + kNovel);
    CImportDlg dialog(m_folder, m_host->list->Index(), QStringLiteral("/x/download(1).txt"), bytes);
    QTRY_VERIFY(!dialog.Working());
    QCOMPARE(dialog.NameBox()->text(), QStringLiteral("大道争锋"));
    // Read as another encoding the title is gone: the file's name is proposed again.
    dialog.EncodingList()->setCurrentIndex(
        dialog.EncodingList()->findData(int(TxtImport::Encoding::Utf16Le)));
    QTRY_VERIFY(!dialog.Working());
    QCOMPARE(dialog.NameBox()->text(), QStringLiteral("download(1)"));
    // A name the writer typed stays whatever the preview finds.
    QTest::keyClicks(dialog.NameBox(), QStringLiteral("x"));
    dialog.EncodingList()->setCurrentIndex(
        dialog.EncodingList()->findData(int(TxtImport::Encoding::Gb18030)));
    QTRY_VERIFY(!dialog.Working());
    // The title can be found again in this encoding, yet the typed x keeps the edited name in
    // place.
    QCOMPARE(dialog.NameBox()->text(), QStringLiteral("download(1)x"));
}

namespace
{

// Runs the dialog's export to its end: true when the file was written.
bool ExportToEnd(CExportDlg& dialog)
{
    // False stands for three outcomes: Export() refused, no signal within ten seconds, or a signal
    // reporting failure. The wait comes first in the last condition so that at(0) is not read from
    // an empty spy. It needs the signal to arrive after Export() has returned.
    QSignalSpy done(&dialog, &CExportDlg::exportDone);
    if (!dialog.Export())
        return false;
    return done.wait(10000) && done.at(0).at(0).toBool();
}

} // namespace

QString TestWriterPages::ImportNovel()
{
    // Returns an empty id on failure, because QVERIFY returns without a value and cannot be used
    // here; callers check the id. The path makes the novel's name 书.
    CImportDlg importer(m_folder, m_host->list->Index(), QStringLiteral("/x/书.txt"),
                        kNovel.toUtf8());
    QSignalSpy done(&importer, &CImportDlg::importDone);
    if (!QTest::qWaitFor([&] { return !importer.Working(); }, 10000) || !importer.Import() ||
        !done.wait())
        return QString();
    return m_host->list->Index().Record(0).Id();
}

void TestWriterPages::exportDialogWritesFile()
{
    const QString id = ImportNovel();
    QVERIFY(!id.isEmpty());
    QStringList items;
    QVERIFY(CNovelStore(m_folder).ReadChapterList(id, items));
    // An entry's text after its first tab is the chapter's key. The stored second chapter says
    // 下雨了。, so finding 改了。 in the export shows that unsaved text wins over the file.
    const QHash<QString, QString> unsaved{{items[1].section(u'\t', 1), QStringLiteral("改了。")}};
    CExportDlg dialog(m_folder, id, unsaved);
    QCOMPARE(dialog.NovelList()->currentData().toString(), id);
    QCOMPARE(dialog.LastChapter()->value(), 2);
    // With the whole novel unticked the range applies: first 2, last still 2, so the second
    // chapter alone is exported.
    dialog.WholeNovel()->setChecked(false);
    dialog.FirstChapter()->setValue(2);
    dialog.EncodingList()->setCurrentIndex(1);
    dialog.LineEndList()->setCurrentIndex(1);
    const QString out = m_folder + QStringLiteral("out.txt");
    dialog.FileBox()->setText(out);
    QVERIFY(ExportToEnd(dialog));
    // Shows what the two choices at index 1 stand for, GB18030 and plain LF, and that the
    // paragraph gets its indent on the way out.
    QCOMPARE(TestFiles::Bytes(out), QByteArray(QStringEncoder("GB18030").encode(
                                        QStringLiteral("第二章 雨落\n\n　　改了。\n"))));
    // A file that cannot be written is reported and the dialog stays.
    dialog.FileBox()->setText(m_folder + QStringLiteral("无/out.txt"));
    {
        BoxCloser closer;
        QVERIFY(!ExportToEnd(dialog));
        QCOMPARE(closer.texts.size(), 1);
    }

    // An existing file is replaced only when the writer says so.
    QVERIFY(TestFiles::Put(out, "hand-edited"));
    dialog.FileBox()->setText(out);
    {
        MessageBoxAnswerer no({QMessageBox::No});
        // A No makes Export() end without success, and the file must keep its old bytes.
        QVERIFY(!ExportToEnd(dialog));
        QCOMPARE(no.texts.size(), 1);
        QVERIFY(no.texts[0].contains(QStringLiteral("out.txt")));
    }
    QCOMPARE(TestFiles::Bytes(out), QByteArray("hand-edited"));
    {
        MessageBoxAnswerer yes({QMessageBox::Yes});
        QVERIFY(ExportToEnd(dialog));
        QCOMPARE(yes.texts.size(), 1);
    }
    QVERIFY(TestFiles::Bytes(out).startsWith(
        QByteArray(QStringEncoder("GB18030").encode(QStringLiteral("第二章")))));
    // Nothing of the library or the program's data is ever a target, whatever the answer.
    const QByteArray index = TestFiles::Bytes(m_folder + "xsdata/xs.ini");
    dialog.FileBox()->setText(m_folder + QStringLiteral("xsdata/xs.ini"));
    {
        // Two answers are ready but one box is expected: a question about replacing followed by a
        // separate refusal would make two.
        MessageBoxAnswerer yes({QMessageBox::Yes, QMessageBox::Yes});
        QVERIFY(!ExportToEnd(dialog));
        QCOMPARE(yes.texts.size(), 1);
    }
    QCOMPARE(TestFiles::Bytes(m_folder + "xsdata/xs.ini"), index);
}

void TestWriterPages::exportDialogWritesEpub()
{
    const QString id = ImportNovel();
    QVERIFY(!id.isEmpty());
    {
        CExportDlg dialog(m_folder, id, {});
        QVERIFY(dialog.FileBox()->text().endsWith(QStringLiteral("/书.txt")));
        QVERIFY(!dialog.AuthorBox()->isEnabled());
        dialog.FormatList()->setCurrentText(QStringLiteral("EPUB"));
        // TXT's own choices are off, the book's on, and the file name follows the format.
        QVERIFY(!dialog.EncodingList()->isEnabled());
        QVERIFY(!dialog.LineEndList()->isEnabled());
        QVERIFY(dialog.AuthorBox()->isEnabled() && dialog.CoverBox()->isEnabled());
        QVERIFY(dialog.FileBox()->text().endsWith(QStringLiteral("/书.epub")));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("导出EPUB"));

        // A cover that is no picture is reported; nothing is written and the dialog stays.
        const QString out = m_folder + QStringLiteral("书.epub");
        dialog.FileBox()->setText(out);
        dialog.AuthorBox()->setText(QStringLiteral("南山客"));
        // The name says PNG while the content does not, so the cover has to be judged by its
        // bytes.
        QVERIFY(TestFiles::Put(m_folder + QStringLiteral("cover.png"), "not a picture"));
        dialog.CoverBox()->setText(m_folder + QStringLiteral("cover.png"));
        {
            BoxCloser closer;
            QVERIFY(!ExportToEnd(dialog));
            QCOMPARE(closer.texts.size(), 1);
            QVERIFY2(closer.texts[0].contains(QStringLiteral("JPEG 或 PNG")),
                     qPrintable(closer.texts[0]));
        }
        QVERIFY(!QFile::exists(out));
        // A real picture replaces the bad file under the same path, so the same dialog succeeds
        // with no field changed, which means the cover is read anew at each export.
        QImage picture(40, 60, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(m_folder + QStringLiteral("cover.png"), "PNG"));
        QVERIFY(ExportToEnd(dialog));
        const QByteArray book = TestFiles::Bytes(out);
        // A ZIP entry starts with a fixed header of 30 bytes, followed by its name and data. The 8
        // bytes of mimetype and the 20 of application/epub+zip make 28, readable here only if that
        // entry is first, uncompressed and without extra fields.
        QCOMPARE(book.mid(30, 28), QByteArray("mimetypeapplication/epub+zip"));
        QVERIFY(book.contains("OEBPS/cover.png"));

        // Back to TXT, the TXT choices come back on, with the range as it was.
        dialog.FormatList()->setCurrentText(QStringLiteral("TXT"));
        QVERIFY(dialog.EncodingList()->isEnabled() && !dialog.AuthorBox()->isEnabled());
        // The whole novel is still ticked, so the range boxes stay off even though the other TXT
        // choices return.
        QVERIFY(!dialog.FirstChapter()->isEnabled());
        QVERIFY(dialog.FileBox()->text().endsWith(QStringLiteral("/书.txt")));
    }
    // The author is remembered for the next book.
    CExportDlg again(m_folder, id, {});
    // The first dialog is gone by now, so the name must have been stored under the folder and read
    // back.
    QCOMPARE(again.AuthorBox()->text(), QStringLiteral("南山客"));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestWriterPages)
#include "tst_writerpages.moc"
