// The check before publishing: sensitive words (separators, width and case), typos from the
// shipped and the writer's lists, repetition, the writer's list files in both encodings, and a
// whole novel on disk.
#include "base/WorkProgress.h"
#include "novel/CheckLists.h"
#include "novel/NovelStore.h"
#include "novel/PublishCheck.h"
#include "support/TestFiles.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Novel id used by the store calls in wholeNovel, which also writes and removes files directly in
// the folder NovelFolder gives for it.
const QString kNovel = QStringLiteral("2014-5-3-9-7-21-18467");

// Switches one category on and the other three off, so a row's expected findings cannot mix with
// another check's. All four flags are assigned, whatever their defaults are. The distance matters
// to the repetition rows; the other tests leave it at 50.
PublishCheckOptions Only(CheckCategory category, int distance = 50)
{
    PublishCheckOptions options;
    options.sensitive = category == CheckCategory::Sensitive;
    options.typos = category == CheckCategory::Typo;
    options.repetition = category == CheckCategory::Repetition;
    options.layout = category == CheckCategory::Layout;
    options.repeatDistance = distance;
    return options;
}

// Each finding as "text" or "text=suggestion", in order.
QStringList Shown(const QList<CheckFinding>& found)
{
    QStringList shown;
    // A finding without a suggestion shows as its bare text, so an expected entry with no = also
    // asserts that the suggestion is empty.
    for (const CheckFinding& finding : found)
        shown.append(finding.suggestion.isEmpty() ? finding.text
                                                  : finding.text + u'=' + finding.suggestion);
    return shown;
}

} // namespace

// Qt Test runs the private slots as tests. Where a slot has a partner with the _data suffix, the
// partner fills a table first and the slot runs once for each row.
class TestPublishCheck : public QObject
{
    Q_OBJECT

private slots:
    void sensitiveWords_data();
    void sensitiveWords();
    void typos_data();
    void typos();
    void shippedTyposAreSound();
    void repetition_data();
    void repetition();
    void layout_data();
    void layout();
    void positionsAndLines();
    void cleanChapter();
    void listFiles_data();
    void listFiles();
    void wholeNovel();
};

void TestPublishCheck::sensitiveWords_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    const QStringList word{QStringLiteral("敏感")};
    // The word exactly as listed carries no suggestion. Where the text differs from the list, as
    // in the next rows, the suggestion is 词表： and the word as the list spells it.
    QTest::newRow("as written") << word << "这是敏感的事" << QStringList{"敏感"};
    QTest::newRow("star between") << word << "敏*感" << QStringList{"敏*感=词表：敏感"};
    QTest::newRow("space between") << word << "敏 感" << QStringList{"敏 感=词表：敏感"};
    QTest::newRow("dot between") << word << "敏.感" << QStringList{"敏.感=词表：敏感"};
    // Two separators in a row are still bridged; blank, star, blank in a later row makes three and
    // gives no match.
    QTest::newRow("full-width signs") << word << "敏＊．感" << QStringList{"敏＊．感=词表：敏感"};
    QTest::newRow("ideographic space") << word << "敏　感" << QStringList{"敏　感=词表：敏感"};
    QTest::newRow("zero-width space")
        << word << "敏\u200B感" << QStringList{"敏\u200B感=词表：敏感"};
    QTest::newRow("three separators are too many") << word << "敏 * 感" << QStringList{};
    QTest::newRow("never across a line") << word << "敏\n感" << QStringList{};
    QTest::newRow("a letter between is no separator") << word << "敏a感" << QStringList{};
    QTest::newRow("separators around are not part of it")
        << word << "**敏感**" << QStringList{"敏感"};
    // The first 敏 is followed by three separators and another 敏, so that attempt fails. The second
    // 敏 must count as a new start, or 敏*感 would be missed.
    QTest::newRow("after a broken start")
        << word << "敏 * 敏*感" << QStringList{"敏*感=词表：敏感"};
    // Width and case are folded for the comparison only: the finding keeps the chapter's own ＡＢ１２
    // or Ab12.
    QTest::newRow("full-width letters and case")
        << QStringList{"ab12"} << "看ＡＢ１２和Ab12"
        << QStringList{"ＡＢ１２=词表：ab12", "Ab12=词表：ab12"};
    QTest::newRow("list word in full width")
        << QStringList{"ＱＱ群"} << "加qq群" << QStringList{"qq群=词表：ＱＱ群"};
    QTest::newRow("longest of two that start together")
        << QStringList{"敏感", "敏感词"} << "有敏感词" << QStringList{"敏感词"};
    QTest::newRow("overlapping words, leftmost kept")
        << QStringList{"甲乙", "乙丙"} << "甲乙丙" << QStringList{"甲乙"};
    // 乙 ends before 甲乙丙丁 is complete, so reporting a word as soon as it ends would give 乙 first.
    // The earlier start wins, and the 乙 after the blank is still found by itself.
    QTest::newRow("one inside another ending later")
        << QStringList{"乙", "甲乙丙丁"} << "甲乙丙丁 乙" << QStringList{"甲乙丙丁", "乙"};
    QTest::newRow("many words in one pass")
        << QStringList{"毒品", "赌博", "枪支"} << "毒品、赌博和枪支"
        << QStringList{"毒品", "赌博", "枪支"};
    // With separators dropped nothing is left of these two words to match. The text holds ** on
    // purpose, so a literal match would show up as an extra finding.
    QTest::newRow("empty and separator-only words ignored")
        << QStringList{"", "**", "违禁"} << "**违禁" << QStringList{"违禁"};
}

void TestPublishCheck::sensitiveWords()
{
    QFETCH(QStringList, words);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    const CPublishCheck check(Only(CheckCategory::Sensitive), {words, {}});
    QCOMPARE(Shown(check.CheckText(text)), found);
}

void TestPublishCheck::typos_data()
{
    QTest::addColumn<QString>("writerList");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("shipped idioms")
        << QString() << "他一股作气，迫不急待地再接再励"
        << QStringList{"一股作气=一鼓作气", "迫不急待=迫不及待", "再接再励=再接再厉"};
    QTest::newRow("correct text untouched") << QString() << "他一鼓作气，迫不及待" << QStringList{};
    QTest::newRow("writer's own entry") << "龙傲天→龙傲田"
                                        << "龙傲天来了" << QStringList{"龙傲天=龙傲田"};
    QTest::newRow("writer's entry wins over the shipped one")
        << "一股作气→一口气"
        << "一股作气" << QStringList{"一股作气=一口气"};
    // In order: a comment, a line without an arrow, an empty wrong side, an empty right side, two
    // equal sides, and a good entry with blanks to trim. The text ends in 同, so accepting 同→同
    // would show.
    QTest::newRow("bad writer lines skipped, good ones kept")
        << "# 注释\n没有箭头\n→对\n错→\n同→同\n  乱码 → 乱马  "
        << "乱码同" << QStringList{"乱码=乱马"};
    QTest::newRow("no separators inside a typo") << QString() << "一股 作气" << QStringList{};
}

void TestPublishCheck::typos()
{
    QFETCH(QString, writerList);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    // The writer's list goes in front of the shipped one. For a wrong form in both, the earlier
    // entry wins, which the 一口气 row relies on.
    const CPublishCheck check(
        Only(CheckCategory::Typo),
        {{}, CheckLists::ParseTypos(writerList) + CheckLists::ShippedTypos()});
    QCOMPARE(Shown(check.CheckText(text)), found);
}

void TestPublishCheck::shippedTyposAreSound()
{
    const QList<CheckLists::Typo> typos = CheckLists::ShippedTypos();
    // The floor on the size catches a list that comes back empty or cut short; the loop below
    // would pass with nothing to look at.
    QVERIFY2(typos.size() >= 200, qPrintable(QString::number(typos.size())));
    QSet<QString> wrongs;
    QStringList rights;
    for (const CheckLists::Typo& typo : typos) {
        QVERIFY2(typo.wrong != typo.right, qPrintable(typo.wrong));
        QVERIFY2(!wrongs.contains(typo.wrong), qPrintable(typo.wrong));
        wrongs.insert(typo.wrong);
        rights.append(typo.right);
    }
    // A correction the check itself would flag again would send the writer round in circles.
    const CPublishCheck check(Only(CheckCategory::Typo), {{}, typos});
    // One correction per line, so that the end of one and the start of the next cannot join into a
    // wrong form that neither contains.
    const QList<CheckFinding> again = check.CheckText(rights.join(u'\n'));
    // An empty list is the passing case, and first() must not be called on it, hence the second
    // test of isEmpty().
    QVERIFY2(again.isEmpty(), again.isEmpty() ? "" : qPrintable(again.first().text));
}

void TestPublishCheck::repetition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("distance");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("a word again nearby")
        << "　　他握紧长剑，转身又握紧长剑。" << 50 << QStringList{"握紧长剑=与前文相隔 4 字"};
    // Eleven characters lie between the two.
    QTest::newRow("farther than the distance")
        << "　　长剑在手，一二三四五六七八长剑" << 10 << QStringList{};
    // The limit is inclusive: the same text with a gap of 11 is reported at distance 11 and passed
    // over at 10.
    QTest::newRow("just within the distance")
        << "　　长剑在手，一二三四五六七八长剑" << 11 << QStringList{"长剑=与前文相隔 11 字"};
    QTest::newRow("common two-character words")
        << "　　他们来了，他们走了，没有人没有" << 50 << QStringList{};
    QTest::newRow("doubling is no repeat") << "　　研究研究，哈哈哈哈" << 50 << QStringList{};
    // Read across the commas, 长，剑 occurs twice. Split at them, the pieces are 长, 剑长 and 剑, and
    // none of these comes again.
    QTest::newRow("punctuation ends a word") << "　　长，剑长，剑" << 50 << QStringList{};
    // The phrase has seven characters but the finding stops at six, so the gap is counted from the
    // sixth: 法 and ， make 2. The left-over 法 is not reported separately.
    QTest::newRow("longest repeat, nothing inside it")
        << "　　天下无双的剑法，天下无双的剑法" << 50
        << QStringList{"天下无双的剑=与前文相隔 2 字"};
    // Three paragraphs give two findings, since the first has none before it. The empty line and
    // the opening quotation mark are skipped, and 突然间 still counts as opening with 突然.
    QTest::newRow("paragraphs that open the same way")
        << "　　突然，门开了。\n\n　　突然间，灯灭了。\n　　“突然有人喊。" << 5
        << QStringList{"突然=与上一段开头相同", "突然=与上一段开头相同"};
    QTest::newRow("openings of one character differ")
        << "　　他来了。\n　　他走了。" << 50 << QStringList{};
}

void TestPublishCheck::repetition()
{
    QFETCH(QString, text);
    QFETCH(int, distance);
    QFETCH(QStringList, found);
    const CPublishCheck check(Only(CheckCategory::Repetition, distance), {});
    QCOMPARE(Shown(check.CheckText(text)), found);
}

void TestPublishCheck::layout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    const QString indent = QStringLiteral("段首应空两个全角空格");
    QTest::newRow("half-width marks after Chinese")
        << "　　他来了,又走了.真的?" << QStringList{",=，", ".=。", "?=？"};
    // The three dots are one finding with one replacement, not three separate full stops.
    QTest::newRow("ellipsis and dash") << "　　他走了...再见--" << QStringList{"...=……", "--=——"};
    QTest::newRow("numbers and Latin left alone") << "　　价格3.5元，版本v2.0。" << QStringList{};
    QTest::newRow("straight quotes") << "　　他说\"好\"。" << QStringList{"\"=“", "\"=”"};
    QTest::newRow("unpaired quote") << "　　“你好。" << QStringList{"“=没有配对的引号或括号"};
    QTest::newRow("unpaired bracket") << "　　《书名。" << QStringList{"《=没有配对的引号或括号"};
    QTest::newRow("paired marks") << "　　“你好，《书》（注）。”" << QStringList{};
    // With no blanks to point at, the finding marks the paragraph's first character; in the next
    // two rows it marks the blanks that are there.
    QTest::newRow("no indent") << "他来了。" << QStringList{"他=" + indent};
    QTest::newRow("half-width indent") << "  他来了。" << QStringList{"  =" + indent};
    QTest::newRow("one full-width space") << "　他来了。" << QStringList{"　=" + indent};
    QTest::newRow("blank lines need none") << "　　甲。\n\n   \n　　乙。" << QStringList{};
    // Pairs are matched within a paragraph, so a quotation spanning two leaves one unpaired mark
    // in each.
    QTest::newRow("each paragraph on its own")
        << "　　“甲\n　　乙”" << QStringList{"“=没有配对的引号或括号", "”=没有配对的引号或括号"};
}

void TestPublishCheck::layout()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    const CPublishCheck check(Only(CheckCategory::Layout), {});
    QCOMPARE(Shown(check.CheckText(text)), found);
}

// Two categories in one run, with findings in text order. Lines count from 1, and position and
// length index the text as passed in, so the marked 违 禁 includes its blank.
void TestPublishCheck::positionsAndLines()
{
    const CPublishCheck check(PublishCheckOptions(),
                              {{QStringLiteral("违禁")}, CheckLists::ShippedTypos()});
    const QString text = QStringLiteral("　　第一段。\n　　第二段有违 禁品。\n　　他一股作气。");
    const QList<CheckFinding> found = check.CheckText(text);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].category, CheckCategory::Sensitive);
    QCOMPARE(found[0].line, 2);
    QCOMPARE(text.mid(found[0].position, found[0].length), QStringLiteral("违 禁"));
    QCOMPARE(found[1].category, CheckCategory::Typo);
    QCOMPARE(found[1].line, 3);
    QCOMPARE(text.mid(found[1].position, found[1].length), QStringLiteral("一股作气"));
}

void TestPublishCheck::cleanChapter()
{
    const CPublishCheck check(PublishCheckOptions(),
                              {{QStringLiteral("违禁")}, CheckLists::ShippedTypos()});
    QCOMPARE(Shown(check.CheckText(QStringLiteral("　　清晨，山间起了雾。\n\n　　少年推开木门，"
                                                  "望向远处的群峰。"))),
             QStringList());
    QCOMPARE(check.CheckText(QString()).size(), 0);
}

void TestPublishCheck::listFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    // The comment, the blanks around 违禁 and the empty line are left out of the loaded words but
    // must survive when the file is written back.
    const QByteArray utf8 = QStringLiteral("敏感\r\n# 注释\r\n 违禁 \r\n\r\nＱＱ群\r\n").toUtf8();
    QTest::newRow("utf-8") << utf8 << int(CheckLists::ListFile::Encoding::Utf8);
    QTest::newRow("utf-8 with bom")
        << QByteArray("\xEF\xBB\xBF") + utf8 << int(CheckLists::ListFile::Encoding::Utf8Bom);
    QTest::newRow("gb18030") << TestFiles::Gbk("敏感\r\n# 注释\r\n 违禁 \r\n\r\nＱＱ群\r\n")
                             << int(CheckLists::ListFile::Encoding::Gb18030);
    QTest::newRow("utf-8 with lf") << QStringLiteral("敏感\n违禁\nＱＱ群\n").toUtf8()
                                   << int(CheckLists::ListFile::Encoding::Utf8);
}

void TestPublishCheck::listFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const QString path = CheckLists::SensitivePath(folder);
    QVERIFY(TestFiles::Put(path, bytes));
    // The typo list is GBK in every row, so in the UTF-8 rows the two files of one folder differ
    // in encoding and each must be recognised separately.
    QVERIFY(TestFiles::Put(CheckLists::TyposPath(folder), TestFiles::Gbk("龙傲天→龙傲田\r\n")));

    const CheckLists::Lists lists = CheckLists::Load(folder);
    QCOMPARE(lists.sensitive, (QStringList{"敏感", "违禁", "ＱＱ群"}));
    QCOMPARE(lists.typos.first().wrong, QStringLiteral("龙傲天"));
    QCOMPARE(lists.typos.first().right, QStringLiteral("龙傲田"));

    // Written back unchanged, the file keeps its bytes: encoding, byte-order mark, line ends.
    CheckLists::ListFile file;
    QVERIFY(CheckLists::ReadListFile(path, file));
    QCOMPARE(int(file.encoding), encoding);
    QVERIFY(CheckLists::WriteListFile(path, file));
    QCOMPARE(TestFiles::Bytes(path), bytes);
    // An added word a GBK file cannot hold stays as GB18030 can hold it.
    file.text += QStringLiteral("𠀀字\n");
    // Every row's text ends with a line end, so the added word stands on its own line and does not
    // run on from ＱＱ群.
    QVERIFY(CheckLists::WriteListFile(path, file));
    QVERIFY(CheckLists::Load(folder).sensitive.contains(QStringLiteral("𠀀字")));

    // A missing list is empty, not a failure, and a new one is written as GB18030 with CR LF.
    const QString fresh = dir.path() + QStringLiteral("/data/new.txt");
    // The same ListFile still holds the last row's text and encoding. Reading a missing file must
    // reset both, or the UTF-8 rows would write the new list as UTF-8 and fail the byte comparison
    // below.
    QVERIFY(CheckLists::ReadListFile(fresh, file));
    QVERIFY(file.text.isEmpty());
    file.text = QStringLiteral("新词\n");
    QVERIFY(CheckLists::WriteListFile(fresh, file));
    QCOMPARE(TestFiles::Bytes(fresh), TestFiles::Gbk("新词\r\n"));
}

void TestPublishCheck::wholeNovel()
{
    QTemporaryDir dir;
    CNovelStore store(dir.path() + u'/');
    QVERIFY(
        store.CreateNovelFiles(kNovel, {QStringLiteral("武侠修真"), QStringLiteral("乗风")}, {}));
    const QString one = QStringLiteral("2014-5-3-9-7-21-0");
    const QString two = QStringLiteral("2014-5-3-9-7-22-123-1");
    const QString three = QStringLiteral("2014-5-3-9-7-23-456-2");
    // Written as raw GBK bytes, as a file from another program would be.
    QVERIFY(TestFiles::Put(store.NovelFolder(kNovel) + "sec_" + one + ".ini",
                           TestFiles::Gbk("第1章\r\n　　开头。\r\n　　他一股作气冲了上去。\r\n")));
    // The file has 迫不急待 while the open text below has 再接再励 instead, so the finding tells which of
    // the two was checked.
    QVERIFY(store.WriteChapterFile(kNovel, two, QStringLiteral("第2章"),
                                   QStringLiteral("　　旧文迫不急待。")));
    QVERIFY(store.WriteChapterFile(kNovel, three, QStringLiteral("第3章"),
                                   QStringLiteral("　　干净的一章。")));
    QVERIFY(store.WriteChapterList(kNovel, {QStringLiteral("第1章\t") + one,
                                            QStringLiteral("第2章\t") + two,
                                            QStringLiteral("第3章\t") + three}));
    const CPublishCheck check(PublishCheckOptions(), {{}, CheckLists::ShippedTypos()});
    // The second chapter is open with newer text than its file.
    const QHash<QString, QString> open{{two, QStringLiteral("　　新文\n　　再接再励。")}};

    QList<FileResult> failures;
    CWorkProgress progress;
    const QList<CheckFinding> all = check.CheckNovel(store, kNovel, open, {}, &failures, &progress);
    QCOMPARE(failures.size(), 0);
    // Progress counts chapters, not findings: the clean third one and the open second one are
    // included.
    QCOMPARE(progress.Done(), 3);
    QCOMPARE(Shown(all), (QStringList{"一股作气=一鼓作气", "再接再励=再接再厉"}));
    QCOMPARE(all[0].chapterId, one);
    QCOMPARE(all[0].chapterNumber, 1);
    QCOMPARE(all[0].chapterName, QStringLiteral("第1章"));
    QCOMPARE(all[0].line, 2);
    QCOMPARE(all[1].chapterNumber, 2);
    QCOMPARE(all[1].line, 2);

    // The open chapter alone; a range of chapters.
    const QList<CheckFinding> openOnly = check.CheckNovel(store, kNovel, open, {1, 0, true});
    QCOMPARE(Shown(openOnly), QStringList{"再接再励=再接再厉"});
    QCOMPARE(openOnly[0].chapterNumber, 2);
    // Nothing is open in this call, so chapter 2 is read from its file and the old typo appears.
    // Chapter 1 lies outside the range 2 to 3.
    QCOMPARE(Shown(check.CheckNovel(store, kNovel, {}, {2, 3, false})),
             QStringList{"迫不急待=迫不及待"});

    // A chapter that cannot be read is reported and the others still checked.
    // A folder where its file should be.
    QVERIFY(QFile::remove(store.NovelFolder(kNovel) + "sec_" + three + ".ini"));
    // The file had to be removed first, because a folder cannot be made under a name that a file
    // still holds.
    QVERIFY(QDir().mkpath(store.NovelFolder(kNovel) + "sec_" + three + ".ini"));
    failures.clear();
    // The two findings are 一股作气 from chapter 1 and 迫不急待 from the file of chapter 2; the one
    // failure is chapter 3.
    QCOMPARE(check.CheckNovel(store, kNovel, {}, {}, &failures).size(), 2);
    QCOMPARE(failures.size(), 1);

    // A cancel before the start finds nothing.
    CWorkProgress cancelled;
    cancelled.Cancel();
    QCOMPARE(check.CheckNovel(store, kNovel, {}, {}, nullptr, &cancelled).size(), 0);
}

QTEST_GUILESS_MAIN(TestPublishCheck)
#include "tst_publishcheck.moc"
