// Writer's tools in storage: 字数 rules, the goal settings and per-day log across midnight,
// export formatting and bytes, the heading rule, and TXT import from fixture files in every
// encoding into a real library.
#include "base/TextCodec.h"
#include "base/WorkProgress.h"
#include "novel/ChapterHeadings.h"
#include "novel/ChapterItem.h"
#include "novel/ChapterSplit.h"
#include "novel/ChapterTargets.h"
#include "novel/DailyGoal.h"
#include "novel/NovelBackup.h"
#include "novel/NovelIds.h"
#include "novel/NovelIndex.h"
#include "novel/NovelSearch.h"
#include "novel/NovelStore.h"
#include "novel/TxtExport.h"
#include "novel/TxtImport.h"
#include "novel/WordCount.h"
#include "support/CancelAfter.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <limits>
#include <memory>

namespace
{

// Fixed clock for the imports and copies. It shows in their results: novel ids start with
// 2026-12-16-12-0-0- and the index row reads 2026-12-16 12:00:00, so neither depends on when the
// test runs.
const QDateTime kNoon{QDate(2026, 12, 16), QTime(12, 0, 0)};

// A fresh library on disk for one test. Member order matters: folder is built from dir, and store
// and index are built from folder. Destruction runs the other way, so the temporary directory is
// deleted last.
struct Library {
    QTemporaryDir dir;
    QString folder = dir.path() + u'/';
    CNovelStore store{folder};
    CNovelIndex index{folder + QStringLiteral("xsdata/xs.ini")};

    // Runs after the members are built, so store and index already hold their paths while data and
    // xsdata do not exist yet. No xs.ini is there to load, and the result of the load is not
    // checked.
    Library()
    {
        QDir().mkpath(folder + QStringLiteral("data"));
        QDir().mkpath(folder + QStringLiteral("xsdata"));
        index.LoadNovelIndex();
    }
    // QDir sorts by name by default, so lists taken before and after an operation can be compared
    // directly. Any directory under xsdata is listed, including one that a test puts in the place
    // of xs.ini.
    QStringList NovelFolders() const
    {
        return QDir(folder + QStringLiteral("xsdata")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

// With mark set the bytes start with a byte-order mark, otherwise they are the bare code units.
// The encoder yields its bytes lazily, and the QByteArray return type makes it convert while the
// local encoder still exists.
QByteArray Utf16(const QString& text, QStringEncoder::Encoding encoding, bool mark)
{
    QStringEncoder encoder(encoding,
                           mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(text);
}

// Two lines before the first heading, then six headings, so a split gives seven chapters. The last
// line starts like a heading but is prose and has to stay in the chapter above it.
const QString kNovel = QStringLiteral("书名页\n作者：某人\n\n"
                                      "第一章 风起\n　　他来了。\n\n　　她走了。\n"
                                      "第12章\n十二\n"
                                      "第三百二十回 归来\n回来了\n"
                                      "番外 前尘\n旧事\n"
                                      "序章\n开篇\n"
                                      "楔子：开端\n开端\n"
                                      "第一回合他就输了。\n");

// Each text has two ideographic spaces and eight other characters and holds 青萍 once.
// cancelledReadsStopAtOnce relies on both: a count of 8 per chapter and one search hit per
// chapter.
QList<TxtImport::Chapter> ManyChapters(int count)
{
    QList<TxtImport::Chapter> chapters;
    for (int i = 1; i <= count; ++i)
        chapters.append({QStringLiteral("第%1章").arg(i), QStringLiteral("　　风起于青萍之末。")});
    return chapters;
}

} // namespace

// Qt Test calls the private slots one by one. A slot ending in _data fills a table, and the slot
// of the same name without the suffix runs once per row, reading it with QFETCH. Tests that need
// storage build their own Library, so nothing carries over between them.
class TestWriterTools : public QObject
{
    Q_OBJECT
private slots:
    void counts_data();
    void counts();
    void goalSettingsRoundTrip();
    void goalLogAcrossMidnight();
    void goalLogKeepsUnreadableFile();
    void chapterTargetsRoundTrip();
    void splitsChapterText_data();
    void splitsChapterText();
    void headings_data();
    void headings();
    void exportedNames();
    void exportBytes_data();
    void exportBytes();
    void exportRangeFromStore();
    void parseOptions();
    void detectsEncodings_data();
    void detectsEncodings();
    void strayBytesInUtf8_data();
    void strayBytesInUtf8();
    void splitsChapters();
    void splitsTextWithoutHeadings();
    void importedTitle_data();
    void importedTitle();
    void hugeSingleLine();
    void importWritesStoreFormats();
    void importFailureLeavesNothing();
    void cancelledImportAndBackupLeaveNothing();
    void cancelledReadsStopAtOnce();
    void unfinishedImportsAtStart_data();
    void unfinishedImportsAtStart();
};

// NonBlank counts visible characters. Words counts a Chinese character as one, a run of letters
// and digits as one, and punctuation as nothing. For 第12章 iPhone15发布 that is 4 + 8 + 2 = 14
// characters, but six words: 第, 12, 章, iPhone15, 发, 布.
void TestWriterTools::counts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("nonBlank");
    QTest::addColumn<int>("words");
    QTest::newRow("chinese") << QStringLiteral("天地玄黄") << 4 << 4;
    QTest::newRow("full-width punctuation") << QStringLiteral("你好，世界！“嗯。”") << 10 << 5;
    QTest::newRow("latin words") << QStringLiteral("He said hello world") << 16 << 4;
    QTest::newRow("digits and mixed") << QStringLiteral("第12章 iPhone15发布") << 14 << 6;
    QTest::newRow("blanks and blank lines")
        << QStringLiteral("　　甲\n\n\r\n \t乙\u3000丙 ") << 3 << 3;
    // The first two characters are surrogate pairs, so the string has five UTF-16 units. Counting
    // units instead of characters would give 5 rather than 3.
    QTest::newRow("outside GBK") << QStringLiteral("𠀀𪚥好") << 3 << 3;
    QTest::newRow("full-width latin") << QStringLiteral("ＡＢＣ１２３") << 6 << 1;
    QTest::newRow("empty") << QString() << 0 << 0;
    // Neither of these characters is white space to Qt, yet they are invisible and must add
    // nothing under either rule.
    QTest::newRow("zero-width space and byte-order mark")
        << QStringLiteral("甲\u200B乙\uFEFF") << 2 << 2;
}

void TestWriterTools::counts()
{
    QFETCH(QString, text);
    QFETCH(int, nonBlank);
    QFETCH(int, words);
    QCOMPARE(WordCount::Count(text, WordCount::Rule::NonBlank), nonBlank);
    QCOMPARE(WordCount::Count(text, WordCount::Rule::Words), words);
}

void TestWriterTools::goalSettingsRoundTrip()
{
    Library library;
    // No goal.ini exists yet, and a missing file reads as the default settings.
    QCOMPARE(GoalSettings::Read(library.folder), GoalSettings());
    GoalSettings settings;
    settings.wordsPerDay = 4000;
    settings.rule = WordCount::Rule::Words;
    QVERIFY(settings.Write(library.folder));
    QCOMPARE(TestFiles::Bytes(library.folder + "data/goal.ini"),
             QByteArray("[GOAL]\r\n4000\r\n[RULE]\r\nwords\r\n"));
    QCOMPARE(GoalSettings::Read(library.folder), settings);
    // A damaged value falls back to its default, the other value still reads.
    QVERIFY(
        TestFiles::Put(library.folder + "data/goal.ini", "[GOAL]\r\n-5\r\n[RULE]\r\nwords\r\n"));
    QCOMPARE(GoalSettings::Read(library.folder).wordsPerDay, 0);
    QCOMPARE(GoalSettings::Read(library.folder).rule, WordCount::Rule::Words);
}

void TestWriterTools::goalLogAcrossMidnight()
{
    Library library;
    // Thirty seconds before midnight, so that the 60 seconds added below lead to 00:00:30 on the
    // 17th.
    QDateTime now(QDate(2026, 12, 16), QTime(23, 59, 30));
    // The clock captures now by reference: assigning to now moves the time of a log that already
    // exists, as for a program left running overnight.
    CGoalLog log(library.folder, [&now] { return now; });
    QCOMPARE(log.TodayWords(), 0);
    // Deleted words come in as negative amounts and lower the day's figure: 1200 - 200 = 1000.
    QVERIFY(log.Add(1200));
    QVERIFY(log.Add(-200));
    QCOMPARE(log.TodayWords(), 1000);
    now = now.addSecs(60);
    // The day is taken from the clock at each call, so the same object starts again at 0 after
    // midnight.
    QCOMPARE(log.TodayWords(), 0);
    QVERIFY(log.Add(35));
    // Another log object (another page, a restart) reads the same figures.
    CGoalLog again(library.folder, [&now] { return now; });
    QCOMPARE(again.TodayWords(), 35);
    // One line per day with date, TAB and net total; the two amounts added on the 16th have been
    // folded into one figure.
    QCOMPARE(TestFiles::Bytes(log.Path()), QByteArray("2026-12-16\t1000\r\n2026-12-17\t35\r\n"));
    // Days older than the kept span are dropped on the next write.
    now = now.addDays(CGoalLog::kKeptDays - 1);
    // Going kKeptDays - 1 days on from the 17th makes the 17th the oldest day still inside the
    // span and puts the 16th just outside it. This pins the limit to the exact day.
    QVERIFY(log.Add(1));
    QMap<QDate, qint64> days;
    QVERIFY(log.ReadDays(days));
    QCOMPARE(days.keys(), (QList<QDate>{QDate(2026, 12, 17), now.date()}));

    // A figure edited to the edge of its range stays at the edge.
    const QByteArray edge = now.date().toString("yyyy-MM-dd").toLatin1() + "\t%1\r\n";
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    // max - 1 plus 5 would overflow a signed 64-bit number, so the sum has to stop at max. The
    // file is changed behind the log's back, which also shows that Add starts from the figure on
    // disk and not from a remembered one.
    QVERIFY(TestFiles::Put(log.Path(), QString::fromLatin1(edge).arg(max - 1).toLatin1()));
    QVERIFY(log.Add(5));
    QCOMPARE(log.TodayWords(), max);
    QVERIFY(TestFiles::Put(log.Path(), QString::fromLatin1(edge).arg(min + 1).toLatin1()));
    // The same at the lower end: min + 1 minus 5 has to stop at min instead of wrapping round to a
    // large positive figure.
    QVERIFY(log.Add(-5));
    QCOMPARE(log.TodayWords(), min);
}

// A log that exists but cannot be read must not be taken for an empty one, or the next Add would
// replace the writer's history with a single day. A directory at the log's path cannot be opened
// as a file, whatever rights the user running the test has.
void TestWriterTools::goalLogKeepsUnreadableFile()
{
    Library library;
    CGoalLog log(library.folder, [] { return kNoon; });
    QVERIFY(QDir().mkpath(log.Path()));
    QVERIFY(!log.Add(5));
    QVERIFY(QFileInfo(log.Path()).isDir());
}

void TestWriterTools::chapterTargetsRoundTrip()
{
    Library library;
    const QString path = library.folder + "data/chaptertargets.ini";
    const QString first = QStringLiteral("2026-12-16-12-0-0-1");
    const QString second = QStringLiteral("2026-12-16-12-0-0-2");
    // 0 means that no target is set. It is also the answer when there is no file, and for lines
    // that do not parse.
    QCOMPARE(ChapterTargets::Read(library.folder, first), 0);
    // The second id is written first on purpose: the file below lists the ids in sorted order, not
    // in the order of writing.
    QVERIFY(ChapterTargets::Write(library.folder, second, 2500));
    QVERIFY(ChapterTargets::Write(library.folder, first, 3000));
    QCOMPARE(TestFiles::Bytes(path), QByteArray("[TARGETS]\r\n"
                                                "2026-12-16-12-0-0-1=3000\r\n"
                                                "2026-12-16-12-0-0-2=2500\r\n"));
    QCOMPARE(ChapterTargets::Read(library.folder, first), 3000);
    QCOMPARE(ChapterTargets::Read(library.folder, second), 2500);
    // 0 removes a novel's line and keeps the others'.
    QVERIFY(ChapterTargets::Write(library.folder, first, 0));
    QCOMPARE(TestFiles::Bytes(path), QByteArray("[TARGETS]\r\n2026-12-16-12-0-0-2=2500\r\n"));
    // Hand-edited lines that do not parse are skipped; what does parse still reads.
    QVERIFY(TestFiles::Put(path, "[TARGETS]\r\n../x=5\r\n2026-12-16-12-0-0-1=-7\r\n"
                                 "2026-12-16-12-0-0-2=abc\r\n2026-12-16-12-0-0-3 = 800\r\n"));
    QCOMPARE(ChapterTargets::Read(library.folder, first), 0);
    QCOMPARE(ChapterTargets::Read(library.folder, second), 0);
    // Blanks around the equals sign are accepted, so this line reads although the three above it
    // are skipped.
    QCOMPARE(ChapterTargets::Read(library.folder, QStringLiteral("2026-12-16-12-0-0-3")), 800);
    // The number on this line is fine; it is the id that is refused.
    QCOMPARE(ChapterTargets::Read(library.folder, QStringLiteral("../x")), 0);
    // A malformed id is refused, and a file that cannot be read is not written over.
    QVERIFY(!ChapterTargets::Write(library.folder, QStringLiteral("a=b"), 10));
    // From here a directory takes the file's place. Write has to read the other novels' lines
    // before it can keep them, so it must give up when it cannot.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));
    QVERIFY(!ChapterTargets::Write(library.folder, first, 10));
    QVERIFY(QFileInfo(path).isDir());
}

// The caret is an offset in UTF-16 units. In the shared text 甲 is 0, the first line break 2, 丙 3,
// 第 6, the second heading's line break 12 and 己 14, which gives a length of 15.
void TestWriterTools::splitsChapterText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("name");
    const QString unnamed = QStringLiteral("未命名章节");
    const QString text = QStringLiteral("甲乙\n丙丁\n第二章 归来\n戊己");
    QTest::newRow("mid line") << text << 1 << QStringLiteral("甲") << text.mid(1) << unnamed;
    // The line break at offset 2, just before the caret, belongs to neither part. Left in, it
    // would end the first chapter with an empty line.
    QTest::newRow("line start") << text << 3 << QStringLiteral("甲乙")
                                << QStringLiteral("丙丁\n第二章 归来\n戊己") << unnamed;
    // Anywhere on a heading line: the heading names the new chapter and leaves the text.
    QTest::newRow("heading start") << text << 6 << QStringLiteral("甲乙\n丙丁")
                                   << QStringLiteral("戊己") << QStringLiteral("第二章 归来");
    // Offset 9 is the blank in the middle of the heading. The result equals that for offset 6, so
    // the heading line is not cut in two.
    QTest::newRow("inside heading") << text << 9 << QStringLiteral("甲乙\n丙丁")
                                    << QStringLiteral("戊己") << QStringLiteral("第二章 归来");
    // Offset 4 lies inside the heading's indent. The ideographic spaces on both sides are trimmed
    // from the name, and with no text after the heading the new chapter is empty.
    QTest::newRow("heading indented, last line")
        << QStringLiteral("正文\n　　番外 前尘　") << 4 << QStringLiteral("正文") << QString()
        << QStringLiteral("番外 前尘");
    QTest::newRow("caret at start") << text << 0 << QString() << text << unnamed;
    QTest::newRow("caret at end") << text << int(text.size()) << text << QString() << unnamed;
    // A caret beyond the text is treated as one at its end, not as an error.
    QTest::newRow("caret past end") << text << 999 << text << QString() << unnamed;
    QTest::newRow("heading first") << QStringLiteral("第一章\n开篇") << 0 << QString()
                                   << QStringLiteral("开篇") << QStringLiteral("第一章");
    QTest::newRow("prose that starts like a heading")
        << QStringLiteral("甲\n第一回合他就输了。") << 2 << QStringLiteral("甲")
        << QStringLiteral("第一回合他就输了。") << unnamed;
    QTest::newRow("empty chapter") << QString() << 0 << QString() << QString() << unnamed;
}

// Splitting at a line start drops the line break before the caret and Merged has to put it back,
// which is why the last check looks for that break. A mid-line split has none to restore, and a
// split at a heading has turned a line of text into a name, so neither is compared.
void TestWriterTools::splitsChapterText()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, name);
    const ChapterSplit::Parts parts = ChapterSplit::Split(text, caret);
    QCOMPARE(parts.before, before);
    QCOMPARE(parts.after, after);
    QCOMPARE(parts.newName, name);
    // A split away from a heading is undone by merging the two again.
    if (name == ChapterSplit::UnnamedChapter() && caret > 0 && caret < text.size() &&
        text[caret - 1] == u'\n')
        QCOMPARE(ChapterSplit::Merged(parts.before, parts.after), text);
}

void TestWriterTools::headings_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("heading");
    // The pairs to watch are those that differ little. 第一章风起 is a heading without any blank after
    // the unit, but 第一回合他就输了。 is not, since 回 there begins an ordinary word. Likewise 番外一 counts,
    // while 序列号 and 尾声响起，众人散去 merely start with a heading word.
    const struct {
        const char* line;
        bool heading;
    } rows[] = {{"第一章 风起云涌", true},
                {"第12章", true},
                {"第 12 章 回家", true},
                {"第三百二十回", true},
                {"第一章风起", true},
                {"第一卷 潜龙", true},
                {"第１２节：夜", true},
                {"　　第五章　决战", true},
                {"序章", true},
                {"楔子", true},
                {"番外 前尘往事", true},
                {"番外一", true},
                {"尾声", true},
                {"序", true},
                {"第一回合他就输了。", false},
                {"第一次见面", false},
                {"尾声响起，众人散去", false},
                {"序列号", false},
                {"他说第一章写得好", false},
                {"第章", false},
                {"", false}};
    for (const auto& row : rows)
        QTest::newRow(row.line[0] ? row.line : "empty")
            << QString::fromUtf8(row.line) << row.heading;
    // A valid start of four characters followed by 60 more, 64 in all. The length alone turns it
    // down.
    QTest::newRow("too long") << (QStringLiteral("第一章 ") + QString(60, u'长')) << false;
}

void TestWriterTools::headings()
{
    QFETCH(QString, line);
    QFETCH(bool, heading);
    QCOMPARE(ChapterHeadings::IsHeading(line), heading);
}

void TestWriterTools::exportedNames()
{
    // Running count of the names that were given a number. ExportedName raises it through a
    // reference, so one variable has to serve all chapters, in order.
    int numbered = 0;
    QStringList names;
    for (const char* name : {"序章", "初到", "第二章 再会", "离别", "番外 旧梦", "\t归来 "})
        names << ChapterHeadings::ExportedName(QString::fromUtf8(name), numbered);
    // Names that are headings already stay as they are and use up no number: 初到 gets 1, 离别 gets 2
    // although 第二章 stands between them, and 归来 gets 3 after its TAB and blank are trimmed.
    QCOMPARE(names, (QStringList{"序章", "第1章 初到", "第二章 再会", "第2章 离别", "番外 旧梦",
                                 "第3章 归来"}));
    QCOMPARE(numbered, 3);
    // One chapter for the clipboard is numbered as in the whole novel.
    QCOMPARE(TxtExport::PublishedChapter({"序章", "初到", "离别"}, 2, u"走。\n来。"),
             QStringLiteral("第2章 离别\n\n　　走。\n\n　　来。\n"));
}

// The two enums travel through the table as ints, and exportBytes casts them back.
void TestWriterTools::exportBytes_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("lineEnd");
    QTest::addColumn<QByteArray>("eol");
    QTest::newRow("utf-8 crlf") << int(TxtExport::Encoding::Utf8) << int(TxtExport::LineEnd::CrLf)
                                << QByteArray("\r\n");
    QTest::newRow("utf-8 lf") << int(TxtExport::Encoding::Utf8) << int(TxtExport::LineEnd::Lf)
                              << QByteArray("\n");
    QTest::newRow("gb18030 crlf") << int(TxtExport::Encoding::Gb18030)
                                  << int(TxtExport::LineEnd::CrLf) << QByteArray("\r\n");
    QTest::newRow("gb18030 lf") << int(TxtExport::Encoding::Gb18030) << int(TxtExport::LineEnd::Lf)
                                << QByteArray("\n");
}

void TestWriterTools::exportBytes()
{
    QFETCH(int, encoding);
    QFETCH(int, lineEnd);
    QFETCH(QByteArray, eol);
    // The first text mixes ASCII and ideographic indents, both line endings, several blank lines
    // in a row, a trailing blank and a character outside the basic plane, which takes four bytes
    // in GB18030. The second chapter has no text at all.
    const QList<TxtExport::Chapter> chapters{
        {QStringLiteral("开端"), QStringLiteral("  他来了。\r\n\r\n\r\n\u3000\u3000她走了。𠀀 \n")},
        {QStringLiteral("第二章 空"), QString()}};
    const QString text = TxtExport::FormatChapters(chapters);
    // Whatever the source looked like, paragraphs get two ideographic spaces and one blank line
    // between them. An empty chapter gives its name alone, with no blank line after it.
    QCOMPARE(text, QStringLiteral("第1章 开端\n\n　　他来了。\n\n　　她走了。𠀀\n\n第二章 空\n"));
    const TxtExport::Options options{TxtExport::Encoding(encoding), TxtExport::LineEnd(lineEnd)};
    const QByteArray bytes = TxtExport::Encode(text, options);
    // Expected bytes come from Qt's own encoders, not the program's.
    QByteArray expected = encoding == int(TxtExport::Encoding::Utf8)
                              ? text.toUtf8()
                              : QByteArray(QStringEncoder("GB18030").encode(text));
    // Line ends can be replaced after encoding because the byte 0x0A does not occur inside a
    // multi-byte character in UTF-8 or GB18030.
    expected.replace("\n", eol);
    QCOMPARE(bytes, expected);
    // The output carries no byte-order mark.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
}

void TestWriterTools::exportRangeFromStore()
{
    Library library;
    const QList<TxtImport::Chapter> chapters{{QStringLiteral("楔子"), QStringLiteral("缘起")},
                                             {QStringLiteral("初见"), QStringLiteral("甲")},
                                             {QStringLiteral("再见"), QStringLiteral("乙")},
                                             {QStringLiteral("三见"), QStringLiteral("丙")}};
    const TxtImport::Result added =
        TxtImport::AddNovel(library.store, library.index, QStringLiteral("书"), chapters, kNoon);
    QVERIFY2(added.file, qPrintable(added.file.message));
    QByteArray bytes;
    const TxtExport::Options lf{TxtExport::Encoding::Utf8, TxtExport::LineEnd::Lf};
    // Ranges count chapters from 1 and include both ends.
    QVERIFY(TxtExport::ExportNovel(library.store, added.id, {3, 4}, lf, bytes));
    // Chapter 3 keeps its number although the range starts there.
    QCOMPARE(QString::fromUtf8(bytes),
             QStringLiteral("第2章 再见\n\n　　乙\n\n第3章 三见\n\n　　丙\n"));
    // An editor's unsaved text replaces the stored one.
    QStringList items;
    QVERIFY(library.store.ReadChapterList(added.id, items));
    // Unsaved texts are keyed by chapter id, so the id is first taken out of the stored list item.
    const QHash<QString, QString> unsaved{{ChapterItem::Id(items[0]), QStringLiteral("新")}};
    QVERIFY(TxtExport::ExportNovel(library.store, added.id, {1, 1}, lf, bytes, unsaved));
    QCOMPARE(QString::fromUtf8(bytes), QStringLiteral("楔子\n\n　　新\n"));
    // The novel has four chapters, so 5 is out of range. The call fails instead of cutting the
    // range short, the message tells the real count, and the bytes left by the export before are
    // cleared so that they cannot be mistaken for a result.
    const FileResult outside = TxtExport::ExportNovel(library.store, added.id, {2, 5}, lf, bytes);
    QVERIFY(!outside);
    QVERIFY(outside.message.contains(u'4'));
    QVERIFY(bytes.isEmpty());
    QVERIFY(
        !TxtExport::ExportNovel(library.store, QStringLiteral("2026-1-1-1-1-1-1"), {}, lf, bytes));
}

void TestWriterTools::parseOptions()
{
    TxtExport::Range range;
    QVERIFY(TxtExport::ParseRange(u"3-7", range));
    QCOMPARE(range.first, 3);
    QCOMPARE(range.last, 7);
    QVERIFY(TxtExport::ParseRange(u"5-", range));
    // A last of 0 stands for an open end.
    QCOMPARE(range.last, 0);
    QVERIFY(TxtExport::ParseRange(u"2", range));
    QCOMPARE(range.last, 2);
    // Chapters count from 1, so 0 is refused, as are a reversed range, a missing start and
    // anything that is not a number.
    for (const char16_t* bad : {u"", u"0-3", u"7-3", u"a-b", u"-3", u"1-x"})
        QVERIFY2(!TxtExport::ParseRange(QStringView(bad), range),
                 qPrintable(QString::fromUtf16(bad)));
    TxtExport::Encoding encoding;
    QVERIFY(TxtExport::ParseEncoding(u"GB18030", encoding));
    QCOMPARE(encoding, TxtExport::Encoding::Gb18030);
    QVERIFY(!TxtExport::ParseEncoding(u"latin1", encoding));
    TxtExport::LineEnd lineEnd;
    QVERIFY(TxtExport::ParseLineEnd(u"lf", lineEnd));
    QCOMPARE(lineEnd, TxtExport::LineEnd::Lf);
    QVERIFY(!TxtExport::ParseLineEnd(u"cr", lineEnd));
}

void TestWriterTools::detectsEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::newRow("utf-8") << kNovel.toUtf8() << int(TxtImport::Encoding::Utf8);
    QTest::newRow("utf-8 bom") << ("\xEF\xBB\xBF" + kNovel.toUtf8())
                               << int(TxtImport::Encoding::Utf8Bom);
    // The added character lies outside GBK, so this row needs the four-byte form of GB18030.
    QTest::newRow("gb18030") << QByteArray(QStringEncoder("GB18030").encode(kNovel + "𠀀"))
                             << int(TxtImport::Encoding::Gb18030);
    // GB18030 extends GBK, so GBK bytes are reported and decoded as GB18030.
    QTest::newRow("gbk") << TestFiles::Gbk("第一章 风起\r\n他来了。")
                         << int(TxtImport::Encoding::Gb18030);
    QTest::newRow("utf-16le bom") << Utf16(kNovel, QStringEncoder::Utf16LE, true)
                                  << int(TxtImport::Encoding::Utf16Le);
    QTest::newRow("utf-16be bom") << Utf16(kNovel, QStringEncoder::Utf16BE, true)
                                  << int(TxtImport::Encoding::Utf16Be);
    // Without a mark, the encoding has to be told from the bytes themselves.
    QTest::newRow("utf-16le without bom")
        << Utf16(kNovel, QStringEncoder::Utf16LE, false) << int(TxtImport::Encoding::Utf16Le);
    // Plain ASCII is valid UTF-8 and is reported as such.
    QTest::newRow("ascii") << QByteArray("Chapter one\r\n") << int(TxtImport::Encoding::Utf8);
}

void TestWriterTools::detectsEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    const auto detected = TxtImport::DetectEncoding(bytes);
    QCOMPARE(int(detected), encoding);
    QString text;
    QVERIFY(TxtImport::Decode(bytes, detected, text));
    QVERIFY(!text.startsWith(u'\uFEFF'));
    QVERIFY(text.startsWith(u"书名页") || text.startsWith(u"第一章") ||
            text.startsWith(u"Chapter"));
    // GB18030 chosen by hand reads what was detected as UTF-8 differently, but never fails;
    // UTF-8 chosen for GB18030 bytes is refused.
    QString forced;
    QVERIFY(TxtImport::Decode(bytes, TxtImport::Encoding::Gb18030, forced));
    if (encoding == int(TxtImport::Encoding::Gb18030))
        QVERIFY(!TxtImport::Decode(bytes, TxtImport::Encoding::Utf8, forced));
    // UTF-16 with an unpaired surrogate is refused, not imported with the character replaced.
    if (encoding == int(TxtImport::Encoding::Utf16Le)) {
        QByteArray broken = bytes;
        // In little-endian order these two bytes are U+DA0A, a high surrogate. They go in before
        // the last code unit, a line break, so no low surrogate follows.
        broken.insert(broken.size() - 2, "\x0A\xDA", 2);
        QVERIFY(!TxtImport::Decode(broken, TxtImport::Encoding::Utf16Le, forced));
    }
}

void TestWriterTools::strayBytesInUtf8_data()
{
    // The bytes put at the ends of lines 2 and 4 of a UTF-8 novel.
    QTest::addColumn<QByteArray>("stray");
    // Total of undecodable bytes over both places: one stray byte put in twice gives 2, two bytes
    // put in twice give 4.
    QTest::addColumn<qsizetype>("bad");
    QTest::newRow("one 0xFF") << QByteArray("\xFF") << qsizetype(2);
    // The first two bytes of a three-byte character; the line break comes where the third should
    // be.
    QTest::newRow("a cut character") << QByteArray("\xE4\xB8") << qsizetype(4);
    QTest::newRow("a GBK pair") << TestFiles::Gbk("错") << qsizetype(4);
}

void TestWriterTools::strayBytesInUtf8()
{
    QFETCH(QByteArray, stray);
    QFETCH(qsizetype, bad);
    // The 200 extra characters add 600 bytes of good UTF-8, so the stray bytes are a small share
    // of the whole when the encoding is detected.
    const QString novel = kNovel + QString(200, u'夜') + u'\n';
    QList<QByteArray> lines = novel.toUtf8().split('\n');
    // Index 1 is the second line; the error report counts lines from 1.
    lines[1] += stray;
    lines[3] += stray;
    const QByteArray bytes = lines.join('\n');
    QCOMPARE(TxtImport::DetectEncoding(bytes), TxtImport::Encoding::Utf8);
    QString text;
    TxtImport::DecodeErrors errors;
    QVERIFY(TxtImport::Decode(bytes, TxtImport::Encoding::Utf8, text, &errors));
    QCOMPARE(errors.bytes, bad);
    QCOMPARE(errors.lines, (QList<qsizetype>{2, 4}));
    // Kept as marks; the headings and the rest of the text are read as written.
    QVERIFY(text.contains(u'\uFFFD'));
    // Nothing but the marks has been added: without them the text equals the original, so no good
    // character beside a stray byte was lost.
    QCOMPARE(QString(text).remove(u'\uFFFD'), novel);
    const QString told = TxtImport::DescribeErrors(errors, TxtImport::Encoding::Utf8);
    QVERIFY2(told.contains(QString::number(bad)) && told.contains(QStringLiteral("第 2、4 行")),
             qPrintable(told));
    QVERIFY(
        TxtImport::DescribeErrors(TxtImport::DecodeErrors(), TxtImport::Encoding::Utf8).isEmpty());
    // Text of another encoding is still not taken for UTF-8 with errors.
    QCOMPARE(TxtImport::DetectEncoding(QByteArray(QStringEncoder("GB18030").encode(novel))),
             TxtImport::Encoding::Gb18030);
}

void TestWriterTools::splitsChapters()
{
    const QList<TxtImport::Chapter> chapters = TxtImport::SplitChapters(kNovel);
    QStringList names;
    for (const auto& chapter : chapters)
        names << chapter.name;
    // Text before the first heading becomes a chapter named 前言, so a title page is not lost.
    QCOMPARE(names, (QStringList{"前言", "第一章 风起", "第12章", "第三百二十回 归来", "番外 前尘",
                                 "序章", "楔子：开端"}));
    QCOMPARE(chapters[0].text, QStringLiteral("书名页\n作者：某人"));
    // The blank line between paragraphs stays, while the line break before the next heading is
    // dropped.
    QCOMPARE(chapters[1].text, QStringLiteral("　　他来了。\n\n　　她走了。"));
    QCOMPARE(chapters[6].text, QStringLiteral("开端\n第一回合他就输了。"));
    // CR LF and lone CR split lines the same way.
    QString crlf = kNovel;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    QCOMPARE(TxtImport::SplitChapters(crlf).size(), chapters.size());
    QCOMPARE(TxtImport::SplitChapters(crlf)[1].text, chapters[1].text);
}

void TestWriterTools::splitsTextWithoutHeadings()
{
    const auto chapters = TxtImport::SplitChapters(u"\n\n只有正文。\n第二段。\n\n");
    QCOMPARE(chapters.size(), 1);
    QCOMPARE(chapters[0].name, QStringLiteral("正文"));
    QCOMPARE(chapters[0].text, QStringLiteral("只有正文。\n第二段。"));
    // An empty text still gives one chapter, not an empty list.
    QCOMPARE(TxtImport::SplitChapters(u"").size(), 1);
    // Blank text before the first heading makes no chapter of its own.
    QCOMPARE(TxtImport::SplitChapters(u"\r\n  \r\n第1章\r\n甲").size(), 1);
}

void TestWriterTools::importedTitle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    // The fallback name, which importedTitle gets from the file name in the path it passes.
    const QString file = QStringLiteral("我的小说");
    QTest::newRow("book marks") << QStringLiteral("《剑来》\n作者：某人\n第一章\n") << "剑来";
    QTest::newRow("full-width colon") << QStringLiteral("书名：雪中 行\n正文") << "雪中 行";
    QTest::newRow("ascii colon, blanks around")
        << QStringLiteral("书名:  　大道争锋　 \r\n正文") << "大道争锋";
    QTest::newRow("blank lines first")
        << QStringLiteral("\r\n\r\n　　\n  《长夜》  \n正文") << "长夜";
    // Nine non-blank lines come first and the title is the tenth. The empty line after 2 does not
    // count; if it did, the title would be out of reach.
    QTest::newRow("tenth non-blank line")
        << QStringLiteral("1\n2\n\n3\n4\n5\n6\n7\n8\n9\n《第十》\n") << "第十";
    QTest::newRow("title further down")
        << QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n《太远》\n") << file;
    QTest::newRow("marks not alone on the line")
        << QStringLiteral("他读过《三国》和《水浒》。\n") << file;
    // This line begins and ends with book marks, so checking the two ends alone would take 三国》《水浒
    // for the title.
    QTest::newRow("two books on a line") << QStringLiteral("《三国》《水浒》\n") << file;
    QTest::newRow("empty title") << QStringLiteral("《 》\n正文") << file;
    // In info.ini a TAB separates the category from the name, so a title holding one would not
    // read back.
    QTest::newRow("title with a TAB") << QStringLiteral("书名：甲\t乙\n") << file;
    QTest::newRow("title too long")
        << QStringLiteral("《") + QString(201, u'长') + QStringLiteral("》") << file;
    QTest::newRow("no title") << QStringLiteral("第一章 风起\n他来了。") << file;
    QTest::newRow("empty text") << QString() << file;
}

void TestWriterTools::importedTitle()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(TxtImport::NovelNameFor(QStringLiteral("/tmp/我的小说.txt"), text), name);
}

void TestWriterTools::hugeSingleLine()
{
    // 4,194,304 characters without a line break. The line is far too long for a heading, so it has
    // to come back whole as the text of one chapter.
    const QString line = QString(4 * 1024 * 1024, u'字');
    const auto chapters = TxtImport::SplitChapters(line);
    QCOMPARE(chapters.size(), 1);
    QCOMPARE(chapters[0].text.size(), line.size());
}

void TestWriterTools::importWritesStoreFormats()
{
    Library library;
    const QByteArray bytes = Utf16(kNovel, QStringEncoder::Utf16LE, true);
    QString text;
    QVERIFY(TxtImport::Decode(bytes, TxtImport::DetectEncoding(bytes), text));
    const auto chapters = TxtImport::SplitChapters(text);
    const QString name = TxtImport::NovelNameFor(QStringLiteral("/tmp/我的小说.txt"));
    QCOMPARE(name, QStringLiteral("我的小说"));
    const TxtImport::Result added =
        TxtImport::AddNovel(library.store, library.index, name, chapters, kNoon);
    QVERIFY2(added.file, qPrintable(added.file.message));
    QCOMPARE(added.chapters, 7);
    QVERIFY(NovelIds::IsNovelId(added.id));
    // The id is the import time without leading zeros, followed by a number.
    QVERIFY(added.id.startsWith(QStringLiteral("2026-12-16-12-0-0-")));

    const QString folder = library.store.NovelFolder(added.id);
    QCOMPARE(TestFiles::Bytes(folder + "info.ini"), TextCodec::Encode(u"都市言情\t我的小说"));
    QCOMPARE(TestFiles::Bytes(folder + "story.ini"),
             TextCodec::Encode(u"小说概述\r\n帮助你整理相关信息\r\n"));
    const QList<QByteArray> lines = TestFiles::Bytes(folder + "sectionlist.ini").split('\n');
    // Each of the seven entries ends in CR LF, so cutting at LF gives eight pieces: seven that
    // still end in CR and an empty last one.
    QCOMPARE(lines.size(), 8);
    QVERIFY(lines.last().isEmpty());
    QSet<QString> ids;
    for (int i = 0; i < 7; ++i) {
        QVERIFY(lines[i].endsWith('\r'));
        const QString item = TextCodec::Decode(lines[i].chopped(1));
        QCOMPARE(ChapterItem::Name(item), chapters[i].name);
        const QString id = ChapterItem::Id(item);
        QVERIFY2(NovelIds::IsChapterId(id), qPrintable(id));
        ids.insert(id);
        // A chapter file starts with the chapter's name on its own line, followed by the text,
        // with CR LF throughout.
        QCOMPARE(TestFiles::Bytes(folder + "sec_" + id + ".ini"),
                 TextCodec::Encode(TextCodec::ToCrLf(chapters[i].name + u'\n' + chapters[i].text)));
    }
    // The ids went into a set, so a repeated one would make it smaller than seven. Two chapters
    // sharing an id would share a file.
    QCOMPARE(ids.size(), 7);
    QVERIFY(ids.contains(QStringLiteral("2026-12-16-12-0-0-0")));
    // Fifteen files in all, so a stray one left behind by the import would show here.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 7 + 1 + 7);

    // The index row reads back from the file as written.
    CNovelIndex reread(library.index.IndexPath());
    QVERIFY(reread.LoadNovelIndex());
    QCOMPARE(reread.Count(), 1);
    QCOMPARE(reread.Record(0).Name(), name);
    QCOMPARE(reread.Record(0).Id(), added.id);
    QCOMPARE(reread.Record(0).Created(), QStringLiteral("2026-12-16 12:00:00"));

    // A second import in the same second gets its own id.
    const auto again = TxtImport::AddNovel(library.store, library.index, name, chapters, kNoon);
    QVERIFY(again.file);
    // Both imports were given kNoon, so the time part of the ids is the same and the number after
    // it has to differ.
    QVERIFY(again.id != added.id);
}

void TestWriterTools::importFailureLeavesNothing()
{
    Library library;
    const QList<TxtImport::Chapter> chapters{{QStringLiteral("第一章"), QString(4096, u'字')},
                                             {QStringLiteral("第二章"), QString(4096, u'文')}};
    {
        // The disk fills while the second chapter is written.
        const FileSizeLimit full(6000);
        const auto failed = TxtImport::AddNovel(library.store, library.index, QStringLiteral("满"),
                                                chapters, kNoon);
        QVERIFY(!failed.file);
        QVERIFY(failed.id.isEmpty());
    }
    QVERIFY(library.NovelFolders().isEmpty());
    QCOMPARE(library.index.Count(), 0);

    // An index that cannot be written: no row, no folder.
    QFile::remove(library.index.IndexPath());
    QVERIFY(QDir().mkpath(library.index.IndexPath()));
    const auto noIndex =
        TxtImport::AddNovel(library.store, library.index, QStringLiteral("书"), chapters, kNoon);
    QVERIFY(!noIndex.file);
    QCOMPARE(library.index.Count(), 0);
    QVERIFY(library.NovelFolders().size() == 1); // only the folder that stands in for xs.ini
    QVERIFY(
        !TxtImport::AddNovel(library.store, library.index, QStringLiteral("a\tb"), chapters, kNoon)
             .file);
}

void TestWriterTools::cancelledImportAndBackupLeaveNothing()
{
    Library library;
    // Long enough (every chapter is synced to the disk) that the cancel comes half-way.
    const auto chapters = ManyChapters(1500);
    const auto source =
        TxtImport::AddNovel(library.store, library.index, QStringLiteral("源"), chapters, kNoon);
    QVERIFY(source.file);
    // Folder names and the raw index are kept from here, and each cancelled operation has to leave
    // both as they were.
    const QStringList folders = library.NovelFolders();
    const QByteArray index = TestFiles::Bytes(library.index.IndexPath());

    {
        CWorkProgress progress;
        const auto cancel = CancelAfter(progress, 3);
        const auto cut = TxtImport::AddNovel(library.store, library.index, QStringLiteral("半"),
                                             chapters, kNoon, &progress);
        // Wait for the cancelling side before the block ends, since it works on progress, which is
        // destroyed there.
        cancel->wait();
        QVERIFY(!cut.file);
        QVERIFY2(cut.file.message.contains(QStringLiteral("已取消")), qPrintable(cut.file.message));
        // Fewer steps done than there are chapters proves that the import was stopped on the way
        // and did not simply finish first.
        QVERIFY(progress.Done() < chapters.size());
    }
    QCOMPARE(library.NovelFolders(), folders);
    QCOMPARE(library.index.Count(), 1);

    {
        CWorkProgress progress;
        const auto cancel = CancelAfter(progress, 3);
        const auto copied = NovelBackup::CopyNovel(
            library.store, [&](const QString& id) { return library.index.RowOf(id) >= 0; },
            source.id, kNoon, &progress);
        cancel->wait();
        QVERIFY(!copied.file);
        QVERIFY(progress.Done() < progress.Total());
        // A failed copy gets no row.
        QVERIFY(!NovelBackup::AddBackupRow(library.index, library.store, QStringLiteral("源"),
                                           copied, kNoon)
                     .file);
    }
    QCOMPARE(library.NovelFolders(), folders);
    QCOMPARE(TestFiles::Bytes(library.index.IndexPath()), index);

    // Uncancelled, progress counts every step.
    CWorkProgress progress;
    const auto copied = NovelBackup::CopyNovel(
        library.store, [&](const QString& id) { return library.index.RowOf(id) >= 0; }, source.id,
        kNoon, &progress);
    QVERIFY(copied.file);
    QCOMPARE(progress.Done(), progress.Total());
    // Until its row is in, the copy is marked as unfinished: a kill now leaves nothing at the
    // next start.
    const QStringList removed = TxtImport::RemoveUnfinishedImports(library.store, library.index);
    QCOMPARE(removed, QStringList{copied.newId});
    QCOMPARE(library.NovelFolders(), folders);
}

void TestWriterTools::cancelledReadsStopAtOnce()
{
    Library library;
    const auto added = TxtImport::AddNovel(library.store, library.index, QStringLiteral("书"),
                                           ManyChapters(20), kNoon);
    QVERIFY(added.file);
    QStringList items;
    QVERIFY(library.store.ReadChapterList(added.id, items));
    QStringList ids;
    for (const QString& item : items)
        ids << ChapterItem::Id(item);
    const CNovelSearch search({QStringLiteral("青萍")});

    // The same calls run twice. The first round proves that there are 20 results to find, so the
    // empty ones in the second can come from nothing but the cancel.
    for (const bool cancelled : {false, true}) {
        CWorkProgress exportProgress, searchProgress, countProgress;
        if (cancelled) {
            for (CWorkProgress* progress : {&exportProgress, &searchProgress, &countProgress})
                progress->Cancel();
        }
        QByteArray bytes;
        const FileResult exported =
            TxtExport::ExportNovel(library.store, added.id, {}, {}, bytes, {}, &exportProgress);
        const auto hits = search.SearchNovel(library.store, added.id, {}, nullptr, &searchProgress);
        const auto counts = WordCount::CountChapters(library.store, added.id, ids,
                                                     WordCount::Rule::NonBlank, &countProgress);
        QCOMPARE(exported.ok, !cancelled);
        // A cancelled export hands out no partial text.
        QCOMPARE(bytes.isEmpty(), cancelled);
        QCOMPARE(hits.size(), cancelled ? 0 : 20);
        QCOMPARE(counts.size(), cancelled ? 0 : 20);
        if (!cancelled) {
            // 风起于青萍之末。 has eight characters. The two ideographic spaces are not counted, and
            // neither is the name line stored in the same file, which would add three for 第5章.
            QCOMPARE(counts.value(ids[4]), 8);
            for (CWorkProgress* progress : {&exportProgress, &searchProgress, &countProgress})
                QCOMPARE(progress->Done(), progress->Total());
        }
    }
}

void TestWriterTools::unfinishedImportsAtStart_data()
{
    QTest::addColumn<bool>("indexReadable");
    QTest::newRow("index readable") << true;
    QTest::newRow("index unreadable") << false;
}

void TestWriterTools::unfinishedImportsAtStart()
{
    QFETCH(bool, indexReadable);
    Library library;
    // Cut short after its row was written, and before.
    const auto named = TxtImport::AddNovel(library.store, library.index, QStringLiteral("书"),
                                           ManyChapters(2), kNoon);
    QVERIFY(named.file);
    // The import above ran to its end. Setting the mark again gives the state of one stopped after
    // its row was written but before its mark was cleared.
    QVERIFY(library.store.MarkImporting(named.id));
    // An id that has no row in the index, which is the state of an import stopped before that
    // step.
    const QString unnamed = QStringLiteral("2026-12-16-12-0-0-9");
    QVERIFY(library.store.MarkImporting(unnamed));
    QStringList marked{named.id, unnamed};
    // UnfinishedImports is compared as a list, so the expected ids must be in sorted order.
    marked.sort();
    QCOMPARE(library.store.UnfinishedImports(), marked);
    if (!indexReadable) {
        // A directory in place of xs.ini makes the index unreadable, while library.index still
        // holds the row in memory. The call below is therefore given the path and not the object,
        // so that it meets the damaged index.
        QVERIFY(QFile::remove(library.index.IndexPath()));
        QVERIFY(QDir().mkpath(library.index.IndexPath()));
    }

    const QStringList removed =
        TxtImport::RemoveUnfinishedImports(library.store, library.index.IndexPath());
    if (indexReadable) {
        QCOMPARE(removed, QStringList{unnamed});
        // The novel with a row keeps its folder and loses just its mark; the other folder is
        // deleted.
        QCOMPARE(library.NovelFolders(), QStringList{named.id});
        QVERIFY(library.store.UnfinishedImports().isEmpty());
    } else {
        // Without the index no folder can be told unnamed: all stay, marks and all.
        QVERIFY(removed.isEmpty());
        QCOMPARE(library.store.UnfinishedImports(), marked);
    }
}

// Runs the tests under QCoreApplication, so no display is needed. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWriterTools)
#include "tst_writertools.moc"
