// The library index xsdata/xs.ini: exact format, load rules, updates and failures.
#include "novel/NovelIndex.h"
#include "support/TestFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

const QDateTime kMay3{QDate(2014, 5, 3), QTime(9, 7, 21)};

QStringList Names(const CNovelIndex& index)
{
    QStringList names;
    for (int i = 0; i < index.Count(); ++i)
        names << index.Record(i).Name();
    return names;
}

} // namespace

class TestNovelIndex : public QObject
{
    Q_OBJECT

private slots:
    void loadsFixture();
    void loadRules_data();
    void loadRules();
    void saveIsByteExactAndRoundTrips();
    void addUpdateDelete();
    void renameKeepsTheOtherFields();
    void refusesUnstorableNames_data();
    void refusesUnstorableNames();
    void failedWriteIsReported();
    void timestampFormat();
    void modelShowsColumns();
};

void TestNovelIndex::loadsFixture()
{
    CNovelIndex index(TestFiles::Fixture("xs.ini"));
    index.LoadNovelIndex();
    QCOMPARE(index.Count(), 2);
    const NovelRecord& first = index.Record(0);
    QCOMPARE(first.Name(), QStringLiteral("我的小说"));
    QCOMPARE(first.Id(), QStringLiteral("2014-5-3-9-7-21-18467"));
    QCOMPARE(first.Created(), QStringLiteral("2014-05-03 09:07:21"));
    QCOMPARE(first.Modified(), QStringLiteral("2014-05-04 10:00:00"));
    QCOMPARE(index.Record(1).Name(), QStringLiteral("第二本 Ｂ"));
}

void TestNovelIndex::loadRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("fields"); // name|id|created|modified of each row
    QTest::addColumn<QByteArray>("saved");   // the file as the loaded rows write it back
    QTest::newRow("empty file") << QByteArray() << QStringList{} << QByteArray();
    QTest::newRow("four fields") << QByteArray("A\tB\tC\tD\t\r\n") << QStringList{"A|B|C|D"}
                                 << QByteArray("A\tB\tC\tD\t\r\n");
    QTest::newRow("missing stamps")
        << QByteArray("A\tB") << QStringList{"A|B||"} << QByteArray("A\tB\t\t\t\r\n");
    QTest::newRow("name only") << QByteArray("A") << QStringList{"A|||"}
                               << QByteArray("A\t\t\t\t\r\n");
    QTest::newRow("empty fields kept")
        << QByteArray("A\t\t\tD\t\r\nE\t\tG\r\n") << QStringList{"A|||D", "E||G|"}
        << QByteArray("A\t\t\tD\t\r\nE\t\tG\t\t\r\n");
    QTest::newRow("leading tab shifts the fields")
        << QByteArray("\tB\tC\tD\t\r\n") << QStringList{"B|C|D|"} << QByteArray("B\tC\tD\t\t\r\n");
    QTest::newRow("extra fields ignored")
        << QByteArray("A\tB\tC\tD\tE\tF\r\n") << QStringList{"A|B|C|D"}
        << QByteArray("A\tB\tC\tD\t\r\n");
    QTest::newRow("empty extra field ignored")
        << QByteArray("A\tB\tC\tD\t\tF\r\n") << QStringList{"A|B|C|D"}
        << QByteArray("A\tB\tC\tD\t\r\n");
    QTest::newRow("blank lines ignored")
        << QByteArray("\r\n\r\nA\tB\tC\tD\r\n\n\nE\tF\tG\tH\n") << QStringList{"A|B|C|D", "E|F|G|H"}
        << QByteArray("A\tB\tC\tD\t\r\nE\tF\tG\tH\t\r\n");
    QTest::newRow("name blanks lost") << QByteArray("  A\tB\tC\tD\t  \r\n")
                                      << QStringList{"A|B|C|D"} << QByteArray("A\tB\tC\tD\t\r\n");
    QTest::newRow("NUL ends the text") << QByteArray("A\tB\tC\tD\r\n\0X\tY\r\n", 15)
                                       << QStringList{"A|B|C|D"} << QByteArray("A\tB\tC\tD\t\r\n");
    // The replacement character is written back as GB18030 has it.
    QTest::newRow("invalid GBK stays in its field")
        << QByteArray("\x81\tB\tC\tD\r\n") << QStringList{QString(QChar(0xfffd)) + "|B|C|D"}
        << QByteArray("\x84\x31\xa4\x37\tB\tC\tD\t\r\n");
}

void TestNovelIndex::loadRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath("xs.ini");
    QVERIFY(TestFiles::Put(path, bytes));
    CNovelIndex index(path);
    index.LoadNovelIndex();
    QStringList got;
    for (int i = 0; i < index.Count(); ++i) {
        const NovelRecord& r = index.Record(i);
        got << QStringList{r.Name(), r.Id(), r.Created(), r.Modified()}.join(u'|');
    }
    QCOMPARE(got, fields);
    QVERIFY(index.SaveNovelIndex().ok);
    QCOMPARE(TestFiles::Bytes(path), saved);
}

void TestNovelIndex::saveIsByteExactAndRoundTrips()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("xs.ini");
    QVERIFY(QFile::copy(TestFiles::Fixture("xs.ini"), path));
    CNovelIndex index(path);
    index.LoadNovelIndex();
    QVERIFY(index.SaveNovelIndex().ok);
    // The blank lines of the fixture go; every record keeps its trailing TAB and CR LF.
    QCOMPARE(TestFiles::Bytes(path),
             TestFiles::Gbk("我的小说\t2014-5-3-9-7-21-18467\t2014-05-03 09:07:21\t2014-05-04 "
                            "10:00:00\t\r\n第二本 Ｂ\t2015-1-1-0-0-0-1\t2015-01-01 "
                            "00:00:00\t2015-01-01 00:00:00\t\r\n"));
    for (int round = 0; round < 3; ++round) {
        CNovelIndex again(path);
        again.LoadNovelIndex();
        QCOMPARE(Names(again), QStringList({"我的小说", "第二本 Ｂ"}));
        QVERIFY(again.SaveNovelIndex().ok);
    }
    // An empty library is an empty file.
    CNovelIndex empty(dir.filePath("empty.ini"));
    empty.LoadNovelIndex();
    QVERIFY(empty.SaveNovelIndex().ok);
    QCOMPARE(TestFiles::Bytes(dir.filePath("empty.ini")), QByteArray());
}

void TestNovelIndex::addUpdateDelete()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("xs.ini");
    CNovelIndex index(path);
    index.LoadNovelIndex();
    QVERIFY(index.AddNovelRow(QStringLiteral("甲"), "1-1-1-1-1-1-1", kMay3).ok);
    QVERIFY(index.AddNovelRow(QStringLiteral("乙"), "2-2-2-2-2-2-2", kMay3).ok);
    QVERIFY(index.AddNovelRow(QStringLiteral("丙"), "3-3-3-3-3-3-3", kMay3).ok);
    QCOMPARE(index.Record(1).Created(), QStringLiteral("2014-05-03 09:07:21"));
    QCOMPARE(index.Record(1).Modified(), index.Record(1).Created());

    // Same name: nothing written, byte for byte.
    const QByteArray before = TestFiles::Bytes(path);
    QFile::remove(path);
    CNovelIndex::UpdateResult same = index.UpdateNovelRow("2-2-2-2-2-2-2", QStringLiteral("乙"));
    QVERIFY(!same.changed);
    QVERIFY(same.write.ok);
    QVERIFY(!QFile::exists(path));
    QVERIFY(TestFiles::Put(path, before));

    // New name: only that row changes, with a new modified time.
    const QDateTime later = kMay3.addDays(1);
    CNovelIndex::UpdateResult renamed =
        index.UpdateNovelRow("2-2-2-2-2-2-2", QStringLiteral("乙二"), later);
    QVERIFY(renamed.changed);
    QVERIFY(renamed.write.ok);
    CNovelIndex reloaded(path);
    reloaded.LoadNovelIndex();
    QCOMPARE(Names(reloaded), QStringList({"甲", "乙二", "丙"}));
    QCOMPARE(reloaded.Record(1).Modified(), QStringLiteral("2014-05-04 09:07:21"));
    QCOMPARE(reloaded.Record(1).Created(), QStringLiteral("2014-05-03 09:07:21"));
    QCOMPARE(reloaded.Record(0).Modified(), QStringLiteral("2014-05-03 09:07:21"));
    QCOMPARE(index.UpdateNovelRow("9-9-9-9-9-9-9", "x").changed, false);

    QSignalSpy removed(&reloaded, &QAbstractItemModel::rowsRemoved);
    QVERIFY(reloaded.DeleteNovelRow(0).ok);
    QCOMPARE(removed.count(), 1);
    QVERIFY(!reloaded.DeleteNovelRow(5).ok);
    CNovelIndex afterDelete(path);
    afterDelete.LoadNovelIndex();
    QCOMPARE(Names(afterDelete), QStringList({"乙二", "丙"}));
    QCOMPARE(afterDelete.RowOf("3-3-3-3-3-3-3"), 1);
}

void TestNovelIndex::renameKeepsTheOtherFields()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("xs.ini");
    QVERIFY(TestFiles::Put(path, "A\tB\r\nX\tY\t\tD\tE\r\n"));
    CNovelIndex index(path);
    index.LoadNovelIndex();
    // Stored names lose their surrounding blanks, as the next load would.
    QVERIFY(index.UpdateNovelRow("Y", QStringLiteral(" 乙 "), kMay3).changed);
    QVERIFY(index.AppendNovelRecord({QStringLiteral("丙 "), "Z", "", "M"}).ok);
    QCOMPARE(index.RowOf("Y"), 1);
    QCOMPARE(index.RowOf("Z"), 2);
    QCOMPARE(index.RowOf(""), -1);
    QCOMPARE(TestFiles::Bytes(path), TestFiles::Gbk("A\tB\t\t\t\r\n"
                                                    "乙\tY\t\t2014-05-03 09:07:21\t\r\n"
                                                    "丙\tZ\t\tM\t\r\n"));
}

void TestNovelIndex::refusesUnstorableNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "  \t ";
    QTest::newRow("tab") << "a\tb";
    QTest::newRow("line feed") << "a\nb";
    QTest::newRow("carriage return") << "a\rb";
}

void TestNovelIndex::refusesUnstorableNames()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    CNovelIndex index(dir.filePath("xs.ini"));
    QVERIFY(index.AddNovelRow("ok", "1-1-1-1-1-1-1").ok);
    QVERIFY(!index.AddNovelRow(name, "2-2-2-2-2-2-2").ok);
    QCOMPARE(index.Count(), 1);
    const CNovelIndex::UpdateResult update = index.UpdateNovelRow("1-1-1-1-1-1-1", name);
    QVERIFY(!update.changed);
    QVERIFY(!update.write.ok);
    QCOMPARE(index.Record(0).Name(), QStringLiteral("ok"));
}

void TestNovelIndex::failedWriteIsReported()
{
    QTemporaryDir dir;
    // The library folder is missing: the row stays in memory and the failure comes back.
    CNovelIndex index(dir.filePath("xsdata/xs.ini"));
    const FileResult result = index.AddNovelRow("甲", "1-1-1-1-1-1-1");
    QVERIFY(!result.ok);
    QCOMPARE(result.path, dir.filePath("xsdata/xs.ini"));
    QCOMPARE(index.Count(), 1);
}

void TestNovelIndex::timestampFormat()
{
    QCOMPARE(CNovelIndex::FormatTimestamp(QDateTime(QDate(2014, 5, 3), QTime(9, 7, 1))),
             QStringLiteral("2014-05-03 09:07:01"));
    QCOMPARE(CNovelIndex::FormatTimestamp(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))),
             QStringLiteral("2026-12-31 23:59:59"));
}

void TestNovelIndex::modelShowsColumns()
{
    CNovelIndex index(TestFiles::Fixture("xs.ini"));
    index.LoadNovelIndex();
    QCOMPARE(index.columnCount(), 6);
    QCOMPARE(index.headerData(0, Qt::Horizontal).toString(), QStringLiteral("小说名称"));
    QCOMPARE(index.headerData(5, Qt::Horizontal).toString(), QStringLiteral("修改时间"));
    QCOMPARE(index.data(index.index(0, CNovelIndex::IdColumn)).toString(),
             QStringLiteral("2014-5-3-9-7-21-18467"));
    QVERIFY(!index.data(index.index(0, CNovelIndex::EditColumn)).isValid());
}

QTEST_GUILESS_MAIN(TestNovelIndex)
#include "tst_novelindex.moc"
