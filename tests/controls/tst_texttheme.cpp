// The reading themes' colours keep text readable: the contrast ratio itself, and every theme's
// text and selection measured with it.

#include "controls/TextTheme.h"

#include <QPlainTextEdit>
#include <QtTest>

using Theme = ReadingSettings::Theme;

class TestTextTheme : public QObject
{
    Q_OBJECT
private slots:
    void contrastRatio_data();
    void contrastRatio();
    void themesAreReadable_data();
    void themesAreReadable();
};

void TestTextTheme::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");

    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("same colour") << QColor(0x33, 0x66, 0x99) << QColor(0x33, 0x66, 0x99) << 1.0;
    // Grey #767676 is the lightest that passes 4.5:1 on white; #777777 just misses it.
    QTest::newRow("grey 767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("grey 777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    // Green weighs most in luminance, blue least.
    QTest::newRow("pure green on black") << QColor(Qt::green) << QColor(Qt::black) << 15.3;
    QTest::newRow("pure blue on black") << QColor(Qt::blue) << QColor(Qt::black) << 2.44;
    QTest::newRow("dark channel below the linear knee")
        << QColor(0x0a, 0x0a, 0x0a) << QColor(Qt::black) << 1.06;
}

void TestTextTheme::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY2(qAbs(TextTheme::ContrastRatio(a, b) - ratio) < 0.01,
             qPrintable(QString::number(TextTheme::ContrastRatio(a, b))));
}

void TestTextTheme::themesAreReadable_data()
{
    QTest::addColumn<int>("theme");
    for (Theme theme : ReadingSettings::kThemes)
        QTest::newRow(qPrintable(ReadingSettings::ThemeName(theme))) << int(theme);
}

void TestTextTheme::themesAreReadable()
{
    QFETCH(int, theme);
    const std::optional<TextTheme::Colours> colours = TextTheme::ColoursOf(Theme(theme));
    if (Theme(theme) == Theme::Light) {
        // The light theme keeps the skin's colours: a box's own text on its background.
        QVERIFY(!colours);
        const QPalette palette = QPlainTextEdit().palette();
        QVERIFY(TextTheme::ContrastRatio(palette.color(QPalette::Text),
                                         palette.color(QPalette::Base)) >=
                TextTheme::kTextContrast);
        return;
    }
    QVERIFY(colours);
    const double text = TextTheme::ContrastRatio(colours->text, colours->background);
    const double selected = TextTheme::ContrastRatio(colours->selectedText, colours->selection);
    QVERIFY2(text >= TextTheme::kTextContrast, qPrintable(QString::number(text)));
    QVERIFY2(selected >= TextTheme::kSelectionContrast, qPrintable(QString::number(selected)));
    // The selection must show where it is against the page around it.
    QVERIFY(colours->selection != colours->background);
}

QTEST_MAIN(TestTextTheme)
#include "tst_texttheme.moc"
