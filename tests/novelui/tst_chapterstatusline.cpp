// The status line under a chapter text box: wrapped lines counted as the box itself lays them
// out, at its width and in its font, kept up to date through edits, new widths and fonts, and a
// long text counted without holding up the program; its bytes and 字数 kept by paragraph through
// the same edits.
#include "base/TextCodec.h"
#include "novelui/ChapterStatusLine.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>
#include <functional>
#include <memory>

namespace
{

// The lines the box shows once it has laid out every paragraph itself.
int BoxLines(QPlainTextEdit* box)
{
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(box->document()->documentLayout());
    int lines = 0;
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
        layout->blockBoundingRect(block); // lays the paragraph out unless the box has
        lines += block.layout()->lineCount();
    }
    return lines;
}

QString Paragraphs(int count, int length, const QString& pattern)
{
    QString paragraph;
    while (paragraph.size() < length)
        paragraph += pattern;
    paragraph.truncate(length);
    QStringList paragraphs;
    for (int i = 0; i < count; ++i)
        paragraphs << paragraph;
    return paragraphs.join(u'\n');
}

const QString kChinese =
    QStringLiteral("夜色渐深，长街上只剩下零星的灯火。他握紧手中的剑，望向远处的城楼。");

} // namespace

class TestChapterStatusLine : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void countsWrappedLinesAsTheBoxShows_data();
    void countsWrappedLinesAsTheBoxShows();
    void editsAreCountedAtOnce();
    void newWidthOrFontCountsAgain();
    void longTextIsCountedInSlices();
    void editsWhileCountingAreCounted();
    void manyEditedPlacesAreCounted();

private:
    // Waits for the figure and compares it and the 字数 with the box's own count.
    void CheckFigure();

    std::unique_ptr<QPlainTextEdit> m_box;
    std::unique_ptr<CChapterStatusLine> m_status;
};

void TestChapterStatusLine::init()
{
    m_box = std::make_unique<QPlainTextEdit>();
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    font.setPixelSize(16);
    m_box->setFont(font);
    m_box->resize(500, 400);
    m_box->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
    m_status = std::make_unique<CChapterStatusLine>(m_box.get(), nullptr);
    m_status->SetPauseMs(10);
}

void TestChapterStatusLine::cleanup()
{
    m_status.reset();
    m_box.reset();
}

void TestChapterStatusLine::CheckFigure()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_status->text().contains(u'…'), 60000);
    QCOMPARE(m_status->text(),
             CChapterStatusLine::Format(BoxLines(m_box.get()),
                                        TextCodec::FileByteCount(m_box->toPlainText())));
    // The 字数 kept by paragraph follows the same edits.
    for (const auto rule : {WordCount::Rule::NonBlank, WordCount::Rule::Words})
        QCOMPARE(m_status->Words(rule), WordCount::Count(m_box->toPlainText(), rule));
}

void TestChapterStatusLine::countsWrappedLinesAsTheBoxShows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("atLeast");
    // Most paragraphs of a long chapter are below the part the box has laid out.
    QTest::newRow("200 paragraphs of 300 characters") << Paragraphs(200, 300, kChinese) << 1000;
    QTest::newRow("Latin words among Chinese")
        << Paragraphs(40, 400, QStringLiteral("他说 extraordinarily long words break 然后")) << 200;
    QTest::newRow("line separators inside a paragraph")
        << QStringLiteral("第一行\u2028第二行\u2028") + Paragraphs(1, 200, kChinese) << 6;
    QTest::newRow("tabs") << Paragraphs(20, 120, QStringLiteral("\t章节\t")) << 40;
    QTest::newRow("empty text") << QString() << 1;
    QTest::newRow("empty paragraphs at the end") << QStringLiteral("a\n\n") << 3;
}

void TestChapterStatusLine::countsWrappedLinesAsTheBoxShows()
{
    QFETCH(QString, text);
    QFETCH(int, atLeast);
    m_box->setPlainText(text);
    m_status->UpdateStatusLine();
    CheckFigure();
    QVERIFY(BoxLines(m_box.get()) >= atLeast);
}

void TestChapterStatusLine::editsAreCountedAtOnce()
{
    m_box->setPlainText(Paragraphs(400, 300, kChinese));
    m_status->UpdateStatusLine();
    CheckFigure();

    // Each edit touches a paragraph or two of a long text: counted before UpdateStatusLine
    // returns, without waiting for slices.
    const auto edit = [this](const std::function<void(QTextCursor&)>& change) {
        QTextCursor cursor(m_box->document()->findBlockByNumber(200));
        change(cursor);
        m_status->UpdateStatusLine();
        QVERIFY(!m_status->Counting());
        CheckFigure();
    };
    edit([](QTextCursor& c) { c.insertText(Paragraphs(1, 900, kChinese)); });
    edit([](QTextCursor& c) {
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 150);
        c.insertBlock();
    });
    edit([](QTextCursor& c) { c.deletePreviousChar(); });
    edit([](QTextCursor& c) {
        c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 3);
        c.removeSelectedText();
    });
    edit([](QTextCursor& c) { c.insertText(QStringLiteral("新的一段\u2028")); });
    m_box->undo();
    m_status->UpdateStatusLine();
    CheckFigure();
}

void TestChapterStatusLine::newWidthOrFontCountsAgain()
{
    m_box->setPlainText(Paragraphs(60, 200, kChinese));
    m_status->UpdateStatusLine();
    CheckFigure();
    const QString narrow = m_status->text();

    // Without a call: the status line follows a new width and a new font by itself.
    m_box->resize(900, 400);
    QTRY_VERIFY(m_status->text() != narrow);
    CheckFigure();
    const QString wide = m_status->text();
    QFont bigger = m_box->font();
    bigger.setPixelSize(30);
    m_box->setFont(bigger);
    QTRY_VERIFY(m_status->text() != wide);
    CheckFigure();

    // A page put in the background has no width for a while; coming back, nothing is recounted.
    const QString shown = m_status->text();
    const QSize size = m_box->size();
    m_box->resize(0, 0);
    m_status->UpdateStatusLine();
    m_box->resize(size);
    m_status->UpdateStatusLine();
    QVERIFY(!m_status->Counting());
    QCOMPARE(m_status->text(), shown);
}

void TestChapterStatusLine::longTextIsCountedInSlices()
{
    m_box->setPlainText(QStringLiteral("短"));
    m_status->UpdateStatusLine();
    QCOMPARE(m_status->text(), CChapterStatusLine::Format(1, 2));

    const QString text = Paragraphs(2000, 200, kChinese);
    m_box->setPlainText(text);
    m_status->UpdateStatusLine();
    // The figure of the text shown before is gone at once; the new one follows.
    QCOMPARE(m_status->text(), CChapterStatusLine::Format(-1, TextCodec::FileByteCount(text)));
    QVERIFY(m_status->Counting());
    // The program goes on with other work while the count goes on.
    bool ranWhileCounting = false;
    QTimer::singleShot(0, this, [&] { ranWhileCounting = m_status->Counting(); });
    CheckFigure();
    QVERIFY(ranWhileCounting);
}

void TestChapterStatusLine::editsWhileCountingAreCounted()
{
    m_box->setPlainText(Paragraphs(4000, 200, kChinese));
    m_status->UpdateStatusLine();
    // Once the count has passed the first hundred paragraphs (it keeps each paragraph's figure
    // on the paragraph), the text changes before, at and after the place it has reached.
    QTRY_VERIFY(m_box->document()->findBlockByNumber(100).userData());
    QVERIFY(m_status->Counting());
    QTextCursor cursor(m_box->document()->findBlockByNumber(3));
    cursor.insertText(Paragraphs(1, 700, kChinese));
    cursor.setPosition(m_box->document()->findBlockByNumber(10).position());
    cursor.setPosition(m_box->document()->findBlockByNumber(60).position(),
                       QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\n") + Paragraphs(3, 500, kChinese));
    m_status->UpdateStatusLine();
    CheckFigure();
}

void TestChapterStatusLine::manyEditedPlacesAreCounted()
{
    m_box->setPlainText(Paragraphs(300, 100, kChinese));
    m_status->UpdateStatusLine();
    CheckFigure();
    // More places than the status line keeps track of one by one.
    for (int i = 0; i < 100; ++i) {
        QTextCursor cursor(m_box->document()->findBlockByNumber(i * 3));
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 50);
        cursor.insertText(i % 2 ? QStringLiteral("\n") : Paragraphs(1, 80, kChinese));
    }
    m_status->UpdateStatusLine();
    CheckFigure();
}

QTEST_MAIN(TestChapterStatusLine)
#include "tst_chapterstatusline.moc"
