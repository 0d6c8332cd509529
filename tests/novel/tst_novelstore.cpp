// Novel folders: the files of a new novel, reading fixtures written by older installations,
// chapter files and lists, ids, and folder copy and delete.
#include "novel/ChapterItem.h"
#include "novel/NovelIds.h"
#include "novel/NovelStore.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

const QString kFixtureId = QStringLiteral("2014-5-3-9-7-21-18467");
const QDateTime kMay3{QDate(2014, 5, 3), QTime(9, 7, 21)};

std::array<QString, kNotebookCount> NewNotebooks()
{
    std::array<QString, kNotebookCount> texts;
    for (int i = 0; i < kNotebookCount; ++i)
        texts[size_t(i)] = NewNovelTexts::Notebook(static_cast<Notebook>(i));
    return texts;
}

// A program folder holding a copy of the fixture novel.
struct Library {
    QTemporaryDir dir;
    QString folder = dir.path() + u'/';
    CNovelStore store{folder};

    Library()
    {
        const QString source = TestFiles::Fixture("novel/" + kFixtureId);
        QDir().mkpath(store.NovelFolder(kFixtureId));
        for (const QString& name : QDir(source).entryList(QDir::Files))
            QFile::copy(source + u'/' + name, store.NovelFolder(kFixtureId) + name);
    }
};

} // namespace

class TestNovelStore : public QObject
{
    Q_OBJECT

private slots:
    void newNovelFilesAreExact();
    void readsFixture();
    void chapterRoundTrip_data();
    void chapterRoundTrip();
    void chapterListOrderAndTrim();
    void ids();
    void idsAreDrawnAgainWhenTaken();
    void hostileIdsAreRefused_data();
    void hostileIdsAreRefused();
    void copyAndDeleteFolder();
    void writeFailuresAreReported();
};

void TestNovelStore::newNovelFilesAreExact()
{
    QTemporaryDir dir;
    CNovelStore store(dir.path() + u'/');
    const QString id = "2014-5-3-9-7-21-18467";
    QVERIFY(
        store.CreateNovelFiles(id, {NewNovelTexts::Type(), NewNovelTexts::Name()}, NewNotebooks())
            .ok);
    const QString chapterId = NovelIds::MakeFirstChapterId(kMay3, 0);
    QCOMPARE(chapterId, QStringLiteral("2014-5-3-9-7-21-0"));
    const QString chapterName = NewNovelTexts::ChapterName(1);
    QVERIFY(store.WriteChapterFile(id, chapterId, chapterName, NewNovelTexts::ChapterText()).ok);
    QVERIFY(store.WriteChapterList(id, {ChapterItem::Make(chapterName, chapterId)}).ok);

    const QString folder = store.NovelFolder(id);
    QCOMPARE(folder, dir.path() + "/xsdata/" + id + "/");
    QStringList files = QDir(folder).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, QStringList({"address.ini", "else.ini", "gf.ini", "info.ini", "role.ini",
                                 "sec_2014-5-3-9-7-21-0.ini", "sectionlist.ini", "story.ini",
                                 "time.ini"}));
    QCOMPARE(TestFiles::Bytes(folder + "info.ini"),
             TestFiles::Gbk("都市言情\t快给你的小说取一个响亮的名字吧！！！"));
    QCOMPARE(TestFiles::Bytes(folder + "sectionlist.ini"),
             TestFiles::Gbk("第1章 输入章节名称\t2014-5-3-9-7-21-0\r\n"));
    QCOMPARE(TestFiles::Bytes(folder + "sec_2014-5-3-9-7-21-0.ini"),
             TestFiles::Gbk("第1章 输入章节名称\r\n编写章节内容"));
    QCOMPARE(TestFiles::Bytes(folder + "story.ini"),
             TestFiles::Gbk("小说概述\r\n帮助你整理相关信息\r\n"));
    QCOMPARE(TestFiles::Bytes(folder + "role.ini"),
             TestFiles::Gbk("人物资料\r\n帮助你整理相关信息"));
    QCOMPARE(TestFiles::Bytes(folder + "else.ini"),
             TestFiles::Gbk("其它资料\r\n帮助你整理相关信息"));
}

void TestNovelStore::readsFixture()
{
    Library lib;
    const NovelInfo info = lib.store.ReadNovelInfo(kFixtureId);
    QCOMPARE(info.type, QStringLiteral("武侠仙侠"));
    QCOMPARE(info.name, QStringLiteral("剑来"));
    const QStringList items = lib.store.ReadChapterList(kFixtureId);
    QCOMPARE(items.size(), 2);
    QCOMPARE(ChapterItem::Name(items[0]), QStringLiteral("第1章 少年"));
    QCOMPARE(ChapterItem::Id(items[1]), QStringLiteral("2014-5-3-9-8-0-777-1"));
    // Text after the first CR LF, line ends in memory as "\n".
    QCOMPARE(lib.store.ReadChapterText(kFixtureId, ChapterItem::Id(items[0])),
             QStringLiteral("天色微明。\n他推开门，走了出去。"));
    // A file with only its name line has no text.
    QCOMPARE(lib.store.ReadChapterText(kFixtureId, ChapterItem::Id(items[1])), QString());
    QCOMPARE(lib.store.ReadNotebook(kFixtureId, Notebook::Story),
             QStringLiteral("小说概述\n帮助你整理相关信息\n"));
    // Missing files read as empty.
    QCOMPARE(lib.store.ReadChapterText(kFixtureId, "1-2-3"), QString());
    QVERIFY(lib.store.ReadChapterList("1-1-1-1-1-1-1").isEmpty());
    QCOMPARE(lib.store.ReadNovelInfo("1-1-1-1-1-1-1").name, QString());
}

void TestNovelStore::chapterRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("lines") << "第一段\n\n第二段\n";
    QTest::newRow("outside GBK") << "𠀀字与€和😀";
    QTest::newRow("empty") << "";
    QTest::newRow("leading blank line") << "\n  缩进";
}

void TestNovelStore::chapterRoundTrip()
{
    QFETCH(QString, text);
    Library lib;
    QVERIFY(lib.store.WriteChapterFile(kFixtureId, "5-5-5-5-5-5-5-5", "第5章", text).ok);
    QCOMPARE(lib.store.ReadChapterText(kFixtureId, "5-5-5-5-5-5-5-5"), text);
    QVERIFY(lib.store.WriteNotebook(kFixtureId, Notebook::Gf, text).ok);
    QCOMPARE(lib.store.ReadNotebook(kFixtureId, Notebook::Gf), text);
    QVERIFY(!TestFiles::Bytes(lib.store.NovelFolder(kFixtureId) + "sec_5-5-5-5-5-5-5-5.ini")
                 .contains("\n\n")); // CR LF on disk
    // An empty chapter id writes nothing.
    QVERIFY(lib.store.WriteChapterFile(kFixtureId, "", "x", text).ok);
    QVERIFY(!QFile::exists(lib.store.NovelFolder(kFixtureId) + "sec_.ini"));
}

void TestNovelStore::chapterListOrderAndTrim()
{
    Library lib;
    QStringList items = lib.store.ReadChapterList(kFixtureId);
    const QByteArray chapterBefore =
        TestFiles::Bytes(lib.store.NovelFolder(kFixtureId) + "sec_2014-5-3-9-7-21-0.ini");
    items.move(0, 1);
    QVERIFY(lib.store.WriteChapterList(kFixtureId, items).ok);
    QCOMPARE(lib.store.ReadChapterList(kFixtureId), items);
    QCOMPARE(TestFiles::Bytes(lib.store.NovelFolder(kFixtureId) + "sec_2014-5-3-9-7-21-0.ini"),
             chapterBefore);
    QVERIFY(lib.store.WriteChapterList(kFixtureId, {"  前导\t1-1"}).ok);
    QCOMPARE(lib.store.ReadChapterList(kFixtureId), QStringList{"前导\t1-1"});
    QVERIFY(lib.store.WriteChapterList(kFixtureId, {}).ok);
    QCOMPARE(TestFiles::Bytes(lib.store.NovelFolder(kFixtureId) + "sectionlist.ini"), QByteArray());
}

void TestNovelStore::ids()
{
    const QRegularExpression novelForm("^2014-5-3-9-7-21-\\d{1,5}$");
    const QString id = NovelIds::MakeNovelId(kMay3);
    QVERIFY2(novelForm.match(id).hasMatch(), qPrintable(id));
    QVERIFY(id.section(u'-', 6).toInt() <= 32767);
    QVERIFY(NovelIds::IsNovelId(id));
    const QString chapter = NovelIds::MakeChapterId(kMay3, 4);
    QVERIFY2(QRegularExpression("^2014-5-3-9-7-21-\\d{1,5}-4$").match(chapter).hasMatch(),
             qPrintable(chapter));
    QCOMPARE(NovelIds::MakeFirstChapterId(QDateTime(QDate(2026, 12, 16), QTime(0, 0, 5)), 0),
             QStringLiteral("2026-12-16-0-0-5-0"));
    for (const char* bad : {"", "1-2-3", "1-2-3-4-5-6-7-8", "a-2-3-4-5-6-7", "1--3-4-5-6-7",
                            "../1-2-3-4-5-6", "1-2-3-4-5-6-7/", "-1-2-3-4-5-6"})
        QVERIFY2(!NovelIds::IsNovelId(QString::fromLatin1(bad)), bad);
}

void TestNovelStore::idsAreDrawnAgainWhenTaken()
{
    // Ten ids in the same second, each checked against the ones before: all differ.
    QSet<QString> seen;
    for (int i = 0; i < 10; ++i) {
        const QString id =
            NovelIds::MakeNovelId(kMay3, [&](const QString& c) { return seen.contains(c); });
        QVERIFY(!id.isEmpty());
        QVERIFY(!seen.contains(id));
        seen.insert(id);
    }
    // A library folder that exists is never handed out again.
    Library lib;
    int calls = 0;
    const QString fresh = NovelIds::MakeNovelId(
        kMay3, [&](const QString& c) { return ++calls < 3 || lib.store.NovelExists(c); });
    QCOMPARE(calls, 3);
    QVERIFY(!lib.store.NovelExists(fresh));
    // Every candidate taken: no id rather than a clash.
    QCOMPARE(NovelIds::MakeChapterId(kMay3, 1, [](const QString&) { return true; }), QString());
}

void TestNovelStore::hostileIdsAreRefused_data()
{
    QTest::addColumn<QString>("novelId");
    QTest::addColumn<QString>("chapterId");
    QTest::newRow("novel id climbs out") << "../2014-5-3-9-7-21-18467"
                                         << "1";
    QTest::newRow("novel id absolute") << "/tmp"
                                       << "1";
    QTest::newRow("empty novel id") << ""
                                    << "1";
    QTest::newRow("chapter id climbs out") << "2014-5-3-9-7-21-18467"
                                           << "/../../x";
    QTest::newRow("chapter id with backslash") << "2014-5-3-9-7-21-18467"
                                               << "..\\x";
}

void TestNovelStore::hostileIdsAreRefused()
{
    QFETCH(QString, novelId);
    QFETCH(QString, chapterId);
    Library lib;
    const QStringList before = QDir(lib.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (!NovelIds::IsNovelId(novelId)) {
        QVERIFY(!lib.store.DeleteNovelFolder(novelId).ok);
        QVERIFY(!lib.store.CopyNovelFolder(kFixtureId, novelId).ok);
        QVERIFY(!lib.store.CopyNovelFolder(novelId, "1-1-1-1-1-1-1").ok);
        QVERIFY(!lib.store.CreateNovelFiles(novelId, {}, {}).ok);
    } else {
        QVERIFY(!lib.store.WriteChapterFile(novelId, chapterId, "n", "t").ok);
        QVERIFY(!lib.store.DeleteChapterFile(novelId, chapterId).ok);
        QCOMPARE(lib.store.ReadChapterText(novelId, chapterId), QString());
    }
    QCOMPARE(QDir(lib.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(lib.store.NovelExists(kFixtureId));
}

void TestNovelStore::copyAndDeleteFolder()
{
    Library lib;
    const QString target = "2026-12-16-1-2-3-4";
    // A subfolder and a link are neither copied nor followed.
    QDir().mkpath(lib.store.NovelFolder(kFixtureId) + "sub");
    QVERIFY(TestFiles::Put(lib.folder + "outside.txt", "keep"));
    QVERIFY(
        QFile::link(lib.folder + "outside.txt", lib.store.NovelFolder(kFixtureId) + "link.ini"));
    QVERIFY(lib.store.CopyNovelFolder(kFixtureId, target).ok);
    const QStringList copied =
        QDir(lib.store.NovelFolder(target)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(copied.size(), 10);
    QVERIFY(!copied.contains("sub") && !copied.contains("link.ini"));
    for (const QString& name : copied)
        QCOMPARE(TestFiles::Bytes(lib.store.NovelFolder(target) + name),
                 TestFiles::Bytes(lib.store.NovelFolder(kFixtureId) + name));

    QVERIFY(lib.store.DeleteNovelFolder(target).ok);
    QVERIFY(!lib.store.NovelExists(target));
    // The folder with a subfolder stays, and says so; the link's target is untouched.
    QVERIFY(!lib.store.DeleteNovelFolder(kFixtureId).ok);
    QCOMPARE(TestFiles::Bytes(lib.folder + "outside.txt"), QByteArray("keep"));
    // Deleting what is already gone is not an error.
    QVERIFY(lib.store.DeleteNovelFolder(target).ok);
}

void TestNovelStore::writeFailuresAreReported()
{
    Library lib;
    // A file stands where the novel's folder should be made.
    QVERIFY(TestFiles::Put(lib.folder + "xsdata/9-9-9-9-9-9-9", "x"));
    QVERIFY(!lib.store.CreateNovelFiles("9-9-9-9-9-9-9", {"t", "n"}, NewNotebooks()).ok);
    QVERIFY(!lib.store.WriteNovelInfo("8-8-8-8-8-8-8", {"t", "n"}).ok);
    QVERIFY(!lib.store.WriteChapterList("8-8-8-8-8-8-8", {"a\t1"}).ok);
    QVERIFY(!lib.store.CopyNovelFolder(kFixtureId, "9-9-9-9-9-9-9").ok);
}

QTEST_GUILESS_MAIN(TestNovelStore)
#include "tst_novelstore.moc"
