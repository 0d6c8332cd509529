// The command line of the real program on a temporary program folder: help, import of TXT
// files, export by name and id with every option, and the failures (unknown novel, unreadable
// file, full disk, a library held by a window) with their exit codes and messages, the progress
// shown on a terminal, and backup to a real WebDAV server with the list of versions and restore.
#include "app/CommandLine.h"
#include "app/InstanceChannel.h"
#include "base/TextCodec.h"
#include "cloud/CloudSettings.h"
#include "cloud/SecretStore.h"
#include "novel/LibraryLock.h"
#include "support/DavServer.h"
#include "support/EnvironmentGuard.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"
#include "support/ZipEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

struct Run {
    int code = -1;
    QString out;
    QString err;
};

const QString kNovel = QStringLiteral("第一章 风起\r\n他来了。\r\n\r\n她走了。\r\n"
                                      "第二章 雨落\r\n下雨了。\r\n"
                                      "尾声\r\n完。\r\n");

// What xdotool prints, trimmed; empty when it finds nothing.
QString XdoTool(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

class Home
{
public:
    QTemporaryDir dir;
    QString folder = dir.path() + u'/';

    Run Start(const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SCRIBORA_HOME"), folder);
        // No display: the command line must not need one.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none"));
        // Passwords go to the program folder's file, never to the machine's keyring.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral(SCRIBORA_BINARY), arguments);
        Run run;
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.code = process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    // The window as a writer sees it: on the X display the tests run under (the offscreen
    // platform has no way to show the web column's drawing surface); empty without a display.
    QProcessEnvironment WindowEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!environment.contains(QStringLiteral("DISPLAY")))
            return QProcessEnvironment();
        environment.insert(QStringLiteral("SCRIBORA_HOME"), folder);
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // The web engine's GL driver keeps a few bytes to the end, out of the program's reach.
        environment.insert(
            QStringLiteral("ASAN_OPTIONS"),
            QStringLiteral("detect_leaks=0:detect_odr_violation=0:new_delete_type_mismatch=0"));
        return environment;
    }
    QStringList Novels() const
    {
        return QDir(folder + QStringLiteral("xsdata")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    QString Import(const QString& fileName, const QByteArray& bytes) const
    {
        const QString path = folder + fileName;
        TestFiles::Put(path, bytes);
        const Run run = Start({QStringLiteral("--import"), path});
        return run.code == 0 ? run.out.section(u'\t', 1, 1) : QString();
    }
};

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void wanted_data();
    void wanted();
    void help();
    void importsAndExports();
    void exportOptions_data();
    void exportOptions();
    void exportsEpub();
    void failures_data();
    void failures();
    void backsUpListsAndRestores();
    void ambiguousName();
    void check_data();
    void check();
    void exportRefusesWhatIsNotItsToWrite_data();
    void exportRefusesWhatIsNotItsToWrite();
    void exportToStreams();
    void importKeepsStrayBytes();
    void importTakesBookTitle();
    void fileNamesThatAreNotUtf8();
    void fullDisk();
    void interruptedImportLeavesNothing();
    void progressOnATerminalOnly();
    void unfinishedImportsAreRemovedNextTime();
    void refusesWhileWindowHoldsLibrary();
    void windowTakesTheLock();
    void secondStartBringsTheWindowForward();
    void windowWaitsForTheLibrary();
};

void TestCommandLine::wanted_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("wanted");
    QTest::newRow("none") << QStringList() << false;
    QTest::newRow("qt platform") << QStringList{"-platform", "offscreen"} << false;
    QTest::newRow("a file") << QStringList{"novel.txt"} << false;
    QTest::newRow("import") << QStringList{"--import", "a.txt"} << true;
    QTest::newRow("export with value") << QStringList{"--export=书", "out.txt"} << true;
    QTest::newRow("help") << QStringList{"--help"} << true;
    QTest::newRow("short help") << QStringList{"-h"} << true;
    QTest::newRow("mistyped") << QStringList{"--exprot", "1", "out.txt"} << true;
    QTest::newRow("unknown short") << QStringList{"-x"} << true;
    QTest::newRow("qt style") << QStringList{"-style=fusion", "--reverse"} << false;
    QTest::newRow("engine's own") << QStringList{"--webEngineArgs", "--remote-debugging-port=9000"}
                                  << false;
    QTest::newRow("standard output alone") << QStringList{"-"} << false;
}

void TestCommandLine::wanted()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, wanted);
    QCOMPARE(CommandLine::Wanted(arguments), wanted);
}

void TestCommandLine::help()
{
    Home home;
    const Run run = home.Start({QStringLiteral("--help")});
    QCOMPARE(run.code, 0);
    for (const char* option :
         {"--import", "--export", "--check", "--chapters", "--format", "--author", "--cover",
          "--encoding", "--eol", "--backup", "--backups", "--restore", "--novel", "OUT", "TAB"})
        QVERIFY2(run.out.contains(QLatin1String(option)), option);
    // In Chinese, Qt's words included; the usage line names OUT once, at its end.
    QVERIFY2(run.out.startsWith(QStringLiteral("用法")), qPrintable(run.out));
    const QString usage = run.out.section(u'\n', 0, 0).trimmed();
    QVERIFY2(usage.endsWith(QStringLiteral("[--eol crlf|lf] | --backup | --backups | --restore "
                                           "[VERSION] [--novel NAME-OR-ID] OUT")),
             qPrintable(usage));
    QCOMPARE(usage.count(QStringLiteral("OUT")), 1);
    QVERIFY(home.Novels().isEmpty());
}

void TestCommandLine::importsAndExports()
{
    Home home;
    const QString path = home.folder + QStringLiteral("长夜.txt");
    QVERIFY(TestFiles::Put(path, QStringEncoder("GB18030").encode(kNovel)));
    const Run imported = home.Start({QStringLiteral("--import"), path});
    QCOMPARE(imported.code, 0);
    const QStringList fields = imported.out.trimmed().split(u'\t');
    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields[0], QStringLiteral("长夜"));
    QCOMPARE(fields[2], QStringLiteral("3"));
    QCOMPARE(home.Novels(), QStringList{fields[1]});
    QVERIFY(TestFiles::Bytes(home.folder + "xsdata/xs.ini")
                .contains(TextCodec::Encode(QStringLiteral("长夜\t") + fields[1])));
    // The command line leaves no lock behind.
    QVERIFY(!QFile::exists(LibraryLock::Path(home.folder)));

    const QString out = home.folder + QStringLiteral("出/全本.txt");
    QDir().mkpath(home.folder + QStringLiteral("出"));
    const Run exported = home.Start({QStringLiteral("--export"), fields[1], out});
    QCOMPARE(exported.code, 0);
    QCOMPARE(TestFiles::Bytes(out),
             QStringLiteral("第一章 风起\r\n\r\n　　他来了。\r\n\r\n　　她走了。\r\n\r\n"
                            "第二章 雨落\r\n\r\n　　下雨了。\r\n\r\n尾声\r\n\r\n　　完。\r\n")
                 .toUtf8());
}

void TestCommandLine::exportOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("bytes");
    const QString chapterTwo = QStringLiteral("第二章 雨落\n\n　　下雨了。\n");
    const QString both = chapterTwo + QStringLiteral("\n尾声\n\n　　完。\n");
    QTest::newRow("gb18030 lf") << QStringList{"--chapters", "2-3",   "--encoding",
                                               "gb18030",    "--eol", "lf"}
                                << QByteArray(QStringEncoder("GB18030").encode(both));
    QTest::newRow("utf-8 crlf")
        << QStringList{"--chapters", "2", "--encoding=utf-8", "--eol=crlf"}
        << QString(chapterTwo).replace(u'\n', QStringLiteral("\r\n")).toUtf8();
    QTest::newRow("to the end") << QStringList{"--chapters", "2-", "--eol", "lf"} << both.toUtf8();
}

void TestCommandLine::exportOptions()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, bytes);
    Home home;
    QVERIFY(!home.Import(QStringLiteral("雨.txt"), kNovel.toUtf8()).isEmpty());
    const QString out = home.folder + QStringLiteral("out.txt");
    const Run run = home.Start(QStringList{"--export", "雨"} + options + QStringList{out});
    QCOMPARE(run.code, 0);
    QCOMPARE(TestFiles::Bytes(out), bytes);
}

void TestCommandLine::exportsEpub()
{
    Home home;
    QVERIFY(!home.Import(QStringLiteral("雨.txt"), kNovel.toUtf8()).isEmpty());
    // The author the export dialog remembered, unless --author names another.
    QVERIFY(TestFiles::Put(home.folder + "data/epub.ini",
                           "[AUTHOR]\r\n" + QStringEncoder("GB18030").encode(u"南山客") + "\r\n"));
    const QString cover = home.folder + QStringLiteral("封面.png");
    QVERIFY(
        TestFiles::Put(cover, QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1Pe"
                                                     "AAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElF"
                                                     "TkSuQmCC")));
    const QString out = home.folder + QStringLiteral("雨.epub");
    for (const QStringList& options :
         {QStringList{"--format", "epub", "--chapters", "2-"},
          QStringList{"--format=EPUB", "--author", "<某> & 人", "--cover", cover}}) {
        const Run run = home.Start(QStringList{"--export", "雨"} + options + QStringList{out});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out.trimmed(), out);
        const QList<ZipEntries::Entry> entries = ZipEntries::Read(TestFiles::Bytes(out));
        QVERIFY(!entries.isEmpty());
        QCOMPARE(entries[0].name, QStringLiteral("mimetype"));
        const QString opf =
            QString::fromUtf8(ZipEntries::Bytes(entries, QStringLiteral("OEBPS/content.opf")));
        const QString nav =
            QString::fromUtf8(ZipEntries::Bytes(entries, QStringLiteral("OEBPS/nav.xhtml")));
        if (options.contains(QStringLiteral("--cover"))) {
            QVERIFY2(opf.contains(QStringLiteral("<dc:creator id=\"author\">&lt;某&gt; &amp; 人<")),
                     qPrintable(opf));
            QCOMPARE(ZipEntries::Bytes(entries, QStringLiteral("OEBPS/cover.png")),
                     TestFiles::Bytes(cover));
            QVERIFY(nav.contains(QStringLiteral("第一章 风起")));
        } else {
            QVERIFY2(opf.contains(QStringLiteral(">南山客</dc:creator>")), qPrintable(opf));
            QVERIFY(!nav.contains(QStringLiteral("第一章 风起")));
            QVERIFY(nav.contains(QStringLiteral("第二章 雨落")) &&
                    nav.contains(QStringLiteral("尾声")));
        }
    }
}

void TestCommandLine::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown novel")
        << QStringList{"--export", "无此书", "@out.txt"} << 1 << "无此书";
    QTest::newRow("missing file") << QStringList{"--import", "@nothing.txt"} << 1 << "nothing.txt";
    QTest::newRow("folder as file") << QStringList{"--import", "@xsdata"} << 1 << "xsdata";
    QTest::newRow("wrong encoding")
        << QStringList{"--import", "@gb.txt", "--encoding", "utf-8"} << 1 << "utf-8";
    QTest::newRow("unknown encoding")
        << QStringList{"--import", "@gb.txt", "--encoding", "latin9"} << 2 << "latin9";
    QTest::newRow("range outside")
        << QStringList{"--export", "书", "--chapters", "2-9", "@out.txt"} << 1 << "2-9";
    QTest::newRow("bad range") << QStringList{"--export", "书", "--chapters", "x", "@out.txt"} << 2
                               << "--chapters";
    QTest::newRow("out folder missing")
        << QStringList{"--export", "书", "@无/out.txt"} << 1 << "out.txt";
    QTest::newRow("no out") << QStringList{"--export", "书"} << 2 << "OUT";
    QTest::newRow("both") << QStringList{"--import", "@gb.txt", "--export", "书"} << 2
                          << "--import";
    QTest::newRow("unknown option")
        << QStringList{"--import", "@gb.txt", "--frobnicate"} << 2 << "--frobnicate";
    QTest::newRow("mistyped option alone")
        << QStringList{"--exprot", "书", "@out.txt"} << 2 << "没有选项 --exprot";
    QTest::newRow("unknown format")
        << QStringList{"--export", "书", "--format", "pdf", "@out.txt"} << 2 << "pdf";
    QTest::newRow("epub with encoding")
        << QStringList{"--export", "书", "--format", "epub", "--encoding", "gb18030", "@out.txt"}
        << 2 << "--encoding";
    QTest::newRow("epub with line ends")
        << QStringList{"--export", "书", "--format=epub", "--eol", "lf", "@out.txt"} << 2
        << "--eol";
    QTest::newRow("author for txt")
        << QStringList{"--export", "书", "--author", "某人", "@out.txt"} << 2 << "--author";
    QTest::newRow("cover for txt")
        << QStringList{"--export", "书", "--format", "txt", "--cover", "@gb.txt", "@out.txt"} << 2
        << "--cover";
    QTest::newRow("cover no picture")
        << QStringList{"--export", "书", "--format", "epub", "--cover", "@gb.txt", "@out.txt"} << 1
        << "JPEG 或 PNG";
    QTest::newRow("cover missing")
        << QStringList{"--export", "书", "--format", "epub", "--cover", "@无.png", "@out.txt"} << 1
        << "无.png";
}

void TestCommandLine::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    Home home;
    const QString id = home.Import(QStringLiteral("书.txt"), kNovel.toUtf8());
    QVERIFY(!id.isEmpty());
    QVERIFY(TestFiles::Put(home.folder + "gb.txt", QStringEncoder("GB18030").encode(kNovel)));
    const QByteArray index = TestFiles::Bytes(home.folder + "xsdata/xs.ini");
    for (QString& argument : arguments) {
        if (argument.startsWith(u'@'))
            argument = home.folder + argument.mid(1);
    }
    const Run run = home.Start(arguments);
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // Nothing was added or written.
    QCOMPARE(home.Novels(), QStringList{id});
    QCOMPARE(TestFiles::Bytes(home.folder + "xsdata/xs.ini"), index);
    QVERIFY(!QFile::exists(home.folder + "out.txt"));
}

void TestCommandLine::backsUpListsAndRestores()
{
    CDavServer server;
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));
    const EnvironmentGuard noBus("DBUS_SESSION_BUS_ADDRESS", QByteArray());
    const auto setUp = [&](const Home& home) {
        QDir().mkpath(home.folder + "data");
        CloudSettings settings;
        settings.server = server.Url();
        settings.user = server.User();
        settings.folder = QStringLiteral("写作备份");
        QVERIFY(settings.Write(home.folder));
        QVERIFY(CSecretStore(home.folder).Write(settings.user, settings.server, server.Password()));
    };
    Home desk;
    const QString id = desk.Import(QStringLiteral("长夜.txt"), kNovel.toUtf8());
    QVERIFY(!id.isEmpty());

    // Not set up yet.
    Run run = desk.Start({"--backup"});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("云备份")), qPrintable(run.err));

    setUp(desk);
    run = desk.Start({"--backup"});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.startsWith(QStringLiteral("备份完成")), qPrintable(run.out + run.err));
    // The password is in neither what was printed nor the settings file.
    QVERIFY(!(run.out + run.err).contains(server.Password()));
    QVERIFY(!TestFiles::Bytes(desk.folder + "data/cloud.ini").contains(server.Password().toUtf8()));

    run = desk.Start({"--backups"});
    QCOMPARE(run.code, 0);
    const QStringList lines = run.out.trimmed().split(u'\n');
    QCOMPARE(lines.size(), 1);
    const QStringList fields = lines.first().split(u'\t');
    QCOMPARE(fields.size(), 5);
    const QString version = fields[0];
    QCOMPARE(fields[3], QStringLiteral("备份"));
    QCOMPARE(fields[4], QStringLiteral("长夜"));

    // A new machine takes the whole library.
    Home laptop;
    setUp(laptop);
    run = laptop.Start({"--restore"});
    QCOMPARE(run.code, 0);
    QCOMPARE(laptop.Novels(), QStringList{id});
    QCOMPARE(TestFiles::Bytes(laptop.folder + "xsdata/xs.ini"),
             TestFiles::Bytes(desk.folder + "xsdata/xs.ini"));
    // Not over a library with novels.
    run = desk.Start({"--restore", version});
    QCOMPARE(run.code, 1);
    QVERIFY(run.err.contains(QStringLiteral("已有小说")));

    // One novel, as a new novel beside the one of the same name.
    run = desk.Start({"--restore", version, "--novel", QStringLiteral("长夜")});
    QCOMPARE(run.code, 0);
    const QStringList added = run.out.trimmed().split(u'\t');
    QCOMPARE(added.size(), 3);
    QVERIFY(added[0].startsWith(QStringLiteral("长夜(云备份")));
    QCOMPARE(desk.Novels().size(), 2);
    QVERIFY(desk.Novels().contains(added[1]));

    for (const QStringList& wrong :
         {QStringList{"--restore", "最新"}, QStringList{"--novel", "x"},
          QStringList{"--backup", "extra"}, QStringList{"--restore", version, "second"}}) {
        run = desk.Start(wrong);
        QCOMPARE(run.code, 2);
    }
}

void TestCommandLine::ambiguousName()
{
    Home home;
    const QString first = home.Import(QStringLiteral("同名.txt"), kNovel.toUtf8());
    const QString second = home.Import(QStringLiteral("同名.txt"), kNovel.toUtf8());
    QVERIFY(!first.isEmpty() && !second.isEmpty() && first != second);
    const Run run =
        home.Start({QStringLiteral("--export"), QStringLiteral("同名"), home.folder + "o.txt"});
    QCOMPARE(run.code, 1);
    QVERIFY(run.err.contains(first) && run.err.contains(second));
    QCOMPARE(home.Start({QStringLiteral("--export"), second, home.folder + "o.txt"}).code, 0);
}

void TestCommandLine::check_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message");
    // The imported novel: 第一章 has a typo and a word of the writer's list split by a space,
    // 第二章 is clean.
    const QStringList all{"1\t第一章 风起\t1\t错别字\t一股作气\t一鼓作气",
                          "1\t第一章 风起\t2\t敏感词\t违 禁\t词表：违禁"};
    QTest::newRow("findings") << QStringList{"--check", "书"} << 3 << all << QString();
    QTest::newRow("by id, one chapter")
        << QStringList{"--check", "@id", "--chapters", "1"} << 3 << all << QString();
    QTest::newRow("nothing found")
        << QStringList{"--check", "书", "--chapters", "2-"} << 0 << QStringList{} << QString();
    QTest::newRow("unknown novel")
        << QStringList{"--check", "无此书"} << 2 << QStringList{} << "无此书";
    QTest::newRow("bad range") << QStringList{"--check", "书", "--chapters", "x"} << 2
                               << QStringList{} << "--chapters";
    QTest::newRow("range outside")
        << QStringList{"--check", "书", "--chapters", "3-5"} << 2 << QStringList{} << "3-5";
    QTest::newRow("extra argument")
        << QStringList{"--check", "书", "@out.txt"} << 2 << QStringList{} << "--check";
    QTest::newRow("unreadable chapter")
        << QStringList{"--check", "书", "@broken"} << 1 << QStringList{} << "sec_";
}

void TestCommandLine::check()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    Home home;
    const QString id = home.Import(
        QStringLiteral("书.txt"),
        QStringLiteral(
            "第一章 风起\r\n　　他一股作气。\r\n　　有违 禁品。\r\n第二章 雨落\r\n　　下雨了。\r\n")
            .toUtf8());
    QVERIFY(!id.isEmpty());
    QVERIFY(TestFiles::Put(home.folder + "data/sensitive.txt", TestFiles::Gbk("违禁\r\n")));
    if (arguments.last() == QLatin1String("@broken")) {
        // A folder where the second chapter's file should be.
        arguments.removeLast();
        const QDir novel(home.folder + "xsdata/" + id);
        const QStringList files =
            novel.entryList({QStringLiteral("sec_*.ini")}, QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);
        const QString second = files.last();
        QVERIFY(QFile::remove(novel.filePath(second)) && novel.mkdir(second));
    }
    for (QString& argument : arguments) {
        if (argument == QLatin1String("@id"))
            argument = id;
        else if (argument.startsWith(u'@'))
            argument = home.folder + argument.mid(1);
    }
    const Run run = home.Start(arguments);
    QCOMPARE(run.code, code);
    if (code != 1)
        QCOMPARE(run.out.split(u'\n', Qt::SkipEmptyParts), lines);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    if (message.isEmpty())
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
}

void TestCommandLine::exportRefusesWhatIsNotItsToWrite_data()
{
    // The target, "@" standing for the program folder.
    QTest::addColumn<QString>("target");
    QTest::newRow("device") << "/dev/full";
    QTest::newRow("library index") << "@xsdata/xs.ini";
    QTest::newRow("new file in the library") << "@xsdata/new.txt";
    QTest::newRow("library through a link") << "@linked/xs.ini";
    QTest::newRow("library through dots") << "@data/../xsdata/xs.ini";
    QTest::newRow("setting") << "@data/autosave.ini";
    QTest::newRow("link to a file") << "@link.txt";
    QTest::newRow("folder") << "@data";
}

void TestCommandLine::exportRefusesWhatIsNotItsToWrite()
{
    QFETCH(QString, target);
    Home home;
    const QString id = home.Import(QStringLiteral("书.txt"), kNovel.toUtf8());
    QVERIFY(!id.isEmpty());
    QVERIFY(TestFiles::Put(home.folder + "data/autosave.ini", "[TM]\r\n5"));
    QVERIFY(TestFiles::Put(home.folder + "elsewhere.txt", "mine"));
    QVERIFY(QFile::link(home.folder + "elsewhere.txt", home.folder + "link.txt"));
    QVERIFY(QFile::link(home.folder + "xsdata", home.folder + "linked"));
    if (target.startsWith(u'@'))
        target = home.folder + target.mid(1);
    const auto snapshot = [&home] {
        QStringList all;
        QDirIterator it(home.folder,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            all << path + u'=' + QString::fromLatin1(TestFiles::Bytes(path).toHex());
        }
        all.sort();
        return all;
    };
    const QStringList before = snapshot();
    const Run run = home.Start({QStringLiteral("--export"), id, target});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(target), qPrintable(run.err));
    QCOMPARE(snapshot(), before);
    QFileInfo full(QStringLiteral("/dev/full"));
    QVERIFY(full.exists() && !full.isFile());
}

void TestCommandLine::exportToStreams()
{
    Home home;
    const QString id = home.Import(QStringLiteral("书.txt"), kNovel.toUtf8());
    QVERIFY(!id.isEmpty());
    const QString expected = QStringLiteral("第一章 风起\n\n　　他来了。\n\n　　她走了。\n\n"
                                            "第二章 雨落\n\n　　下雨了。\n\n尾声\n\n　　完。\n");
    // "-" is standard output, with nothing else on it.
    const Run out = home.Start({QStringLiteral("--export"), id, QStringLiteral("--eol"),
                                QStringLiteral("lf"), QStringLiteral("-")});
    QCOMPARE(out.code, 0);
    QCOMPARE(out.out, expected);
    // A named pipe is written to as it stands and stays a pipe.
    const QString fifo = home.folder + QStringLiteral("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess reader;
    reader.start(QStringLiteral("cat"), {fifo});
    QVERIFY(reader.waitForStarted());
    const Run piped = home.Start(
        {QStringLiteral("--export"), id, QStringLiteral("--eol"), QStringLiteral("lf"), fifo});
    QCOMPARE(piped.code, 0);
    QVERIFY(reader.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()), expected);
    QVERIFY(!QFileInfo(fifo).isFile());
}

void TestCommandLine::importKeepsStrayBytes()
{
    Home home;
    QByteArray bytes = (kNovel + QString(100, u'夜')).toUtf8();
    bytes.insert(bytes.indexOf("\r\n"), '\xFF');
    const QString path = home.folder + QStringLiteral("残.txt");
    QVERIFY(TestFiles::Put(path, bytes));
    const Run run = home.Start({QStringLiteral("--import"), path});
    QCOMPARE(run.code, 0);
    // Said on standard error: how many, and where; the headings are found as in clean text.
    QVERIFY2(run.err.contains(QStringLiteral("1 个字节")) &&
                 run.err.contains(QStringLiteral("第 1 行")),
             qPrintable(run.err));
    QCOMPARE(run.out.trimmed().section(u'\t', 2), QStringLiteral("3"));
}

void TestCommandLine::importTakesBookTitle()
{
    Home home;
    const QString path = home.folder + QStringLiteral("下载.txt");
    QVERIFY(TestFiles::Put(
        path, QStringEncoder("GB18030").encode(QStringLiteral("书名：长夜\r\n") + kNovel)));
    const Run run = home.Start({QStringLiteral("--import"), path});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out.trimmed().section(u'\t', 0, 0), QStringLiteral("长夜"));
}

void TestCommandLine::fileNamesThatAreNotUtf8()
{
    Home home;
    // "长.txt" and "出.txt" in GBK: names this system stores as bytes, not as UTF-8.
    const QByteArray in = home.folder.toUtf8() + "\xB3\xA4.txt";
    const QByteArray out = home.folder.toUtf8() + "\xB3\xF6.txt";
    // QTemporaryDir cannot remove names that are not UTF-8.
    struct Remover {
        QList<QByteArray> paths;
        ~Remover()
        {
            for (const QByteArray& path : paths)
                ::unlink(path.constData());
        }
    } remover{{in, out}};
    {
        const int fd = ::open(in.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        const QByteArray novel = kNovel.toUtf8();
        QCOMPARE(::write(fd, novel.constData(), size_t(novel.size())), ssize_t(novel.size()));
        ::close(fd);
    }
    // Through a shell, which hands the program the bytes as they are.
    const auto run = [&home](const QByteArray& script) {
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SCRIBORA_HOME"), home.folder);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none"));
        shell.setProcessEnvironment(environment);
        shell.setWorkingDirectory(home.folder);
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(script),
                                                QStringLiteral(SCRIBORA_BINARY)});
        shell.waitForFinished(60000);
        return std::make_pair(shell.exitCode(), shell.readAllStandardOutput());
    };
    const auto imported = run(R"sh(exec "$0" --import "$(printf '\263\244.txt')")sh");
    QCOMPARE(imported.first, 0);
    const QString id = QString::fromUtf8(imported.second).trimmed().section(u'\t', 1, 1);
    QVERIFY(!id.isEmpty());
    const auto exported =
        run(R"sh(exec "$0" --export )sh" + id.toLatin1() + R"sh( "$(printf '\263\366.txt')")sh");
    QCOMPARE(exported.first, 0);
    // The very name asked for, and said back as those bytes.
    QVERIFY(::access(out.constData(), F_OK) == 0);
    QCOMPARE(exported.second.trimmed(), out);
    QVERIFY(!QFile::exists(home.folder + QStringLiteral("\uFFFD\uFFFD.txt")));
}

void TestCommandLine::fullDisk()
{
    Home home;
    const QString text = kNovel + QString(20000, u'长');
    const QString path = home.folder + QStringLiteral("大.txt");
    QVERIFY(TestFiles::Put(path, text.toUtf8()));
    const QString out = home.folder + QStringLiteral("out.txt");
    QVERIFY(TestFiles::Put(out, "old"));
    {
        // The child inherits the limit: its writes fail as on a full disk.
        const FileSizeLimit full(30000);
        const Run imported = home.Start({QStringLiteral("--import"), path});
        QCOMPARE(imported.code, 1);
        QVERIFY(!imported.err.isEmpty());
    }
    QVERIFY(home.Novels().isEmpty());
    const QString id =
        home.Import(QStringLiteral("小.txt"), (kNovel + QString(20000, u'长')).toUtf8());
    QVERIFY(!id.isEmpty());
    {
        const FileSizeLimit full(30000);
        const Run exported = home.Start({QStringLiteral("--export"), id, out});
        QCOMPARE(exported.code, 1);
        QVERIFY(exported.err.contains(QStringLiteral("out.txt")));
    }
    // The old file is untouched, and no temporary file is left beside it.
    QCOMPARE(TestFiles::Bytes(out), QByteArray("old"));
    QCOMPARE(QDir(home.folder).entryList(QDir::Files).size(), 3);
}

void TestCommandLine::interruptedImportLeavesNothing()
{
    Home home;
    QString text;
    for (int i = 1; i <= 20000; ++i)
        text += QStringLiteral("第%1章 夜\n正文。\n").arg(i);
    const QString path = home.folder + QStringLiteral("长.txt");
    QVERIFY(TestFiles::Put(path, text.toUtf8()));
    QVERIFY(TestFiles::Put(home.folder + "xsdata/xs.ini", QByteArray()));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SCRIBORA_HOME"), home.folder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(SCRIBORA_BINARY), {QStringLiteral("--import"), path});
    QVERIFY(process.waitForStarted());
    // Once its folder is there the import is under way.
    QTRY_VERIFY_WITH_TIMEOUT(!home.Novels().isEmpty(), 30000);
    QCOMPARE(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(home.Novels().isEmpty());
    QCOMPARE(TestFiles::Bytes(home.folder + "xsdata/xs.ini"), QByteArray());
}

void TestCommandLine::progressOnATerminalOnly()
{
    Home home;
    QString text;
    // Long enough (each chapter is synced to the disk) for the bar to be redrawn.
    for (int i = 1; i <= 2000; ++i)
        text += QStringLiteral("第%1章 夜\n正文。\n").arg(i);
    const QString path = home.folder + QStringLiteral("长.txt");
    QVERIFY(TestFiles::Put(path, text.toUtf8()));

    // Into a pipe (a script, a log): nothing but what was asked for.
    const Run piped = home.Start({QStringLiteral("--import"), path});
    QCOMPARE(piped.code, 0);
    QCOMPARE(piped.err, QString());
    const QString id = piped.out.section(u'\t', 1, 1);

    // On a terminal: a bar redrawn in place, erased at the end.
    int master = -1;
    int slave = -1;
    QCOMPARE(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SCRIBORA_HOME"), home.folder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none"));
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
    const QString out = home.folder + QStringLiteral("out.txt");
    QByteArray shown;
    const auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, n);
    };
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    for (const QStringList& arguments : {QStringList{QStringLiteral("--import"), path},
                                         QStringList{QStringLiteral("--export"), id, out}}) {
        shown.clear();
        process.start(QStringLiteral(SCRIBORA_BINARY), arguments);
        QVERIFY(process.waitForStarted());
        while (!process.waitForFinished(50))
            drain();
        drain();
        QCOMPARE(process.exitCode(), 0);
        const QString line = QString::fromUtf8(shown);
        const QString label = arguments.first() == QLatin1String("--import")
                                  ? QStringLiteral("导入")
                                  : QStringLiteral("导出");
        QVERIFY2(line.startsWith(QStringLiteral("\r\x1b[K") + label), qPrintable(line));
        QVERIFY2(line.endsWith(QStringLiteral("\r\x1b[K")), qPrintable(line));
        if (label == QStringLiteral("导入"))
            QVERIFY2(QRegularExpression(QStringLiteral("导入 \\[#*\\.*\\] \\d+% \\(\\d+/2000\\)"))
                         .match(line)
                         .hasMatch(),
                     qPrintable(line));
    }
    ::close(slave);
    ::close(master);
    QVERIFY(QFileInfo(out).size() > 0);
}

void TestCommandLine::unfinishedImportsAreRemovedNextTime()
{
    Home home;
    const QString kept = home.Import(QStringLiteral("书.txt"), kNovel.toUtf8());
    QVERIFY(!kept.isEmpty());
    const QString xsdata = home.folder + QStringLiteral("xsdata/");
    // Left by an import that was killed: marked, and no row names it.
    const QString orphan = QStringLiteral("2014-5-3-9-7-21-7");
    QVERIFY(TestFiles::Put(xsdata + orphan + "/.scribora-importing", QByteArray()));
    QVERIFY(TestFiles::Put(xsdata + orphan + "/sec_2014-5-3-9-7-21-0.ini", "x"));
    // Killed after its row was written: whole, only the mark goes.
    QVERIFY(TestFiles::Put(xsdata + kept + "/.scribora-importing", QByteArray()));
    // Not the program's, or not marked: never touched.
    const QString unmarked = QStringLiteral("2014-5-3-9-7-21-8");
    QVERIFY(TestFiles::Put(xsdata + unmarked + "/sec_2014-5-3-9-7-21-0.ini", "x"));
    QVERIFY(TestFiles::Put(xsdata + "notes/.scribora-importing", QByteArray()));

    const Run run = home.Start({QStringLiteral("--export"), kept, QStringLiteral("-")});
    QCOMPARE(run.code, 0);
    QCOMPARE(home.Novels(), (QStringList{unmarked, kept, QStringLiteral("notes")}));
    QVERIFY(!QFile::exists(xsdata + kept + "/.scribora-importing"));
    QVERIFY(QFile::exists(xsdata + "notes/.scribora-importing"));
}

void TestCommandLine::refusesWhileWindowHoldsLibrary()
{
    Home home;
    QVERIFY(TestFiles::Put(home.folder + "a.txt", kNovel.toUtf8()));
    {
        QDir().mkpath(home.folder + "data");
        // This process stands in for a window that has the library open.
        QLockFile window(LibraryLock::Path(home.folder));
        QVERIFY(window.tryLock(0));
        const Run run = home.Start({QStringLiteral("--import"), home.folder + "a.txt"});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("关闭")), qPrintable(run.err));
        QVERIFY(run.err.contains(QString::number(QCoreApplication::applicationPid())));
        QVERIFY(home.Novels().isEmpty());
    }
    // A lock left by a process that has ended does not stop it: the lock of this process, as
    // written, with the id of a process that is gone.
    QByteArray contents;
    {
        QLockFile window(LibraryLock::Path(home.folder));
        QVERIFY(window.tryLock(0));
        contents = TestFiles::Bytes(LibraryLock::Path(home.folder));
    }
    QProcess ended;
    ended.start(QStringLiteral("true"));
    QVERIFY(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    QVERIFY(ended.waitForFinished());
    contents = QByteArray::number(deadPid) + contents.mid(contents.indexOf('\n'));
    QVERIFY(TestFiles::Put(LibraryLock::Path(home.folder), contents));
    const Run run = home.Start({QStringLiteral("--import"), home.folder + "a.txt"});
    QCOMPARE(run.code, 0);
    QCOMPARE(home.Novels().size(), 1);
}

void TestCommandLine::windowTakesTheLock()
{
    Home home;
    QVERIFY(TestFiles::Put(home.folder + "a.txt", kNovel.toUtf8()));
    QProcess window;
    const QProcessEnvironment environment = home.WindowEnvironment();
    if (environment.isEmpty())
        QSKIP("the window needs an X display");
    window.setProcessEnvironment(environment);
    // Started without arguments, the program opens its window and holds the lock while it runs.
    window.start(QStringLiteral(SCRIBORA_BINARY), QStringList());
    QVERIFY(window.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(LibraryLock::Path(home.folder)), 60000);
    const Run refused = home.Start({QStringLiteral("--import"), home.folder + "a.txt"});
    QCOMPARE(refused.code, 1);
    QVERIFY(refused.err.contains(QString::number(window.processId())));
    window.terminate();
    QVERIFY(window.waitForFinished(60000));
    QVERIFY(!QFile::exists(LibraryLock::Path(home.folder)));
    QCOMPARE(home.Start({QStringLiteral("--import"), home.folder + "a.txt"}).code, 0);
}

void TestCommandLine::secondStartBringsTheWindowForward()
{
    Home home;
    const QProcessEnvironment environment = home.WindowEnvironment();
    if (environment.isEmpty())
        QSKIP("the window needs an X display");
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(SCRIBORA_BINARY), QStringList());
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(LibraryLock::Path(home.folder)), 60000);

    // A second start of the same library asks the open window to come forward and ends; it
    // makes no window of its own. Polled: the window listens a moment after the lock is taken.
    int code = -1;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QProcess second;
            second.setProcessEnvironment(environment);
            second.start(QStringLiteral(SCRIBORA_BINARY), QStringList());
            if (!second.waitForFinished(30000)) {
                second.kill();
                second.waitForFinished();
                return false;
            }
            code = second.exitCode();
            return true;
        }(),
        60000);
    QCOMPARE(code, 0);
    QCOMPARE(first.state(), QProcess::Running);

    first.terminate();
    QVERIFY(first.waitForFinished(60000));
    QCOMPARE(first.exitCode(), 0);
}

void TestCommandLine::windowWaitsForTheLibrary()
{
    Home home;
    const QProcessEnvironment environment = home.WindowEnvironment();
    if (environment.isEmpty())
        QSKIP("the window needs an X display");
    QVERIFY(QDir().mkpath(home.folder + "data"));
    // This process stands in for a command-line run that holds the library, and listens where
    // the window asks a window of its library to come forward, without answering: each ask
    // shows where the starting window stands.
    QLocalServer::removeServer(CInstanceChannel::ServerName(home.folder));
    QLocalServer asks;
    QVERIFY(asks.listen(CInstanceChannel::ServerName(home.folder)));
    int askCount = 0;
    connect(&asks, &QLocalServer::newConnection, &asks, [&] {
        while (QLocalSocket* socket = asks.nextPendingConnection()) {
            ++askCount;
            socket->disconnectFromServer();
            socket->deleteLater();
        }
    });

    for (const bool released : {true, false}) {
        QLockFile holder(LibraryLock::Path(home.folder));
        QVERIFY(holder.tryLock(0));
        askCount = 0;
        QProcess window;
        window.setProcessEnvironment(environment);
        window.start(QStringLiteral(SCRIBORA_BINARY), QStringList());
        QVERIFY(window.waitForStarted());
        // The first ask comes at the start; the second from the wait for the library.
        QTRY_VERIFY_WITH_TIMEOUT(askCount >= 2, 60000);
        if (released) {
            // The run ends: the window takes the library and opens.
            holder.unlock();
            asks.close();
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    qint64 pid = 0;
                    QString host;
                    QString application;
                    QLockFile taken(LibraryLock::Path(home.folder));
                    return taken.getLockInfo(&pid, &host, &application) &&
                           pid == window.processId();
                }(),
                60000);
            window.terminate();
            QVERIFY(window.waitForFinished(60000));
            QCOMPARE(window.exitCode(), 0);
            QVERIFY(asks.listen(CInstanceChannel::ServerName(home.folder)));
            continue;
        }
        // The holder keeps it: the window says so and ends without opening.
        QString box;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(box = XdoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--pid"), QString::number(window.processId())}))
                 .isEmpty(),
            60000);
        QVERIFY2(XdoTool({QStringLiteral("getwindowname"), box.section(u'\n', 0, 0)}) ==
                     QStringLiteral("Scribora"),
                 qPrintable(box));
        QVERIFY(holder.isLocked());
        window.kill();
        QVERIFY(window.waitForFinished(60000));
    }
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
