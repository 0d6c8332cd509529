// Chapter history: each chapter write keeps the content it replaces, within a number of versions
// per chapter and a size per novel, oldest first out; versions read back, the 字数 count, and
// the line differences shown against the current text.
#include "novel/ChapterHistory.h"
#include "novel/NovelStore.h"
#include "novel/TextDiff.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

const QString kNovel = QStringLiteral("2014-5-3-9-7-21-18467");
const QString kOne = QStringLiteral("2014-5-3-9-7-21-0");
const QString kTwo = QStringLiteral("2014-5-3-9-7-22-123-1");

struct Library {
    QTemporaryDir dir;
    QString home = dir.path() + u'/';
    CNovelStore store{home};
    std::shared_ptr<CChapterHistory> history;

    explicit Library(HistoryLimits limits = {})
        : history(std::make_shared<CChapterHistory>(home, limits))
    {
        store.CreateNovelFiles(kNovel, {QStringLiteral("都市言情"), QStringLiteral("书")}, {});
        store.SetHistory(history);
    }
    QStringList Texts(const QString& chapter) const
    {
        QStringList texts;
        for (const HistoryVersion& version : history->Versions(kNovel, chapter)) {
            QString text;
            history->ReadVersion(version, text);
            texts.append(text);
        }
        return texts;
    }
    bool Write(const QString& chapter, const QString& text)
    {
        return store.WriteChapterFile(kNovel, chapter, QStringLiteral("第1章"), text).ok;
    }
};

QString Render(const QList<TextDiff::Line>& lines)
{
    QStringList out;
    for (const TextDiff::Line& line : lines)
        out.append((line.op == TextDiff::Op::Same      ? QStringLiteral(" ")
                    : line.op == TextDiff::Op::Removed ? QStringLiteral("-")
                                                       : QStringLiteral("+")) +
                   line.text);
    return out.join(u'|');
}

} // namespace

class TestChapterHistory : public QObject
{
    Q_OBJECT

private slots:
    void savesKeepWhatTheyReplace();
    void versionsPerChapterAreBounded();
    void novelSizeIsBounded();
    void countsCharacters_data();
    void countsCharacters();
    void differences_data();
    void differences();
};

void TestChapterHistory::savesKeepWhatTheyReplace()
{
    Library lib;
    QVERIFY(lib.Write(kOne, QStringLiteral("初稿")));
    QVERIFY(lib.history->Versions(kNovel, kOne).isEmpty()); // nothing was replaced
    QVERIFY(lib.Write(kOne, QStringLiteral("二稿\n第二段")));
    QVERIFY(lib.Write(kOne, QStringLiteral("二稿\n第二段"))); // unchanged: nothing kept
    QVERIFY(lib.Write(kOne, QStringLiteral("三稿")));
    QCOMPARE(lib.Texts(kOne),
             (QStringList{QStringLiteral("二稿\n第二段"), QStringLiteral("初稿")}));
    const QList<HistoryVersion> versions = lib.history->Versions(kNovel, kOne);
    QVERIFY(versions[0].time >= versions[1].time);
    QVERIFY(qAbs(versions[0].time.secsTo(QDateTime::currentDateTime())) < 60);
    // Versions stay as they were while the chapter goes on changing.
    QVERIFY(lib.Write(kOne, QStringLiteral("四稿")));
    QCOMPARE(lib.Texts(kOne).mid(1),
             (QStringList{QStringLiteral("二稿\n第二段"), QStringLiteral("初稿")}));
    // The history lives in data/, and the novel's folder holds only its own files.
    QVERIFY(lib.history->NovelFolder(kNovel).startsWith(lib.home + QStringLiteral("data/")));
    const QStringList files =
        QDir(lib.store.NovelFolder(kNovel)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(files.size(), 8);
    QVERIFY(lib.history->Versions(QStringLiteral(".."), kOne).isEmpty());
}

void TestChapterHistory::versionsPerChapterAreBounded()
{
    Library lib({3, qint64(1) << 30});
    for (int i = 1; i <= 7; ++i)
        QVERIFY(lib.Write(kOne, QStringLiteral("稿%1").arg(i)));
    QVERIFY(lib.Write(kTwo, QStringLiteral("乙1")));
    QVERIFY(lib.Write(kTwo, QStringLiteral("乙2")));
    // The newest three of the six replaced texts; the other chapter keeps its own.
    QCOMPARE(lib.Texts(kOne),
             (QStringList{QStringLiteral("稿6"), QStringLiteral("稿5"), QStringLiteral("稿4")}));
    QCOMPARE(lib.Texts(kTwo), QStringList{QStringLiteral("乙1")});
}

void TestChapterHistory::novelSizeIsBounded()
{
    const QString big(1000, QChar(u'字'));
    const qint64 version = 5 + 2 + 2001; // name line, CR LF, text
    Library lib({100, 3 * version + 10});
    QVERIFY(lib.Write(kOne, big + u'1'));
    QVERIFY(lib.Write(kOne, big + u'2'));
    QVERIFY(lib.Write(kTwo, big + u'a'));
    QVERIFY(lib.Write(kTwo, big + u'b'));
    QVERIFY(lib.Write(kOne, big + u'3'));
    QVERIFY(lib.Write(kTwo, big + u'c'));
    QVERIFY(lib.Write(kOne, big + u'4'));
    // Versions age by when their text was saved: 1, 2, a, b, 3. Three fit; the two oldest went.
    QCOMPARE(lib.Texts(kOne), (QStringList{big + u'3'}));
    QCOMPARE(lib.Texts(kTwo), (QStringList{big + u'b', big + u'a'}));

    // A single version larger than the whole bound is still kept: it is the newest.
    Library tiny({100, 10});
    QVERIFY(tiny.Write(kOne, big + u'1'));
    QVERIFY(tiny.Write(kOne, big + u'2'));
    QVERIFY(tiny.Write(kOne, big + u'3'));
    QCOMPARE(tiny.Texts(kOne), QStringList{big + u'2'});
}

void TestChapterHistory::countsCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("blanks of every kind") << QStringLiteral(" \t\n\r　") << 0;
    QTest::newRow("chinese with punctuation") << QStringLiteral("天地，玄黄。\n宇宙") << 8;
    QTest::newRow("latin words") << QStringLiteral("hello world") << 10;
    QTest::newRow("beyond the basic plane counts once") << QStringLiteral("𠀀𠀁字") << 3;
}

void TestChapterHistory::countsCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QCOMPARE(CChapterHistory::CountCharacters(text), count);
}

void TestChapterHistory::differences_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("rendered");
    QTest::newRow("same") << "甲\n乙"
                          << "甲\n乙"
                          << " 甲| 乙";
    QTest::newRow("line changed") << "甲\n乙\n丙"
                                  << "甲\n丁\n丙"
                                  << " 甲|-乙|+丁| 丙";
    QTest::newRow("line added at the end") << "甲"
                                           << "甲\n乙"
                                           << " 甲|+乙";
    QTest::newRow("line removed at the start") << "甲\n乙"
                                               << "乙"
                                               << "-甲| 乙";
    QTest::newRow("moved line") << "甲\n乙\n丙"
                                << "乙\n丙\n甲"
                                << "-甲| 乙| 丙|+甲";
    QTest::newRow("from nothing") << ""
                                  << "甲"
                                  << "-|+甲";
}

void TestChapterHistory::differences()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, rendered);
    QCOMPARE(Render(TextDiff::Lines(before, after)), rendered);
}

QTEST_GUILESS_MAIN(TestChapterHistory)
#include "tst_chapterhistory.moc"
