// The reading settings file and the holder every text box of a program folder follows.

#include "novel/ReadingMode.h"
#include "novel/ReadingSettings.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using Theme = ReadingSettings::Theme;

namespace
{

// A key file as the program writes them: GB18030.
QByteArray Gb(const char* utf8)
{
    // encode() returns a light object that does the conversion when it becomes a QByteArray. The
    // encoder has to be alive at that moment, and as a local it lives until the return value is
    // built.
    QStringEncoder encoder("GB18030");
    return encoder.encode(QString::fromUtf8(utf8));
}

} // namespace

class TestReadingSettings : public QObject
{
    Q_OBJECT
private slots:
    void readFile_data();
    void readFile();
    void roundTrip();
    void holderAppliesAndStores();
    void holderWriteFailure();
};

void TestReadingSettings::readFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("theme");
    QTest::addColumn<bool>("typewriter");

    const int light = int(Theme::Light);
    // An empty array stands for no file at all: readFile() then skips the write.
    QTest::newRow("missing file") << QByteArray() << light << false;
    QTest::newRow("dark, typewriter on")
        << Gb("[THEME]\r\n深色\r\n[TYPEWRITER]\r\n1\r\n") << int(Theme::Dark) << true;
    QTest::newRow("green, LF only, keys in any order")
        << Gb("[TYPEWRITER]\n0\n[THEME]\n护眼\n") << int(Theme::Green) << false;
    QTest::newRow("value among TABs") << Gb("[THEME]\r\n\t深色\t\r\n") << int(Theme::Dark) << false;
    // Each key falls back separately: the unknown theme becomes light while the typewriter switch
    // beside it is still read as on.
    QTest::newRow("unknown theme")
        << QByteArray("[THEME]\r\nsepia\r\n[TYPEWRITER]\r\n1\r\n") << light << true;
    // A plain literal keeps the source's UTF-8 bytes. Read as GB18030 they spell something other
    // than 深色, so the theme falls back to light.
    QTest::newRow("theme in UTF-8, not the file's encoding")
        << QByteArray("[THEME]\r\n深色\r\n") << light << false;
    QTest::newRow("bad switch") << Gb("[THEME]\r\n护眼\r\n[TYPEWRITER]\r\nyes\r\n")
                                << int(Theme::Green) << false;
    QTest::newRow("empty values") << QByteArray("[THEME]\r\n\r\n[TYPEWRITER]\r\n\r\n") << light
                                  << false;
    QTest::newRow("garbage") << QByteArray("\xff\xfe\x00[[\r\n\x01") << light << false;
}

void TestReadingSettings::readFile()
{
    QFETCH(QByteArray, file);
    QFETCH(int, theme);
    QFETCH(bool, typewriter);

    QTemporaryDir home;
    const QString folder = home.path() + u'/';
    if (!file.isEmpty())
        QVERIFY(TestFiles::Put(folder + QStringLiteral("data/reading.ini"), file));
    const ReadingSettings read = ReadingSettings::Read(folder);
    QCOMPARE(int(read.theme), theme);
    QCOMPARE(read.typewriter, typewriter);
}

void TestReadingSettings::roundTrip()
{
    QTemporaryDir home;
    const QString folder = home.path() + u'/';
    QVERIFY(QDir().mkpath(folder + QStringLiteral("data")));
    // The byte comparison after the loops sees the last file written, 护眼 with the switch on. It
    // therefore depends on the order of kThemes and on true coming after false.
    for (Theme theme : ReadingSettings::kThemes) {
        for (bool typewriter : {false, true}) {
            const ReadingSettings settings{theme, typewriter};
            QVERIFY(settings.Write(folder).ok);
            QCOMPARE(ReadingSettings::Read(folder), settings);
        }
    }
    // The file is the program's key-file form: GB18030 with CR LF.
    QCOMPARE(TestFiles::Bytes(folder + QStringLiteral("data/reading.ini")),
             QByteArray("[THEME]\r\n\xbb\xa4\xd1\xdb\r\n[TYPEWRITER]\r\n1\r\n"));
}

void TestReadingSettings::holderAppliesAndStores()
{
    QTemporaryDir home;
    const QString folder = home.path() + u'/';
    QVERIFY(TestFiles::Put(folder + QStringLiteral("data/reading.ini"), Gb("[THEME]\r\n深色\r\n")));
    // The file is put in place before the holder is asked for, since the dark theme is expected
    // without any call to load it. Asking twice for a folder must give the same object, so that
    // all its users share one state.
    CReadingMode* mode = CReadingMode::ForFolder(folder);
    QCOMPARE(mode, CReadingMode::ForFolder(folder));
    QCOMPARE(mode->Settings().theme, Theme::Dark);

    QSignalSpy changed(mode, &CReadingMode::changed);
    const ReadingSettings green{Theme::Green, true};
    QVERIFY(mode->SetSettings(green).ok);
    // One signal for a call that changes both the theme and the switch.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(ReadingSettings::Read(folder), green);
    // The same settings again are stored but tell nobody.
    QVERIFY(mode->SetSettings(green).ok);
    QCOMPARE(changed.count(), 1);
}

void TestReadingSettings::holderWriteFailure()
{
    // No data folder: the failure goes back to the caller, and the settings hold for this run.
    QTemporaryDir home;
    // Built directly instead of through ForFolder(), so this holder is a local of the test and
    // goes away with it.
    CReadingMode mode(home.path() + QStringLiteral("/missing/"));
    QSignalSpy changed(&mode, &CReadingMode::changed);
    const FileResult written = mode.SetSettings({Theme::Dark, false});
    QVERIFY(!written.ok);
    QVERIFY(!written.message.isEmpty());
    QCOMPARE(mode.Settings().theme, Theme::Dark);
    // The signal is sent although the write failed, because the new theme is in effect; without it
    // listeners would still show the old one.
    QCOMPARE(changed.count(), 1);
}

QTEST_GUILESS_MAIN(TestReadingSettings)
#include "tst_readingsettings.moc"
