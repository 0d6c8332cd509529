// Reading text files: line scanning, field splitting and the GB18030/GBK codec.
#include "base/FieldArray.h"
#include "base/TextCodec.h"
#include "base/TextLines.h"
#include "base/TokenList.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestTextFiles : public QObject
{
    Q_OBJECT

private slots:
    void nextLine_data();
    void nextLine();
    void loadKeepsNulAndDecodesGbk();
    void loadOfMissingFileIsEmptyAndUnreadableFails();
    void findAndValueLines();
    void hugeLineAndManyFields();
    void fieldSplit_data();
    void fieldSplit();
    void tokenSplit_data();
    void tokenSplit();
    void codecKeepsEveryCharacter();
    void fileByteCountMatchesTheWrittenBytes();
    void damagedBytesRoundTrip_data();
    void damagedBytesRoundTrip();
    void invalidGbkDecodesWithoutLoss();
    void lineEnds();
};

void TestTextFiles::nextLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("runs of breaks are one") << "A\r\n\r\nB" << QStringList{"A", "B"};
    QTest::newRow("leading break gives empty line") << "\r\nA" << QStringList{"", "A"};
    QTest::newRow("blanks trimmed") << "  x  " << QStringList{"x"};
    QTest::newRow("lone CR and LF") << "a\rb\nc" << QStringList{"a", "b", "c"};
    QTest::newRow("vt and ff trimmed, tabs kept") << "\v\f a\tb \t\r\n" << QStringList{"a\tb \t"};
    QTest::newRow("leading tab keeps the empty first field") << "\t1\r\n" << QStringList{"\t1"};
    QTest::newRow("CR only") << "a\rb\rc\r" << QStringList{"a", "b", "c"};
    QTest::newRow("mixed ends") << "a\r\nb\nc\rd" << QStringList{"a", "b", "c", "d"};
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
    while (reader.NextLine(line))
        got << line;
    QCOMPARE(got, lines);
    // At the end the out value is left alone.
    const QString before = line;
    QVERIFY(!reader.NextLine(line));
    QCOMPARE(line, before);
}

void TestTextFiles::loadKeepsNulAndDecodesGbk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.ini");
    QByteArray bytes = TestFiles::Gbk("第一行\r\n第二行");
    bytes += QByteArray("\0hidden\r\nmore", 13);
    QVERIFY(TestFiles::Put(path, bytes));
    CTextLines reader;
    const FileResult loaded = reader.Load(path);
    QVERIFY(loaded.ok && !loaded.missing);
    QStringList got;
    QString line;
    while (reader.NextLine(line))
        got << line;
    QCOMPARE(got, QStringList({"第一行", QStringLiteral("第二行") + QChar(0) + "hidden", "more"}));
}

void TestTextFiles::loadOfMissingFileIsEmptyAndUnreadableFails()
{
    QTemporaryDir dir;
    CTextLines reader;
    reader.SetText(QStringLiteral("old"));
    const FileResult missing = reader.Load(dir.filePath("missing.ini"));
    QVERIFY(missing.ok && missing.missing);
    QString line;
    QVERIFY(!reader.NextLine(line));
    // A folder where the file should be exists and cannot be read: an error, not a default.
    QVERIFY(QDir(dir.path()).mkdir("folder.ini"));
    reader.SetText(QStringLiteral("old"));
    const FileResult unreadable = reader.Load(dir.filePath("folder.ini"));
    QVERIFY(!unreadable.ok && !unreadable.missing);
    QVERIFY(!unreadable.message.isEmpty());
    QVERIFY(!reader.NextLine(line));
}

void TestTextFiles::findAndValueLines()
{
    CTextLines reader;
    reader.SetText(QStringLiteral("x\r\n[main_url]\r\n  // comment\r\n/single\r\n[Ä]\r\nv"));
    QString line;
    QVERIFY(reader.FindLine(QStringLiteral("[MAIN_URL]"), line));
    QCOMPARE(line, QStringLiteral("[main_url]"));
    QVERIFY(reader.NextValueLine(line));
    QCOMPARE(line, QStringLiteral("/single"));
    // Only ASCII letters fold: a non-ASCII key must match exactly.
    QVERIFY(!reader.FindLine(QStringLiteral("[ä]"), line));
    reader.Rewind();
    QVERIFY(reader.FindLine(QStringLiteral("[Ä]"), line));
    QVERIFY(!reader.FindLine(QStringLiteral("[none]"), line));
    // Key files hold no fields: TABs around a key or a value do not count.
    reader.SetText(QStringLiteral("\t[K]\t\r\n\t//c\r\n\tv\t"));
    QVERIFY(reader.FindLine(QStringLiteral("[K]"), line));
    QVERIFY(reader.NextValueLine(line));
    QCOMPARE(line, QStringLiteral("v"));
}

void TestTextFiles::hugeLineAndManyFields()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.ini");
    QByteArray huge(10 * 1024 * 1024, 'a');
    QVERIFY(TestFiles::Put(path, huge + "\r\nend"));
    CTextLines reader;
    QVERIFY(reader.Load(path).ok);
    QString line;
    QVERIFY(reader.NextLine(line));
    QCOMPARE(line.size(), huge.size());
    QVERIFY(reader.NextLine(line));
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

void TestTextFiles::fileByteCountMatchesTheWrittenBytes()
{
    const auto written = [](const QString& text) {
        return TextCodec::Encode(TextCodec::ToCrLf(text)).size();
    };
    QString plane;
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c < 0xD800 || c > 0xDFFF)
            plane.append(QChar(char16_t(c)));
    }
    const QStringList texts{
        QString(),
        QStringLiteral("abc\n\n"),
        QStringLiteral("第一章\n　　雨夜。"),
        QStringLiteral("€\u00A0ḿ"),
        QStringLiteral("𠀀𪚥a"),
        plane,
        // Bytes of a damaged file, kept as escapes.
        TextCodec::Decode(QByteArray("\x81\x20ok\xff", 5)),
    };
    for (const QString& text : texts)
        QCOMPARE(TextCodec::FileByteCount(text), written(text));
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

void TestTextFiles::damagedBytesRoundTrip_data()
{
    // Bytes as damaged files hold them: each must come back from Encode(Decode()) unchanged.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString e81 = QString(QChar(0xDC81));
    QTest::newRow("stray lead byte") << QByteArray("a\x81\x7f") << "a" + e81 + "\x7f";
    QTest::newRow("0xff") << QByteArray("\xff") << QString(QChar(0xDCFF));
    QTest::newRow("cut two-byte character at the end")
        << TestFiles::Gbk("前") + QByteArray("\xb0") << QStringLiteral("前") + QChar(0xDCB0);
    QTest::newRow("cut four-byte character at the end")
        << QByteArray("x\x81\x30\x81") << "x" + e81 + "0" + QChar(0xDC81);
    QTest::newRow("four bytes beyond the assigned ranges")
        << QByteArray("\xfe\x39\xfe\x39") << QString(QChar(0xDCFE)) + "9" + QChar(0xDCFE) + "9";
    QTest::newRow("lead byte before a line end") << QByteArray("\x81\r\n") << e81 + "\r\n";
    QTest::newRow("NUL and lone CR")
        << QByteArray("a\0b\rc", 5) << QString("a") + QChar(0) + "b\rc";
    QTest::newRow("replacement character as stored")
        << QByteArray("\x84\x31\xa4\x37") << QString(QChar(0xFFFD));
    QTest::newRow("supplementary character")
        << QByteArray("\x95\x32\x82\x36") << QStringLiteral("𠀀");
}

void TestTextFiles::damagedBytesRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    bool exact = false;
    QCOMPARE(TextCodec::Decode(bytes, &exact), text);
    QVERIFY(exact);
    QCOMPARE(TextCodec::Encode(text), bytes);
}

void TestTextFiles::invalidGbkDecodesWithoutLoss()
{
    // A truncated double-byte character and stray bytes must not swallow their neighbours.
    const QByteArray bytes = TestFiles::Gbk("前") + QByteArray("\x81") + "\r\n" +
                             QByteArray("\xff") + TestFiles::Gbk("后");
    CTextLines reader;
    reader.SetText(TextCodec::Decode(bytes));
    QString first, second;
    QVERIFY(reader.NextLine(first));
    QVERIFY(reader.NextLine(second));
    QVERIFY(first.startsWith(QStringLiteral("前")));
    QVERIFY(second.endsWith(QStringLiteral("后")));

    // The euro sign of GBK as Windows writes it reads as "€"; GB18030 writes "€" otherwise, so
    // Decode says that this text does not encode back to its bytes.
    bool exact = true;
    QCOMPARE(TextCodec::Decode(QByteArray("1\x80"), &exact), QStringLiteral("1€"));
    QVERIFY(!exact);
    QCOMPARE(TextCodec::Encode(QStringLiteral("€")), QByteArray("\xa2\xe3"));
    // A lone surrogate that is no escape cannot be stored; it is written as U+FFFD.
    QCOMPARE(TextCodec::Encode(QString(QChar(0xD800))), QByteArray("\x84\x31\xa4\x37"));
    // An escaped byte that would join the character after it (text typed after a cut
    // character) is written as U+FFFD, so that the typed character stays whole.
    QCOMPARE(TextCodec::Encode(QString(QChar(0xDCB0)) + QStringLiteral("改")),
             QByteArray("\x84\x31\xa4\x37") + TestFiles::Gbk("改"));
}

void TestTextFiles::lineEnds()
{
    QCOMPARE(TextCodec::ToCrLf(QStringLiteral("a\nb\nc\n")), QStringLiteral("a\r\nb\r\nc\r\n"));
    QCOMPARE(TextCodec::FromCrLf(QStringLiteral("a\r\nb\r\n")), QStringLiteral("a\nb\n"));
    QCOMPARE(TextCodec::ToCrLf(QStringLiteral("\n")), QStringLiteral("\r\n"));
    // A CR before a CR LF, and a lone CR, survive the way into memory and back.
    for (const QString& file : {QStringLiteral("a\r\r\nb"), QStringLiteral("a\rb\r\n")})
        QCOMPARE(TextCodec::ToCrLf(TextCodec::FromCrLf(file)), file);
}

QTEST_GUILESS_MAIN(TestTextFiles)
#include "tst_textfiles.moc"
