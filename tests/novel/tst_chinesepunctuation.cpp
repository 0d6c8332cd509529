// The rules of Chinese punctuation: which characters are Chinese, which marks pair, the width
// rules on whole paragraphs and on typed text, quote pairing and the marks left without partner.
#include "novel/ChinesePunctuation.h"

#include <QtTest>

using namespace ChinesePunctuation;

class TestChinesePunctuation : public QObject
{
    Q_OBJECT

private slots:
    void characters_data();
    void characters();
    void pairs();
    void widthEdits_data();
    void widthEdits();
    void typedWidthEdits_data();
    void typedWidthEdits();
    void quoteEdits_data();
    void quoteEdits();
    void typedQuote_data();
    void typedQuote();
    void unpairedMarks_data();
    void unpairedMarks();
};

void TestChinesePunctuation::characters_data()
{
    QTest::addColumn<uint>("character");
    QTest::addColumn<bool>("han");
    QTest::addColumn<QString>("fullWidth");

    QTest::newRow("common han") << 0x4F60u << true << QString();
    QTest::newRow("extension A") << 0x3400u << true << QString();
    QTest::newRow("extension B, beyond the first plane") << 0x20000u << true << QString();
    QTest::newRow("compatibility ideograph") << 0xF900u << true << QString();
    QTest::newRow("ideographic zero") << 0x3007u << true << QString();
    QTest::newRow("latin letter") << uint('a') << false << QString();
    QTest::newRow("digit") << uint('3') << false << QString();
    QTest::newRow("full-width comma") << 0xFF0Cu << false << QString();
    QTest::newRow("hiragana") << 0x3042u << false << QString();
    QTest::newRow(",") << uint(',') << false << QStringLiteral("，");
    QTest::newRow(".") << uint('.') << false << QStringLiteral("。");
    QTest::newRow("!") << uint('!') << false << QStringLiteral("！");
    QTest::newRow("?") << uint('?') << false << QStringLiteral("？");
    QTest::newRow(":") << uint(':') << false << QStringLiteral("：");
    QTest::newRow(";") << uint(';') << false << QStringLiteral("；");
    QTest::newRow("(") << uint('(') << false << QStringLiteral("（");
    QTest::newRow(")") << uint(')') << false << QStringLiteral("）");
    QTest::newRow("hyphen has no single full-width form") << uint('-') << false << QString();
    QTest::newRow("straight quote is paired, not widened") << uint('"') << false << QString();
}

void TestChinesePunctuation::characters()
{
    QFETCH(uint, character);
    QFETCH(bool, han);
    QFETCH(QString, fullWidth);

    QCOMPARE(IsHan(character), han);
    if (character <= 0xFFFF) {
        const QChar full = FullWidthOf(QChar(char16_t(character)));
        QCOMPARE(full.isNull() ? QString() : QString(full), fullWidth);
    }
}

void TestChinesePunctuation::pairs()
{
    const QString opens = QStringLiteral("“‘「『《（【");
    const QString closes = QStringLiteral("”’」』》）】");
    QCOMPARE(Pairs().size(), opens.size());
    for (qsizetype i = 0; i < opens.size(); ++i) {
        QCOMPARE(Pairs()[i].open, opens[i]);
        QCOMPARE(ClosingOf(opens[i]), closes[i]);
        QCOMPARE(OpeningOf(closes[i]), opens[i]);
        QVERIFY(ClosingOf(closes[i]).isNull());
        QVERIFY(OpeningOf(opens[i]).isNull());
    }
    for (QChar other : QStringLiteral("\"'()a你"))
        QVERIFY(ClosingOf(other).isNull() && OpeningOf(other).isNull());
}

void TestChinesePunctuation::widthEdits_data()
{
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<QString>("expected");

    QTest::newRow("each mark after han")
        << QStringLiteral("好,好.好!好?好:好;") << QStringLiteral("好，好。好！好？好：好；");
    QTest::newRow("parentheses around han")
        << QStringLiteral("他(笑)了") << QStringLiteral("他（笑）了");
    QTest::newRow("opening parenthesis follows its closing one")
        << QStringLiteral("(你好)") << QStringLiteral("（你好）");
    QTest::newRow("closing parenthesis follows its opening one")
        << QStringLiteral("他(Tom)说") << QStringLiteral("他（Tom）说");
    QTest::newRow("marks after converted marks")
        << QStringLiteral("什么?!") << QStringLiteral("什么？！");
    QTest::newRow("after a closing quote of chinese text")
        << QStringLiteral("“你好”.") << QStringLiteral("“你好”。");
    QTest::newRow("after full-width marks")
        << QStringLiteral("《书》,") << QStringLiteral("《书》，");
    QTest::newRow("ellipsis") << QStringLiteral("他说...") << QStringLiteral("他说……");
    QTest::newRow("long ellipsis") << QStringLiteral("他说......走") << QStringLiteral("他说……走");
    QTest::newRow("two dots left alone") << QStringLiteral("他说..") << QStringLiteral("他说..");
    QTest::newRow("dash") << QStringLiteral("他--走") << QStringLiteral("他——走");
    QTest::newRow("single hyphen left alone") << QStringLiteral("他-走") << QStringLiteral("他-走");
    QTest::newRow("han beyond the first plane") << QStringLiteral("𠀀,") << QStringLiteral("𠀀，");
    QTest::newRow("latin sentence") << QStringLiteral("Hello, world. Wait... (yes) a--b: c; d!")
                                    << QStringLiteral("Hello, world. Wait... (yes) a--b: c; d!");
    QTest::newRow("latin word inside chinese")
        << QStringLiteral("我用Python, 很好.") << QStringLiteral("我用Python, 很好。");
    QTest::newRow("function call") << QStringLiteral("算f(x)") << QStringLiteral("算f(x)");
    QTest::newRow("decimal point") << QStringLiteral("约3.14米") << QStringLiteral("约3.14米");
    QTest::newRow("thousands") << QStringLiteral("共1,000元,") << QStringLiteral("共1,000元，");
    QTest::newRow("time of day") << QStringLiteral("在10:30走") << QStringLiteral("在10:30走");
    QTest::newRow("www address") << QStringLiteral("访问www.example.com.")
                                 << QStringLiteral("访问www.example.com.");
    QTest::newRow("address with query") << QStringLiteral("网址:https://a.b/c?x=1;看")
                                        << QStringLiteral("网址：https://a.b/c?x=1;看");
    QTest::newRow("address after a converted mark")
        << QStringLiteral("见:www.a.com,好") << QStringLiteral("见：www.a.com,好");
    QTest::newRow("mixed paragraph")
        << QStringLiteral("他说:Hello, world.然后(笑)走了...是吗?3.5元,www.x.cn!")
        << QStringLiteral("他说：Hello, world.然后（笑）走了……是吗？3.5元，www.x.cn!");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("only marks") << QStringLiteral(",.!?") << QStringLiteral(",.!?");
}

void TestChinesePunctuation::widthEdits()
{
    QFETCH(QString, paragraph);
    QFETCH(QString, expected);

    const QList<Edit> edits = WidthEdits(paragraph);
    QCOMPARE(Apply(paragraph, edits), expected);
    for (qsizetype i = 1; i < edits.size(); ++i)
        QVERIFY2(edits[i - 1].position + edits[i - 1].length <= edits[i].position,
                 "edits must be ascending and must not overlap");
    // The rules are settled: a second pass changes nothing.
    QVERIFY(WidthEdits(expected).isEmpty());
}

void TestChinesePunctuation::typedWidthEdits_data()
{
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<int>("typedFrom");
    QTest::addColumn<QString>("expected");

    QTest::newRow("typed comma") << QStringLiteral("你好,") << 2 << QStringLiteral("你好，");
    QTest::newRow("earlier marks stay as left")
        << QStringLiteral("你好,世界,") << 5 << QStringLiteral("你好,世界，");
    QTest::newRow("typed inside a paragraph")
        << QStringLiteral("你好,世界") << 2 << QStringLiteral("你好，世界");
    QTest::newRow("closing parenthesis takes its opening one")
        << QStringLiteral("(你好)") << 3 << QStringLiteral("（你好）");
    QTest::newRow("third dot makes an ellipsis")
        << QStringLiteral("好...") << 3 << QStringLiteral("好……");
    QTest::newRow("second dot waits") << QStringLiteral("好..") << 2 << QStringLiteral("好..");
    QTest::newRow("second hyphen makes a dash")
        << QStringLiteral("好--") << 2 << QStringLiteral("好——");
    QTest::newRow("committed string")
        << QStringLiteral("他说你好,再见.") << 2 << QStringLiteral("他说你好，再见。");
    QTest::newRow("latin typed after han") << QStringLiteral("好a,") << 2 << QStringLiteral("好a,");
    QTest::newRow("decimal typed") << QStringLiteral("约3.1") << 2 << QStringLiteral("约3.1");
    QTest::newRow("typed beyond the end") << QStringLiteral("好,") << 9 << QStringLiteral("好,");
}

void TestChinesePunctuation::typedWidthEdits()
{
    QFETCH(QString, paragraph);
    QFETCH(int, typedFrom);
    QFETCH(QString, expected);

    QCOMPARE(Apply(paragraph, TypedWidthEdits(paragraph, typedFrom)), expected);
}

void TestChinesePunctuation::quoteEdits_data()
{
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<bool>("pairable");
    QTest::addColumn<QString>("expected");

    QTest::newRow("straight double")
        << QStringLiteral("他说:\"你好\"") << true << QStringLiteral("他说:“你好”");
    QTest::newRow("reversed") << QStringLiteral("”你好“") << true << QStringLiteral("“你好”");
    QTest::newRow("single inside double")
        << QStringLiteral("\"他说'好'\"") << true << QStringLiteral("“他说‘好’”");
    QTest::newRow("two pairs, mixed")
        << QStringLiteral("“甲\"和\"乙”") << true << QStringLiteral("“甲”和“乙”");
    QTest::newRow("apostrophes are no quotes") << QStringLiteral("\"I don't know, it’s\"") << true
                                               << QStringLiteral("“I don't know, it’s”");
    QTest::newRow("quotes in an address stay") << QStringLiteral("\"看https://a.b/?q='x'\"") << true
                                               << QStringLiteral("“看https://a.b/?q='x'”");
    QTest::newRow("already correct")
        << QStringLiteral("“‘好’”") << true << QStringLiteral("“‘好’”");
    QTest::newRow("no quotes") << QStringLiteral("你好") << true << QStringLiteral("你好");
    QTest::newRow("odd count") << QStringLiteral("\"你好") << false << QStringLiteral("\"你好");
    QTest::newRow("quote running into the next paragraph")
        << QStringLiteral("“第一段") << false << QStringLiteral("“第一段");
    QTest::newRow("crossing pairs")
        << QStringLiteral("“甲‘乙”丙’") << false << QStringLiteral("“甲‘乙”丙’");
}

void TestChinesePunctuation::quoteEdits()
{
    QFETCH(QString, paragraph);
    QFETCH(bool, pairable);
    QFETCH(QString, expected);

    QList<Edit> edits{{0, 0, QStringLiteral("left over")}};
    QCOMPARE(QuoteEdits(paragraph, edits), pairable);
    if (!pairable)
        QVERIFY(edits.isEmpty());
    QCOMPARE(Apply(paragraph, edits), expected);
}

void TestChinesePunctuation::typedQuote_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("straight");
    QTest::addColumn<QString>("expected");

    QTest::newRow("after chinese")
        << QStringLiteral("他说：") << QStringLiteral("\"") << QStringLiteral("“");
    QTest::newRow("paragraph start") << QString() << QStringLiteral("\"") << QStringLiteral("“");
    QTest::newRow("after the indent")
        << QStringLiteral("　　") << QStringLiteral("\"") << QStringLiteral("“");
    QTest::newRow("closes the open one")
        << QStringLiteral("他说：“你好") << QStringLiteral("\"") << QStringLiteral("”");
    QTest::newRow("closes latin text inside")
        << QStringLiteral("“Hello") << QStringLiteral("\"") << QStringLiteral("”");
    QTest::newRow("opens again after a closed pair")
        << QStringLiteral("“你”和") << QStringLiteral("\"") << QStringLiteral("“");
    QTest::newRow("single inside double")
        << QStringLiteral("他说“") << QStringLiteral("'") << QStringLiteral("‘");
    QTest::newRow("single closes")
        << QStringLiteral("“‘好") << QStringLiteral("'") << QStringLiteral("’");
    QTest::newRow("apostrophe") << QStringLiteral("don") << QStringLiteral("'") << QString();
    QTest::newRow("after latin") << QStringLiteral("He said ") << QStringLiteral("\"") << QString();
    QTest::newRow("inches") << QStringLiteral("5") << QStringLiteral("\"") << QString();
    QTest::newRow("no quote") << QStringLiteral("你") << QStringLiteral(",") << QString();
}

void TestChinesePunctuation::typedQuote()
{
    QFETCH(QString, before);
    QFETCH(QString, straight);
    QFETCH(QString, expected);

    const QChar quote = TypedQuote(before, straight[0]);
    QCOMPARE(quote.isNull() ? QString() : QString(quote), expected);
}

void TestChinesePunctuation::unpairedMarks_data()
{
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<QList<qsizetype>>("unpaired");

    using Positions = QList<qsizetype>;
    QTest::newRow("all paired") << QStringLiteral("“《书》‘「『（【】）』」’”") << Positions{};
    QTest::newRow("open title") << QStringLiteral("《书") << Positions{0};
    QTest::newRow("stray closing") << QStringLiteral("书》") << Positions{1};
    QTest::newRow("open quote") << QStringLiteral("他说：“你好") << Positions{3};
    QTest::newRow("reversed quotes") << QStringLiteral("”你好“") << Positions{0, 3};
    QTest::newRow("straight pair") << QStringLiteral("\"a\"") << Positions{};
    QTest::newRow("straight alone") << QStringLiteral("\"a") << Positions{0};
    QTest::newRow("straight closes chinese") << QStringLiteral("“a\"") << Positions{};
    QTest::newRow("unclosed inside a pair") << QStringLiteral("“a《b”") << Positions{2};
    QTest::newRow("wrong kind") << QStringLiteral("（a】") << Positions{0, 2};
    QTest::newRow("apostrophes") << QStringLiteral("don't, it’s") << Positions{};
    QTest::newRow("address") << QStringLiteral("见www.a.com/?q='x") << Positions{};
    QTest::newRow("half-width parentheses are not counted") << QStringLiteral("f(x") << Positions{};
}

void TestChinesePunctuation::unpairedMarks()
{
    QFETCH(QString, paragraph);
    QFETCH(QList<qsizetype>, unpaired);

    QCOMPARE(UnpairedMarks(paragraph), unpaired);
}

QTEST_GUILESS_MAIN(TestChinesePunctuation)
#include "tst_chinesepunctuation.moc"
