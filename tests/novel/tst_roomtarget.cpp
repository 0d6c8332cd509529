// The writing room's target in storage: progress and the refusal line by 字数 and by minutes on a
// clock the test sets, and data/room.ini read back, with defaults for what a hand-edited file
// spoils.
#include "novel/RoomSettings.h"
#include "novel/RoomTarget.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Fixed starting time for the test clock, so results do not depend on when or how fast the tests
// run.
const QDateTime kStart{QDate(2026, 12, 17), QTime(9, 0, 0)};

} // namespace

class TestRoomTarget : public QObject
{
    Q_OBJECT
private slots:
    void progress_data();
    void progress();
    void clockSetBackAddsNoTime();
    void anotherChapterIsNotWriting();
    void settingsRoundTrip_data();
    void settingsRoundTrip();
    void settingsFromDamagedFile_data();
    void settingsFromDamagedFile();
};

// A target of 0 means that kind is not asked for and is left out of the texts. The written column
// is the change since entering, not the chapter's length, and seconds is the time passed on the
// test clock.
void TestRoomTarget::progress_data()
{
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("met");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("words short") << 2000 << 0 << 1234 << 0 << false
                                 << QStringLiteral("已写 1,234 / 2,000 字")
                                 << QStringLiteral("还差 766 字，写完再出来吧。");
    QTest::newRow("words reached")
        << 2000 << 0 << 2000 << 0 << true << QStringLiteral("已写 2,000 / 2,000 字") << QString();
    // A negative count adds to what is missing: 100 - (-30) = 130.
    QTest::newRow("deleted more than written")
        << 100 << 0 << -30 << 0 << false << QStringLiteral("已写 -30 / 100 字")
        << QStringLiteral("还差 130 字，写完再出来吧。");
    // 181 of 900 seconds have passed and 719 are left, just under 12 minutes, which rounds up to
    // 12.
    QTest::newRow("minutes, a begun minute counts")
        << 0 << 15 << 40 << 3 * 60 + 1 << false << QStringLiteral("已写 40 字 · 剩 12 分钟")
        << QStringLiteral("还差 12 分钟，写完再出来吧。");
    QTest::newRow("minutes passed")
        << 0 << 15 << 0 << 15 * 60 << true << QStringLiteral("已写 0 字 · 剩 0 分钟") << QString();
    // Both targets must be reached, but the refusal names just the one still missing.
    QTest::newRow("both, words missing")
        << 500 << 10 << 499 << 10 * 60 << false << QStringLiteral("已写 499 / 500 字 · 剩 0 分钟")
        << QStringLiteral("还差 1 字，写完再出来吧。");
    QTest::newRow("both, time missing")
        << 500 << 10 << 800 << 9 * 60 << false << QStringLiteral("已写 800 / 500 字 · 剩 1 分钟")
        << QStringLiteral("还差 1 分钟，写完再出来吧。");
    QTest::newRow("both missing") << 500 << 10 << 0 << 0 << false
                                  << QStringLiteral("已写 0 / 500 字 · 剩 10 分钟")
                                  << QStringLiteral("还差 500 字、10 分钟，写完再出来吧。");
}

void TestRoomTarget::progress()
{
    QFETCH(int, words);
    QFETCH(int, minutes);
    QFETCH(int, written);
    QFETCH(int, seconds);
    QFETCH(bool, met);
    QFETCH(QString, progress);
    QFETCH(QString, refusal);
    // The clock lambda holds a reference to this variable, so moving it moves the room's time. It
    // is declared before the room and so outlives it.
    QDateTime now = kStart;
    // The chapter held 5,000 字 on entering: only what changes after counts.
    CRoomProgress room(words, minutes, 5000, [&now] { return now; });
    QCOMPARE(room.Start(), kStart);
    // SetWords() takes the whole length of the chapter; the room subtracts the 5,000 it was given
    // at the start.
    room.SetWords(5000 + written);
    now = kStart.addSecs(seconds);
    QCOMPARE(room.Written(), qsizetype(written));
    QCOMPARE(room.Met(), met);
    QCOMPARE(room.ProgressText(), progress);
    QCOMPARE(room.RefusalText(), refusal);
}

// An hour before the start counts as no time passed. Taken as it is, the difference would leave 20
// + 60 = 80 minutes. The start itself does not move, so 20 minutes after it the target is met.
void TestRoomTarget::clockSetBackAddsNoTime()
{
    QDateTime now = kStart;
    CRoomProgress room(0, 20, 0, [&now] { return now; });
    now = kStart.addSecs(-3600);
    QCOMPARE(room.RemainingMinutes(), 20);
    now = kStart.addSecs(20 * 60);
    QVERIFY(room.Met());
}

void TestRoomTarget::anotherChapterIsNotWriting()
{
    CRoomProgress room(100, 0, 5000);
    room.SetWords(5040);
    // A long chapter shown in the box, then one shorter than the first.
    room.ChapterReplaced(90000);
    // Replacing the chapter moves the base and keeps the count: 5040 - 5000 = 40 stays 40 at
    // length 90000. Then 90010 makes it 50, the switch to length 12 keeps 50, and 62 makes it 100.
    QCOMPARE(room.Written(), qsizetype(40));
    room.SetWords(90010);
    room.ChapterReplaced(12);
    QCOMPARE(room.Written(), qsizetype(50));
    room.SetWords(62);
    QCOMPARE(room.Written(), qsizetype(100));
    QVERIFY(room.Met());
}

void TestRoomTarget::settingsRoundTrip_data()
{
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("pixels");
    QTest::newRow("characters") << 3000 << 45 << 40 << false;
    QTest::newRow("pixels, minutes only") << 0 << 90 << 960 << true;
    // The limits themselves are valid values and must come back unchanged.
    QTest::newRow("the largest") << RoomSettings::kMaxWords << RoomSettings::kMaxMinutes
                                 << RoomSettings::kMaxChars << false;
}

void TestRoomTarget::settingsRoundTrip()
{
    QFETCH(int, words);
    QFETCH(int, minutes);
    QFETCH(int, width);
    QFETCH(bool, pixels);
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QVERIFY(QDir(folder).mkpath(QStringLiteral("data")));
    // Without a file, Read() gives the same values as a default-constructed RoomSettings.
    QCOMPARE(RoomSettings::Read(folder), RoomSettings());
    RoomSettings settings;
    settings.words = words;
    settings.minutes = minutes;
    settings.width = width;
    settings.unit = pixels ? RoomSettings::Unit::Pixels : RoomSettings::Unit::Chars;
    QVERIFY(settings.Write(folder));
    QCOMPARE(RoomSettings::Read(folder), settings);
    // A key file as its neighbours are, CR LF, readable by hand.
    QVERIFY(TestFiles::Bytes(folder + QStringLiteral("data/room.ini"))
                .startsWith("[WORDS]\r\n" + QByteArray::number(words) + "\r\n"));
}

void TestRoomTarget::settingsFromDamagedFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("pixels");
    QTest::newRow("not numbers") << QByteArray("[WORDS]\r\nmany\r\n[MINUTES]\r\n1e3\r\n[WIDTH]\r\n"
                                               "wide\r\n")
                                 << 2000 << 0 << 36 << false;
    // A value out of range is replaced by its default and not pulled to the nearest limit: 99999
    // minutes become 0 and a width of 3 becomes 36.
    QTest::newRow("out of range") << QByteArray("[WORDS]\r\n-5\r\n[MINUTES]\r\n99999\r\n[WIDTH]\r\n"
                                                "3\r\n[UNIT]\r\nchars\r\n")
                                  << 2000 << 0 << 36 << false;
    // Zero is valid for either target alone, as the round trip shows. Both at zero would leave
    // nothing to reach, so the words go back to 2000.
    QTest::newRow("nothing to reach")
        << QByteArray("[WORDS]\r\n0\r\n[MINUTES]\r\n0\r\n") << 2000 << 0 << 36 << false;
    // The unit decides which widths are valid. 40 is fine in characters but not in pixels, so the
    // pixel default replaces it while the unit is kept.
    QTest::newRow("character width read as pixels")
        << QByteArray("[WORDS]\r\n100\r\n[WIDTH]\r\n40\r\n[UNIT]\r\npixels\r\n") << 100 << 0
        << RoomSettings::kDefaultPixels << true;
    QTest::newRow("unknown unit") << QByteArray("[WIDTH]\r\n50\r\n[UNIT]\r\ninches\r\n") << 2000
                                  << 0 << 50 << false;
}

void TestRoomTarget::settingsFromDamagedFile()
{
    QFETCH(QByteArray, file);
    QFETCH(int, words);
    QFETCH(int, minutes);
    QFETCH(int, width);
    QFETCH(bool, pixels);
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QVERIFY(QDir(folder).mkpath(QStringLiteral("data")));
    QVERIFY(TestFiles::Put(folder + QStringLiteral("data/room.ini"), file));
    const RoomSettings settings = RoomSettings::Read(folder);
    QCOMPARE(settings.words, words);
    QCOMPARE(settings.minutes, minutes);
    QCOMPARE(settings.width, width);
    QCOMPARE(settings.unit == RoomSettings::Unit::Pixels, pixels);
}

QTEST_GUILESS_MAIN(TestRoomTarget)
#include "tst_roomtarget.moc"
