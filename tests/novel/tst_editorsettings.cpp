// The editor's settings files: the auto-save period in data/autosave.ini and the 60-byte font
// description in data/xsfont.ini, read and written as raw bytes.
#include "novel/EditorSettings.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cstring>
#include <memory>

namespace
{

// A description as a font chooser leaves it: every field set, the face NUL-padded.
QByteArray KaitiBytes()
{
    QByteArray bytes(LogFont::kSize, '\0');
    qToLittleEndian<qint32>(-29, bytes.data());
    qToLittleEndian<qint32>(3, bytes.data() + 4);
    qToLittleEndian<qint32>(900, bytes.data() + 8);
    qToLittleEndian<qint32>(-900, bytes.data() + 12);
    qToLittleEndian<qint32>(700, bytes.data() + 16);
    const char tail[] = {1, 1, 1, char(134), 3, 2, 1, 49};
    std::memcpy(bytes.data() + 20, tail, sizeof tail);
    std::memcpy(bytes.data() + 28, "\xBF\xAC\xCC\xE5", 4); // 楷体
    return bytes;
}

} // namespace

class TestEditorSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readAutoSave_data();
    void readAutoSave();
    void writeAutoSave_data();
    void writeAutoSave();
    void writeAutoSaveFailure();
    void fontRoundTrip();
    void shortFontFile_data();
    void shortFontFile();
    void defaultFont_data();
    void defaultFont();
    void unreadableFontFileGivesDefault();
    void faceNameTruncation_data();
    void faceNameTruncation();

private:
    QString Data(const QString& name) const { return m_folder + QStringLiteral("data/") + name; }

    std::unique_ptr<QTemporaryDir> m_home;
    QString m_folder;
};

void TestEditorSettings::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    m_folder = m_home->path() + u'/';
}

void TestEditorSettings::cleanup()
{
    m_home.reset();
}

void TestEditorSettings::readAutoSave_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("minutes");
    QTest::newRow("missing file") << false << QByteArray() << 0;
    QTest::newRow("as written") << true << QByteArray("[TM]\r\n15") << 15;
    QTest::newRow("line end after the number") << true << QByteArray("[TM]\r\n30\r\n") << 30;
    QTest::newRow("LF only") << true << QByteArray("[TM]\n60") << 60;
    QTest::newRow("comment before the value") << true << QByteArray("[TM]\r\n// x\r\n20") << 20;
    QTest::newRow("empty file") << true << QByteArray() << 0;
    QTest::newRow("key without value") << true << QByteArray("[TM]\r\n") << 0;
    QTest::newRow("no key") << true << QByteArray("15") << 0;
    QTest::newRow("garbage") << true << QByteArray("\xff\xfe[T\x01M]x\r\nzz") << 0;
    QTest::newRow("value not a number") << true << QByteArray("[TM]\r\nabc") << 0;
    QTest::newRow("leading number") << true << QByteArray("[TM]\r\n 10分钟") << 10;
    QTest::newRow("negative") << true << QByteArray("[TM]\r\n-5") << -5;
    QTest::newRow("full-width digits are no number")
        << true << QByteArray("[TM]\r\n\xa3\xb1\xa3\xb5") << 0;
}

void TestEditorSettings::readAutoSave()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);
    QFETCH(int, minutes);
    if (exists)
        QVERIFY(TestFiles::Put(Data("autosave.ini"), bytes));
    QCOMPARE(EditorSettings::ReadAutoSaveMinutes(m_folder), minutes);
}

void TestEditorSettings::writeAutoSave_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("15") << 15 << QByteArray("[TM]\r\n15");
    QTest::newRow("off") << 0 << QByteArray("[TM]\r\n0");
    QTest::newRow("60") << 60 << QByteArray("[TM]\r\n60");
    QTest::newRow("negative") << -1 << QByteArray("[TM]\r\n-1");
}

void TestEditorSettings::writeAutoSave()
{
    QFETCH(int, minutes);
    QFETCH(QByteArray, bytes);
    QVERIFY(QDir().mkpath(m_folder + "data"));
    // Written whole over what was there.
    QVERIFY(TestFiles::Put(Data("autosave.ini"), "[TM]\r\n12345678\r\n// old\r\n"));
    QVERIFY(EditorSettings::WriteAutoSaveMinutes(m_folder, minutes).ok);
    QCOMPARE(TestFiles::Bytes(Data("autosave.ini")), bytes);
    QCOMPARE(EditorSettings::ReadAutoSaveMinutes(m_folder), minutes);
}

void TestEditorSettings::writeAutoSaveFailure()
{
    // A folder in the file's place: the write fails and says so, and the folder stays.
    QVERIFY(QDir().mkpath(Data("autosave.ini")));
    const FileResult written = EditorSettings::WriteAutoSaveMinutes(m_folder, 15);
    QVERIFY(!written.ok);
    QVERIFY(!written.message.isEmpty());
    QVERIFY(QFileInfo(Data("autosave.ini")).isDir());
    QCOMPARE(EditorSettings::ReadAutoSaveMinutes(m_folder), 0);
}

void TestEditorSettings::fontRoundTrip()
{
    const QByteArray bytes = KaitiBytes();
    QVERIFY(TestFiles::Put(Data("xsfont.ini"), bytes));
    const LogFont font = EditorSettings::LoadEditorFont(m_folder, 96);
    QCOMPARE(font.height, -29);
    QCOMPARE(font.width, 3);
    QCOMPARE(font.escapement, 900);
    QCOMPARE(font.orientation, -900);
    QCOMPARE(font.weight, 700);
    QCOMPARE(font.italic, quint8(1));
    QCOMPARE(font.underline, quint8(1));
    QCOMPARE(font.strikeOut, quint8(1));
    QCOMPARE(font.charSet, quint8(134));
    QCOMPARE(font.outPrecision, quint8(3));
    QCOMPARE(font.clipPrecision, quint8(2));
    QCOMPARE(font.quality, quint8(1));
    QCOMPARE(font.pitchAndFamily, quint8(49));
    QCOMPARE(font.FaceName(), QStringLiteral("楷体"));

    // Written by one run and read by the next, byte for byte.
    QTemporaryDir next;
    const QString nextFolder = next.path() + u'/';
    QVERIFY(QDir().mkpath(nextFolder + "data"));
    QVERIFY(EditorSettings::SaveEditorFont(nextFolder, font).ok);
    QCOMPARE(TestFiles::Bytes(nextFolder + "data/xsfont.ini"), bytes);
    QVERIFY(EditorSettings::LoadEditorFont(nextFolder, 120) == font);
}

void TestEditorSettings::shortFontFile_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << 0;
    QTest::newRow("height only") << 4;
    QTest::newRow("up to the weight") << 20;
    QTest::newRow("italic and underline") << 22;
    QTest::newRow("half the face") << 30;
    QTest::newRow("all but the last byte") << 59;
}

void TestEditorSettings::shortFontFile()
{
    QFETCH(int, length);
    const QByteArray whole = KaitiBytes();
    QVERIFY(TestFiles::Put(Data("xsfont.ini"), whole.left(length)));
    const LogFont font = EditorSettings::LoadEditorFont(m_folder, 96);
    // The bytes that were there, and 0 for the rest: not the default font.
    QByteArray expected = whole.left(length) + QByteArray(LogFont::kSize - length, '\0');
    QCOMPARE(font.ToBytes(), expected);
    if (length < 28)
        QVERIFY(font.FaceName().isEmpty());
}

void TestEditorSettings::defaultFont_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("height");
    QTest::newRow("96") << 96.0 << -24;
    QTest::newRow("72") << 72.0 << -18;
    QTest::newRow("120") << 120.0 << -30;
    QTest::newRow("rounds up at a half") << 110.0 << -28;
    QTest::newRow("rounds down") << 97.0 << -24;
    QTest::newRow("144") << 144.0 << -36;
}

void TestEditorSettings::defaultFont()
{
    QFETCH(double, dpi);
    QFETCH(int, height);
    // No file: the default, and nothing is written.
    const LogFont font = EditorSettings::LoadEditorFont(m_folder, dpi);
    QVERIFY(!QFileInfo::exists(Data("xsfont.ini")));
    QByteArray expected(LogFont::kSize, '\0');
    qToLittleEndian<qint32>(height, expected.data());
    std::memcpy(expected.data() + 28, "\xCB\xCE\xCC\xE5", 4); // 宋体
    QCOMPARE(font.ToBytes(), expected);
    QCOMPARE(font.FaceName(), QStringLiteral("宋体"));
    QVERIFY(LogFont::Default(dpi) == font);
}

void TestEditorSettings::unreadableFontFileGivesDefault()
{
    QVERIFY(QDir().mkpath(Data("xsfont.ini")));
    QVERIFY(EditorSettings::LoadEditorFont(m_folder, 96) == LogFont::Default(96));
    QVERIFY(!EditorSettings::SaveEditorFont(m_folder, LogFont::Default(96)).ok);
    QVERIFY(QFileInfo(Data("xsfont.ini")).isDir());
}

void TestEditorSettings::faceNameTruncation_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("bytes");
    QTest::newRow("fits") << "宋体"
                          << "宋体" << 4;
    QTest::newRow("31 ASCII bytes") << QString(31, u'a') << QString(31, u'a') << 31;
    QTest::newRow("32 ASCII bytes") << QString(32, u'a') << QString(31, u'a') << 31;
    // Two-byte characters: 15 fit, the 16th would need bytes 31 and 32.
    QTest::newRow("two-byte characters") << QString(20, u'楷') << QString(15, u'楷') << 30;
    QTest::newRow("odd start") << "a" + QString(20, u'楷') << "a" + QString(15, u'楷') << 31;
    // Four-byte characters (outside the BMP, GB18030 four-byte form).
    const QString ext = QString::fromUcs4(U"\U00020000");
    QTest::newRow("four-byte characters") << "ab" + ext.repeated(8) << "ab" + ext.repeated(7) << 30;
    QTest::newRow("four-byte exactly") << "abc" + ext.repeated(8) << "abc" + ext.repeated(7) << 31;
}

void TestEditorSettings::faceNameTruncation()
{
    QFETCH(QString, face);
    QFETCH(QString, stored);
    QFETCH(int, bytes);
    LogFont font;
    font.SetFaceName(face);
    QCOMPARE(font.faceName.size(), bytes);
    QCOMPARE(font.FaceName(), stored);
    // The field always ends with a NUL, and the file reads back to the same name.
    const QByteArray file = font.ToBytes();
    QCOMPARE(file.size(), LogFont::kSize);
    QCOMPARE(file.at(LogFont::kSize - 1), '\0');
    QCOMPARE(LogFont::FromBytes(file).FaceName(), stored);
}

QTEST_GUILESS_MAIN(TestEditorSettings)
#include "tst_editorsettings.moc"
