#include "base/TextCodec.h"
#include "controls/ShortenText.h"

#include <QTest>
#include <limits>

// Captions are cut by their GBK byte count; a cut must never split a character.
class TestShortText : public QObject
{
    Q_OBJECT
private slots:
    void shortens_data();
    void shortens();
};

void TestShortText::shortens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("budget");
    QTest::addColumn<QString>("expected");

    const QString han = QStringLiteral("风");  // two bytes
    const QString emoji = QStringLiteral("😀"); // four bytes in GB18030
    QTest::newRow("35 ascii bytes fit 35") << QString(35, u'a') << 35 << QString(35, u'a');
    QTest::newRow("36 ascii bytes cut to 33")
        << QString(36, u'a') << 35 << QString(33, u'a') + "..";
    QTest::newRow("35 bytes mixed fit") << "a" + han.repeated(17) << 35 << "a" + han.repeated(17);
    QTest::newRow("36 bytes of han end on byte 34")
        << han.repeated(18) << 35 << han.repeated(17) + "..";
    QTest::newRow("36 bytes mixed end on byte 33")
        << "a" + han.repeated(17) + "a" << 35 << "a" + han.repeated(16) + "..";
    QTest::newRow("tab caption 22 bytes") << QStringLiteral("第一章 风起云涌的少年时代") << 22
                                          << QStringLiteral("第一章 风起云涌的少年..");
    QTest::newRow("four-byte characters stay whole")
        << emoji.repeated(10) << 10 << emoji.repeated(2) + "..";
    QTest::newRow("budget 2 leaves only dots")
        << QStringLiteral("abc") << 2 << QStringLiteral("..");
    QTest::newRow("empty text") << QString() << 0 << QString();
    // Limits at the ends of int: no overflow (the sanitizer build stops on one).
    QTest::newRow("smallest limit leaves only dots")
        << QStringLiteral("abc") << std::numeric_limits<int>::min() << QStringLiteral("..");
    QTest::newRow("negative limit leaves only dots") << han << -1 << QStringLiteral("..");
    QTest::newRow("largest limit keeps all")
        << han.repeated(3) << std::numeric_limits<int>::max() << han.repeated(3);
}

void TestShortText::shortens()
{
    QFETCH(QString, text);
    QFETCH(int, budget);
    QFETCH(QString, expected);
    const QString result = ShortenText(text, budget);
    QCOMPARE(result, expected);
    if (result != text && budget >= 0)
        QVERIFY(TextCodec::Encode(result).size() <= budget + 3);
}

QTEST_APPLESS_MAIN(TestShortText)
#include "tst_shorttext.moc"
