// The window rectangle kept in data/gconfig.dat: defaults per screen, which saved rectangles
// are trusted, the reserved bytes and failed writes.
#include "app/FrameSettings.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <climits>
#include <memory>

namespace
{

// The reserved text as a fresh record holds it: "C:\" and zero bytes up to 500.
QByteArray FreshReserved()
{
    QByteArray reserved("C:\\");
    reserved.append(QByteArray(500 - reserved.size(), '\0'));
    return reserved;
}

// A settings file as the program writes it, built here byte by byte.
QByteArray Record(qint32 left, qint32 top, qint32 right, qint32 bottom,
                  const QByteArray& reserved = FreshReserved())
{
    QByteArray bytes(16, '\0');
    qToLittleEndian<qint32>(left, bytes.data());
    qToLittleEndian<qint32>(top, bytes.data() + 4);
    qToLittleEndian<qint32>(right, bytes.data() + 8);
    qToLittleEndian<qint32>(bottom, bytes.data() + 12);
    return bytes + reserved;
}

// Reserved bytes that a fresh record never holds, so that keeping them is visible.
QByteArray OddReserved()
{
    QByteArray reserved(500, '\0');
    for (int i = 0; i < reserved.size(); ++i)
        reserved[i] = char((i * 37 + 11) & 0xff);
    return reserved;
}

} // namespace

class TestFrameSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void missingFileGivesCentredDefault_data();
    void missingFileGivesCentredDefault();
    void savedRectangle_data();
    void savedRectangle();
    void reservedBytesWrittenBackUnchanged();
    void writeReplacesLongerFile();
    void failedWriteIsReportedAndKeepsOldFile();

private:
    QString Path() const { return m_dir->filePath(QStringLiteral("data/gconfig.dat")); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFrameSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("data")));
}

void TestFrameSettings::missingFileGivesCentredDefault_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("1920x1080: full size, centred")
        << QSize(1920, 1080) << QRect(440, 150, 1040, 750);
    QTest::newRow("1366x768: height less 30, at the top")
        << QSize(1366, 768) << QRect(163, 0, 1040, 738);
    QTest::newRow("800x600: screen width") << QSize(800, 600) << QRect(0, 0, 800, 570);
}

void TestFrameSettings::missingFileGivesCentredDefault()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, expected);
    const FrameSettings settings = ReadFrameSettings(Path(), screen);
    QCOMPARE(settings.Rect(), expected);
    QCOMPARE(settings.reserved, FreshReserved());
    QCOMPARE(DefaultFrameRect(screen), expected);
}

void TestFrameSettings::savedRectangle_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<QByteArray>("reserved");

    const QSize hd(1920, 1080);
    const QRect hdDefault(440, 150, 1040, 750);
    const QByteArray fresh = FreshReserved();

    QTest::newRow("full file kept") << Record(100, 50, 900, 650, OddReserved()) << hd
                                    << QRect(100, 50, 800, 600) << OddReserved();
    QTest::newRow("16-byte file: rectangle and fresh reserved text")
        << Record(100, 50, 900, 650).left(16) << hd << QRect(100, 50, 800, 600) << fresh;
    QTest::newRow("longer than 516 bytes: the rest ignored")
        << Record(100, 50, 900, 650, OddReserved()) + QByteArray(300, 'x') << hd
        << QRect(100, 50, 800, 600) << OddReserved();
    QTest::newRow("10-byte file: right and bottom missing")
        << Record(100, 50, 900, 650).left(10) << hd << hdDefault << fresh;
    QTest::newRow("empty file") << QByteArray() << hd << hdDefault << fresh;

    // A minimised window reports a far-off position.
    QTest::newRow("minimised position")
        << Record(-32000, -32000, -31840, -31973) << hd << hdDefault << fresh;
    QTest::newRow("left -10 kept")
        << Record(-10, 0, 1030, 750) << hd << QRect(-10, 0, 1040, 750) << fresh;
    QTest::newRow("left -11 replaced") << Record(-11, 0, 1029, 750) << hd << hdDefault << fresh;
    QTest::newRow("top -11 replaced") << Record(0, -11, 1040, 739) << hd << hdDefault << fresh;
    QTest::newRow("width screen+20 kept")
        << Record(-10, 0, 1930, 700) << hd << QRect(-10, 0, 1940, 700) << fresh;
    QTest::newRow("width screen+21 replaced")
        << Record(-10, 0, 1931, 700) << hd << hdDefault << fresh;
    QTest::newRow("height screen+20 kept")
        << Record(0, -10, 800, 1090) << hd << QRect(0, -10, 800, 1100) << fresh;
    QTest::newRow("height screen+21 replaced")
        << Record(0, -10, 800, 1091) << hd << hdDefault << fresh;
    QTest::newRow("saved on a larger screen, too large here")
        << Record(0, 0, 1040, 750) << QSize(800, 600) << QRect(0, 0, 800, 570) << fresh;
    QTest::newRow("beyond the right and bottom edges kept")
        << Record(1800, 1000, 2840, 1750) << hd << QRect(1800, 1000, 1040, 750) << fresh;
    QTest::newRow("wholly off a small screen kept")
        << Record(1500, 900, 2300, 1400) << QSize(1366, 768) << QRect(1500, 900, 800, 500) << fresh;
    // Not a window anyone could see or grab.
    QTest::newRow("inverted rectangle") << Record(900, 650, 100, 50) << hd << hdDefault << fresh;
    QTest::newRow("extreme edges do not overflow")
        << Record(INT_MAX, INT_MAX, INT_MIN, INT_MIN) << hd << hdDefault << fresh;
    QTest::newRow("extreme width") << Record(0, 0, INT_MAX, 700) << hd << hdDefault << fresh;
}

void TestFrameSettings::savedRectangle()
{
    QFETCH(QByteArray, file);
    QFETCH(QSize, screen);
    QFETCH(QRect, expected);
    QFETCH(QByteArray, reserved);
    QVERIFY(TestFiles::Put(Path(), file));

    const FrameSettings settings = ReadFrameSettings(Path(), screen);
    QCOMPARE(settings.Rect(), expected);
    QCOMPARE(settings.reserved, reserved);
    // Reading never changes the file.
    QCOMPARE(TestFiles::Bytes(Path()), file);
}

void TestFrameSettings::reservedBytesWrittenBackUnchanged()
{
    QVERIFY(TestFiles::Put(Path(), Record(100, 50, 900, 650, OddReserved())));
    FrameSettings settings = ReadFrameSettings(Path(), QSize(1920, 1080));
    settings.SetRect(QRect(-5, 20, 1000, 700));
    QVERIFY(WriteFrameSettings(Path(), settings).ok);
    QCOMPARE(TestFiles::Bytes(Path()), Record(-5, 20, 995, 720, OddReserved()));

    // From a 16-byte file the reserved text comes back as "C:\" and zeros.
    QVERIFY(TestFiles::Put(Path(), Record(1, 2, 803, 604).left(16)));
    QVERIFY(WriteFrameSettings(Path(), ReadFrameSettings(Path(), QSize(1920, 1080))).ok);
    QCOMPARE(TestFiles::Bytes(Path()), Record(1, 2, 803, 604));

    // Without a file, the first close writes the default rectangle.
    QVERIFY(QFile::remove(Path()));
    QVERIFY(WriteFrameSettings(Path(), ReadFrameSettings(Path(), QSize(1366, 768))).ok);
    QCOMPARE(TestFiles::Bytes(Path()), Record(163, 0, 1203, 738));
}

void TestFrameSettings::writeReplacesLongerFile()
{
    QVERIFY(TestFiles::Put(Path(), QByteArray(2000, '\x7f')));
    const FrameSettings settings = ReadFrameSettings(Path(), QSize(1920, 1080));
    QVERIFY(WriteFrameSettings(Path(), settings).ok);
    const QByteArray written = TestFiles::Bytes(Path());
    QCOMPARE(written.size(), 516);
    // 0x7f7f7f7f edges fail the checks; the reserved bytes are the file's own.
    QCOMPARE(written, Record(440, 150, 1480, 900, QByteArray(500, '\x7f')));
}

void TestFrameSettings::failedWriteIsReportedAndKeepsOldFile()
{
    const QByteArray old = Record(100, 50, 900, 650);
    QVERIFY(TestFiles::Put(Path(), old));
    FrameSettings settings = ReadFrameSettings(Path(), QSize(1920, 1080));
    settings.SetRect(QRect(0, 0, 640, 480));

    FileResult result;
    {
        // The disk fills after 100 bytes of the new file.
        FileSizeLimit limit(100);
        result = WriteFrameSettings(Path(), settings);
    }
    QVERIFY(!result.ok);
    QVERIFY(!result.message.isEmpty());
    QCOMPARE(TestFiles::Bytes(Path()), old);
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("data"))).entryList(QDir::Files),
             QStringList{QStringLiteral("gconfig.dat")});

    // No data folder at all.
    QVERIFY(!WriteFrameSettings(m_dir->filePath(QStringLiteral("none/gconfig.dat")), settings).ok);
}

QTEST_GUILESS_MAIN(TestFrameSettings)
#include "tst_framesettings.moc"
