// Reading text files: line scanning, field splitting and the GB18030/GBK codec.
#include "base/FieldArray.h"
#include "base/TextCodec.h"
#include "base/TextLines.h"
#include "base/TokenList.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

class TestTextFiles : public QObject
{
    Q_OBJECT

private slots:
    void nextLine_data();
    void nextLine();
    void loadStopsAtNulAndDecodesGbk();
    void loadOfMissingFileIsEmpty();
    void findAndValueLines();
    void hugeLineAndManyFields();
    void fieldSplit_data();
    void fieldSplit();
    void tokenSplit_data();
    void tokenSplit();
    void codecKeepsEveryCharacter();
    void invalidGbkDecodesWithoutLoss();
    void lineEnds();
    void appendAndSave();
};

void TestTextFiles::nextLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("runs of breaks are one") << "A\r\n\r\nB" << QStringList{"A", "B"};
    QTest::newRow("leading break gives empty line") << "\r\nA" << QStringList{"", "A"};
    QTest::newRow("blanks trimmed") << "  x  " << QStringList{"x"};
    QTest::newRow("lone CR and LF") << "a\rb\nc" << QStringList{"a", "b", "c"};
    QTest::newRow("tabs, vt and ff trimmed") << "\t\v\fa b\t\r\n" << QStringList{"a b"};
    QTest::newRow("ideographic space kept")
        << "\u3000正文\u3000" << QStringList{"\u3000正文\u3000"};
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("blank line becomes empty") << "   \r\nz" << QStringList{"", "z"};
}

void TestTextFiles::nextLine()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    CTextLines reader;
    reader.SetText(text);
    QStringList got;
    QString line = QStringLiteral("unchanged");
    while (reader.NextLine(line) == 0)
        got << line;
    QCOMPARE(got, lines);
    // At the end the out value is left alone.
    const QString before = line;
    QCOMPARE(reader.NextLine(line), 1);
    QCOMPARE(line, before);
}

void TestTextFiles::loadStopsAtNulAndDecodesGbk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.ini");
    QByteArray bytes = TestFiles::Gbk("第一行\r\n第二行");
    bytes += QByteArray("\0hidden\r\nmore", 13);
    QVERIFY(TestFiles::Put(path, bytes));
    CTextLines reader;
    QCOMPARE(reader.Load(path), 0);
    QCOMPARE(reader.Text(), QStringLiteral("第一行\r\n第二行"));
    QString line;
    QCOMPARE(reader.NextLine(line), 0);
    QCOMPARE(line, QStringLiteral("第一行"));
    QCOMPARE(reader.NextLine(line), 0);
    QCOMPARE(line, QStringLiteral("第二行"));
    QCOMPARE(reader.NextLine(line), 1);
}

void TestTextFiles::loadOfMissingFileIsEmpty()
{
    QTemporaryDir dir;
    CTextLines reader;
    reader.SetText(QStringLiteral("old"));
    QCOMPARE(reader.Load(dir.filePath("missing.ini")), 1);
    QVERIFY(reader.Text().isEmpty());
    QString line;
    QCOMPARE(reader.NextLine(line), 1);
}

void TestTextFiles::findAndValueLines()
{
    CTextLines reader;
    reader.SetText(QStringLiteral("x\r\n[main_url]\r\n  // comment\r\n/single\r\n[Ä]\r\nv"));
    QString line;
    QCOMPARE(reader.FindLine(QStringLiteral("[MAIN_URL]"), line), 0);
    QCOMPARE(line, QStringLiteral("[main_url]"));
    QCOMPARE(reader.NextValueLine(line), 0);
    QCOMPARE(line, QStringLiteral("/single"));
    // Only ASCII letters fold: a non-ASCII key must match exactly.
    QCOMPARE(reader.FindLine(QStringLiteral("[ä]"), line), 1);
    reader.Rewind();
    QCOMPARE(reader.FindLine(QStringLiteral("[Ä]"), line), 0);
    QCOMPARE(reader.FindLine(QStringLiteral("[none]"), line), 1);
}

void TestTextFiles::hugeLineAndManyFields()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.ini");
    QByteArray huge(10 * 1024 * 1024, 'a');
    QVERIFY(TestFiles::Put(path, huge + "\r\nend"));
    CTextLines reader;
    QCOMPARE(reader.Load(path), 0);
    QString line;
    QCOMPARE(reader.NextLine(line), 0);
    QCOMPARE(line.size(), huge.size());
    QCOMPARE(reader.NextLine(line), 0);
    QCOMPARE(line, QStringLiteral("end"));

    QStringList parts;
    for (int i = 0; i < 101; ++i)
        parts << QString::number(i);
    CFieldArray fields;
    QCOMPARE(fields.Split(parts.join(u'\t'), u'\t'), CFieldArray::kCapacity);
    QCOMPARE(fields.Field(99), QStringLiteral("99"));
    QVERIFY(fields.Field(100).isEmpty());
}

void TestTextFiles::fieldSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("trailing delimiter adds none") << "a\tb\t" << QStringList{"a", "b"};
    QTest::newRow("lone delimiter") << "\t" << QStringList{""};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("adjacent delimiters") << "a\t\tb" << QStringList{"a", "", "b"};
    QTest::newRow("leading delimiter") << "\ta" << QStringList{"", "a"};
    QTest::newRow("no delimiter") << "整行" << QStringList{"整行"};
}

void TestTextFiles::fieldSplit()
{
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    CFieldArray array;
    QCOMPARE(array.Split(text, u'\t'), fields.size());
    for (int i = 0; i < fields.size(); ++i)
        QCOMPARE(array.Field(i), fields[i]);
    QVERIFY(array.Field(fields.size()).isEmpty());
    QVERIFY(array.Field(-1).isEmpty());
}

void TestTextFiles::tokenSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("text after last delimiter dropped") << "a*b*c" << false << QStringList{"a", "b"};
    QTest::newRow("leading delimiter") << "*a*" << false << QStringList{"", "a"};
    QTest::newRow("no delimiter") << "abc" << false << QStringList{};
    QTest::newRow("trimmed") << " a *\tb\t*" << true << QStringList{"a", "b"};
    QTest::newRow("kept as is") << " a *" << false << QStringList{" a "};
}

void TestTextFiles::tokenSplit()
{
    QFETCH(QString, text);
    QFETCH(bool, trim);
    QFETCH(QStringList, tokens);
    CTokenList list;
    QCOMPARE(list.Split(text, u'*', trim), tokens.size());
    for (int i = 0; i < tokens.size(); ++i)
        QCOMPARE(list.Token(i), tokens[i]);
}

void TestTextFiles::codecKeepsEveryCharacter()
{
    // GBK text reads unchanged; characters outside GBK survive a write and a read.
    const QByteArray gbk = TestFiles::Gbk("都市言情\t快给你的小说取一个响亮的名字吧！！！");
    QCOMPARE(TextCodec::Decode(gbk),
             QStringLiteral("都市言情\t快给你的小说取一个响亮的名字吧！！！"));
    QCOMPARE(TextCodec::Encode(QStringLiteral("都市言情")), TestFiles::Gbk("都市言情"));
    const QString rare = QStringLiteral("𠀀 € 😀 ﾟ 镕");
    QCOMPARE(TextCodec::Decode(TextCodec::Encode(rare)), rare);
}

void TestTextFiles::invalidGbkDecodesWithoutLoss()
{
    // A truncated double-byte character and stray bytes must not swallow their neighbours.
    const QByteArray bytes = TestFiles::Gbk("前") + QByteArray("\x81") + "\r\n" +
                             QByteArray("\xff") + TestFiles::Gbk("后");
    CTextLines reader;
    reader.SetText(TextCodec::Decode(bytes));
    QString first, second;
    QCOMPARE(reader.NextLine(first), 0);
    QCOMPARE(reader.NextLine(second), 0);
    QVERIFY(first.startsWith(QStringLiteral("前")));
    QVERIFY(second.endsWith(QStringLiteral("后")));
}

void TestTextFiles::lineEnds()
{
    QCOMPARE(TextCodec::ToCrLf(QStringLiteral("a\nb\r\nc\n")), QStringLiteral("a\r\nb\r\nc\r\n"));
    QCOMPARE(TextCodec::FromCrLf(QStringLiteral("a\r\nb\r\n")), QStringLiteral("a\nb\n"));
    QCOMPARE(TextCodec::ToCrLf(QStringLiteral("\n")), QStringLiteral("\r\n"));
}

void TestTextFiles::appendAndSave()
{
    QTemporaryDir dir;
    CTextLines log;
    log.AppendLine(QStringLiteral("删除 a"));
    log.AppendLine(QStringLiteral("b"));
    QVERIFY(log.Save(dir.filePath("log.txt")).ok);
    QCOMPARE(TestFiles::Bytes(dir.filePath("log.txt")), TestFiles::Gbk("删除 a\r\nb\r\n"));
    QVERIFY(!log.Save(dir.filePath("missing/log.txt")).ok);
}

QTEST_GUILESS_MAIN(TestTextFiles)
#include "tst_textfiles.moc"
