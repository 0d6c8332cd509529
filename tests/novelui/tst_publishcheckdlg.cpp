// 发布前检查 on a real editor page and files: the whole novel or the open chapter, a row opening
// its place, 全部改正 as one undo step, and the sensitive-word list edited in its encoding.
#include "EditPageControls.h"
#include "NovelPageFixtures.h"
#include "base/TextCodec.h"
#include "novel/CheckLists.h"
#include "novelui/ChapterEditor.h"
#include "novelui/NovelEditPage.h"
#include "novelui/PublishCheckDlg.h"
#include "novelui/WordListDlg.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace EditPageControls;

namespace
{

// The rows of the result list as "chapter|line|category|text|suggestion".
QStringList Rows(const QTreeWidget* results)
{
    QStringList rows;
    for (int i = 0; i < results->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = results->topLevelItem(i);
        QStringList cells;
        for (int column = 0; column < row->columnCount(); ++column)
            cells.append(row->text(column));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

QTreeWidgetItem* RowWith(const QTreeWidget* results, const QString& text)
{
    for (int i = 0; i < results->topLevelItemCount(); ++i) {
        if (results->topLevelItem(i)->text(3) == text)
            return results->topLevelItem(i);
    }
    return nullptr;
}

} // namespace

class TestPublishCheckDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checksOpensAndCorrectsInOneStep();
    void editsTheSensitiveListInItsEncoding();

private:
    QTemporaryDir* m_dir = nullptr;
    QString m_home;
    ListedPageHost* m_host = nullptr;
    CNovelEditPage* m_page = nullptr;
};

void TestPublishCheckDlg::init()
{
    m_dir = new QTemporaryDir;
    m_home = m_dir->path() + u'/';
    QDir().mkpath(m_home + QStringLiteral("data"));
    m_host = new ListedPageHost(m_home);
    m_page = new CNovelEditPage(m_home, m_host, nullptr, nullptr);
    m_page->resize(900, 600);
    m_page->show();
    m_page->HandleCommand(QStringLiteral("new\t \t \t \t"));
}

void TestPublishCheckDlg::cleanup()
{
    delete m_page;
    delete m_host;
    delete m_dir;
}

void TestPublishCheckDlg::checksOpensAndCorrectsInOneStep()
{
    QPlainTextEdit* box = ChapterText(m_page);
    box->setPlainText(QStringLiteral("　　他一股作气冲了上去。\n　　后来又一股作气。"));
    const QString first = m_page->Chapters()->CurrentId();
    m_page->Chapters()->AddChapter();
    const QString second = m_page->Chapters()->CurrentId();
    box->setPlainText(QStringLiteral("　　她迫不急待。"));
    QVERIFY(m_page->SaveNovel());

    CPublishCheckDlg* dialog = m_page->ShowPublishCheck();
    QVERIFY(dialog);
    auto* results = Control<QTreeWidget>(dialog, "results");
    // The chapter in the editor alone.
    QVERIFY(Control<QRadioButton>(dialog, "chapterOnly")->isChecked());
    QVERIFY(dialog->Check());
    QTRY_VERIFY(!dialog->Checking());
    QCOMPARE(Rows(results), QStringList{"2. 第2章 输入章节名称|1|错别字|迫不急待|迫不及待"});

    // The whole novel, the typo rows among the repetition of the first chapter.
    Control<QRadioButton>(dialog, "wholeNovel")->setChecked(true);
    QVERIFY(dialog->Check());
    QTRY_VERIFY(!dialog->Checking());
    QCOMPARE(Rows(results), (QStringList{"1. 第1章 输入章节名称|1|错别字|一股作气|一鼓作气",
                                         "1. 第1章 输入章节名称|2|错别字|一股作气|一鼓作气",
                                         "1. 第1章 输入章节名称|2|重复|一股作气|与前文相隔 11 字",
                                         "2. 第2章 输入章节名称|1|错别字|迫不急待|迫不及待"}));
    QVERIFY(Control<QLabel>(dialog, "status")->text().contains(u'4'));

    // A row opens its chapter with the text selected.
    dialog->OpenResult(results->topLevelItem(1));
    QCOMPARE(m_page->Chapters()->CurrentId(), first);
    QCOMPARE(box->textCursor().selectedText(), QStringLiteral("一股作气"));

    // 全部改正 from the second chapter: the first comes into the editor, both places are
    // corrected, and one undo takes both back.
    QVERIFY(m_page->Chapters()->ShowChapter(second));
    results->setCurrentItem(results->topLevelItem(0));
    QVERIFY(Control<QPushButton>(dialog, "fixAll")->isEnabled());
    QCOMPARE(dialog->FixAll(), 2);
    QCOMPARE(m_page->Chapters()->CurrentId(), first);
    QCOMPARE(box->toPlainText(), QStringLiteral("　　他一鼓作气冲了上去。\n　　后来又一鼓作气。"));
    QVERIFY(m_page->PageTitle().startsWith(u'*'));
    QCOMPARE(results->topLevelItemCount(), 2);
    box->undo();
    QCOMPARE(box->toPlainText(), QStringLiteral("　　他一股作气冲了上去。\n　　后来又一股作气。"));

    // Only typos can be corrected so.
    results->setCurrentItem(RowWith(results, QStringLiteral("一股作气")));
    QCOMPARE(results->currentItem()->text(2), QStringLiteral("重复"));
    QVERIFY(!Control<QPushButton>(dialog, "fixAll")->isEnabled());
    QCOMPARE(dialog->FixAll(), -1);
}

void TestPublishCheckDlg::editsTheSensitiveListInItsEncoding()
{
    const QString path = CheckLists::SensitivePath(m_home);
    QVERIFY(TestFiles::Put(path, TestFiles::Gbk("违禁\r\n")));
    {
        CWordListDlg words(path, QStringLiteral("敏感词"), nullptr);
        QCOMPARE(words.TextBox()->toPlainText(), QStringLiteral("违禁\n"));
        words.TextBox()->setPlainText(QStringLiteral("违禁\n暗号"));
        QVERIFY(words.Save());
    }
    QCOMPARE(TestFiles::Bytes(path), TestFiles::Gbk("违禁\r\n暗号\r\n"));

    ChapterText(m_page)->setPlainText(QStringLiteral("　　对上暗 号。"));
    CPublishCheckDlg* dialog = m_page->ShowPublishCheck();
    QVERIFY(dialog->Check());
    QTRY_VERIFY(!dialog->Checking());
    QCOMPARE(Rows(Control<QTreeWidget>(dialog, "results")),
             QStringList{"1. 第1章 输入章节名称|1|敏感词|暗 号|词表：暗号"});

    // A list that cannot be read is shown, never saved over.
    QVERIFY(QFile::remove(path) && QDir().mkpath(path));
    CWordListDlg broken(path, QStringLiteral("敏感词"), nullptr);
    QVERIFY(!Control<QPushButton>(&broken, "save")->isEnabled());
    QVERIFY(!broken.Save());
    QVERIFY(QFileInfo(path).isDir());
}

QTEST_MAIN(TestPublishCheckDlg)
#include "tst_publishcheckdlg.moc"
