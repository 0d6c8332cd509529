// Key files (server configuration, auto-save setting, tool answers) and the server addresses
// read from them.
#include "online/KeyFile.h"
#include "online/ServerEndpoints.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

class TestKeyFile : public QObject
{
    Q_OBJECT

private slots:
    void valuesOfFixture();
    void values_data();
    void values();
    void lists_data();
    void lists();
    void missingFileReadsEmpty();
    void serverAddresses_data();
    void serverAddresses();
};

void TestKeyFile::valuesOfFixture()
{
    CKeyFile file;
    QVERIFY(file.Load(TestFiles::Fixture("main.htm")).ok);
    // Lower-case key line, a comment between key and value, blanks around the value.
    QCOMPARE(file.GetValue("[MAIN_URL]"), QStringLiteral("http://127.0.0.1/首页.htm"));
    QCOMPARE(file.GetValue("[MAIN_WIDTH]"), QStringLiteral("260"));
    QCOMPARE(file.GetValue("[EMPTY_AT_END]"), QString());
    const QStringList list = file.GetList("[FILE_LIST_BEGIN]", "[FILE_LIST_END]", 100);
    QCOMPARE(list,
             QStringList({"http://127.0.0.1/a.zip|data\\a.dll|0123456789abcdef0123456789abcdef",
                          "http://127.0.0.1/b.zip|b.exe|fedcba9876543210fedcba9876543210"}));

    CKeyFile autosave;
    QVERIFY(autosave.Load(TestFiles::Fixture("autosave.ini")).ok);
    QCOMPARE(autosave.GetValue("[TM]"), QStringLiteral("15"));
}

void TestKeyFile::values_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("comment skipped") << "[K]\r\n// c\r\nabout:blank"
                                     << "[K]"
                                     << "about:blank";
    QTest::newRow("next key is the value") << "[A]\r\n[B]\r\nx"
                                           << "[A]"
                                           << "[B]";
    QTest::newRow("empty lines skipped") << "[A]\r\n\r\n\r\nv"
                                         << "[A]"
                                         << "v";
    QTest::newRow("key on last line") << "x\r\n[A]"
                                      << "[A]"
                                      << "";
    QTest::newRow("first occurrence wins") << "[A]\r\n1\r\n[A]\r\n2"
                                           << "[A]"
                                           << "1";
    QTest::newRow("key with other text is no key") << "[A] x\r\n1"
                                                   << "[A]"
                                                   << "";
    QTest::newRow("missing key") << "[B]\r\n1"
                                 << "[A]"
                                 << "";
    QTest::newRow("single slash is a value") << "[A]\r\n/path"
                                             << "[A]"
                                             << "/path";
    QTest::newRow("only comments follow") << "[A]\r\n//x\r\n  //y"
                                          << "[A]"
                                          << "";
}

void TestKeyFile::values()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, value);
    CKeyFile file;
    file.SetText(text);
    QCOMPARE(file.GetValue(key), value);
    // Every look-up starts from the top.
    QCOMPARE(file.GetValue(key), value);
}

void TestKeyFile::lists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("missing end marker") << "[L]\r\na\r\nb" << 100 << QStringList{"a", "b"};
    QTest::newRow("marker case matters")
        << "[L]\r\na\r\n[l_end]\r\nb\r\n[L_END]" << 100 << QStringList{"a", "[l_end]", "b"};
    QTest::newRow("max entries") << "[L]\r\na\r\nb\r\nc\r\n[L_END]" << 2 << QStringList{"a", "b"};
    QTest::newRow("comments skipped") << "[L]\r\n//a\r\nb\r\n[L_END]" << 100 << QStringList{"b"};
    QTest::newRow("missing key") << "a\r\nb" << 100 << QStringList{};
    QTest::newRow("empty section") << "[L]\r\n[L_END]\r\nz" << 100 << QStringList{};
}

void TestKeyFile::lists()
{
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(QStringList, entries);
    CKeyFile file;
    file.SetText(text);
    QCOMPARE(file.GetList("[L]", "[L_END]", max), entries);
}

void TestKeyFile::missingFileReadsEmpty()
{
    QTemporaryDir dir;
    CKeyFile file;
    file.SetText("[A]\r\nstale");
    const FileResult loaded = file.Load(dir.filePath("none.htm"));
    QVERIFY(loaded.ok && loaded.missing);
    QCOMPARE(file.GetValue("[A]"), QString());
    QVERIFY(file.GetList("[A]", "[B]", 10).isEmpty());
}

void TestKeyFile::serverAddresses_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    const QString fallback = QStringLiteral("http://fallback.example");
    QTest::newRow("plain") << QByteArray("[WEB_SITE]\r\nhttp://127.0.0.1:8080")
                           << "http://127.0.0.1:8080";
    QTest::newRow("https, trailing slashes removed")
        << QByteArray("[WEB_SITE]\r\nhttps://h.example//") << "https://h.example";
    QTest::newRow("empty value") << QByteArray("[WEB_SITE]\r\n\r\n") << fallback;
    QTest::newRow("not a web address") << QByteArray("[WEB_SITE]\r\nfile:///etc") << fallback;
    QTest::newRow("no host") << QByteArray("[WEB_SITE]\r\nhttp://") << fallback;
    QTest::newRow("relative") << QByteArray("[WEB_SITE]\r\nwww.example.com") << fallback;
    QTest::newRow("missing file") << QByteArray() << fallback;
}

void TestKeyFile::serverAddresses()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("server.ini");
    if (!content.isEmpty())
        QVERIFY(TestFiles::Put(path, content));
    QCOMPARE(ServerEndpoints::ReadAddress(path, "[WEB_SITE]", "http://fallback.example"), expected);

    // The installation's own settings file is data/server.ini in the program folder.
    if (!content.isEmpty())
        QVERIFY(TestFiles::Put(dir.filePath("data/server.ini"), content));
    const QString site = ServerEndpoints::WebSite(dir.path() + u'/');
    QVERIFY(site.startsWith("http"));
    QVERIFY(!site.endsWith(u'/'));
    if (expected.startsWith("http://127") || expected.startsWith("https://h"))
        QCOMPARE(site, expected);
}

QTEST_GUILESS_MAIN(TestKeyFile)
#include "tst_keyfile.moc"
