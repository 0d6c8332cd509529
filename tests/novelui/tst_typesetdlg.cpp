// 一键排版 on a real editor page and real files: the editor's chapter changes in its box as one
// undo step that the usual save writes, the other chapters are written on a worker with their
// previous versions kept, and a write that fails is told with the chapter's name.
#include "EditPageControls.h"
#include "base/TextCodec.h"
#include "novel/ChapterHistory.h"
#include "novel/NovelStore.h"
#include "novel/Typesetting.h"
#include "novelui/ChapterEditor.h"
#include "novelui/EditPageTools.h"
#include "novelui/NovelEditPage.h"
#include "novelui/TypesetDlg.h"
#include "support/FileSizeLimit.h"
#include "support/RecordingPageHost.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <algorithm>

using namespace EditPageControls;

namespace
{

const QString kNovel = QStringLiteral("2014-5-3-9-7-21-18467");
// Two ideographic spaces, the paragraph indent these tests expect at the start of each typeset
// paragraph.
const QString kIndent = QStringLiteral("\u3000\u3000");

// The index makes each id unique and repeatable, so any test can work out a chapter's file from
// its position: 0 gives 2014-5-3-9-7-22-100-1 and 2 gives 2014-5-3-9-7-22-102-3.
QString ChapterId(int i)
{
    return QStringLiteral("2014-5-3-9-7-22-%1-%2").arg(100 + i).arg(i + 1);
}

QString ChapterName(int i)
{
    return QStringLiteral("第%1章").arg(i + 1);
}

// The whole chapter file as bytes: the name line, then the text with each \n turned into \r\n, put
// through the text codec. OpenNovel writes its files with this and the tests build the expected
// contents with it, so a comparison covers name, line ends and encoding together.
QByteArray FileBytes(int i, const QString& text)
{
    return TextCodec::Encode(ChapterName(i) + QStringLiteral("\r\n") +
                             QString(text).replace(u'\n', QStringLiteral("\r\n")));
}

} // namespace

// Qt Test runs init and cleanup around each test slot, so every test has its own folder, host and
// page. A test opens a novel with OpenNovel, drives a CTypesetDlg through its named child widgets,
// then compares the editor box and the chapter files.
class TestTypesetDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void chapterIsTypesetInOneUndoStep();
    void novelIsWrittenAndTheOpenChapterTypesetInItsBox();
    void failedWriteNamesTheChapterAndWhatStays();
    void cancelStopsTheWritingAndKeepsTheDialog();

private:
    // A novel of these chapter texts, open in an editor page at its first chapter.
    CNovelEditPage* OpenNovel(const QStringList& texts);
    QString ChapterPath(int i) const
    {
        return m_home + QStringLiteral("xsdata/") + kNovel + QStringLiteral("/sec_") +
               ChapterId(i) + QStringLiteral(".ini");
    }

    QTemporaryDir* m_dir = nullptr;
    QString m_home;
    RecordingPageHost* m_host = nullptr;
    // Set by OpenNovel and null until then; cleanup deletes it, so tests must not.
    CNovelEditPage* m_page = nullptr;
};

void TestTypesetDlg::init()
{
    m_dir = new QTemporaryDir;
    // The slash matters: paths are built by appending straight to m_home.
    m_home = m_dir->path() + u'/';
    QDir().mkpath(m_home + QStringLiteral("data"));
    m_host = new RecordingPageHost;
}

void TestTypesetDlg::cleanup()
{
    // The page goes before the host it was given a pointer to, and the folder goes last because
    // QTemporaryDir removes it from disk.
    delete m_page;
    // The next test may fail before OpenNovel sets a new page, and cleanup would then delete the
    // old one twice.
    m_page = nullptr;
    delete m_host;
    delete m_dir;
}

// Returns null as soon as a file can't be written, so callers check the page before using it. The
// chapter texts go to disk first and the page then loads them through its edit command, which
// leaves the editor with nothing to undo.
CNovelEditPage* TestTypesetDlg::OpenNovel(const QStringList& texts)
{
    CNovelStore store(m_home);
    if (!store.CreateNovelFiles(kNovel, {QStringLiteral("都市言情"), QStringLiteral("书")}, {}))
        return nullptr;
    QStringList items;
    for (int i = 0; i < texts.size(); ++i) {
        // A chapter list line is the name, a tab and the id.
        items << ChapterName(i) + u'\t' + ChapterId(i);
        if (!TestFiles::Put(ChapterPath(i), FileBytes(i, texts[i])))
            return nullptr;
    }
    if (!store.WriteChapterList(kNovel, items))
        return nullptr;
    m_page = new CNovelEditPage(m_home, m_host, nullptr, nullptr);
    m_page->resize(900, 600);
    m_page->show();
    m_page->HandleCommand(QStringLiteral("edit\t") + kNovel + QStringLiteral("\t\t"));
    return m_page;
}

void TestTypesetDlg::chapterIsTypesetInOneUndoStep()
{
    // Holds two paragraphs to indent and three marks to change: the comma, the full stop and the
    // three dots, which count as one. The preview figures below come from these.
    const QString messy = QStringLiteral("  他说,走吧.  \n\n\n\t她没有回答...");
    CNovelEditPage* page = OpenNovel({messy, QStringLiteral("乙")});
    QVERIFY(page);
    QPlainTextEdit* box = ChapterText(page);
    QCOMPARE(box->toPlainText(), messy);
    // With no undo step at the start, finding none left after a single undo further down proves
    // that typesetting added exactly one.
    QVERIFY(!box->document()->isUndoAvailable());
    const QByteArray other = TestFiles::Bytes(ChapterPath(1));
    QMenu menu;
    page->findChild<CEditPageTools*>()->AddActions(&menu);
    const QList<QAction*> actions = menu.actions();
    QVERIFY(std::any_of(actions.begin(), actions.end(), [](const QAction* action) {
        return action->text() == QStringLiteral("一键排版…") && action->isEnabled();
    }));

    CTypesetDlg dialog(page->findChild<CEditPageTools*>(), page);
    QVERIFY(!dialog.WholeNovel());
    const QString preview =
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("preview"))->toPlainText();
    QVERIFY2(preview.contains(QStringLiteral("缩进 2 处")), qPrintable(preview));
    QVERIFY2(preview.contains(QStringLiteral("标点宽度 3 处")), qPrintable(preview));
    dialog.findChild<QRadioButton*>(QStringLiteral("noBlankLine"))->click();
    dialog.findChild<QPushButton*>(QStringLiteral("apply"))->click();
    // No waiting here: for a single chapter the apply click finishes the work and accepts the
    // dialog before it returns.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    const QString typeset =
        kIndent + QStringLiteral("他说，走吧。\n") + kIndent + QStringLiteral("她没有回答……");
    QCOMPARE(box->toPlainText(), typeset);
    QVERIFY(page->EditCount() > 0);
    // Applying changes the box alone; the file keeps the messy text until SaveNovel.
    QCOMPARE(TestFiles::Bytes(ChapterPath(0)), FileBytes(0, messy));
    QCOMPARE(TestFiles::Bytes(ChapterPath(1)), other);
    box->undo();
    QCOMPARE(box->toPlainText(), messy);
    QVERIFY(!box->document()->isUndoAvailable());
    box->redo();
    QVERIFY(page->SaveNovel());
    QCOMPARE(TestFiles::Bytes(ChapterPath(0)), FileBytes(0, typeset));
}

void TestTypesetDlg::novelIsWrittenAndTheOpenChapterTypesetInItsBox()
{
    // Chapter 2 is already typeset and must be skipped. Chapters 1, 3 and 4 need changes, hence 3
    // in the preview, but only 3 and 4 are written to disk, hence 2 in the status. The lone quote
    // in chapter 3 is listed in the preview and left as it is.
    const QStringList texts = {QStringLiteral("甲,乙"), kIndent + QStringLiteral("丙。"),
                               QStringLiteral("丁\n\"戊"), QStringLiteral("己.")};
    CNovelEditPage* page = OpenNovel(texts);
    QVERIFY(page);
    QPlainTextEdit* box = ChapterText(page);
    // Typed and not saved: the editor's text is what gets typeset.
    box->moveCursor(QTextCursor::End);
    box->insertPlainText(QStringLiteral("\n庚"));
    const QString typed = box->toPlainText();
    QList<QByteArray> before;
    for (int i = 0; i < texts.size(); ++i)
        before << TestFiles::Bytes(ChapterPath(i));

    CTypesetDlg dialog(page->findChild<CEditPageTools*>(), page);
    // The spy has to exist before the click, or a signal sent early would be missed. The wait
    // below keeps the event loop running so that the result can arrive.
    QSignalSpy previewed(&dialog, &CTypesetDlg::previewDone);
    dialog.findChild<QRadioButton*>(QStringLiteral("scopeNovel"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(previewed.size(), 1, 10000);
    const QString preview =
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("preview"))->toPlainText();
    QVERIFY2(preview.contains(QStringLiteral("全书将修改 3 章")), qPrintable(preview));
    QVERIFY2(preview.contains(QStringLiteral("“第3章”第2行（第2段）：\"戊")), qPrintable(preview));

    QSignalSpy applied(&dialog, &CTypesetDlg::applyDone);
    dialog.findChild<QPushButton*>(QStringLiteral("apply"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, 10000);
    QCOMPARE(applied[0][0].toBool(), true);
    const QString status = dialog.findChild<QLabel*>(QStringLiteral("status"))->text();
    QVERIFY2(status.contains(QStringLiteral("已排版并写入 2 章")), qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("“第1章”已在编辑器中排版")), qPrintable(status));

    // The open chapter changed in its box only, as one undo step.
    QCOMPARE(box->toPlainText(), Typesetting::Typeset(typed, {true}).text);
    QCOMPARE(TestFiles::Bytes(ChapterPath(0)), before[0]);
    box->undo();
    QCOMPARE(box->toPlainText(), typed);
    // The others were written, each keeping what it held; the typeset one was left alone.
    CChapterHistory history(m_home);
    QCOMPARE(TestFiles::Bytes(ChapterPath(1)), before[1]);
    QCOMPARE(TestFiles::Bytes(ChapterPath(2)),
             FileBytes(2, kIndent + QStringLiteral("丁\n\n") + kIndent + QStringLiteral("\"戊")));
    QCOMPARE(TestFiles::Bytes(ChapterPath(3)), FileBytes(3, kIndent + QStringLiteral("己。")));
    // A version is kept only where a file was overwritten: none for the open chapter or the
    // skipped one, one each for chapters 3 and 4.
    const QList<int> versions = {int(history.Versions(kNovel, ChapterId(0)).size()),
                                 int(history.Versions(kNovel, ChapterId(1)).size()),
                                 int(history.Versions(kNovel, ChapterId(2)).size()),
                                 int(history.Versions(kNovel, ChapterId(3)).size())};
    QCOMPARE(versions, QList<int>({0, 0, 1, 1}));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("cancel"))->text(),
             QStringLiteral("关闭"));
}

void TestTypesetDlg::failedWriteNamesTheChapterAndWhatStays()
{
    const QString big = QString(3000, QChar(u'丙'));
    CNovelEditPage* page = OpenNovel(
        {kIndent + QStringLiteral("甲"), QStringLiteral("乙"), big, QStringLiteral("丁")});
    QVERIFY(page);
    const QByteArray third = TestFiles::Bytes(ChapterPath(2));
    const QByteArray fourth = TestFiles::Bytes(ChapterPath(3));
    CTypesetDlg dialog(page->findChild<CEditPageTools*>(), page);
    QSignalSpy previewed(&dialog, &CTypesetDlg::previewDone);
    dialog.findChild<QRadioButton*>(QStringLiteral("scopeNovel"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(previewed.size(), 1, 10000);

    QSignalSpy applied(&dialog, &CTypesetDlg::applyDone);
    {
        // The third chapter grows past what the disk takes.
        FileSizeLimit limit(third.size() + 2);
        dialog.findChild<QPushButton*>(QStringLiteral("apply"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, 10000);
    }
    QCOMPARE(applied[0][0].toBool(), false);
    const QString status = dialog.findChild<QLabel*>(QStringLiteral("status"))->text();
    QVERIFY2(status.contains(QStringLiteral("排版“第3章”失败")), qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("已写入的 1 章保持排版后的样子")), qPrintable(status));
    QCOMPARE(TestFiles::Bytes(ChapterPath(1)), FileBytes(1, kIndent + QStringLiteral("乙")));
    QCOMPARE(TestFiles::Bytes(ChapterPath(2)), third);
    // Writing stops at the first failure, so the chapter after it is never touched.
    QCOMPARE(TestFiles::Bytes(ChapterPath(3)), fourth);
}

void TestTypesetDlg::cancelStopsTheWritingAndKeepsTheDialog()
{
    // Enough chapters that the writing should still be under way when the cancel click lands.
    constexpr int kChapters = 300;
    QStringList texts;
    for (int i = 0; i < kChapters; ++i)
        texts << QStringLiteral("甲,乙.\n丙");
    CNovelEditPage* page = OpenNovel(texts);
    QVERIFY(page);
    CTypesetDlg dialog(page->findChild<CEditPageTools*>(), page);
    // Without this the visibility checks below would mean nothing, as a dialog never shown is not
    // visible.
    dialog.show();
    QSignalSpy previewed(&dialog, &CTypesetDlg::previewDone);
    dialog.findChild<QRadioButton*>(QStringLiteral("scopeNovel"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(previewed.size(), 1, 20000);

    QSignalSpy applied(&dialog, &CTypesetDlg::applyDone);
    dialog.findChild<QPushButton*>(QStringLiteral("apply"))->click();
    // Clicked straight after apply, with no event loop between them. During writing this button
    // asks for a stop and leaves the dialog open.
    dialog.findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, 20000);
    QCOMPARE(applied[0][0].toBool(), false);
    QVERIFY(dialog.isVisible());
    const QString status = dialog.findChild<QLabel*>(QStringLiteral("status"))->text();
    QVERIFY2(status.contains(QStringLiteral("排版已停止")), qPrintable(status));
    // The first chapter is the editor's. The chapters written come right after it; every one
    // after them is as it was.
    const QString typeset = Typesetting::Typeset(texts[0], {true}).text;
    // Counts the unbroken run of typeset files from index 1. If indexes 1 to 5 are typeset and 6
    // is not, written ends at 5, and the loop below expects 6 onwards to hold the original text. A
    // half-written file would match neither form and fail there.
    int written = 0;
    while (written + 1 < kChapters &&
           TestFiles::Bytes(ChapterPath(written + 1)) == FileBytes(written + 1, typeset))
        ++written;
    // At 299 every other chapter would have been written and the cancel would have stopped
    // nothing.
    QVERIFY(written < kChapters - 1);
    QVERIFY2(status.contains(QStringLiteral("已写入的 %1 章").arg(written)), qPrintable(status));
    for (int i = written + 1; i < kChapters; ++i)
        QCOMPARE(TestFiles::Bytes(ChapterPath(i)), FileBytes(i, texts[i]));
    // The dialog goes once the writing has stopped.
    dialog.findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    QVERIFY(!dialog.isVisible());
}

// Supplies main with an application object for the widgets. The moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestTypesetDlg)
#include "tst_typesetdlg.moc"
