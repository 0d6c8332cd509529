// Typesetting a chapter for posting, and a whole novel through a real store on real files:
// indents, blank lines, line ends, punctuation width and quotes, the counts a preview shows,
// unpaired quotes reported instead of guessed, and a second run that changes nothing.
#include "base/TextCodec.h"
#include "base/WorkProgress.h"
#include "novel/ChapterHistory.h"
#include "novel/NovelStore.h"
#include "novel/NovelTypesetting.h"
#include "novel/Typesetting.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

namespace
{

const QString kNovel = QStringLiteral("2014-5-3-9-7-21-18467");

// The expected lists in the rows depend on this order: indents, blank lines, trailing blanks,
// widths, quotes.
QList<int> CountsOf(const TypesetCounts& counts)
{
    return {counts.indents, counts.blankLines, counts.trailingBlanks, counts.widths, counts.quotes};
}

// A chapter as writers paste it from elsewhere: every kind of indent, stray blanks, runs of
// empty lines, half-width punctuation after Chinese and straight quotes.
QString MessyChapter(int paragraphs)
{
    const QStringList indents = {QStringLiteral("    "),    QStringLiteral("\t"),
                                 QStringLiteral(" \u3000"), QString(),
                                 QStringLiteral("\u3000"),  QStringLiteral("\u3000\u3000")};
    QString text;
    // The choices repeat every 6, 3, 4 and 5 paragraphs, so 60 paragraphs pass through every
    // combination once. One indent in six is already right, and the dot in 3.14 must stay as it
    // is.
    for (int i = 0; i < paragraphs; ++i) {
        text += indents[i % indents.size()];
        text += i % 3 == 0 ? QStringLiteral("他抬头看了看天,说:\"要下雨了.\"")
                           : QStringLiteral("远处的山峦在暮色中渐渐模糊...版本3.14还在用");
        text += i % 4 == 0 ? QStringLiteral(" \t") : QString();
        text += i % 5 == 0 ? QStringLiteral("\n\n\n") : QStringLiteral("\n");
    }
    return text;
}

} // namespace

class TestTypesetting : public QObject
{
    Q_OBJECT

private slots:
    void typeset_data();
    void typeset();
    void unpairedQuotesAreReportedNotGuessed_data();
    void unpairedQuotesAreReportedNotGuessed();
    void secondRunChangesNothing_data();
    void secondRunChangesNothing();

    void novelPreviewUsesTheEditorsText();
    void novelWriteKeepsHistoryOfChangedChaptersOnly();
    void novelWriteStopsAtAChapterItCannotWrite();
    void cancelledWriteLeavesTheRestAsTheyWere();

private:
    void MakeNovel(CNovelStore& store, const QList<QPair<QString, QString>>& chapters);
    // Builds the path by hand, so the tests can read and replace a chapter's file without going
    // through the store.
    QString ChapterPath(const CNovelStore& store, const QString& chapterId) const
    {
        return store.NovelFolder(kNovel) + QStringLiteral("sec_") + chapterId +
               QStringLiteral(".ini");
    }
    // The bytes of a chapter file: the name as first line, then the text, with CR LF throughout.
    // The text has to come with plain LF, as each one gains a CR. The copy is there because
    // replace() works in place.
    static QByteArray FileBytes(const QString& name, const QString& text)
    {
        return TextCodec::Encode(name + QStringLiteral("\r\n") +
                                 QString(text).replace(u'\n', QStringLiteral("\r\n")));
    }
    static QString ChapterId(int i)
    {
        return QStringLiteral("2014-5-3-9-7-22-%1-%2").arg(100 + i).arg(i + 1);
    }
    static QString ChapterName(int i) { return QStringLiteral("第%1章").arg(i + 1); }
};

void TestTypesetting::typeset_data()
{
    QTest::addColumn<bool>("blankLine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Indents, blank lines, trailing blanks, widths, quotes.
    QTest::addColumn<QList<int>>("counts");

    const QString in = QStringLiteral("\u3000\u3000");
    QTest::newRow("typeset already") << true << in + "甲。\n\n" + in + "乙。"
                                     << in + "甲。\n\n" + in + "乙。" << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("empty text") << true << QString() << QString() << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("half-width indent")
        << false << "    甲" << in + "甲" << QList<int>{1, 0, 0, 0, 0};
    QTest::newRow("tab indent") << false << "\t甲" << in + "甲" << QList<int>{1, 0, 0, 0, 0};
    QTest::newRow("mixed indent") << false << " \u3000\t\u00a0甲" << in + "甲"
                                  << QList<int>{1, 0, 0, 0, 0};
    QTest::newRow("one full-width space")
        << false << "\u3000甲" << in + "甲" << QList<int>{1, 0, 0, 0, 0};
    // Too many blanks are corrected like too few, and the count is one per paragraph, however many
    // characters change.
    QTest::newRow("three full-width spaces")
        << false << "\u3000\u3000\u3000甲" << in + "甲" << QList<int>{1, 0, 0, 0, 0};
    QTest::newRow("no indent") << false << "甲\n乙" << in + "甲\n" + in + "乙"
                               << QList<int>{2, 0, 0, 0, 0};
    QTest::newRow("empty lines removed") << false << in + "甲\n\n\n" + in + "乙"
                                         << in + "甲\n" + in + "乙" << QList<int>{0, 2, 0, 0, 0};
    // The blank-line count covers lines added as well as lines removed.
    QTest::newRow("one empty line added") << true << in + "甲\n" + in + "乙"
                                          << in + "甲\n\n" + in + "乙" << QList<int>{0, 1, 0, 0, 0};
    // Four line ends enclose three empty lines; one is kept and two are counted as removed.
    QTest::newRow("empty lines made one") << true << in + "甲\n\n\n\n" + in + "乙"
                                          << in + "甲\n\n" + in + "乙" << QList<int>{0, 2, 0, 0, 0};
    // The empty line itself is wanted, so only the blanks on it go and the change counts as
    // trailing blanks, not as a blank line.
    QTest::newRow("blank line kept, its blanks go")
        << true << in + "甲\n \u3000\t\n" + in + "乙" << in + "甲\n\n" + in + "乙"
        << QList<int>{0, 0, 1, 0, 0};
    // Two blank lines before the paragraph and two after it make 4. The blank on the second line
    // is not counted again as trailing.
    QTest::newRow("nothing before the first or after the last")
        << true << "\n \n" + in + "甲\n\n"
        << in + "甲" << QList<int>{0, 4, 0, 0, 0};
    QTest::newRow("only blanks") << true << "  \n\t\u3000" << QString()
                                 << QList<int>{0, 2, 0, 0, 0};
    QTest::newRow("trailing blanks") << false << in + "甲 \u3000\t\n" + in + "乙\u00a0"
                                     << in + "甲\n" + in + "乙" << QList<int>{0, 0, 2, 0, 0};
    QTest::newRow("width after Chinese")
        << false << in + "他说,好的." << in + "他说，好的。" << QList<int>{0, 0, 0, 2, 0};
    QTest::newRow("Latin and numbers left alone")
        << false << in + "他用Windows 3.1, and it works." << in + "他用Windows 3.1, and it works."
        << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("quotes repaired")
        << false << in + "他说：\"你好。\"" << in + "他说：“你好。”" << QList<int>{0, 0, 0, 0, 2};
    // Two indents; two empty lines made one; one run of blanks at a line end; the colon, the
    // exclamation mark and the ellipsis as three widths; and each quotation mark counted singly.
    QTest::newRow("everything at once")
        << true << "  他说:\"走吧!\"  \n\n\n\t她没有回答..."
        << in + "他说：“走吧！”\n\n" + in + "她没有回答……" << QList<int>{2, 1, 1, 3, 2};
}

void TestTypesetting::typeset()
{
    QFETCH(bool, blankLine);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QList<int>, counts);

    const TypesetResult result = Typesetting::Typeset(text, {blankLine});
    QCOMPARE(result.text, expected);
    QCOMPARE(CountsOf(result.counts), counts);
    QCOMPARE(result.changed, text != expected);
    QVERIFY(result.unpaired.isEmpty());

    // Typesetting its own output must change nothing, so that a chapter can be typeset repeatedly
    // without drifting.
    const TypesetResult again = Typesetting::Typeset(result.text, {blankLine});
    QCOMPARE(again.text, expected);
    QVERIFY(!again.changed);
    QCOMPARE(again.counts.Total(), 0);
}

void TestTypesetting::unpairedQuotesAreReportedNotGuessed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Paragraph and line of each unpaired paragraph, and its text as typeset.
    QTest::addColumn<QList<int>>("places");
    QTest::addColumn<QStringList>("texts");
    // Quotes repaired in the other paragraphs.
    QTest::addColumn<int>("quotes");

    const QString in = QStringLiteral("\u3000\u3000");
    // The colon and the full stop are still widened; only the straight quotation mark is left,
    // since nothing tells whether it opens or closes.
    QTest::newRow("lone straight quote")
        << "甲。\n\n他说:\"你好." << in + "甲。\n\n" + in + "他说：\"你好。" << QList<int>{2, 3}
        << QStringList{"他说：\"你好。"} << 0;
    QTest::newRow("opening mark never closed, among good paragraphs")
        << "\"甲\"\n“乙\n丙\n《丁" << in + "“甲”\n\n" + in + "“乙\n\n" + in + "丙\n\n" + in + "《丁"
        << QList<int>{2, 2, 4, 4} << QStringList{"“乙", "《丁"} << 2;
}

void TestTypesetting::unpairedQuotesAreReportedNotGuessed()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QList<int>, places);
    QFETCH(QStringList, texts);
    QFETCH(int, quotes);

    const TypesetResult result = Typesetting::Typeset(text, {true});
    QCOMPARE(result.text, expected);
    QList<int> found;
    QStringList foundTexts;
    for (const UnpairedParagraph& paragraph : result.unpaired) {
        found << paragraph.paragraph << paragraph.line;
        foundTexts << paragraph.text;
    }
    QCOMPARE(found, places);
    QCOMPARE(foundTexts, texts);
    QCOMPARE(result.counts.quotes, quotes);
    // Still unpaired, still reported, nothing more changed.
    const TypesetResult again = Typesetting::Typeset(result.text, {true});
    QVERIFY(!again.changed);
    QCOMPARE(again.unpaired.size(), result.unpaired.size());
}

void TestTypesetting::secondRunChangesNothing_data()
{
    QTest::addColumn<bool>("blankLine");
    QTest::newRow("no blank lines") << false;
    QTest::newRow("one blank line") << true;
}

void TestTypesetting::secondRunChangesNothing()
{
    QFETCH(bool, blankLine);
    const QString text = MessyChapter(60);
    const TypesetResult first = Typesetting::Typeset(text, {blankLine});
    QVERIFY(first.changed);
    // Makes sure the sample touches all five counts, or the zeros of the second run would prove
    // little.
    QVERIFY(first.counts.indents > 0 && first.counts.blankLines > 0 &&
            first.counts.trailingBlanks > 0 && first.counts.widths > 0 && first.counts.quotes > 0);
    const TypesetResult second = Typesetting::Typeset(first.text, {blankLine});
    QCOMPARE(second.text, first.text);
    QVERIFY(!second.changed);
    QCOMPARE(CountsOf(second.counts), QList<int>({0, 0, 0, 0, 0}));
    // The other option from a typeset text changes the blank lines and nothing else.
    const TypesetResult other = Typesetting::Typeset(first.text, {!blankLine});
    // 60 paragraphs have 59 gaps, and switching the option adds or removes one line in each.
    QCOMPARE(CountsOf(other.counts), QList<int>({0, 59, 0, 0, 0}));
}

// Files and chapter list both use ChapterName(i) and ChapterId(i), so a test can reach any chapter
// by its index alone.
void TestTypesetting::MakeNovel(CNovelStore& store, const QList<QPair<QString, QString>>& chapters)
{
    QVERIFY(store.CreateNovelFiles(kNovel, {QStringLiteral("都市言情"), QStringLiteral("书")}, {}));
    QStringList items;
    for (int i = 0; i < chapters.size(); ++i) {
        items << ChapterName(i) + u'\t' + ChapterId(i);
        // Raw bytes, as another program would have written them.
        QVERIFY(TestFiles::Put(ChapterPath(store, ChapterId(i)),
                               FileBytes(chapters[i].first, chapters[i].second)));
    }
    QVERIFY(store.WriteChapterList(kNovel, items));
}

void TestTypesetting::novelPreviewUsesTheEditorsText()
{
    QTemporaryDir dir;
    CNovelStore store(dir.path() + u'/');
    const QString in = QStringLiteral("\u3000\u3000");
    MakeNovel(store,
              {{ChapterName(0), in + "甲"}, {ChapterName(1), "乙,丙"}, {ChapterName(2), "\"丁"}});
    // The second chapter is in the editor, typeset already; the first has no file.
    QFile::remove(ChapterPath(store, ChapterId(0)));
    CWorkProgress progress;
    const NovelTypesetPreview preview = NovelTypesetting::Preview(
        store, kNovel, {{ChapterId(1), in + "乙，丙"}}, {true}, &progress);
    // A listed chapter without a file is passed over, not reported as a failure, and it still
    // counts towards progress.
    QVERIFY(preview.failures.isEmpty());
    QCOMPARE(progress.Done(), 3);
    QCOMPARE(preview.changedChapters, 1);
    QCOMPARE(preview.chapters.size(), 1);
    QCOMPARE(preview.chapters[0].name, ChapterName(2));
    // This is the indent of the third chapter and nothing else. Had the file of the second been
    // used, 乙,丙 would have added another indent and a width.
    QCOMPARE(CountsOf(preview.counts), QList<int>({1, 0, 0, 0, 0}));
    QCOMPARE(preview.chapters[0].unpaired.size(), 1);
    QCOMPARE(preview.chapters[0].unpaired[0].line, 1);

    // A chapter that cannot be read is named, and the others still previewed.
    QVERIFY(
        QFile::link(dir.path() + QStringLiteral("/elsewhere"), ChapterPath(store, ChapterId(0))));
    // The name now exists but leads nowhere, which counts as unreadable, unlike the missing file
    // above.
    const NovelTypesetPreview failed = NovelTypesetting::Preview(store, kNovel, {}, {true});
    QCOMPARE(failed.failures.size(), 1);
    QCOMPARE(failed.failures[0].first, ChapterName(0));
    // No editor text is passed this time, so the second chapter is taken from its file and needs
    // changes, as the third does.
    QCOMPARE(failed.changedChapters, 2);
}

void TestTypesetting::novelWriteKeepsHistoryOfChangedChaptersOnly()
{
    QTemporaryDir dir;
    const QString home = dir.path() + u'/';
    CNovelStore store(home);
    const QString in = QStringLiteral("\u3000\u3000");
    // One case each: several repairs, nothing to do, blanks only, and a chapter that needs an
    // indent but is held back by the call below.
    const QList<QPair<QString, QString>> chapters = {{ChapterName(0), "甲,乙\n丙"},
                                                     {ChapterName(1), in + "丁。"},
                                                     {ChapterName(2), "  戊  "},
                                                     {ChapterName(3), "己"}};
    MakeNovel(store, chapters);
    // The history is attached after the novel has been made, so the versions counted below come
    // from Write() alone.
    auto history = std::make_shared<CChapterHistory>(home);
    store.SetHistory(history);
    QList<QByteArray> before;
    for (int i = 0; i < chapters.size(); ++i)
        before << TestFiles::Bytes(ChapterPath(store, ChapterId(i)));

    // The fourth chapter is in the editor: never written here.
    const NovelTypesetWrite written =
        NovelTypesetting::Write(store, kNovel, {ChapterId(3)}, {true});
    // Despite its name, this member is true when all went well; the test of a chapter that cannot
    // be written expects it to be false.
    QVERIFY(written.failure);
    QVERIFY(!written.cancelled);
    QCOMPARE(written.written, 2);
    QCOMPARE(TestFiles::Bytes(ChapterPath(store, ChapterId(0))),
             FileBytes(ChapterName(0), in + "甲，乙\n\n" + in + "丙"));
    QCOMPARE(TestFiles::Bytes(ChapterPath(store, ChapterId(1))), before[1]);
    QCOMPARE(TestFiles::Bytes(ChapterPath(store, ChapterId(2))),
             FileBytes(ChapterName(2), in + "戊"));
    QCOMPARE(TestFiles::Bytes(ChapterPath(store, ChapterId(3))), before[3]);
    for (int i = 0; i < chapters.size(); ++i) {
        const QList<HistoryVersion> versions = history->Versions(kNovel, ChapterId(i));
        const bool changed = i == 0 || i == 2;
        QCOMPARE(versions.size(), changed ? 1 : 0);
        if (changed) {
            QString kept;
            QVERIFY(history->ReadVersion(versions[0], kept));
            // The version kept is the text from before typesetting, without the name line and with
            // plain LF.
            QCOMPARE(kept, chapters[i].second);
        }
    }
    // A second run finds nothing to write.
    QCOMPARE(NovelTypesetting::Write(store, kNovel, {}, {true}).written, 1);
    // The run just before had no chapter held back and wrote the fourth one; now all four are
    // typeset.
    QCOMPARE(NovelTypesetting::Write(store, kNovel, {}, {true}).written, 0);
}

void TestTypesetting::novelWriteStopsAtAChapterItCannotWrite()
{
    QTemporaryDir dir;
    CNovelStore store(dir.path() + u'/');
    store.SetHistory(std::make_shared<CChapterHistory>(dir.path() + u'/'));
    // The third chapter grows past what the disk takes.
    MakeNovel(store, {{ChapterName(0), "甲"},
                      {ChapterName(1), "乙"},
                      {ChapterName(2), QString(3000, QChar(u'丙'))},
                      {ChapterName(3), "丁"}});
    QList<QByteArray> before;
    for (int i = 0; i < 4; ++i)
        before << TestFiles::Bytes(ChapterPath(store, ChapterId(i)));
    NovelTypesetWrite written;
    {
        // Two bytes more than the old file is too little for an indent of two full-width spaces,
        // while the one-character chapters stay far below the limit. The block ends the limit
        // before the files are read again.
        FileSizeLimit limit(before[2].size() + 2);
        written = NovelTypesetting::Write(store, kNovel, {}, {true});
    }
    QVERIFY(!written.failure);
    QCOMPARE(written.failedChapter, ChapterName(2));
    QCOMPARE(written.written, 2);
    const QString in = QStringLiteral("\u3000\u3000");
    QCOMPARE(TestFiles::Bytes(ChapterPath(store, ChapterId(0))),
             FileBytes(ChapterName(0), in + "甲"));
    QCOMPARE(TestFiles::Bytes(ChapterPath(store, ChapterId(1))),
             FileBytes(ChapterName(1), in + "乙"));
    // The failed chapter keeps its old bytes instead of being cut off at the limit, and the run
    // stops there, so the fourth is untouched.
    QCOMPARE(TestFiles::Bytes(ChapterPath(store, ChapterId(2))), before[2]);
    QCOMPARE(TestFiles::Bytes(ChapterPath(store, ChapterId(3))), before[3]);
}

void TestTypesetting::cancelledWriteLeavesTheRestAsTheyWere()
{
    QTemporaryDir dir;
    CNovelStore store(dir.path() + u'/');
    // Enough chapters for the cancel from the other thread, sent once 20 are done, to arrive
    // before the run is over.
    constexpr int kChapters = 200;
    QList<QPair<QString, QString>> chapters;
    for (int i = 0; i < kChapters; ++i)
        chapters.append({ChapterName(i), MessyChapter(8)});
    MakeNovel(store, chapters);
    QList<QByteArray> before;
    for (int i = 0; i < kChapters; ++i)
        before << TestFiles::Bytes(ChapterPath(store, ChapterId(i)));
    // All chapters share one body, so a single typeset copy serves for comparing each of them.
    const QByteArray typeset =
        FileBytes(ChapterName(0), Typesetting::Typeset(MessyChapter(8), {false}).text);

    CWorkProgress cancelledFirst;
    cancelledFirst.Cancel();
    const NovelTypesetWrite none =
        NovelTypesetting::Write(store, kNovel, {}, {false}, &cancelledFirst);
    QVERIFY(none.cancelled);
    QCOMPARE(none.written, 0);

    CWorkProgress progress;
    // Cancels from a second thread while Write() runs in this one. The wait ends because the run
    // passes 20 long before its 200 chapters are through.
    std::thread canceller([&progress] {
        while (progress.Done() < 20)
            std::this_thread::yield();
        progress.Cancel();
    });
    const NovelTypesetWrite some = NovelTypesetting::Write(store, kNovel, {}, {false}, &progress);
    // Joined before the checks: a failing QVERIFY returns at once, and destroying a thread that
    // has not been joined ends the whole program.
    canceller.join();
    QVERIFY(some.cancelled);
    // The lower bound allows one chapter less than the 20 that Done() had reached; the upper one
    // proves that the cancel stopped the run early.
    QVERIFY(some.written >= 19 && some.written < kChapters);
    // The chapters written come first and are whole; every other one is as it was.
    for (int i = 0; i < kChapters; ++i) {
        const QByteArray bytes = TestFiles::Bytes(ChapterPath(store, ChapterId(i)));
        // Every chapter needs changes, so those written are the first ones of the list without
        // gaps. Comparing from the first line end leaves out the name, which differs from chapter
        // to chapter.
        if (i < some.written)
            QCOMPARE(bytes.mid(bytes.indexOf('\n')), typeset.mid(typeset.indexOf('\n')));
        else
            QCOMPARE(bytes, before[i]);
    }
}

QTEST_GUILESS_MAIN(TestTypesetting)
#include "tst_typesetting.moc"
