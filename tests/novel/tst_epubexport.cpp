// EPUB export into real archives: the layout readers rely on (the stored mimetype entry first),
// the package document's metadata, chapters headed and split as the TXT export does, escaping of
// what XML cannot hold, ranges, refused input, cancel, and every kind of book checked by the real
// epubcheck.
#include "base/WorkProgress.h"
#include "novel/EpubExport.h"
#include "novel/EpubSettings.h"
#include "novel/NovelIndex.h"
#include "novel/NovelStore.h"
#include "novel/TxtExport.h"
#include "novel/TxtImport.h"
#include "support/CancelAfter.h"
#include "support/TestFiles.h"
#include "support/ZipEntries.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>
#include <QtTest>
#include <memory>

namespace
{

const QDateTime kMade{QDate(2026, 12, 16), QTime(4, 5, 6), Qt::UTC};
// Where Debian's epubcheck package puts the checker; java runs it whether or not the system
// starts jar files by themselves.
const QString kEpubcheckJar = QStringLiteral("/usr/share/java/epubcheck.jar");

struct Library {
    QTemporaryDir dir;
    QString folder = dir.path() + u'/';
    CNovelStore store{folder};
    CNovelIndex index{folder + QStringLiteral("xsdata/xs.ini")};

    Library()
    {
        QDir().mkpath(folder + QStringLiteral("data"));
        QDir().mkpath(folder + QStringLiteral("xsdata"));
        index.LoadNovelIndex();
    }
    QString Add(const QString& name, const QList<TxtImport::Chapter>& chapters)
    {
        const TxtImport::Result added = TxtImport::AddNovel(store, index, name, chapters, kMade);
        return added.file ? added.id : QString();
    }
};

// The novel of most cases: a heading kept as it is, others numbered, a blank-only line and
// indents that the paragraph rule removes.
const QList<TxtImport::Chapter> kChapters{
    {QStringLiteral("楔子"), QStringLiteral("　　缘起。\n\n  风起于青萍之末。  ")},
    {QStringLiteral("初见"), QStringLiteral("甲\r\n乙")},
    {QStringLiteral("再见"), QStringLiteral("丙")},
    {QStringLiteral("第十回 三见"), QStringLiteral("丁")}};

// The text of every element with this local name, in document order.
QStringList ElementTexts(const QByteArray& xml, const QString& name)
{
    QStringList texts;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
            texts << reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return reader.hasError() ? QStringList{QStringLiteral("XML error: ") + reader.errorString()}
                             : texts;
}

// The value of attribute on each element with this local name that has it.
QStringList Attributes(const QByteArray& xml, const QString& name, const QString& attribute)
{
    QStringList values;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name &&
            reader.attributes().hasAttribute(attribute))
            values << reader.attributes().value(attribute).toString();
    }
    return values;
}

QByteArray Picture(const char* format)
{
    QImage image(60, 90, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestEpubExport : public QObject
{
    Q_OBJECT
private slots:
    void archiveLayout();
    void packageMetadata();
    void chaptersAsTxtExportGivesThem_data();
    void chaptersAsTxtExportGivesThem();
    void escapesText_data();
    void escapesText();
    void refusesBadInput_data();
    void refusesBadInput();
    void cancelLeavesNothing();
    void authorSettingRoundTrip();
    void epubcheckAcceptsEveryKind();
};

void TestEpubExport::archiveLayout()
{
    Library library;
    const QString id = library.Add(QStringLiteral("书"), kChapters);
    QVERIFY(!id.isEmpty());
    const QString cover = library.folder + QStringLiteral("cover.png");
    QVERIFY(TestFiles::Put(cover, Picture("PNG")));
    QByteArray bytes;
    const FileResult made = EpubExport::ExportNovel(library.store, id, {},
                                                    {QStringLiteral("某人"), cover, kMade}, bytes);
    QVERIFY2(made, qPrintable(made.message));

    // Readers recognise a book by its first bytes: a local header without extra field, the name
    // "mimetype" and its stored content right after it.
    QVERIFY(bytes.startsWith("PK\x03\x04"));
    QCOMPARE(bytes.mid(26, 4), QByteArray("\x08\x00\x00\x00", 4));
    QCOMPARE(bytes.mid(30, 28), QByteArray("mimetypeapplication/epub+zip"));

    const QList<ZipEntries::Entry> entries = ZipEntries::Read(bytes);
    QVERIFY(!entries.isEmpty());
    QCOMPARE(entries[0].name, QStringLiteral("mimetype"));
    QVERIFY(entries[0].stored);
    QCOMPARE(entries[0].bytes, QByteArray("application/epub+zip"));
    QStringList names;
    for (const ZipEntries::Entry& entry : entries)
        names << entry.name;
    names.sort();
    QCOMPARE(names,
             (QStringList{"META-INF/container.xml", "OEBPS/chapter1.xhtml", "OEBPS/chapter2.xhtml",
                          "OEBPS/chapter3.xhtml", "OEBPS/chapter4.xhtml", "OEBPS/content.opf",
                          "OEBPS/cover.png", "OEBPS/cover.xhtml", "OEBPS/nav.xhtml",
                          "OEBPS/style.css", "mimetype"}));
    QCOMPARE(Attributes(ZipEntries::Bytes(entries, QStringLiteral("META-INF/container.xml")),
                        QStringLiteral("rootfile"), QStringLiteral("full-path")),
             QStringList{QStringLiteral("OEBPS/content.opf")});
    QCOMPARE(ZipEntries::Bytes(entries, QStringLiteral("OEBPS/cover.png")),
             TestFiles::Bytes(cover));
}

void TestEpubExport::packageMetadata()
{
    Library library;
    const QString id = library.Add(QStringLiteral("山河 & <远方>"), kChapters);
    QVERIFY(!id.isEmpty());
    const QString cover = library.folder + QStringLiteral("封面.jpg");
    QVERIFY(TestFiles::Put(cover, Picture("JPEG")));
    const auto opfOf = [&](const TxtExport::Range& range, const EpubExport::Options& options) {
        QByteArray bytes;
        if (!EpubExport::ExportNovel(library.store, id, range, options, bytes))
            return QByteArray();
        return ZipEntries::Bytes(ZipEntries::Read(bytes), QStringLiteral("OEBPS/content.opf"));
    };
    const QByteArray opf = opfOf({}, {QStringLiteral("  某 人\n"), cover, kMade});
    QVERIFY(!opf.isEmpty());
    QCOMPARE(ElementTexts(opf, QStringLiteral("title")), QStringList{"山河 & <远方>"});
    // A line break would end the name in the settings file, and blanks are not part of it.
    QCOMPARE(ElementTexts(opf, QStringLiteral("creator")), QStringList{"某 人"});
    QCOMPARE(ElementTexts(opf, QStringLiteral("language")), QStringList{"zh-CN"});
    QCOMPARE(ElementTexts(opf, QStringLiteral("date")), QStringList{"2026-12-16T04:05:06Z"});
    // The modified time, and the cover named for readers that only know the older package form.
    QCOMPARE(ElementTexts(opf, QStringLiteral("meta")), (QStringList{"2026-12-16T04:05:06Z", ""}));
    QCOMPARE(Attributes(opf, QStringLiteral("meta"), QStringLiteral("property")),
             QStringList{"dcterms:modified"});
    QCOMPARE(Attributes(opf, QStringLiteral("meta"), QStringLiteral("content")),
             QStringList{"cover-image"});
    const QStringList identifier = ElementTexts(opf, QStringLiteral("identifier"));
    QCOMPARE(identifier.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^urn:uuid:[0-9a-f-]{36}$"))
                 .match(identifier[0])
                 .hasMatch(),
             qPrintable(identifier[0]));
    QCOMPARE(Attributes(opf, QStringLiteral("item"), QStringLiteral("properties")),
             (QStringList{"nav", "cover-image"}));
    QVERIFY(
        opf.contains("href=\"cover.jpg\" media-type=\"image/jpeg\" properties=\"cover-image\""));
    QCOMPARE(Attributes(opf, QStringLiteral("itemref"), QStringLiteral("idref")),
             (QStringList{"cover", "c1", "c2", "c3", "c4"}));

    // Exported again later, without author or cover, it is the same book to a reader's library;
    // a part of the novel is a book of its own, the same each time.
    const QByteArray again = opfOf({}, {{}, {}, kMade.addDays(3)});
    QCOMPARE(ElementTexts(again, QStringLiteral("identifier")), identifier);
    QCOMPARE(ElementTexts(again, QStringLiteral("creator")), QStringList());
    QCOMPARE(ElementTexts(again, QStringLiteral("date")), QStringList{"2026-12-19T04:05:06Z"});
    QCOMPARE(Attributes(again, QStringLiteral("item"), QStringLiteral("properties")),
             QStringList{"nav"});
    const QStringList part = ElementTexts(opfOf({2, 3}, {}), QStringLiteral("identifier"));
    QCOMPARE(part.size(), 1);
    QVERIFY(part != identifier);
    QCOMPARE(ElementTexts(opfOf({2, 3}, {}), QStringLiteral("identifier")), part);
    // A made time that is not given is now.
    const QStringList now = ElementTexts(opfOf({}, {}), QStringLiteral("date"));
    QCOMPARE(now.size(), 1);
    QVERIFY(
        qAbs(QDateTime::fromString(now[0], Qt::ISODate).secsTo(QDateTime::currentDateTimeUtc())) <
        60);
}

void TestEpubExport::chaptersAsTxtExportGivesThem_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QStringList>("headings");
    QTest::newRow("whole novel") << 1 << 0
                                 << QStringList{"楔子", "第1章 初见", "第2章 再见", "第十回 三见"};
    // Chapters before the range keep their numbers.
    QTest::newRow("range") << 3 << 4 << QStringList{"第2章 再见", "第十回 三见"};
    QTest::newRow("one chapter") << 2 << 2 << QStringList{"第1章 初见"};
    QTest::newRow("to the end") << 3 << 0 << QStringList{"第2章 再见", "第十回 三见"};
}

void TestEpubExport::chaptersAsTxtExportGivesThem()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QStringList, headings);
    Library library;
    const QString id = library.Add(QStringLiteral("书"), kChapters);
    QVERIFY(!id.isEmpty());
    // An editor's unsaved text of chapter 3 is exported instead of the stored one.
    QStringList items;
    QVERIFY(library.store.ReadChapterList(id, items));
    const QHash<QString, QString> unsaved{
        {items[2].section(u'\t', 1), QStringLiteral("　　改了。\n\n又改了。")}};
    QByteArray bytes;
    QVERIFY(EpubExport::ExportNovel(library.store, id, {first, last}, {}, bytes, unsaved));
    const QList<ZipEntries::Entry> entries = ZipEntries::Read(bytes);
    QCOMPARE(ElementTexts(ZipEntries::Bytes(entries, QStringLiteral("OEBPS/nav.xhtml")),
                          QStringLiteral("a")),
             headings);

    // The TXT export of the same range, split back into headings and paragraphs, is what the
    // chapter pages hold.
    QByteArray txt;
    QVERIFY(TxtExport::ExportNovel(library.store, id, {first, last},
                                   {TxtExport::Encoding::Utf8, TxtExport::LineEnd::Lf}, txt,
                                   unsaved));
    QCOMPARE(txt.contains("又改了。"), first <= 3 && (last == 0 || last >= 3));
    QStringList txtParagraphs;
    QStringList txtHeadings;
    for (const QString& line : QString::fromUtf8(txt).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("\u3000\u3000")))
            txtParagraphs << line.mid(2);
        else
            txtHeadings << line;
    }
    QCOMPARE(txtHeadings, headings);
    QStringList pageHeadings;
    QStringList pageParagraphs;
    for (int i = 1; i <= headings.size(); ++i) {
        const QByteArray page =
            ZipEntries::Bytes(entries, QStringLiteral("OEBPS/chapter%1.xhtml").arg(i));
        pageHeadings << ElementTexts(page, QStringLiteral("h2"));
        QCOMPARE(ElementTexts(page, QStringLiteral("title")), ElementTexts(page, "h2"));
        pageParagraphs << ElementTexts(page, QStringLiteral("p"));
    }
    QCOMPARE(pageHeadings, headings);
    QCOMPARE(pageParagraphs, txtParagraphs);
    QVERIFY(
        ZipEntries::Bytes(entries, QStringLiteral("OEBPS/chapter%1.xhtml").arg(headings.size() + 1))
            .isEmpty());
}

void TestEpubExport::escapesText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("markup") << QStringLiteral("<b>甲 & \"乙\"</b>")
                            << QStringLiteral("&lt;b&gt;甲 &amp; &quot;乙&quot;&lt;/b&gt;");
    QTest::newRow("entity stays text") << QStringLiteral("&amp;") << QStringLiteral("&amp;amp;");
    QTest::newRow("controls") << QString::fromUtf16(u"甲\u0001\u0008乙\u000B\u000C\u001F\u007F丙")
                              << QStringLiteral("甲乙丙");
    QTest::newRow("c1 controls") << QString::fromUtf16(u"甲\u0085\u009F乙")
                                 << QStringLiteral("甲乙");
    QTest::newRow("nul") << QString(QStringLiteral("甲") + QChar(0) + QStringLiteral("乙"))
                         << QStringLiteral("甲乙");
    QTest::newRow("tab and line ends kept")
        << QStringLiteral("甲\t乙\r\n丙") << QStringLiteral("甲\t乙\r\n丙");
    QTest::newRow("non-characters")
        << QString::fromUtf16(u"甲\uFFFE\uFFFF乙") << QStringLiteral("甲乙");
    QTest::newRow("lone surrogates")
        << QString::fromUtf16(u"甲\xD800乙\xDC00") << QString::fromUtf16(u"甲\uFFFD乙\uFFFD");
    QTest::newRow("pair kept") << QString::fromUtf16(u"𠀀甲") << QString::fromUtf16(u"𠀀甲");
    QTest::newRow("empty") << QString() << QString();
}

void TestEpubExport::escapesText()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(EpubExport::XmlText(text), escaped);

    // In a book, the chapter reads back as written, less what XML cannot hold.
    Library library;
    const QString id = library.Add(QStringLiteral("书"),
                                   {{QStringLiteral("名") + text, QStringLiteral("甲") + text}});
    QVERIFY(!id.isEmpty());
    QByteArray bytes;
    QVERIFY(EpubExport::ExportNovel(library.store, id, {}, {}, bytes));
    const QByteArray page =
        ZipEntries::Bytes(ZipEntries::Read(bytes), QStringLiteral("OEBPS/chapter1.xhtml"));
    const QStringList paragraphs = ElementTexts(page, QStringLiteral("p"));
    QVERIFY2(!paragraphs.join(QString()).startsWith(QStringLiteral("XML error")),
             qPrintable(paragraphs.join(u'|')));
    QStringList expected;
    const QString chapterText = QStringLiteral("甲") + text;
    for (const QStringView paragraph : TxtExport::Paragraphs(chapterText))
        expected << EpubExport::XmlText(paragraph)
                        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    QCOMPARE(paragraphs, expected);
}

void TestEpubExport::refusesBadInput_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QByteArray>("cover");
    QTest::addColumn<QString>("message");
    QTest::newRow("range past the end") << 2 << 5 << QByteArray() << QStringLiteral("章节数 4");
    QTest::newRow("range starts past the end")
        << 5 << 0 << QByteArray() << QStringLiteral("章节数 4");
    QTest::newRow("cover is text")
        << 1 << 0 << QByteArray("GIF89a not a picture") << QStringLiteral("不是 JPEG 或 PNG");
    QTest::newRow("cover is empty")
        << 1 << 0 << QByteArray("") << QStringLiteral("不是 JPEG 或 PNG");
    QTest::newRow("cover missing") << 1 << 0 << QByteArray() << QStringLiteral("封面图片不存在");
}

void TestEpubExport::refusesBadInput()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QByteArray, cover);
    QFETCH(QString, message);
    Library library;
    const QString id = library.Add(QStringLiteral("书"), kChapters);
    QVERIFY(!id.isEmpty());
    EpubExport::Options options;
    if (!cover.isNull() || message.contains(QStringLiteral("封面"))) {
        options.coverPath = library.folder + QStringLiteral("cover.img");
        if (!cover.isNull())
            QVERIFY(TestFiles::Put(options.coverPath, cover));
    }
    QByteArray bytes = "left over";
    const FileResult made =
        EpubExport::ExportNovel(library.store, id, {first, last}, options, bytes);
    QVERIFY(!made);
    QVERIFY2(made.message.contains(message), qPrintable(made.message));
    QVERIFY(bytes.isEmpty());
}

void TestEpubExport::cancelLeavesNothing()
{
    Library library;
    QList<TxtImport::Chapter> many;
    for (int i = 1; i <= 400; ++i)
        many.append(
            {QStringLiteral("第%1章").arg(i), QStringLiteral("风起于青萍之末。\n").repeated(40)});
    const QString id = library.Add(QStringLiteral("书"), many);
    QVERIFY(!id.isEmpty());
    const QString target = library.folder + QStringLiteral("书.epub");
    for (const int cancelAt : {0, 50}) {
        CWorkProgress progress;
        std::unique_ptr<QThread> canceller;
        if (cancelAt == 0)
            progress.Cancel();
        else
            canceller = CancelAfter(progress, cancelAt);
        QByteArray bytes;
        const FileResult made =
            EpubExport::ExportNovel(library.store, id, {}, {}, bytes, {}, &progress);
        if (canceller)
            canceller->wait();
        QVERIFY(!made);
        QCOMPARE(made.message, QStringLiteral("导出已取消。"));
        QVERIFY(bytes.isEmpty());
        QVERIFY(!QFileInfo::exists(target));
    }
}

void TestEpubExport::authorSettingRoundTrip()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QDir().mkpath(folder + QStringLiteral("data"));
    QCOMPARE(EpubSettings::Read(folder).author, QString());
    EpubSettings settings;
    settings.author = QStringLiteral("  南山\n客 𠀀 ");
    QVERIFY(settings.Write(folder));
    QCOMPARE(EpubSettings::Read(folder).author, QStringLiteral("南山 客 𠀀"));
    // The key-file form, GB18030 with CR LF, as the program's other settings.
    QCOMPARE(TestFiles::Bytes(folder + QStringLiteral("data/epub.ini")),
             QByteArray("[AUTHOR]\r\n") + QStringEncoder("GB18030").encode(u"南山 客 𠀀") +
                 QByteArray("\r\n"));
    QVERIFY(TestFiles::Put(folder + QStringLiteral("data/epub.ini"), "[OTHER]\r\nx\r\n"));
    QCOMPARE(EpubSettings::Read(folder).author, QString());
}

void TestEpubExport::epubcheckAcceptsEveryKind()
{
    // The test command installs epubcheck: a missing checker is a failure, never a skip.
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    QVERIFY2(!java.isEmpty() && QFileInfo::exists(kEpubcheckJar),
             "epubcheck is not installed (scripts/deps.sh installs it)");
    Library library;
    const QString plain = library.Add(QStringLiteral("书"), kChapters);
    QList<TxtImport::Chapter> hostile{
        {QStringLiteral("<i>甲</i> & \"乙\""),
         QString::fromUtf16(u"一行 <script>alert(1)</script>\u0001\u0008\n&nbsp; &#0; ]]>\n"
                            u"\xD800孤\uFFFE\n𠀀")},
        {QStringLiteral("空章"), QString()},
        {QStringLiteral("第二回"), QStringLiteral("\n\n　　\n")}};
    const QString odd = library.Add(QStringLiteral("<书> & \"名\""), hostile);
    QVERIFY(!plain.isEmpty() && !odd.isEmpty());
    const QString jpeg = library.folder + QStringLiteral("cover.jpg");
    QVERIFY(TestFiles::Put(jpeg, Picture("JPEG")));
    struct Case {
        const char* name;
        QString id;
        TxtExport::Range range;
        EpubExport::Options options;
    };
    // Two books between them hold every part a book can have: each check costs seconds.
    const QList<Case> cases{
        {"plain-range.epub", plain, {2, 3}, {}},
        {"odd-cover.epub", odd, {}, {QStringLiteral("<作者> & Co"), jpeg, kMade}}};
    std::vector<std::unique_ptr<QProcess>> checks;
    for (const Case& c : cases) {
        QByteArray bytes;
        const FileResult made =
            EpubExport::ExportNovel(library.store, c.id, c.range, c.options, bytes);
        QVERIFY2(made, qPrintable(made.message));
        const QString path = library.folder + QLatin1String(c.name);
        QVERIFY(TestFiles::Put(path, bytes));
        // The books are checked side by side: each check starts a Java virtual machine.
        auto check = std::make_unique<QProcess>();
        check->setProcessChannelMode(QProcess::MergedChannels);
        // A short-lived checker starts faster without the optimising compiler.
        check->start(java, {QStringLiteral("-XX:TieredStopAtLevel=1"),
                            QStringLiteral("-XX:+UseSerialGC"), QStringLiteral("-jar"),
                            kEpubcheckJar, path, QStringLiteral("--failonwarnings")});
        checks.push_back(std::move(check));
    }
    for (std::size_t i = 0; i < checks.size(); ++i) {
        QProcess& check = *checks[i];
        QVERIFY2(check.waitForFinished(120000), cases[int(i)].name);
        const QString output = QString::fromUtf8(check.readAll());
        QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
                 qPrintable(QLatin1String(cases[int(i)].name) + u'\n' + output));
        QVERIFY2(output.contains(QStringLiteral("No errors or warnings detected")),
                 qPrintable(output));
    }
}

QTEST_GUILESS_MAIN(TestEpubExport)
#include "tst_epubexport.moc"
