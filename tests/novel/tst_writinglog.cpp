// The writing log: sessions from the editors' additions (idle gaps, midnight, novel switches),
// the file kept bounded by folding old sessions into daily totals, damaged lines skipped and kept;
// and the figures the statistics window draws from a fixture log.
#include "base/AtomicFile.h"
#include "novel/SessionRecorder.h"
#include "novel/WritingLog.h"
#include "novel/WritingStats.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using Additions = QList<QPair<int, int>>;
using Hours = QMap<int, qint64>;

namespace
{

// The two ids differ, which is what the novel switch and the per-novel totals need; the tests only
// compare them as whole strings.
const QString kNovel = QStringLiteral("2024-1-2-3-4-5-100");
const QString kOther = QStringLiteral("2024-1-2-3-4-6-200");

// A temporary home folder with a clock the test sets by hand. The clock captures this, so a Folder
// must stay where it was built: a copy's clock would still read the first one's now. Declare it
// before any recorder that uses it, because a recorder's destructor may still write the last
// session here.
struct Folder {
    QTemporaryDir dir;
    // Built from dir, so dir has to be declared above it. The closing slash matters, since file
    // names are joined on directly.
    QString home = dir.path() + u'/';
    QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
    // Reads now at each call, so changing now also moves the time for recorders and logs that
    // already exist.
    CWritingLog::Clock clock = [this] { return now; };

    Folder() { QDir().mkpath(home + QStringLiteral("data")); }
    // Reads through a new CWritingLog, so the result comes from the file and not from anything the
    // object under test holds. A failed read only warns here; the caller's counts have to notice
    // it.
    CWritingLog::Contents Read() const
    {
        CWritingLog::Contents contents;
        const FileResult read = CWritingLog(home, clock).Read(contents);
        if (!read)
            qWarning() << read.message;
        return contents;
    }
    QByteArray Bytes() const
    {
        QByteArray bytes;
        ReadWholeFile(CWritingLog(home).Path(), bytes);
        return bytes;
    }
};

QDateTime At(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
}

// The end is computed from the start, so a session may run past midnight, and 0 minutes gives one
// whose start and end are equal.
WritingSession Session(const QDateTime& start, int minutes, qint64 words,
                       const QString& novel = kNovel)
{
    return {start, start.addSecs(minutes * 60), words, novel, CSessionRecorder::kEditor};
}

} // namespace

class TestWritingLog : public QObject
{
    Q_OBJECT
private slots:
    void sessionsFromAdditions_data();
    void sessionsFromAdditions();
    void novelSwitchAndCloseEndTheSession();
    void idleTimerEndsTheSession();
    void oldSessionsFoldIntoDailyTotals();
    void damagedLinesAreSkippedAndKept();
    void unreadableLogIsNotWrittenOver();
    void dayFiguresAndCalendar();
    void hoursSpeedsAndStreak_data();
    void hoursSpeedsAndStreak();
    void chapterLengthBins_data();
    void chapterLengthBins();
    void csvForSpreadsheets();
};

void TestWritingLog::sessionsFromAdditions_data()
{
    // Additions as (minutes after the first, words); the sessions expected as (start offset,
    // end offset, words).
    QTest::addColumn<Additions>("additions");
    QTest::addColumn<QList<QList<int>>>("sessions");
    // A deletion lowers the sum: 100 + 50 - 20 = 130. The session ends at its last addition,
    // minute 14, not when it is closed.
    QTest::newRow("steady typing is one session")
        << Additions{{0, 100}, {5, 50}, {14, -20}} << QList<QList<int>>{{0, 14, 130}};
    QTest::newRow("a pause just under ten minutes keeps it")
        << Additions{{0, 100}, {9, 10}} << QList<QList<int>>{{0, 9, 110}};
    // The gap from minute 5 to minute 15 is exactly ten minutes, so the limit itself already
    // splits. The second session holds a single addition and therefore starts and ends at minute
    // 15.
    QTest::newRow("ten idle minutes start a new one")
        << Additions{{0, 100}, {5, 10}, {15, 30}} << QList<QList<int>>{{0, 5, 110}, {15, 15, 30}};
    // From 23:52 the additions fall at 23:52, 00:00 and 00:08. Each gap is eight minutes, so only
    // the change of date could split them, and it must not.
    QTest::newRow("across midnight stays one session")
        << Additions{{0, 100}, {8, 50}, {16, 50}} << QList<QList<int>>{{0, 16, 200}};
}

void TestWritingLog::sessionsFromAdditions()
{
    QFETCH(Additions, additions);
    QFETCH(QList<QList<int>>, sessions);
    Folder folder;
    // 23:52, so that the midnight row crosses into the next day.
    const QDateTime first = At(10, 23, 52);
    {
        // The inner scope is needed: the last session is still open after the loop and reaches the
        // file only when the recorder is destroyed, which must happen before the log is read.
        CSessionRecorder recorder(folder.home, folder.clock);
        for (const auto& [minutes, words] : additions) {
            // The clock moves first, because the recorder takes an addition's time from it.
            folder.now = first.addSecs(minutes * 60);
            recorder.AddWords(this, kNovel, words);
        }
    } // program end ends the last session
    const CWritingLog::Contents contents = folder.Read();
    QCOMPARE(contents.damaged, QStringList());
    QCOMPARE(contents.sessions.size(), sessions.size());
    for (int i = 0; i < sessions.size(); ++i) {
        const WritingSession& got = contents.sessions[i];
        QCOMPARE(got.start, first.addSecs(sessions[i][0] * 60));
        QCOMPARE(got.end, first.addSecs(sessions[i][1] * 60));
        QCOMPARE(got.words, qint64(sessions[i][2]));
        QCOMPARE(got.novelId, kNovel);
        QCOMPARE(got.where, QStringLiteral("编辑器"));
    }
    // A session's figures belong to the day it started on.
    if (QTest::currentDataTag() == QByteArray("across midnight stays one session")) {
        // With no daily goal figures passed, the day's words come from the log alone: all 200 fall
        // on 10 March, though 100 of them were added after midnight began.
        const QMap<QDate, qint64> days = WritingStats::DayWords(contents, {});
        QCOMPARE(days, (QMap<QDate, qint64>{{QDate(2026, 3, 10), 200}}));
    }
}

void TestWritingLog::novelSwitchAndCloseEndTheSession()
{
    Folder folder;
    CSessionRecorder recorder(folder.home, folder.clock);
    QObject firstPage;
    QObject secondPage;
    recorder.AddWords(&firstPage, kNovel, 100);
    folder.now = folder.now.addSecs(60);
    // The page is the same and only a minute has passed, so the changed novel id alone has to end
    // the first session and open the second.
    recorder.AddWords(&firstPage, kOther, 40); // the page switched novels
    folder.now = folder.now.addSecs(60);
    recorder.EndFor(&secondPage); // another page closing leaves the session open
    QVERIFY(recorder.InSession());
    recorder.EndFor(&firstPage);
    QVERIFY(!recorder.InSession());
    // Zero additions (a chapter shown, nothing typed) open no session.
    recorder.AddWords(&firstPage, kNovel, 0);
    QVERIFY(!recorder.InSession());
    // The recorder is still alive here, so both sessions must have been written when they ended
    // and not at destruction.
    const CWritingLog::Contents contents = folder.Read();
    QCOMPARE(contents.sessions.size(), 2);
    QCOMPARE(contents.sessions[0].novelId, kNovel);
    QCOMPARE(contents.sessions[0].words, 100);
    QCOMPARE(contents.sessions[1].novelId, kOther);
    QCOMPARE(contents.sessions[1].words, 40);
}

void TestWritingLog::idleTimerEndsTheSession()
{
    Folder folder;
    CSessionRecorder recorder(folder.home, folder.clock);
    // Two times are at work: the check fires every 10 ms of real time, while idleness is measured
    // on the folder's clock, which stands still until the test moves it.
    recorder.SetIdleCheckMs(10);
    recorder.AddWords(this, kNovel, 300);
    folder.now = folder.now.addSecs(CSessionRecorder::kIdleSeconds - 1);
    QTest::qWait(50); // the check runs, but the session is not idle yet by the clock
    QVERIFY(recorder.InSession());
    // Now exactly kIdleSeconds have passed, which is enough. The wait below runs the event loop,
    // without which the check could not fire.
    folder.now = folder.now.addSecs(1);
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.InSession(), 5000);
    QCOMPARE(folder.Read().sessions.size(), 1);
}

void TestWritingLog::oldSessionsFoldIntoDailyTotals()
{
    Folder folder;
    // Three years of writing: three sessions a day in one novel, one in another.
    const QDate today(2026, 3, 10);
    QList<WritingSession> sessions;
    // Counts from 1095 days back down to 0, both included, so 1096 days are written, oldest first.
    for (int back = 3 * 365; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        for (const int hour : {8, 10, 14})
            sessions.append(Session(QDateTime(day, QTime(hour, 0)), 60, 1000));
        // The words vary from 500 to 506 with the day, so a total put on a neighbouring day would
        // change the sums compared below.
        sessions.append(Session(QDateTime(day, QTime(21, 0)), 30, 500 + back % 7, kOther));
    }
    CWritingLog::Contents all;
    all.sessions = sessions;
    // Taken from the unfolded list in memory, as the figures that folding must preserve.
    const QMap<QDate, qint64> daysBefore = WritingStats::DayWords(all, {});
    const QMap<QString, qint64> novelsBefore = WritingStats::NovelWords(all);

    // Later than today's last session, which ends at 21:30.
    folder.now = QDateTime(today, QTime(22, 0));
    CWritingLog log(folder.home, folder.clock);
    // Written in pieces, as sessions end, and once more after the last piece.
    for (qsizetype at = 0; at < sessions.size(); at += 500)
        QVERIFY(log.Append(sessions.mid(at, 500)).ok);
    const CWritingLog::Contents contents = folder.Read();
    QCOMPARE(contents.damaged.size(), 0);
    // Four sessions a day stay whole for the kept days; everything older is in the totals.
    QCOMPARE(contents.sessions.size(), 4 * CWritingLog::kKeptDays);
    // Today is itself one of the kept days, hence the + 1.
    QCOMPARE(contents.sessions.first().start.date(), today.addDays(-CWritingLog::kKeptDays + 1));
    // Two novels on each folded day, and 1096 - kKeptDays days are folded.
    QCOMPARE(contents.totals.size(), 2 * (3 * 365 + 1 - CWritingLog::kKeptDays));
    // One line per day and novel: the file grows by a line or two a day, not by sessions.
    QCOMPARE(contents.totals.first().words, 3000);
    // Three sessions of an hour each add up to 10800 seconds.
    QCOMPARE(contents.totals.first().seconds, 3 * 3600);
    QCOMPARE(contents.totals.first().sessions, 3);
    // Nothing the heat map or the totals use is lost by folding.
    QCOMPARE(WritingStats::DayWords(contents, {}), daysBefore);
    QCOMPARE(WritingStats::NovelWords(contents), novelsBefore);
    // Folding what is already folded changes nothing.
    const QByteArray before = folder.Bytes();
    QVERIFY(log.Append({}).ok);
    QCOMPARE(folder.Bytes(), before);
}

void TestWritingLog::damagedLinesAreSkippedAndKept()
{
    Folder folder;
    // Fields are split by tabs and the line ends in CRLF. The last field is spelled out as bytes
    // because the file's encoding differs from this source's.
    const QByteArray good = "S\t2026-03-09T08:00:00\t2026-03-09T09:00:00\t1200\t" +
                            kNovel.toUtf8() + "\t\xB1\xE0\xBC\xAD\xC6\xF7\r\n"; // 编辑器, GB18030
    // Each line breaks one rule: an end that is no time, an end before the start, a 30 February, a
    // word count with a letter after it, and a line of no known kind.
    const QList<QByteArray> damaged = {
        "S\t2026-03-09T08:00:00\tnot a time\t5\tx\t\xB1\xE0",
        "S\t2026-03-09T10:00:00\t2026-03-09T09:00:00\t5\tx\ty", // ends before it starts
        "D\t2026-02-30\tx\t5\t0\t1",
        "S\t2026-03-09T08:00:00\t2026-03-09T09:00:00\t12x\tx\ty",
        "something else entirely",
    };
    // The damaged lines stand between two good ones, so reading has to go on after them to reach
    // the daily total at the end.
    QByteArray file = good;
    for (const QByteArray& line : damaged)
        file += line + "\r\n";
    file += "D\t2024-01-01\t" + kOther.toUtf8() + "\t300\t600\t2\r\n";
    QVERIFY(WriteWholeFile(CWritingLog(folder.home).Path(), file).ok);

    CWritingLog::Contents contents = folder.Read();
    QCOMPARE(contents.damaged.size(), damaged.size());
    QCOMPARE(contents.sessions.size(), 1);
    QCOMPARE(contents.sessions[0].words, 1200);
    QCOMPARE(contents.sessions[0].where, QStringLiteral("编辑器"));
    QCOMPARE(contents.totals.size(), 1);
    QCOMPARE(contents.totals[0].words, 300);

    // Written again with a new session: the damaged lines stay, byte for byte.
    QVERIFY(CWritingLog(folder.home, folder.clock).Append({Session(At(10, 8, 0), 10, 77)}).ok);
    // Compared as raw bytes, since some damaged lines hold bytes that need not survive decoding
    // and encoding again.
    const QByteArray after = folder.Bytes();
    for (const QByteArray& line : damaged)
        QVERIFY2(after.contains(line + "\r\n"), line.constData());
    contents = folder.Read();
    QCOMPARE(contents.damaged.size(), damaged.size());
    QCOMPARE(contents.sessions.size(), 2);
    QCOMPARE(contents.totals.size(), 1);
}

void TestWritingLog::unreadableLogIsNotWrittenOver()
{
    Folder folder;
    const QString path = CWritingLog(folder.home).Path();
    QVERIFY(QDir().mkpath(path)); // a folder where the log should be cannot be read
    CSessionRecorder recorder(folder.home, folder.clock);
    recorder.AddWords(this, kNovel, 500);
    // The failure must reach the caller, and the recorder must keep the 500 words for a later
    // attempt.
    QVERIFY(!recorder.End().ok);
    QVERIFY(QFileInfo(path).isDir());
    // Once the log can be written, the session that failed is written with the next one.
    QVERIFY(QDir().rmdir(path));
    folder.now = folder.now.addSecs(3600);
    recorder.AddWords(this, kNovel, 20);
    QVERIFY(recorder.End().ok);
    const CWritingLog::Contents contents = folder.Read();
    QCOMPARE(contents.sessions.size(), 2);
    QCOMPARE(contents.sessions[0].words, 500);
    QCOMPARE(contents.sessions[1].words, 20);
}

void TestWritingLog::dayFiguresAndCalendar()
{
    // The fixture: the daily log has 8 and 10 March; the writing log adds 9 March and a folded
    // day from last year, and disagrees on 10 March, where the daily log wins.
    CWritingLog::Contents log;
    // 9 March sums to 700 + 300 = 1000. The 999 on 10 March is there to lose against the daily
    // log's 1500.
    log.sessions = {Session(At(9, 8, 0), 60, 700), Session(At(9, 20, 0), 60, 300),
                    Session(At(10, 8, 0), 60, 999)};
    log.totals = {{QDate(2025, 6, 1), kNovel, 4000, 7200, 3}};
    const QMap<QDate, qint64> goalDays = {{QDate(2026, 3, 8), 2500}, {QDate(2026, 3, 10), 1500}};
    const QMap<QDate, qint64> days = WritingStats::DayWords(log, goalDays);
    const QDate today(2026, 3, 10); // a Tuesday
    // Oldest first, ending today. 7 March has no entry and must still appear, as 0.
    QCOMPARE(WritingStats::LastDays(days, today, 4), (QList<qint64>{0, 2500, 1000, 1500}));
    QCOMPARE(WritingStats::LastDays(days, today, 30).size(), 30);

    const QList<WritingStats::HeatCell> cells = WritingStats::HeatMap(days, today);
    // Columns are weeks starting on Monday. The last one stops at today, so it adds only Monday
    // and Tuesday to the full weeks before it.
    QCOMPARE(cells.size(), 7 * (WritingStats::kHeatWeeks - 1) + 2);
    QCOMPARE(cells.first().day.dayOfWeek(), 1);
    QCOMPARE(cells.first().column, 0);
    QCOMPARE(cells.last().day, today);
    QCOMPARE(cells.last().column, WritingStats::kHeatWeeks - 1);
    QCOMPARE(cells.last().row, 1);
    // Keeps just the cells with words or a level, so a stray mark on an empty day fails too. A
    // quarter's upper edge belongs to it: 1000 of 4000 is level 1, 1500 is level 2 and 2500 is
    // level 3.
    QMap<QDate, QPair<qint64, int>> marked;
    for (const WritingStats::HeatCell& cell : cells) {
        if (cell.words != 0 || cell.level != 0)
            marked[cell.day] = {cell.words, cell.level};
    }
    // Levels by quarters of the best day (4000).
    QCOMPARE(marked, (QMap<QDate, QPair<qint64, int>>{{QDate(2025, 6, 1), {4000, 4}},
                                                      {QDate(2026, 3, 8), {2500, 3}},
                                                      {QDate(2026, 3, 9), {1000, 1}},
                                                      {QDate(2026, 3, 10), {1500, 2}}}));
    // 700 + 300 + 999 + 4000 = 5999. The daily log has no part in this sum, so here the 999
    // counts.
    QCOMPARE(WritingStats::NovelWords(log), (QMap<QString, qint64>{{kNovel, 5999}}));
}

void TestWritingLog::hoursSpeedsAndStreak_data()
{
    QTest::addColumn<QList<WritingSession>>("sessions");
    QTest::addColumn<Hours>("hours");
    QTest::addColumn<QList<double>>("speeds");
    QTest::newRow("one session within an hour")
        << QList<WritingSession>{Session(At(9, 14, 10), 30, 900)} << Hours{{14, 900}}
        << QList<double>{1800};
    // 9:30 to 11:30 spends 30, 60 and 30 of its 120 minutes in the three hours, so 1200 words
    // split into 300, 600 and 300.
    QTest::newRow("shared by the time in each hour")
        << QList<WritingSession>{Session(At(9, 9, 30), 120, 1200)}
        << Hours{{9, 300}, {10, 600}, {11, 300}} << QList<double>{600};
    // Twenty minutes fall on each side of midnight, and half of 1001 is not whole. The shares must
    // still add up to 1001, so one hour gets 501 and the other 500. The speed is 1001 words in 40
    // minutes, 1501.5 an hour.
    QTest::newRow("across midnight, shares add up")
        << QList<WritingSession>{Session(At(9, 23, 40), 40, 1001)} << Hours{{23, 501}, {0, 500}}
        << QList<double>{1501.5};
    // With no length there is nothing to share by, so all the words go to the starting hour, and
    // no speed is given, which would mean dividing by zero.
    QTest::newRow("too short for a speed")
        << QList<WritingSession>{Session(At(9, 7, 0), 0, 30)} << Hours{{7, 30}} << QList<double>{};
    // The hour nets -200 + 500 = 300, while each session keeps its own speed, negative included.
    // The second ends at 8:00 sharp and gives nothing to hour 8.
    QTest::newRow("deleting more than typing")
        << QList<WritingSession>{Session(At(9, 7, 0), 30, -200), Session(At(9, 7, 30), 30, 500)}
        << Hours{{7, 300}} << QList<double>{-400, 1000};
}

void TestWritingLog::hoursSpeedsAndStreak()
{
    QFETCH(QList<WritingSession>, sessions);
    QFETCH(Hours, hours);
    QFETCH(QList<double>, speeds);
    const QList<qint64> buckets = WritingStats::HourWords(sessions);
    QCOMPARE(buckets.size(), 24);
    // Goes through all 24 hours, so words that land in an hour the row does not name fail against
    // 0.
    for (int hour = 0; hour < 24; ++hour)
        QCOMPARE(buckets[hour], hours.value(hour, 0));
    QList<double> got;
    for (const WritingStats::SessionSpeed& speed : WritingStats::Speeds(sessions))
        got.append(speed.wordsPerHour);
    QCOMPARE(got, speeds);
}

void TestWritingLog::chapterLengthBins_data()
{
    QTest::addColumn<QList<qint64>>("lengths");
    // A chapter falls in bin length / width, rounded down. With bins of 500, 2100 goes to bin 4,
    // 3000 and 3050 to bin 6, and 4999 to bin 9. An empty chapter counts in bin 0.
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<qint64>("width");
    QTest::newRow("none") << QList<qint64>{} << QList<int>{} << qint64(0);
    // Twelve bins at most: 4,999 字 needs bins of 500.
    QTest::newRow("typical chapters") << QList<qint64>{2100, 3000, 3050, 4999, 800, 0}
                                      << QList<int>{1, 1, 0, 0, 1, 0, 2, 0, 0, 1} << qint64(500);
    // 1200 starts bin 6 and does not close bin 5, so seven bins are needed. Bins of 100 would take
    // thirteen, over the limit.
    QTest::newRow("the longest on a bin's edge")
        << QList<qint64>{1200, 100} << QList<int>{1, 0, 0, 0, 0, 0, 1} << qint64(200);
}

void TestWritingLog::chapterLengthBins()
{
    QFETCH(QList<qint64>, lengths);
    QFETCH(QList<int>, counts);
    QFETCH(qint64, width);
    const QList<WritingStats::LengthBin> bins = WritingStats::LengthBins(lengths);
    QList<int> got;
    for (const WritingStats::LengthBin& bin : bins) {
        // For the row without chapters the loop never runs, so its width of 0 is not compared.
        QCOMPARE(bin.to - bin.from, width);
        got.append(bin.chapters);
    }
    QCOMPARE(got, counts);
}

void TestWritingLog::csvForSpreadsheets()
{
    // The second row's title holds a comma and quotes, so it must be quoted and its inner quotes
    // doubled; plain fields stay bare. The leading bytes are the UTF-8 byte order mark, by which
    // spreadsheets recognise the encoding of the Chinese text.
    const QByteArray csv =
        WritingStats::CsvBytes({QStringLiteral("日期"), QStringLiteral("字数")},
                               {{QStringLiteral("2026-03-10"), QStringLiteral("1500")},
                                {QStringLiteral("书名, \"第一部\""), QStringLiteral("3")}});
    QCOMPARE(csv,
             QByteArray("\xEF\xBB\xBF") +
                 QStringLiteral("日期,字数\r\n2026-03-10,1500\r\n\"书名, \"\"第一部\"\"\",3\r\n")
                     .toUtf8());
}

// No window is needed, but the idle timer and the waits need the event loop of the core
// application this macro creates.
QTEST_GUILESS_MAIN(TestWritingLog)
#include "tst_writinglog.moc"
