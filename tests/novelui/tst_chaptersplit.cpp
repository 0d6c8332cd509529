// 拆分本章 and 与下一章合并 from the chapter list's menu of a real editor page: the files and the
// chapter list byte for byte, the versions kept, the chapter merged away offered as deleted, and
// the files left as they were when a write fails. The chapter target beside the 字数.
#include "EditPageControls.h"
#include "NovelPageFixtures.h"
#include "base/TextCodec.h"
#include "novel/ChapterHistory.h"
#include "novel/ChapterItem.h"
#include "novelui/ChapterEditor.h"
#include "novelui/ChapterListBox.h"
#include "novelui/ChapterSplitActions.h"
#include "novelui/NovelEditPage.h"
#include "novelui/WordCountField.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace EditPageControls;

namespace
{

struct MenuPick {
    bool found = false;
    bool enabled = false;
};

// Opens the chapter list's menu and picks entry when it is enabled.
MenuPick PickFromMenu(CChapterListBox* list, const QString& entry)
{
    MenuPick pick;
    QTimer::singleShot(50, list, [&pick, entry] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* picked = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == entry)
                picked = action;
        }
        pick.found = picked != nullptr;
        pick.enabled = picked && picked->isEnabled();
        menu->close();
        if (pick.enabled)
            picked->trigger();
    });
    emit list->customContextMenuRequested(QPoint(5, 5));
    return pick;
}

const QString kSplit = QStringLiteral("拆分本章（在光标处）");
const QString kMerge = QStringLiteral("与下一章合并");

QByteArray FileBytes(const QString& name, const QString& text)
{
    return TextCodec::Encode(name + QStringLiteral("\r\n") + TextCodec::ToCrLf(text));
}

// Every file of a folder by name, with its bytes.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, TestFiles::Bytes(folder + name));
    return files;
}

} // namespace

class TestChapterSplit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void splitsAtCaret_data();
    void splitsAtCaret();
    void mergesWithNext_data();
    void mergesWithNext();
    void lastChapterIsNotMerged();
    void failedWriteLeavesFiles_data();
    void failedWriteLeavesFiles();
    void chapterTarget_data();
    void chapterTarget();
    void chapterTargetFromMenu();

private:
    CNovelEditPage* NovelWith(const QStringList& names)
    {
        CNovelEditPage* page = NovelPageWith(m_home, m_host, names);
        if (page)
            m_pages.append(page);
        return page;
    }
    QString Folder(const CNovelEditPage* page) const
    {
        return m_home + QStringLiteral("xsdata/") + page->NovelId() + u'/';
    }
    QString ChapterFile(const CNovelEditPage* page, const QString& chapterId) const
    {
        return Folder(page) + QStringLiteral("sec_") + chapterId + QStringLiteral(".ini");
    }
    // The chapter list file must hold the list box's items as they are.
    void CheckListFile(const CNovelEditPage* page) const
    {
        QCOMPARE(TestFiles::Bytes(Folder(page) + QStringLiteral("sectionlist.ini")),
                 TextCodec::Encode(ChapterList(page)->Items().join(QStringLiteral("\r\n")) +
                                   QStringLiteral("\r\n")));
    }
    // The newest kept version of a chapter.
    QString NewestVersion(const CNovelEditPage* page, const QString& chapterId) const
    {
        CChapterHistory history(m_home);
        const QList<HistoryVersion> versions = history.Versions(page->NovelId(), chapterId);
        QString text;
        if (!versions.isEmpty())
            history.ReadVersion(versions.first(), text);
        return text;
    }

    QTemporaryDir* m_dir = nullptr;
    QString m_home;
    ListedPageHost* m_host = nullptr;
    QList<CNovelEditPage*> m_pages;
};

void TestChapterSplit::init()
{
    m_dir = new QTemporaryDir;
    m_home = m_dir->path() + u'/';
    QDir().mkpath(m_home + QStringLiteral("data"));
    m_host = new ListedPageHost(m_home);
}

void TestChapterSplit::cleanup()
{
    qDeleteAll(m_pages);
    m_pages.clear();
    delete m_host;
    delete m_dir;
}

void TestChapterSplit::splitsAtCaret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("newName");
    const QString text = QStringLiteral("开头一段\n第二章 归来\n　　后文");
    QTest::newRow("on a heading") << text << 7 << QStringLiteral("开头一段")
                                  << QStringLiteral("　　后文") << QStringLiteral("第二章 归来");
    QTest::newRow("inside a line")
        << text << 2 << QStringLiteral("开头") << QStringLiteral("一段\n第二章 归来\n　　后文")
        << QStringLiteral("未命名章节");
    QTest::newRow("at the start") << text << 0 << QString() << text << QStringLiteral("未命名章节");
    QTest::newRow("at the end") << text << int(text.size()) << text << QString()
                                << QStringLiteral("未命名章节");
}

void TestChapterSplit::splitsAtCaret()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, newName);
    CNovelEditPage* page = NovelWith({QStringLiteral("甲"), QStringLiteral("乙")});
    QVERIFY(page);
    CChapterListBox* list = ChapterList(page);
    list->Select(0);
    QVERIFY(page->Chapters()->ChangeChapter());
    const QString id = page->Chapters()->CurrentId();
    const QString nextId = ChapterItem::Id(list->Item(1));
    const QByteArray nextBytes = TestFiles::Bytes(ChapterFile(page, nextId));
    // Typed and not saved: the editor's text is what is split.
    ChapterText(page)->setPlainText(text);
    QTextCursor cursor = ChapterText(page)->textCursor();
    cursor.setPosition(caret);
    ChapterText(page)->setTextCursor(cursor);

    const MenuPick pick = PickFromMenu(list, kSplit);
    QVERIFY(pick.enabled);
    QCOMPARE(ChapterNames(list),
             (QStringList{QStringLiteral("甲"), newName, QStringLiteral("乙")}));
    const QString newId = ChapterItem::Id(list->Item(1));
    QVERIFY(newId != id && newId != nextId);
    QCOMPARE(TestFiles::Bytes(ChapterFile(page, id)), FileBytes(QStringLiteral("甲"), before));
    QCOMPARE(TestFiles::Bytes(ChapterFile(page, newId)), FileBytes(newName, after));
    QCOMPARE(TestFiles::Bytes(ChapterFile(page, nextId)), nextBytes);
    CheckListFile(page);
    // The chapter's saved text before the split stays among its versions.
    QCOMPARE(NewestVersion(page, id), QStringLiteral("甲文"));
    // The caret's text goes on in the new chapter, which is stored as shown.
    QCOMPARE(page->Chapters()->CurrentId(), newId);
    QCOMPARE(list->Selected(), 1);
    QCOMPARE(ChapterNameBox(page)->text(), newName);
    QCOMPARE(ChapterText(page)->toPlainText(), after);
    // Moving on writes nothing more over the shortened chapter.
    list->Select(0);
    QVERIFY(page->Chapters()->ChangeChapter());
    QCOMPARE(ChapterText(page)->toPlainText(), before);
    // The novel's figure adds the two parts up once the count settles.
    CWordCountField* field = WordCountField(page);
    field->UpdateNow();
    QTRY_VERIFY(!field->CountingNovel());
    field->UpdateNow();
    QCOMPARE(field->NovelCount(),
             WordCount::Count(before + after + QStringLiteral("乙文"), WordCount::Rule::NonBlank));
}

void TestChapterSplit::mergesWithNext_data()
{
    QTest::addColumn<int>("shown");
    QTest::newRow("editor shows the chapter") << 0;
    QTest::newRow("editor shows the next chapter") << 1;
    QTest::newRow("editor shows another chapter") << 2;
}

void TestChapterSplit::mergesWithNext()
{
    QFETCH(int, shown);
    CNovelEditPage* page =
        NovelWith({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    QVERIFY(page);
    CChapterListBox* list = ChapterList(page);
    const QString id = ChapterItem::Id(list->Item(0));
    const QString nextId = ChapterItem::Id(list->Item(1));
    const QString otherId = ChapterItem::Id(list->Item(2));
    list->Select(shown);
    QVERIFY(page->Chapters()->ChangeChapter());
    // Typed and not saved.
    ChapterText(page)->appendPlainText(QStringLiteral("新写的"));
    // The list's selection names the chapter to merge; the editor may show another.
    list->Select(0);

    QVERIFY(PickFromMenu(list, kMerge).enabled);
    const QString first = shown == 0 ? QStringLiteral("甲文\n新写的") : QStringLiteral("甲文");
    const QString next = shown == 1 ? QStringLiteral("乙文\n新写的") : QStringLiteral("乙文");
    QCOMPARE(ChapterNames(list), (QStringList{QStringLiteral("甲"), QStringLiteral("丙")}));
    QCOMPARE(TestFiles::Bytes(ChapterFile(page, id)),
             FileBytes(QStringLiteral("甲"), first + u'\n' + next));
    QVERIFY(!QFile::exists(ChapterFile(page, nextId)));
    QCOMPARE(TestFiles::Bytes(ChapterFile(page, otherId)),
             FileBytes(QStringLiteral("丙"),
                       shown == 2 ? QStringLiteral("丙文\n新写的") : QStringLiteral("丙文")));
    CheckListFile(page);
    QCOMPARE(NewestVersion(page, id), QStringLiteral("甲文"));
    // The chapter merged away is offered among the deleted chapters with its last text.
    const QList<DeletedChapter> deleted = CChapterHistory(m_home).DeletedChapters(page->NovelId());
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted[0].chapterId, nextId);
    QCOMPARE(deleted[0].name, QStringLiteral("乙"));
    QCOMPARE(deleted[0].row, 1);
    QString kept;
    QVERIFY(CChapterHistory(m_home).ReadVersion(deleted[0].version, kept));
    QCOMPARE(kept, next);
    // The merged chapter is shown; leaving it writes nothing back over the files.
    QCOMPARE(page->Chapters()->CurrentId(), id);
    QCOMPARE(ChapterText(page)->toPlainText(), first + u'\n' + next);
    const QByteArray merged = TestFiles::Bytes(ChapterFile(page, id));
    list->Select(1);
    QVERIFY(page->Chapters()->ChangeChapter());
    QCOMPARE(TestFiles::Bytes(ChapterFile(page, id)), merged);
    QVERIFY(!QFile::exists(ChapterFile(page, nextId)));
}

void TestChapterSplit::lastChapterIsNotMerged()
{
    CNovelEditPage* page = NovelWith({QStringLiteral("甲"), QStringLiteral("乙")});
    QVERIFY(page);
    const QMap<QString, QByteArray> before = Snapshot(Folder(page));
    CChapterListBox* list = ChapterList(page);
    list->Select(1);
    QVERIFY(page->Chapters()->ChangeChapter());
    const MenuPick pick = PickFromMenu(list, kMerge);
    QVERIFY(pick.found);
    QVERIFY(!pick.enabled);
    // Asked anyway (a key, a script): refused with a word, nothing written.
    MessageBoxAnswerer answerer;
    QVERIFY(!page->findChild<CChapterSplitActions*>()->MergeWithNext());
    QTRY_COMPARE(answerer.texts.size(), 1);
    QVERIFY(answerer.texts[0].contains(QStringLiteral("最后一章")));
    QCOMPARE(Snapshot(Folder(page)), before);
    QCOMPARE(list->Count(), 2);
}

void TestChapterSplit::failedWriteLeavesFiles_data()
{
    QTest::addColumn<QString>("entry");
    // The file made a link, which the store refuses to write through.
    QTest::addColumn<QString>("linked");
    QTest::newRow("split, list cannot be written") << kSplit << "sectionlist.ini";
    QTest::newRow("split, chapter cannot be shortened") << kSplit << "chapter";
    QTest::newRow("merge, list cannot be written") << kMerge << "sectionlist.ini";
    QTest::newRow("merge, chapter cannot be read") << kMerge << "chapter";
}

void TestChapterSplit::failedWriteLeavesFiles()
{
    QFETCH(QString, entry);
    QFETCH(QString, linked);
    CNovelEditPage* page = NovelWith({QStringLiteral("甲"), QStringLiteral("乙")});
    QVERIFY(page);
    CChapterListBox* list = ChapterList(page);
    list->Select(0);
    QVERIFY(page->Chapters()->ChangeChapter());
    const QString id = page->Chapters()->CurrentId();
    const QStringList items = list->Items();
    const QString name = linked == QLatin1String("chapter")
                             ? QStringLiteral("sec_") + id + QStringLiteral(".ini")
                             : linked;
    const QString path = Folder(page) + name;
    const QString target = m_home + QStringLiteral("elsewhere.ini");
    QVERIFY(QFile::rename(path, target));
    QVERIFY(QFile::link(target, path));
    const QMap<QString, QByteArray> before = Snapshot(Folder(page));
    const QByteArray targetBytes = TestFiles::Bytes(target);
    ChapterText(page)->setPlainText(QStringLiteral("前\n后"));
    QTextCursor cursor = ChapterText(page)->textCursor();
    cursor.setPosition(2);
    ChapterText(page)->setTextCursor(cursor);

    MessageBoxAnswerer answerer;
    QVERIFY(PickFromMenu(list, entry).enabled);
    QTRY_COMPARE(answerer.texts.size(), 1);
    QVERIFY2(answerer.texts[0].contains(QStringLiteral("符号链接")), qPrintable(answerer.texts[0]));
    QCOMPARE(Snapshot(Folder(page)), before);
    QCOMPARE(TestFiles::Bytes(target), targetBytes);
    QCOMPARE(list->Items(), items);
    QVERIFY(CChapterHistory(m_home).DeletedChapters(page->NovelId()).isEmpty());
    // The typed text is still in the editor, unsaved.
    QCOMPARE(page->Chapters()->CurrentId(), id);
    QCOMPARE(ChapterText(page)->toPlainText(), QStringLiteral("前\n后"));
    QVERIFY(page->EditCount() > 0);
}

void TestChapterSplit::chapterTarget_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("reached");
    QTest::newRow("below") << QStringLiteral("一二三四") << QStringLiteral("本章 4/5  ") << false;
    QTest::newRow("at") << QStringLiteral("一二 三四五") << QStringLiteral("本章 5/5  ") << true;
    QTest::newRow("above") << QStringLiteral("一二三四五六") << QStringLiteral("本章 6/5  ")
                           << true;
}

void TestChapterSplit::chapterTarget()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(bool, reached);
    CNovelEditPage* page = NovelWith({QStringLiteral("甲")});
    QVERIFY(page);
    CWordCountField* field = WordCountField(page);
    field->UpdateNow();
    QVERIFY2(field->text().startsWith(QStringLiteral("本章 2 字")), qPrintable(field->text()));
    QVERIFY(field->SetChapterTarget(5));
    QCOMPARE(TestFiles::Bytes(m_home + QStringLiteral("data/chaptertargets.ini")),
             QByteArray("[TARGETS]\r\n") + page->NovelId().toLatin1() + "=5\r\n");
    ChapterText(page)->setPlainText(text);
    field->UpdateNow();
    QVERIFY2(field->text().startsWith(shown), qPrintable(field->text()));
    QCOMPARE(field->TargetReached(), reached);
    QCOMPARE(field->font().bold(), reached);
    // Typing back below the target takes the mark away.
    ChapterText(page)->setPlainText(QStringLiteral("一"));
    field->UpdateNow();
    QVERIFY(!field->TargetReached());
    QVERIFY(!field->font().bold());
    // Every chapter of the novel has the target, and the novel keeps it when opened again.
    page->Chapters()->AddChapter();
    field->UpdateNow();
    QVERIFY2(field->text().startsWith(QStringLiteral("本章 6/5")), qPrintable(field->text()));
    QVERIFY(page->SaveNovel());
    auto* again = new CNovelEditPage(m_home, m_host, nullptr, nullptr);
    m_pages.append(again);
    again->HandleCommand(QStringLiteral("edit\t") + page->NovelId());
    QCOMPARE(WordCountField(again)->ChapterTarget(), 5);
    // 0 takes the target away.
    QVERIFY(field->SetChapterTarget(0));
    QVERIFY(field->text().startsWith(QStringLiteral("本章 6 字")));
    QVERIFY(!field->font().bold());
}

void TestChapterSplit::chapterTargetFromMenu()
{
    CNovelEditPage* page = NovelWith({QStringLiteral("甲")});
    QVERIFY(page);
    bool asked = false;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&asked] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QInputDialog*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            asked = true;
            dialog->setIntValue(3000);
            dialog->accept();
        }
    });
    answer.start(20);
    QVERIFY(PickFromMenu(ChapterList(page), QStringLiteral("本章目标字数…")).enabled);
    QVERIFY(asked);
    CWordCountField* field = WordCountField(page);
    QCOMPARE(field->ChapterTarget(), 3000);
    QVERIFY2(field->text().startsWith(QStringLiteral("本章 2/3,000  ")), qPrintable(field->text()));
}

QTEST_MAIN(TestChapterSplit)
#include "tst_chaptersplit.moc"
