#include "browser/CommandLink.h"
#include "browser/CommandLinkAction.h"
#include "browser/ExternalDispatch.h"
#include "browser/InlineDocument.h"
#include "browser/NavigationText.h"
#include "browser/WebFonts.h"
#include "support/EnvironmentGuard.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{
const QString kBase = QStringLiteral("http://127.0.0.1/rade/tool.asp?cmd=wavelo_cmd");
}

class TestCommandLink : public QObject
{
    Q_OBJECT

private slots:
    void isCommandLink_data();
    void isCommandLink();
    void isExeKind_data();
    void isExeKind();
    void parse_data();
    void parse();
    void run_data();
    void run();
    void externalNames_data();
    void externalNames();
    void navigationText_data();
    void navigationText();
    void inlineDocument_data();
    void inlineDocument();
    void fontAliases();
};

void TestCommandLink::isCommandLink_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("command");
    QTest::newRow("marker in the query") << kBase + "|exe|A**TAB**b**TAB**c" << true;
    QTest::newRow("marker anywhere") << "http://h/cmd=wavelo_cmdx" << true;
    QTest::newRow("marker in capitals is an address")
        << "http://h/a?CMD=WAVELO_CMD|exe|A**TAB**b**TAB**c" << false;
    QTest::newRow("marker partly in capitals") << "http://h/a?cmd=Wavelo_cmd|exe" << false;
    QTest::newRow("pipe in an ordinary address") << "http://h/a?x=1|exe|A**TAB**b" << false;
    QTest::newRow("marker cut short") << "http://h/a?cmd=wavelo_cm|exe" << false;
    QTest::newRow("marker escaped inside a redirect address")
        << "http://h/go?to=http%3A%2F%2Fx%2F%3Fcmd%3Dwavelo_cmd%7Cexe%7CA**TAB**b**TAB**c" << false;
    QTest::newRow("marker with escaped pipes as delivered")
        << "http://h/a?cmd=wavelo_cmd%7Cexe%7CA**TAB**b**TAB**c" << true;
}

void TestCommandLink::isCommandLink()
{
    QFETCH(QString, url);
    QFETCH(bool, command);
    QCOMPARE(IsCommandLink(url), command);
}

void TestCommandLink::isExeKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("exe");
    QTest::newRow("lower case") << "exe" << true;
    QTest::newRow("capitals") << "EXE" << true;
    QTest::newRow("mixed case") << "eXe" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("trailing blank") << "exe " << false;
    QTest::newRow("longer word") << "exes" << false;
    QTest::newRow("other kind") << "url" << false;
    QTest::newRow("full-width letters") << QStringLiteral("ｅｘｅ") << false;
}

void TestCommandLink::isExeKind()
{
    QFETCH(QString, kind);
    QFETCH(bool, exe);
    QCOMPARE(IsExeKind(kind), exe);
}

void TestCommandLink::parse_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("toolId");
    QTest::addColumn<QString>("programFile");
    QTest::addColumn<bool>("namesSafe");

    QTest::newRow("companion browser")
        << kBase + QStringLiteral("|exe|Wavelo浏览器**TAB**wavelo**TAB**wavelo.exe") << "exe"
        << QStringLiteral("Wavelo浏览器") << "wavelo"
        << "wavelo.exe" << true;
    QTest::newRow("kind in capitals") << kBase + "|EXE|A**TAB**b**TAB**c"
                                      << "EXE"
                                      << "A"
                                      << "b"
                                      << "c" << true;
    QTest::newRow("no kind and no arguments") << kBase << ""
                                              << ""
                                              << ""
                                              << "" << false;
    QTest::newRow("no arguments") << kBase + "|exe"
                                  << "exe"
                                  << ""
                                  << ""
                                  << "" << false;
    QTest::newRow("program file missing") << kBase + "|exe|A**TAB**b"
                                          << "exe"
                                          << "A"
                                          << "b"
                                          << "" << false;
    QTest::newRow("empty kind field") << kBase + "||A**TAB**b**TAB**c"
                                      << ""
                                      << "A"
                                      << "b"
                                      << "c" << true;
    QTest::newRow("fields past the arguments are ignored") << kBase + "|exe|A**TAB**b**TAB**c|d"
                                                           << "exe"
                                                           << "A"
                                                           << "b"
                                                           << "c" << true;
    QTest::newRow("separator in lower case is text") << kBase + "|exe|A**tab**b**TAB**c"
                                                     << "exe"
                                                     << "A**tab**b"
                                                     << "c"
                                                     << "" << false;
    QTest::newRow("escaped pipes as the engine delivers them")
        << kBase + "%7Cexe%7CWavelo%E6%B5%8F%E8%A7%88%E5%99%A8**TAB**wavelo**TAB**wavelo.exe"
        << "exe" << QStringLiteral("Wavelo浏览器") << "wavelo"
        << "wavelo.exe" << true;
    QTest::newRow("escaped pipe in lower case") << kBase + "%7cexe%7cA**TAB**b**TAB**c"
                                                << "exe"
                                                << "A"
                                                << "b"
                                                << "c" << true;
    QTest::newRow("gbk name") << kBase + "%7Cexe%7C%D3%CE%CF%B7**TAB**zentari**TAB**zentari.exe"
                              << "exe" << QStringLiteral("游戏") << "zentari"
                              << "zentari.exe" << true;
    QTest::newRow("escaped percent stays text") << kBase + "|exe|A%257Cb**TAB**c**TAB**d"
                                                << "exe"
                                                << "A%7Cb"
                                                << "c"
                                                << "d" << true;
    QTest::newRow("escaped slash in the tool id is refused")
        << kBase + "|exe|A**TAB**..%2F..%2Fbin**TAB**c"
        << "exe"
        << "A"
        << "../../bin"
        << "c" << false;
    QTest::newRow("tool id climbs out") << kBase + "|exe|A**TAB**../../bin**TAB**c"
                                        << "exe"
                                        << "A"
                                        << "../../bin"
                                        << "c" << false;
}

void TestCommandLink::parse()
{
    QFETCH(QString, url);
    const CommandLink link = ParseCommandLink(url);
    QTEST(link.kind, "kind");
    QTEST(link.displayName, "displayName");
    QTEST(link.toolId, "toolId");
    QTEST(link.programFile, "programFile");
    QTEST(link.namesSafe, "namesSafe");
}

void TestCommandLink::run_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<bool>("launch");

    QTest::newRow("exe starts the tool") << "|exe|A**TAB**b**TAB**c" << true;
    QTest::newRow("EXE starts the tool") << "|EXE|A**TAB**b**TAB**c" << true;
    QTest::newRow("display name may hold anything") << "|exe|../-x\\**TAB**b**TAB**c" << true;
    QTest::newRow("other kind") << "|url|A**TAB**b**TAB**c" << false;
    QTest::newRow("no kind") << "" << false;
    QTest::newRow("empty tool id") << "|exe|A**TAB****TAB**c" << false;
    QTest::newRow("empty program file") << "|exe|A**TAB**b**TAB**" << false;
    QTest::newRow("tool id with slash") << "|exe|A**TAB**x/y**TAB**c" << false;
    QTest::newRow("tool id with backslash") << "|exe|A**TAB**x\\y**TAB**c" << false;
    QTest::newRow("tool id is ..") << "|exe|A**TAB**..**TAB**c" << false;
    QTest::newRow("program file absolute") << "|exe|A**TAB**b**TAB**/bin/sh" << false;
    QTest::newRow("program file climbs out") << "|exe|A**TAB**b**TAB**..\\..\\x.exe" << false;
    QTest::newRow("program file holds ..") << "|exe|A**TAB**b**TAB**a..b" << false;
    QTest::newRow("program file reads as an option") << "|exe|A**TAB**b**TAB**-rf" << false;
    QTest::newRow("tool id reads as an option") << "|exe|A**TAB**--help**TAB**c" << false;
}

void TestCommandLink::run()
{
    QFETCH(QString, arguments);
    QFETCH(bool, launch);
    const CommandLinkAction action = RunCommandLink(kBase + arguments);
    if (!launch) {
        QCOMPARE(action.kind, CommandLinkAction::ShowMessage);
        QCOMPARE(action.message, QStringLiteral("不能运行此功能,请下载最新版本"));
        return;
    }
    const CommandLink link = ParseCommandLink(kBase + arguments);
    QCOMPARE(action.kind, CommandLinkAction::Launch);
    QCOMPARE(action.displayName, link.displayName);
    QCOMPARE(action.toolId, link.toolId);
    QCOMPARE(action.programFile, link.programFile);
}

void TestCommandLink::externalNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::newRow("the property") << "xxyyzz" << CExternalDispatch::kWibbleId;
    QTest::newRow("full-width form")
        << QStringLiteral("ｘｘｙｙｚｚ") << CExternalDispatch::kWibbleId;
    QTest::newRow("capitals are another name") << "XXYYZZ" << CExternalDispatch::kUnknownId;
    QTest::newRow("other name") << "other" << CExternalDispatch::kUnknownId;
    QTest::newRow("prefix") << "xxyyz" << CExternalDispatch::kUnknownId;
}

void TestCommandLink::externalNames()
{
    QFETCH(QString, name);
    QTEST(CExternalDispatch().IdOfName(name), "id");
}

void TestCommandLink::navigationText_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain address") << QByteArray("http://h/a.html?x=1") << "http://h/a.html?x=1";
    QTest::newRow("escaped pipes")
        << QByteArray("http://h/a?cmd=wavelo_cmd%7Cexe%7CA**TAB**b**TAB**c")
        << "http://h/a?cmd=wavelo_cmd|exe|A**TAB**b**TAB**c";
    QTest::newRow("utf-8 escapes") << QByteArray("http://h/a?n=%E6%B5%8F%E8%A7%88%E5%99%A8")
                                   << QStringLiteral("http://h/a?n=浏览器");
    QTest::newRow("gbk escapes") << QByteArray("http://h/a?n=%E4%AF%C0%C0%C6%F7")
                                 << QStringLiteral("http://h/a?n=浏览器");
}

void TestCommandLink::navigationText()
{
    QFETCH(QByteArray, encoded);
    QTEST(NavigationText(encoded), "text");
}

void TestCommandLink::inlineDocument_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("isInline");
    QTest::addColumn<QString>("html");
    QTest::newRow("blank page") << "about:blank" << false << "";
    QTest::newRow("start document")
        << "about:<body bgcolor=#f0f0f0>x</body>" << true << "<body bgcolor=#f0f0f0>x</body>";
    QTest::newRow("scheme in capitals") << "ABOUT:<b>x</b>" << true << "<b>x</b>";
    QTest::newRow("web address with <") << "http://h/<b>" << false << "";
}

void TestCommandLink::inlineDocument()
{
    QFETCH(QString, url);
    QFETCH(bool, isInline);
    QCOMPARE(InlineDocument::IsInline(url), isInline);
    if (isInline)
        QTEST(InlineDocument::Html(url), "html");
}

void TestCommandLink::fontAliases()
{
    EnvironmentGuard fontConfig("FONTCONFIG_FILE", QByteArray());
    QTemporaryDir plugins;
    QVERIFY(plugins.isValid());
    const QString file = plugins.filePath(WebFonts::ConfigFileName());

    QCOMPARE(WebFonts::UseFontAliases(plugins.path()), WebFonts::FileMissing);
    QVERIFY(!qEnvironmentVariableIsSet("FONTCONFIG_FILE"));

    QFile conf(file);
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.close();
    QCOMPARE(WebFonts::UseFontAliases(plugins.path()), WebFonts::Set);
    QCOMPARE(qEnvironmentVariable("FONTCONFIG_FILE"), QFileInfo(file).absoluteFilePath());

    qputenv("FONTCONFIG_FILE", "/somewhere/users.conf");
    QCOMPARE(WebFonts::UseFontAliases(plugins.path()), WebFonts::KeptUsers);
    QCOMPARE(qEnvironmentVariable("FONTCONFIG_FILE"), QStringLiteral("/somewhere/users.conf"));
}

QTEST_GUILESS_MAIN(TestCommandLink)
#include "tst_commandlink.moc"
