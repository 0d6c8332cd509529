// The library index xsdata/xs.ini: exact format, load rules, updates and failures.
#include "novel/NovelIndex.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Drives the index through real files and compares its rows in memory with the exact bytes on
// disk. The usual path is to put bytes in place, load them, edit or save, then read the file again
// or load it into a second index. Loading has to come first, because an index without a successful
// load refuses to write. Edits save at once, so the tests look at the file right after an edit
// without a separate save.
const QDateTime kMay3{QDate(2014, 5, 3), QTime(9, 7, 21)};

QStringList Names(const CNovelIndex& index)
{
    QStringList names;
    for (int i = 0; i < index.Count(); ++i)
        names << index.Record(i).Name();
    return names;
}

// Joins the four fields of a row with a bar, so an empty or missing field still shows its place: a
// line with only A and B gives A|B||.
QStringList Rows(const CNovelIndex& index)
{
    QStringList rows;
    for (int i = 0; i < index.Count(); ++i) {
        const NovelRecord& r = index.Record(i);
        rows << QStringList{r.Name(), r.Id(), r.Created(), r.Modified()}.join(u'|');
    }
    return rows;
}

} // namespace

class TestNovelIndex : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared and calls a slot once per row of the _data
    // slot that shares its name.
    void loadsFixture();
    void loadRules_data();
    void loadRules();
    void saveIsByteExactAndRoundTrips();
    void unreadIndexIsNeverWritten();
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
    // The fixture is opened where it lies, so this test must not edit or save. Tests that write
    // work on a copy or on a file of their own.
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
    // Each file is loaded, saved unedited (byte for byte the same), then saved with a new row:
    // every row keeps its line as read, only blank lines go and line ends become CR LF.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("fields"); // name|id|created|modified of each row
    QTest::addColumn<QByteArray>("edited");  // the file once a row is added, without that row
    // A byte that cannot be decoded is kept as the code unit 0xDC00 plus the byte, so 0x81 becomes
    // 0xDC81. No valid GBK text yields such a lone surrogate, so saving can turn it back into the
    // same byte.
    const QString e81 = QString(QChar(0xDC81));
    QTest::newRow("empty file") << QByteArray() << QStringList{} << QByteArray();
    QTest::newRow("four fields") << QByteArray("A\tB\tC\tD\t\r\n") << QStringList{"A|B|C|D"}
                                 << QByteArray("A\tB\tC\tD\t\r\n");
    // The line gains a line end but no TABs: missing fields read as empty and are not filled in on
    // disk.
    QTest::newRow("missing stamps")
        << QByteArray("A\tB") << QStringList{"A|B||"} << QByteArray("A\tB\r\n");
    QTest::newRow("empty fields kept")
        << QByteArray("A\t\t\tD\t\r\nE\t\tG\r\n") << QStringList{"A|||D", "E||G|"}
        << QByteArray("A\t\t\tD\t\r\nE\t\tG\r\n");
    // The leading TAB is a separator, not a blank to trim. Were it trimmed, B would move into the
    // name and the id would be C.
    QTest::newRow("empty first field keeps its place")
        << QByteArray("\tB\tC\tD\t\r\n") << QStringList{"|B|C|D"} << QByteArray("\tB\tC\tD\t\r\n");
    QTest::newRow("extra fields ignored and kept")
        << QByteArray("A\tB\tC\tD\tE\tF\r\n") << QStringList{"A|B|C|D"}
        << QByteArray("A\tB\tC\tD\tE\tF\r\n");
    // A line holding just a space counts as blank too. The bare LF after H becomes CR LF once the
    // file is edited.
    QTest::newRow("blank lines dropped")
        << QByteArray("\r\n\r\nA\tB\tC\tD\r\n \n\nE\tF\tG\tH\n")
        << QStringList{"A|B|C|D", "E|F|G|H"} << QByteArray("A\tB\tC\tD\r\nE\tF\tG\tH\r\n");
    // Trimming affects only the fields. The line itself keeps its outer blanks when it is written
    // back.
    QTest::newRow("blanks around the line are in no field")
        << QByteArray("  A\tB\tC\tD\t  \r\n") << QStringList{"A|B|C|D"}
        << QByteArray("  A\tB\tC\tD\t  \r\n");
    // The length is given because a QByteArray built from a plain literal stops at the first NUL.
    // The three lines take 9, 7 and 8 bytes, 24 in all. The NUL must neither end the line nor hide
    // the row after it.
    QTest::newRow("NUL inside a line")
        << QByteArray("A\tB\tC\tD\r\nX\0Y\tZ\r\nLast\tL\r\n", 24)
        << QStringList{"A|B|C|D", QString("X") + QChar(0) + "Y|Z||", "Last|L||"}
        << QByteArray("A\tB\tC\tD\r\nX\0Y\tZ\r\nLast\tL\r\n", 24);
    QTest::newRow("CR only") << QByteArray("A\tB\tC\tD\t\rE\tF\tG\tH\t\r")
                             << QStringList{"A|B|C|D", "E|F|G|H"}
                             << QByteArray("A\tB\tC\tD\t\r\nE\tF\tG\tH\t\r\n");
    // The first CR ends the row and the CR LF after it ends an empty line, which the edit drops.
    // One CR LF remains.
    QTest::newRow("CR before CR LF")
        << QByteArray("A\tB\tC\tD\t\r\r\nE\tF\r\n") << QStringList{"A|B|C|D", "E|F||"}
        << QByteArray("A\tB\tC\tD\t\r\nE\tF\r\n");
    // 0x81 can begin a two-byte character, but a TAB cannot complete one. The TAB therefore still
    // separates, and B stays the id.
    QTest::newRow("invalid GBK stays in its field")
        << QByteArray("\x81\tB\tC\tD\r\n") << QStringList{e81 + "|B|C|D"}
        << QByteArray("\x81\tB\tC\tD\r\n");
    // The single byte 0x80 reads as the euro sign and has to be written back as that one byte.
    QTest::newRow("GBK euro sign")
        << QByteArray("\x80\tB\tC\tD\r\nE\tF\r\n") << QStringList{"€|B|C|D", "E|F||"}
        << QByteArray("\x80\tB\tC\tD\r\nE\tF\r\n");
    // 0xB0 begins a two-byte character whose second byte never comes. It is kept as 0xDCB0, and
    // the added line end must not be taken for its other half.
    QTest::newRow("cut character at the end")
        << QByteArray("A\tB\tC\t\xb0") << QStringList{"A|B|C|" + QString(QChar(0xDCB0))}
        << QByteArray("A\tB\tC\t\xb0\r\n");
}

void TestNovelIndex::loadRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, edited);
    QTemporaryDir dir;
    const QString path = dir.filePath("xs.ini");
    QVERIFY(TestFiles::Put(path, bytes));
    CNovelIndex index(path);
    QVERIFY(index.LoadNovelIndex().ok);
    QCOMPARE(Rows(index), fields);
    // Saving without an edit has to reproduce the bytes as read, including blank lines and bare
    // CRs that an edit would change. That is why this check comes before the row is added.
    QVERIFY(index.SaveNovelIndex().ok);
    QCOMPARE(TestFiles::Bytes(path), bytes);

    QVERIFY(index.AddNovelRow(QStringLiteral("新"), "9-9-9-9-9-9-9", kMay3).ok);
    const QByteArray added = TestFiles::Gbk("新\t9-9-9-9-9-9-9\t2014-05-03 09:07:21\t2014-05-03 "
                                            "09:07:21\t\r\n");
    QCOMPARE(TestFiles::Bytes(path), edited + added);
    CNovelIndex reloaded(path);
    QVERIFY(reloaded.LoadNovelIndex().ok);
    // Loading the edited file must give the same fields as before plus the new row, so tidying the
    // line ends has not changed any value.
    QCOMPARE(Rows(reloaded),
             fields + QStringList{"新|9-9-9-9-9-9-9|2014-05-03 09:07:21|2014-05-03 09:07:21"});
}

void TestNovelIndex::saveIsByteExactAndRoundTrips()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("xs.ini");
    // Works on a copy, since the deletion below rewrites the file.
    QVERIFY(QFile::copy(TestFiles::Fixture("xs.ini"), path));
    CNovelIndex index(path);
    QVERIFY(index.LoadNovelIndex().ok);
    QVERIFY(index.SaveNovelIndex().ok);
    QCOMPARE(TestFiles::Bytes(path), TestFiles::Bytes(TestFiles::Fixture("xs.ini")));
    // An edit drops the blank lines of the fixture; every record keeps its trailing TAB.
    QVERIFY(index.DeleteNovelRow(1).ok);
    QCOMPARE(TestFiles::Bytes(path),
             TestFiles::Gbk("我的小说\t2014-5-3-9-7-21-18467\t2014-05-03 09:07:21\t2014-05-04 "
                            "10:00:00\t\r\n"));
    // Repeated rounds would let a small change per load and save add up until the names differ.
    for (int round = 0; round < 3; ++round) {
        CNovelIndex again(path);
        QVERIFY(again.LoadNovelIndex().ok);
        QCOMPARE(Names(again), QStringList({"我的小说"}));
        QVERIFY(again.SaveNovelIndex().ok);
    }
    // A missing index is an empty library, and saves as an empty file.
    CNovelIndex empty(dir.filePath("empty.ini"));
    const FileResult loaded = empty.LoadNovelIndex();
    // A missing file is a successful load with its own flag, so a caller can tell a new library
    // from one that could not be read.
    QVERIFY(loaded.ok && loaded.missing);
    QVERIFY(empty.SaveNovelIndex().ok);
    QCOMPARE(TestFiles::Bytes(dir.filePath("empty.ini")), QByteArray());
}

void TestNovelIndex::unreadIndexIsNeverWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("xs.ini");
    // Never loaded: writing would replace the library with the rows in memory.
    QVERIFY(TestFiles::Put(path, "A\tB\tC\tD\t\r\n"));
    CNovelIndex notLoaded(path);
    QVERIFY(!notLoaded.AddNovelRow("甲", "1-1-1-1-1-1-1").ok);
    // The refused row is not kept in memory either, unlike a row whose write was tried and failed.
    QCOMPARE(notLoaded.Count(), 0);
    QCOMPARE(TestFiles::Bytes(path), QByteArray("A\tB\tC\tD\t\r\n"));

    // Cannot be read (a folder in its place, since root ignores permissions).
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir(dir.path()).mkpath("xs.ini/keep"));
    CNovelIndex index(path);
    const FileResult loaded = index.LoadNovelIndex();
    QVERIFY(!loaded.ok);
    // Something is at the path, so this must not pass for a missing index; that would allow the
    // writes below.
    QVERIFY(!loaded.missing);
    QVERIFY(!loaded.message.isEmpty());
    QCOMPARE(index.Count(), 0);
    // Covers each way to write. The update names an id that has no row, yet still reports the
    // failed load rather than an unknown id.
    const QList<FileResult> writes = {
        index.AddNovelRow("甲", "1-1-1-1-1-1-1"),
        index.AppendNovelRecord({"乙", "2-2-2-2-2-2-2", "", ""}),
        index.UpdateNovelRow("2-2-2-2-2-2-2", "丙").write,
        index.DeleteNovelRow(0),
        index.SaveNovelIndex(),
    };
    for (const FileResult& write : writes) {
        QVERIFY(!write.ok);
        // Each refusal repeats the message of the load, so the user sees the original cause.
        QCOMPARE(write.message, loaded.message);
    }
    QCOMPARE(index.Count(), 0);
    QVERIFY(QFileInfo(dir.filePath("xs.ini/keep")).isDir());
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
    // With the file gone, any write would create it again, even one with identical bytes. The rows
    // stay in memory, so the update can still find its id.
    QFile::remove(path);
    CNovelIndex::UpdateResult same = index.UpdateNovelRow("2-2-2-2-2-2-2", QStringLiteral("乙"));
    QVERIFY(!same.changed);
    QVERIFY(same.write.ok);
    QVERIFY(!QFile::exists(path));
    // Puts the file back as it was before the rename is tested.
    QVERIFY(TestFiles::Put(path, before));

    // New name: only that row changes, with a new modified time.
    const QDateTime later = kMay3.addDays(1);
    // Rows are found by id here, whereas deleting takes a row number.
    CNovelIndex::UpdateResult renamed =
        index.UpdateNovelRow("2-2-2-2-2-2-2", QStringLiteral("乙二"), later);
    QVERIFY(renamed.changed);
    QVERIFY(renamed.write.ok);
    CNovelIndex reloaded(path);
    reloaded.LoadNovelIndex();
    // The second index reads from disk, so these checks prove that the rename was saved and that
    // order, creation time and the neighbour's stamp survived it.
    QCOMPARE(Names(reloaded), QStringList({"甲", "乙二", "丙"}));
    QCOMPARE(reloaded.Record(1).Modified(), QStringLiteral("2014-05-04 09:07:21"));
    QCOMPARE(reloaded.Record(1).Created(), QStringLiteral("2014-05-03 09:07:21"));
    QCOMPARE(reloaded.Record(0).Modified(), QStringLiteral("2014-05-03 09:07:21"));
    // An unknown id changes nothing.
    QCOMPARE(index.UpdateNovelRow("9-9-9-9-9-9-9", "x").changed, false);

    // Attached views depend on this signal to drop the row, and one deletion must send it exactly
    // once.
    QSignalSpy removed(&reloaded, &QAbstractItemModel::rowsRemoved);
    QVERIFY(reloaded.DeleteNovelRow(0).ok);
    QCOMPARE(removed.count(), 1);
    // Two rows are left at this point, so row 5 is out of range and is refused.
    QVERIFY(!reloaded.DeleteNovelRow(5).ok);
    CNovelIndex afterDelete(path);
    afterDelete.LoadNovelIndex();
    QCOMPARE(Names(afterDelete), QStringList({"乙二", "丙"}));
    // The last row has moved up from 2 to 1. Row numbers do not survive a deletion, but ids do.
    QCOMPARE(afterDelete.RowOf("3-3-3-3-3-3-3"), 1);
}

void TestNovelIndex::renameKeepsTheOtherFields()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("xs.ini");
    // The first row has two fields and the second has five, with an empty creation time, to show
    // what a rename does to uneven lines.
    QVERIFY(TestFiles::Put(path, "A\tB\r\nX\tY\t\tD\tE\r\n"));
    CNovelIndex index(path);
    QVERIFY(index.LoadNovelIndex().ok);
    // Stored names lose their surrounding blanks, as the next load would.
    QVERIFY(index.UpdateNovelRow("Y", QStringLiteral(" 乙 "), kMay3).changed);
    // An appended record keeps the stamps it is given, even an empty one, where AddNovelRow fills
    // both with the time.
    QVERIFY(index.AppendNovelRecord({QStringLiteral("丙 "), "Z", "", "M"}).ok);
    QCOMPARE(index.RowOf("Y"), 1);
    QCOMPARE(index.RowOf("Z"), 2);
    // An empty id matches no row.
    QCOMPARE(index.RowOf(""), -1);
    // The renamed row is written anew from its four fields, so the fifth, E, is gone and the empty
    // creation time stays empty. The untouched first row keeps its short line.
    QCOMPARE(TestFiles::Bytes(path), TestFiles::Gbk("A\tB\r\n"
                                                    "乙\tY\t\t2014-05-03 09:07:21\t\r\n"
                                                    "丙\tZ\t\tM\t\r\n"));
}

void TestNovelIndex::refusesUnstorableNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    // Surrounding blanks are trimmed before storing, so this name would end up empty.
    QTest::newRow("blanks only") << "  \t ";
    // A TAB separates fields: a name of a, TAB, b would be read back as name a with id b.
    QTest::newRow("tab") << "a\tb";
    // Line feeds and carriage returns both end a line, so either one would split the row in two.
    QTest::newRow("line feed") << "a\nb";
    QTest::newRow("carriage return") << "a\rb";
}

void TestNovelIndex::refusesUnstorableNames()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    CNovelIndex index(dir.filePath("xs.ini"));
    QVERIFY(index.LoadNovelIndex().ok);
    // A valid row goes in first, which shows that writing works and that the refusals below come
    // from the name alone.
    QVERIFY(index.AddNovelRow("ok", "1-1-1-1-1-1-1").ok);
    QVERIFY(!index.AddNovelRow(name, "2-2-2-2-2-2-2").ok);
    QCOMPARE(index.Count(), 1);
    const CNovelIndex::UpdateResult update = index.UpdateNovelRow("1-1-1-1-1-1-1", name);
    QVERIFY(!update.changed);
    // Unchanged alone could also mean that the name was the same as before. The failed write tells
    // a refusal from that case.
    QVERIFY(!update.write.ok);
    QCOMPARE(index.Record(0).Name(), QStringLiteral("ok"));
}

void TestNovelIndex::failedWriteIsReported()
{
    QTemporaryDir dir;
    // The library folder is missing: the row stays in memory and the failure comes back.
    CNovelIndex index(dir.filePath("xsdata/xs.ini"));
    // Loading succeeds although the folder is absent, since a missing index counts as empty. Only
    // the save fails, as it does not create the folder.
    QVERIFY(index.LoadNovelIndex().ok);
    const FileResult result = index.AddNovelRow("甲", "1-1-1-1-1-1-1");
    QVERIFY(!result.ok);
    QCOMPARE(result.path, dir.filePath("xsdata/xs.ini"));
    QCOMPARE(index.Count(), 1);
}

void TestNovelIndex::timestampFormat()
{
    // Single-digit parts are padded to two digits, so stamps have a fixed width and sort by time
    // as plain text.
    QCOMPARE(CNovelIndex::FormatTimestamp(QDateTime(QDate(2014, 5, 3), QTime(9, 7, 1))),
             QStringLiteral("2014-05-03 09:07:01"));
    QCOMPARE(CNovelIndex::FormatTimestamp(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))),
             QStringLiteral("2026-12-31 23:59:59"));
}

void TestNovelIndex::modelShowsColumns()
{
    CNovelIndex index(TestFiles::Fixture("xs.ini"));
    index.LoadNovelIndex();
    // There are more columns than the four stored fields, so column numbers are not field numbers.
    QCOMPARE(index.columnCount(), 6);
    QCOMPARE(index.headerData(0, Qt::Horizontal).toString(), QStringLiteral("小说名称"));
    QCOMPARE(index.headerData(5, Qt::Horizontal).toString(), QStringLiteral("修改时间"));
    QCOMPARE(index.data(index.index(0, CNovelIndex::IdColumn)).toString(),
             QStringLiteral("2014-5-3-9-7-21-18467"));
    // The edit column has no text of its own and returns an invalid value instead of an empty
    // string.
    QVERIFY(!index.data(index.index(0, CNovelIndex::EditColumn)).isValid());
}

// The model is tested without a view, so an application without a GUI is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestNovelIndex)
#include "tst_novelindex.moc"
