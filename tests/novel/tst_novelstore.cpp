// Novel folders: the files of a new novel, reading a fixture novel, damaged files, links and
// special files, chapter files and lists, ids, and folder copy and delete.
#include "novel/ChapterItem.h"
#include "novel/NovelIds.h"
#include "novel/NovelStore.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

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

QString Text(const FileResult& result, const QString& text)
{
    return result.ok ? text : QStringLiteral("<failed: %1>").arg(result.message);
}

// Every file under a folder with its bytes (links by their targets), to show nothing changed.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        files.insert(path, info.isSymLink() ? QFile::encodeName(info.symLinkTarget())
                           : info.isFile()  ? TestFiles::Bytes(path)
                                            : QByteArray("<folder>"));
    }
    return files;
}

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
    void damagedFilesRoundTrip_data();
    void damagedFilesRoundTrip();
    void specialFilesAreRefused();
    void linkedNovelFolderIsNeverReachedThrough();
    void linkedChapterFileIsNeverWrittenThrough();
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
    NovelInfo info;
    QVERIFY(lib.store.ReadNovelInfo(kFixtureId, info).ok);
    QCOMPARE(info.type, QStringLiteral("武侠仙侠"));
    QCOMPARE(info.name, QStringLiteral("剑来"));
    QStringList items;
    QVERIFY(lib.store.ReadChapterList(kFixtureId, items).ok);
    QCOMPARE(items.size(), 2);
    QCOMPARE(ChapterItem::Name(items[0]), QStringLiteral("第1章 少年"));
    QCOMPARE(ChapterItem::Id(items[1]), QStringLiteral("2014-5-3-9-8-0-777-1"));
    // Text after the first line, line ends in memory as "\n".
    QString text;
    QVERIFY(lib.store.ReadChapterText(kFixtureId, ChapterItem::Id(items[0]), text).ok);
    QCOMPARE(text, QStringLiteral("天色微明。\n他推开门，走了出去。"));
    // A file with only its name line has no text.
    QVERIFY(lib.store.ReadChapterText(kFixtureId, ChapterItem::Id(items[1]), text).ok);
    QCOMPARE(text, QString());
    QVERIFY(lib.store.ReadNotebook(kFixtureId, Notebook::Story, text).ok);
    QCOMPARE(text, QStringLiteral("小说概述\n帮助你整理相关信息\n"));

    // Missing files read as empty, with success.
    const QString none = "1-1-1-1-1-1-1";
    text = "stale";
    FileResult read = lib.store.ReadChapterText(kFixtureId, "1-2-3-4-5-6-7", text);
    QVERIFY(read.ok && read.missing && text.isEmpty());
    items = QStringList{"stale"};
    read = lib.store.ReadChapterList(none, items);
    QVERIFY(read.ok && read.missing && items.isEmpty());
    read = lib.store.ReadNovelInfo(none, info);
    QVERIFY(read.ok && read.missing && info.name.isEmpty() && info.type.isEmpty());
    read = lib.store.ReadNotebook(none, Notebook::Gf, text);
    QVERIFY(read.ok && read.missing && text.isEmpty());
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
    QString read;
    QVERIFY(lib.store.WriteChapterFile(kFixtureId, "5-5-5-5-5-5-5-5", "第5章", text).ok);
    QVERIFY(lib.store.ReadChapterText(kFixtureId, "5-5-5-5-5-5-5-5", read).ok);
    QCOMPARE(read, text);
    QVERIFY(lib.store.WriteNotebook(kFixtureId, Notebook::Gf, text).ok);
    QVERIFY(lib.store.ReadNotebook(kFixtureId, Notebook::Gf, read).ok);
    QCOMPARE(read, text);
    QVERIFY(!TestFiles::Bytes(lib.store.NovelFolder(kFixtureId) + "sec_5-5-5-5-5-5-5-5.ini")
                 .contains("\n\n")); // CR LF on disk
    // An empty chapter id writes nothing.
    QVERIFY(lib.store.WriteChapterFile(kFixtureId, "", "x", text).ok);
    QVERIFY(!QFile::exists(lib.store.NovelFolder(kFixtureId) + "sec_.ini"));
}

void TestNovelStore::chapterListOrderAndTrim()
{
    Library lib;
    QStringList items;
    QVERIFY(lib.store.ReadChapterList(kFixtureId, items).ok);
    const QByteArray chapterBefore =
        TestFiles::Bytes(lib.store.NovelFolder(kFixtureId) + "sec_2014-5-3-9-7-21-0.ini");
    items.move(0, 1);
    QVERIFY(lib.store.WriteChapterList(kFixtureId, items).ok);
    QStringList read;
    QVERIFY(lib.store.ReadChapterList(kFixtureId, read).ok);
    QCOMPARE(read, items);
    QCOMPARE(TestFiles::Bytes(lib.store.NovelFolder(kFixtureId) + "sec_2014-5-3-9-7-21-0.ini"),
             chapterBefore);
    QVERIFY(lib.store.WriteChapterList(kFixtureId, {"  前导\t1-1"}).ok);
    QVERIFY(lib.store.ReadChapterList(kFixtureId, read).ok);
    QCOMPARE(read, QStringList{"前导\t1-1"});
    QVERIFY(lib.store.WriteChapterList(kFixtureId, {}).ok);
    QCOMPARE(TestFiles::Bytes(lib.store.NovelFolder(kFixtureId) + "sectionlist.ini"), QByteArray());
}

void TestNovelStore::damagedFilesRoundTrip_data()
{
    // A damaged file of each kind is read through the store and written back: unchanged, it
    // keeps its bytes; edited, it keeps every character it had.
    QTest::addColumn<QString>("file"); // chapter, list, info or notebook
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("value"); // what the reader gives (a list joined by "|")
    const QByteArray name = TestFiles::Gbk("第1章");
    QTest::newRow("chapter: LF after the name")
        << "chapter" << name + "\n" + TestFiles::Gbk("正文\r\n下一段") << "正文\n下一段";
    QTest::newRow("chapter: CR after the name")
        << "chapter" << name + "\r" + TestFiles::Gbk("正文") << "正文";
    QTest::newRow("chapter: NUL inside a line")
        << "chapter"
        << name + "\r\n" + TestFiles::Gbk("前") + QByteArray(1, '\0') + TestFiles::Gbk("后")
        << QStringLiteral("前") + QChar(0) + QStringLiteral("后");
    QTest::newRow("chapter: CR before CR LF")
        << "chapter" << name + "\r\n" + TestFiles::Gbk("一\r\r\n二") << "一\r\n二";
    QTest::newRow("chapter: GBK euro sign")
        << "chapter" << name + "\r\n" + TestFiles::Gbk("价") + "\x80"
        << "价€";
    QTest::newRow("chapter: cut character at the end")
        << "chapter" << name + "\r\n" + TestFiles::Gbk("尾") + "\xb0"
        << QStringLiteral("尾") + QChar(0xDCB0);
    QTest::newRow("chapter: stray byte inside")
        << "chapter" << name + "\r\n\xff" + TestFiles::Gbk("中")
        << QString(QChar(0xDCFF)) + QStringLiteral("中");
    QTest::newRow("chapter: LF line ends")
        << "chapter" << name + "\n" + TestFiles::Gbk("甲\n乙\n") << "甲\n乙\n";
    QTest::newRow("list: empty first field")
        << "list"
        << QByteArray("\t2014-5-3-9-7-21-0\r\n") + TestFiles::Gbk("第2章\t1-1-1-1-1-1-1-1\r\n")
        << "\t2014-5-3-9-7-21-0|第2章\t1-1-1-1-1-1-1-1";
    QTest::newRow("list: CR only")
        << "list" << TestFiles::Gbk("甲\t1-1-1-1-1-1-1\r乙\t1-1-1-1-1-1-1-1\r")
        << "甲\t1-1-1-1-1-1-1|乙\t1-1-1-1-1-1-1-1";
    QTest::newRow("list: GBK euro sign")
        << "list" << QByteArray("\x80\t1-1-1-1-1-1-1\r\n") << "€\t1-1-1-1-1-1-1";
    QTest::newRow("info: ends in CR LF")
        << "info" << TestFiles::Gbk("都市言情\t名字\r\n") << "都市言情|名字";
    QTest::newRow("notebook: LF and a euro sign")
        << "notebook" << QByteArray("a\nb\r\n\x80") << "a\nb\n€";
}

void TestNovelStore::damagedFilesRoundTrip()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, value);
    Library lib;
    CNovelStore& store = lib.store;
    const QString id = kFixtureId;
    const QString chapterId = "2014-5-3-9-7-21-0";
    const QString chapterName = QStringLiteral("第1章");
    const QString folder = store.NovelFolder(id);
    const QString path = folder + (file == "chapter" ? "sec_" + chapterId + ".ini"
                                   : file == "list"  ? QString("sectionlist.ini")
                                   : file == "info"  ? QString("info.ini")
                                                     : QString("time.ini"));
    QVERIFY(TestFiles::Put(path, bytes));

    // Read, write back unchanged, read again; then write an edit and read it back.
    const auto read = [&] {
        QString text;
        QStringList items;
        NovelInfo info;
        if (file == "chapter") {
            const FileResult result = store.ReadChapterText(id, chapterId, text);
            return Text(result, text);
        }
        if (file == "list") {
            const FileResult result = store.ReadChapterList(id, items);
            return Text(result, items.join(u'|'));
        }
        if (file == "info") {
            const FileResult result = store.ReadNovelInfo(id, info);
            return Text(result, info.type + u'|' + info.name);
        }
        const FileResult result = store.ReadNotebook(id, Notebook::Time, text);
        return Text(result, text);
    };
    const auto write = [&](const QString& v) {
        if (file == "chapter")
            return store.WriteChapterFile(id, chapterId, chapterName, v);
        if (file == "list")
            return store.WriteChapterList(id, v.split(u'|'));
        if (file == "info")
            return store.WriteNovelInfo(id, {v.section(u'|', 0, 0), v.section(u'|', 1)});
        return store.WriteNotebook(id, Notebook::Time, v);
    };
    QCOMPARE(read(), value);
    QVERIFY(write(value).ok);
    QCOMPARE(TestFiles::Bytes(path), bytes);
    QCOMPARE(read(), value);

    // An edit right after a cut character: the lone byte would join the new character, so it is
    // written as U+FFFD and the new character stays whole.
    const QString edited = value + QStringLiteral("改");
    QVERIFY(write(edited).ok);
    QString expected = edited;
    expected.replace(QChar(0xDCB0), QChar(0xFFFD));
    QCOMPARE(read(), expected);
    // Written once more unchanged, the edit stays.
    const QByteArray afterEdit = TestFiles::Bytes(path);
    QVERIFY(write(expected).ok);
    QCOMPARE(TestFiles::Bytes(path), afterEdit);
}

void TestNovelStore::specialFilesAreRefused()
{
    // None of these may block or grow without bound; each read fails and says why.
    Library lib;
    CNovelStore& store = lib.store;
    const QString folder = store.NovelFolder(kFixtureId);
    QVERIFY(QFile::remove(folder + "sectionlist.ini"));
    QCOMPARE(::mkfifo(QFile::encodeName(folder + "sectionlist.ini").constData(), 0600), 0);
    QVERIFY(QFile::remove(folder + "role.ini"));
    QVERIFY(QFile::link("/dev/zero", folder + "role.ini"));
    QVERIFY(QFile::remove(folder + "gf.ini"));
    QVERIFY(QFile::link("/dev/urandom", folder + "gf.ini"));
    QVERIFY(QFile::remove(folder + "info.ini"));
    QVERIFY(QDir().mkdir(folder + "info.ini"));

    QStringList items;
    QString text;
    NovelInfo info;
    const QList<FileResult> reads = {
        store.ReadChapterList(kFixtureId, items),
        store.ReadNotebook(kFixtureId, Notebook::Role, text),
        store.ReadNotebook(kFixtureId, Notebook::Gf, text),
        store.ReadNovelInfo(kFixtureId, info),
    };
    for (const FileResult& read : reads) {
        QVERIFY(!read.ok);
        QVERIFY(!read.missing);
        QVERIFY(!read.message.isEmpty());
    }
    QVERIFY(!store.WriteChapterList(kFixtureId, {"a\t1-1-1-1-1-1-1"}).ok);
    QVERIFY(QFileInfo(folder + "sectionlist.ini").exists());
    QVERIFY(!QFileInfo(folder + "sectionlist.ini").isFile());
}

void TestNovelStore::linkedNovelFolderIsNeverReachedThrough()
{
    Library lib;
    CNovelStore& store = lib.store;
    // xsdata/<id> is a link to a folder outside the library holding a novel's files.
    const QString outside = lib.folder + "outside/";
    QVERIFY(QDir().mkpath(outside));
    for (const QString& name : QDir(store.NovelFolder(kFixtureId)).entryList(QDir::Files))
        QVERIFY(QFile::copy(store.NovelFolder(kFixtureId) + name, outside + name));
    const QString linked = "2020-1-1-1-1-1-1";
    QVERIFY(QFile::link(outside, store.LibraryFolder() + linked));
    const QMap<QString, QByteArray> before = Snapshot(outside);

    QVERIFY(!store.CheckNovel(linked).ok);
    QVERIFY(!store.CheckNovel(linked).message.isEmpty());
    QStringList items;
    QString text;
    NovelInfo info;
    QVERIFY(!store.ReadChapterList(linked, items).ok);
    QVERIFY(!store.ReadNovelInfo(linked, info).ok);
    QVERIFY(!store.ReadChapterText(linked, "2014-5-3-9-7-21-0", text).ok);
    QVERIFY(!store.WriteChapterFile(linked, "2014-5-3-9-7-21-0", "n", "t").ok);
    QVERIFY(!store.WriteNotebook(linked, Notebook::Story, "t").ok);
    QVERIFY(!store.CreateNovelFiles(linked, {"t", "n"}, NewNotebooks()).ok);
    QVERIFY(!store.DeleteChapterFile(linked, "2014-5-3-9-7-21-0").ok);
    QVERIFY(!store.CopyNovelFolder(linked, "2020-2-2-2-2-2-2").ok);
    QVERIFY(!store.CopyNovelFolder(kFixtureId, linked).ok);
    QCOMPARE(Snapshot(outside), before);

    // Deleting the novel removes the link alone.
    QVERIFY(store.DeleteNovelFolder(linked).ok);
    QVERIFY(!store.NovelExists(linked));
    QCOMPARE(Snapshot(outside), before);
}

void TestNovelStore::linkedChapterFileIsNeverWrittenThrough()
{
    Library lib;
    CNovelStore& store = lib.store;
    const QString victim = lib.folder + "victim.txt";
    QVERIFY(TestFiles::Put(victim, "keep"));
    const QString chapterId = "2014-5-3-9-7-21-0";
    const QString chapter = store.NovelFolder(kFixtureId) + "sec_" + chapterId + ".ini";
    QVERIFY(QFile::remove(chapter));
    QVERIFY(QFile::link(victim, chapter));
    QString text;
    const FileResult read = store.ReadChapterText(kFixtureId, chapterId, text);
    QVERIFY(!read.ok);
    QVERIFY(text.isEmpty());
    const FileResult written = store.WriteChapterFile(kFixtureId, chapterId, "第1章", "新");
    QVERIFY(!written.ok);
    QCOMPARE(written.path, chapter);
    QCOMPARE(TestFiles::Bytes(victim), QByteArray("keep"));
    QVERIFY(QFileInfo(chapter).isSymLink());
    // Deleting the chapter removes the link, not the file it points to.
    QVERIFY(store.DeleteChapterFile(kFixtureId, chapterId).ok);
    QVERIFY(!QFileInfo(chapter).isSymLink());
    QCOMPARE(TestFiles::Bytes(victim), QByteArray("keep"));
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
    // Ids as an edited xs.ini or sectionlist.ini may hold them. The "../" ones name a real novel
    // folder beside xsdata/, which an unchecked id would reach.
    QTest::addColumn<QString>("novelId");
    QTest::addColumn<QString>("chapterId");
    const QString chapter = "2014-5-3-9-7-21-0";
    QTest::newRow("novel id climbs out") << "../" + kFixtureId << chapter;
    QTest::newRow("novel id absolute") << "/tmp" << chapter;
    QTest::newRow("empty novel id") << "" << chapter;
    QTest::newRow("novel id with a trailing slash") << kFixtureId + "/" << chapter;
    QTest::newRow("chapter id climbs out") << kFixtureId << "/../../x";
    QTest::newRow("chapter id with backslash") << kFixtureId << "..\\x";
    QTest::newRow("chapter id of three numbers") << kFixtureId << "1-2-3";
}

void TestNovelStore::hostileIdsAreRefused()
{
    QFETCH(QString, novelId);
    QFETCH(QString, chapterId);
    Library lib;
    CNovelStore& store = lib.store;
    // A novel folder outside xsdata/, where "../<id>" leads.
    const QString outside = lib.folder + kFixtureId + "/";
    QVERIFY(QDir().mkpath(outside));
    for (const QString& name : QDir(store.NovelFolder(kFixtureId)).entryList(QDir::Files))
        QVERIFY(QFile::copy(store.NovelFolder(kFixtureId) + name, outside + name));
    const QMap<QString, QByteArray> before = Snapshot(lib.folder);

    QStringList items;
    QString text;
    NovelInfo info;
    QList<FileResult> refused = {
        store.WriteChapterFile(novelId, chapterId, "n", "t"),
        store.ReadChapterText(novelId, chapterId, text),
        store.DeleteChapterFile(novelId, chapterId),
    };
    if (!NovelIds::IsNovelId(novelId)) {
        QVERIFY(!store.CheckNovel(novelId).ok);
        refused += {
            store.ReadNovelInfo(novelId, info),
            store.ReadChapterList(novelId, items),
            store.ReadNotebook(novelId, Notebook::Story, text),
            store.WriteNovelInfo(novelId, {"t", "n"}),
            store.WriteChapterList(novelId, {"n\t1-1-1-1-1-1-1"}),
            store.WriteNotebook(novelId, Notebook::Story, "t"),
            store.DeleteNovelFolder(novelId),
            store.CopyNovelFolder(kFixtureId, novelId),
            store.CopyNovelFolder(novelId, "1-1-1-1-1-1-1"),
            store.CreateNovelFiles(novelId, {"t", "n"}, NewNotebooks()),
        };
    }
    for (const FileResult& result : refused) {
        QVERIFY(!result.ok);
        QVERIFY(!result.message.isEmpty());
    }
    QVERIFY(text.isEmpty() && items.isEmpty() && info.name.isEmpty());
    QCOMPARE(Snapshot(lib.folder), before);
}

void TestNovelStore::copyAndDeleteFolder()
{
    Library lib;
    const QString target = "2026-12-16-1-2-3-4";
    // A subfolder is not copied; a link is copied as a link, never followed.
    QDir().mkpath(lib.store.NovelFolder(kFixtureId) + "sub");
    QVERIFY(TestFiles::Put(lib.folder + "outside.txt", "keep"));
    QVERIFY(
        QFile::link(lib.folder + "outside.txt", lib.store.NovelFolder(kFixtureId) + "link.ini"));
    QVERIFY(lib.store.CopyNovelFolder(kFixtureId, target).ok);
    const QString copy = lib.store.NovelFolder(target);
    const QStringList copied = QDir(copy).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(copied.size(), 11);
    QVERIFY(!copied.contains("sub"));
    QVERIFY(QFileInfo(copy + "link.ini").isSymLink());
    QCOMPARE(QFileInfo(copy + "link.ini").symLinkTarget(), lib.folder + "outside.txt");
    for (const QString& name : copied)
        QCOMPARE(TestFiles::Bytes(copy + name),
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
