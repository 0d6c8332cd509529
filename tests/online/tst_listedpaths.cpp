#include "online/ListedPaths.h"
#include "online/RunnableFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestListedPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void relative_data();
    void relative();
    void absolute_data();
    void absolute();
    void runnableName_data();
    void runnableName();
    void runnableStart_data();
    void runnableStart();

private:
    QString Root() const { return m_root.path() + QStringLiteral("/prog/"); }
    QString Programs() const { return m_root.path() + QStringLiteral("/opt/"); }

    QTemporaryDir m_root;
};

void TestListedPaths::initTestCase()
{
    QVERIFY(QDir().mkpath(Root() + "Data/Sub"));
    QVERIFY(QDir().mkpath(Programs() + "Tool"));
    QFile file(Root() + "Data/Sub/File.TXT");
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void TestListedPaths::relative_data()
{
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("resolved"); // relative to Root(); "-" when refused
    QTest::newRow("backslashes") << "data\\new.txt"
                                 << "Data/new.txt";
    QTest::newRow("case of every existing part") << "DATA\\sub\\file.txt"
                                                 << "Data/Sub/File.TXT";
    QTest::newRow("exact name wins") << "Data/Sub/File.TXT"
                                     << "Data/Sub/File.TXT";
    QTest::newRow("new folder keeps its name") << "data\\New\\x.dll"
                                               << "Data/New/x.dll";
    QTest::newRow("doubled separators") << "data\\\\x.txt"
                                        << "Data/x.txt";
    QTest::newRow("climbs out") << "..\\x.txt"
                                << "-";
    QTest::newRow("climbs out later") << "data\\..\\..\\x.txt"
                                      << "-";
    QTest::newRow("dot part") << "data\\.\\x.txt"
                              << "-";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "-";
    QTest::newRow("absolute with backslash") << "\\etc\\passwd"
                                             << "-";
    QTest::newRow("drive letter") << "C:\\x.txt"
                                  << "-";
    QTest::newRow("empty") << ""
                           << "-";
    QTest::newRow("only separators") << "\\\\"
                                     << "-";
}

void TestListedPaths::relative()
{
    QFETCH(QString, listed);
    QFETCH(QString, resolved);
    const QString result = ListedPaths::ConfineRelative(Root(), listed);
    QCOMPARE(result, resolved == "-" ? QString() : Root() + resolved);
}

void TestListedPaths::absolute_data()
{
    QTest::addColumn<QString>("path"); // "R" stands for Root(), "P" for Programs()
    QTest::addColumn<QString>("resolved");
    QTest::newRow("in the program folder") << "Rdata\\x.txt"
                                           << "RData/x.txt";
    QTest::newRow("in the programs folder") << "Ptool\\x"
                                            << "PTool/x";
    QTest::newRow("separator after the root") << "R\\data\\x.txt"
                                              << "RData/x.txt";
    QTest::newRow("climbs out of the root") << "R..\\x"
                                            << "-";
    QTest::newRow("climbs out later") << "Rdata\\..\\..\\x"
                                      << "-";
    QTest::newRow("elsewhere") << "/etc/x"
                               << "-";
    QTest::newRow("relative") << "data\\x"
                              << "-";
    QTest::newRow("the root itself") << "R"
                                     << "-";
}

void TestListedPaths::absolute()
{
    QFETCH(QString, path);
    QFETCH(QString, resolved);
    auto expand = [this](QString text) {
        if (text.startsWith(u'R'))
            return Root() + text.mid(1);
        if (text.startsWith(u'P'))
            return Programs() + text.mid(1);
        return text;
    };
    const QString result = ListedPaths::ConfineAbsolute({Root(), Programs()}, expand(path));
    QCOMPARE(result, resolved == "-" ? QString() : expand(resolved));
}

void TestListedPaths::runnableName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("runnable");
    QTest::newRow("exe") << "/a/zentari.exe" << true;
    QTest::newRow("EXE in capitals") << "/a/ZENTARI.EXE" << true;
    QTest::newRow("dll") << "/a/x.Dll" << true;
    QTest::newRow("so") << "/a/libx.so" << true;
    QTest::newRow("versioned so") << "/a/libx.so.1.2" << true;
    QTest::newRow("the program") << "/a/data/scribora" << true;
    QTest::newRow("the uninstaller") << "/a/Uninstall" << true;
    QTest::newRow("the updater") << "/a/zorvex" << true;
    QTest::newRow("text") << "/a/readme.htm" << false;
    QTest::newRow("exe in the middle") << "/a/x.exe.txt" << false;
    QTest::newRow("similar name") << "/a/scribora.ini" << false;
}

void TestListedPaths::runnableName()
{
    QFETCH(QString, path);
    QTEST(RunnableFile::HasRunnableName(path), "runnable");
}

void TestListedPaths::runnableStart_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<bool>("runnable");
    QTest::newRow("ELF") << QByteArray("\x7f"
                                       "ELF\x02")
                         << true;
    QTest::newRow("script") << QByteArray("#!/bin/sh") << true;
    QTest::newRow("text") << QByteArray("<html>") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("hash only") << QByteArray("# comment") << false;
}

void TestListedPaths::runnableStart()
{
    QFETCH(QByteArray, start);
    QTEST(RunnableFile::HasRunnableStart(start), "runnable");
}

QTEST_GUILESS_MAIN(TestListedPaths)
#include "tst_listedpaths.moc"
