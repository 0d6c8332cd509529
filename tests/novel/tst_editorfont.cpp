// The one conversion between the stored font description and a Qt font, both ways.
#include "novel/EditorFont.h"

#include <QtTest>
#include <cmath>

namespace
{

LogFont Description(int height, int weight, bool italic, bool underline, bool strikeOut,
                    const QString& face)
{
    LogFont font;
    font.height = height;
    font.weight = weight;
    font.italic = italic ? 1 : 0;
    font.underline = underline ? 1 : 0;
    font.strikeOut = strikeOut ? 1 : 0;
    // Fields Qt has no notion of travel through the base description.
    font.charSet = 134;
    font.outPrecision = 3;
    font.clipPrecision = 2;
    font.quality = 1;
    font.pitchAndFamily = 49;
    font.SetFaceName(face);
    return font;
}

} // namespace

class TestEditorFont : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void qtFontRoundTrip();
    void pointSizeAndCellHeight();
    void defaultFontIsEighteenPoints();
};

void TestEditorFont::roundTrip_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strikeOut");
    QTest::addColumn<QString>("face");
    QTest::newRow("regular 宋体") << -24 << 400 << false << false << false << "宋体";
    QTest::newRow("bold italic 楷体") << -30 << 700 << true << false << false << "楷体";
    QTest::newRow("underlined") << -16 << 400 << false << true << false << "黑体";
    QTest::newRow("struck out, thin") << -40 << 100 << false << false << true << "仿宋";
    QTest::newRow("all effects, heavy")
        << -13 << 900 << true << true << true << "Noto Serif CJK SC";
}

void TestEditorFont::roundTrip()
{
    QFETCH(int, height);
    QFETCH(int, weight);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(bool, strikeOut);
    QFETCH(QString, face);
    const LogFont stored = Description(height, weight, italic, underline, strikeOut, face);
    const QFont font = EditorFont::ToQFont(stored);
    QCOMPARE(font.pixelSize(), -height);
    QCOMPARE(int(font.weight()), weight);
    QCOMPARE(font.italic(), italic);
    QCOMPARE(font.underline(), underline);
    QCOMPARE(font.strikeOut(), strikeOut);
    QCOMPARE(font.family(), face);
    // Back to the description: the same 60 bytes.
    const LogFont back = EditorFont::FromQFont(font, stored, 96);
    QCOMPARE(back.ToBytes(), stored.ToBytes());
}

void TestEditorFont::qtFontRoundTrip()
{
    QFont chosen(QStringLiteral("楷体"));
    chosen.setPixelSize(27);
    chosen.setWeight(QFont::DemiBold);
    chosen.setItalic(true);
    chosen.setStrikeOut(true);
    const LogFont stored = EditorFont::FromQFont(chosen, LogFont(), 96);
    QCOMPARE(stored.height, -27);
    QCOMPARE(stored.weight, 600);
    const QFont back = EditorFont::ToQFont(LogFont::FromBytes(stored.ToBytes()));
    QCOMPARE(back.family(), chosen.family());
    QCOMPARE(back.pixelSize(), 27);
    QCOMPARE(back.weight(), QFont::DemiBold);
    QCOMPARE(back.italic(), true);
    QCOMPARE(back.underline(), false);
    QCOMPARE(back.strikeOut(), true);
}

void TestEditorFont::pointSizeAndCellHeight()
{
    // A font chooser answers in points: 18 points are 24 pixels at 96 dpi, 30 at 120.
    QFont points(QStringLiteral("宋体"));
    points.setPointSize(18);
    QCOMPARE(EditorFont::FromQFont(points, LogFont(), 96).height, -24);
    QCOMPARE(EditorFont::FromQFont(points, LogFont(), 120).height, -30);
    // A positive height is the cell height, of which the character takes the larger part.
    LogFont cell;
    cell.height = 30;
    const int pixels = EditorFont::ToQFont(cell).pixelSize();
    QVERIFY2(pixels >= 20 && pixels < 30, qPrintable(QString::number(pixels)));
    // A description with no height or face still gives a usable font.
    const QFont empty = EditorFont::ToQFont(LogFont());
    QVERIFY(empty.pixelSize() > 0);
    QCOMPARE(empty.family(), QStringLiteral("宋体"));
}

void TestEditorFont::defaultFontIsEighteenPoints()
{
    const double dpi = EditorFont::ScreenDpiY();
    QVERIFY(dpi > 0);
    const QFont font = EditorFont::ToQFont(LogFont::Default(dpi));
    QCOMPARE(font.family(), QStringLiteral("宋体"));
    QCOMPARE(font.pixelSize(), int(std::lround(18 * dpi / 72)));
}

QTEST_MAIN(TestEditorFont)
#include "tst_editorfont.moc"
