// Reading themes and typewriter scrolling on real text boxes: the editor page's chapter text and
// a notes window follow the tab strip's menu at once, the controls around them keep their look,
// and the caret's line stays in the middle while typing and moving.

#include "controls/TextTheme.h"
#include "novel/NovelStore.h"
#include "novel/ReadingMode.h"
#include "novelui/NotesDlg.h"
#include "novelui/NovelEditPage.h"
#include "novelui/NovelWorkspace.h"
#include "novelui/ReadingView.h"
#include "novelui/TypewriterScroll.h"
#include "support/MessageBoxAnswerer.h"
#include "support/RecordingPageHost.h"

#include <QDir>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using Theme = ReadingSettings::Theme;

namespace
{

const QString kNovelId = QStringLiteral("2014-5-3-9-7-21-1");

void Commit(QWidget* box, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

// Lines of Chinese as a writer types them: committed by an input method, Enter between.
void TypeLines(QPlainTextEdit* box, int count)
{
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(box, Qt::Key_Return);
        Commit(box, QStringLiteral("第%1行，他走进了院子。").arg(i));
    }
}

// How far the caret line's centre stands from the middle of the viewport, in lines.
double LinesFromMiddle(const QPlainTextEdit* box)
{
    const double centre = box->cursorRect().center().y();
    const double middle = box->viewport()->height() / 2.0;
    return qAbs(centre - middle) / box->cursorRect().height();
}

QString Describe(const QPlainTextEdit* box)
{
    return QStringLiteral("caret line at %1, viewport height %2, scroll %3 of %4")
        .arg(box->cursorRect().center().y())
        .arg(box->viewport()->height())
        .arg(box->verticalScrollBar()->value())
        .arg(box->verticalScrollBar()->maximum());
}

// The page as painted, with the text box blanked out: what the theme must leave alone.
QImage AroundBox(QWidget* page, QPlainTextEdit* box)
{
    QImage image = page->grab().toImage();
    QPainter painter(&image);
    const QRect boxRect(box->mapTo(page, QPoint(0, 0)), box->size());
    painter.fillRect(boxRect.adjusted(-2, -2, 2, 2), Qt::magenta);
    return image;
}

// A program folder with a novel whose notebooks are empty, and the workspace on it.
struct ReadingFixture {
    QTemporaryDir home;
    QString folder = home.path() + u'/';
    RecordingPageHost host;
    std::unique_ptr<CNovelWorkspace> workspace;

    bool Make()
    {
        if (!QDir().mkpath(folder + QStringLiteral("data")) ||
            !CNovelStore(folder).CreateNovelFiles(kNovelId, {"玄幻奇幻", kNovelId},
                                                  {"", "", "", "", "", ""}))
            return false;
        workspace = std::make_unique<CNovelWorkspace>(folder, &host.window);
        return true;
    }
};

} // namespace

class TestReadingView : public QObject
{
    Q_OBJECT
private slots:
    void menuRecoloursEveryBoxAtOnce();
    void menuTellsWhenNotStored();
    void caretShowsOnDarkBackground();
    void typewriterKeepsCaretLineInMiddle();
    void typewriterLeavesClickedTextWhereItIs();
    void typewriterOffScrollsAsBefore();
    void screenshotsInEachTheme();
};

void TestReadingView::menuRecoloursEveryBoxAtOnce()
{
    ReadingFixture fixture;
    QVERIFY(fixture.Make());
    CNovelWorkspace& workspace = *fixture.workspace;
    QVERIFY(workspace.Notes().ShowNotebook(kNovelId, Notebook::Story, fixture.host.window.font()));
    QPlainTextEdit* notes = workspace.Notes().Window(Notebook::Story)->Editor();
    CNovelEditPage page(fixture.folder, &fixture.host, &workspace.Notes(), nullptr);
    page.resize(900, 600);
    page.show();
    page.HandleCommand(QStringLiteral("new\t \t \t \t"));
    auto* chapter = page.findChild<QPlainTextEdit*>(QStringLiteral("chapterText"));
    QVERIFY(chapter);
    chapter->setPlainText(QStringLiteral("第一章\n他走进了院子。"));
    const QPalette lightPalette = chapter->palette();
    const QPalette lightNotes = notes->palette();
    const QImage lightAround = AroundBox(&page, chapter);

    QMenu menu;
    workspace.AddToolsEntries(&menu, &fixture.host);
    auto* reading = menu.findChild<QMenu*>(QStringLiteral("readingTheme"));
    QVERIFY(reading);
    QCOMPARE(reading->menuAction()->text(), QStringLiteral("阅读主题"));
    QList<QAction*> actions = reading->actions();
    actions.removeIf([](const QAction* action) { return action->isSeparator(); });
    QStringList texts;
    for (const QAction* action : actions) {
        texts << action->text();
        QVERIFY(action->isCheckable());
    }
    QCOMPARE(texts, (QStringList{"浅色", "深色", "护眼", "打字机模式"}));
    const auto checked = [&actions] {
        QString marks;
        for (const QAction* action : actions)
            marks += action->isChecked() ? u'x' : u'.';
        return marks;
    };
    QCOMPARE(checked(), QStringLiteral("x..."));

    for (Theme theme : {Theme::Dark, Theme::Green}) {
        actions.at(int(theme))->trigger();
        QCOMPARE(ReadingSettings::Read(fixture.folder).theme, theme);
        const TextTheme::Colours colours = *TextTheme::ColoursOf(theme);
        for (QPlainTextEdit* box : {chapter, notes}) {
            QCOMPARE(box->palette().color(QPalette::Base), colours.background);
            QCOMPARE(box->palette().color(QPalette::Text), colours.text);
            QCOMPARE(box->palette().color(QPalette::Highlight), colours.selection);
            QCOMPARE(box->palette().color(QPalette::HighlightedText), colours.selectedText);
            // What the writer sees: the viewport painted in the theme's background.
            const QImage shown = box->viewport()->grab().toImage();
            QCOMPARE(shown.pixelColor(shown.width() - 3, shown.height() - 3), colours.background);
        }
        // The page's own controls and background stay pixel for pixel as the skin paints them.
        QCOMPARE(AroundBox(&page, chapter), lightAround);
    }
    QCOMPARE(checked(), QStringLiteral("..x."));

    // 浅色 gives every box back exactly the colours it had.
    actions.at(int(Theme::Light))->trigger();
    QCOMPARE(chapter->palette(), lightPalette);
    QCOMPARE(notes->palette(), lightNotes);
    QCOMPARE(checked(), QStringLiteral("x..."));

    // A menu made later shows the settings as they are, and follows changes made elsewhere.
    actions.at(3)->trigger();
    QVERIFY(chapter->centerOnScroll() && notes->centerOnScroll());
    QMenu later;
    workspace.AddToolsEntries(&later, &fixture.host);
    QList<QAction*> shown = later.findChild<QMenu*>(QStringLiteral("readingTheme"))->actions();
    shown.removeIf([](const QAction* action) { return action->isSeparator(); });
    QVERIFY(shown.at(0)->isChecked() && shown.at(3)->isChecked());
    actions.at(int(Theme::Dark))->trigger();
    actions.at(3)->trigger();
    QVERIFY(shown.at(1)->isChecked() && !shown.at(0)->isChecked() && !shown.at(3)->isChecked());
    QVERIFY(!chapter->centerOnScroll() && !notes->centerOnScroll());
    QCOMPARE(ReadingSettings::Read(fixture.folder), (ReadingSettings{Theme::Dark, false}));

    // A box opened later starts in the theme chosen.
    QVERIFY(workspace.Notes().ShowNotebook(kNovelId, Notebook::Role, fixture.host.window.font()));
    QCOMPARE(workspace.Notes().Window(Notebook::Role)->Editor()->palette().color(QPalette::Base),
             TextTheme::ColoursOf(Theme::Dark)->background);
}

void TestReadingView::menuTellsWhenNotStored()
{
    // No data folder to write into: the writer is told, and the theme holds for this run.
    QTemporaryDir home;
    const QString folder = home.path() + u'/';
    RecordingPageHost host;
    CNovelWorkspace workspace(folder, &host.window);
    QMenu menu;
    workspace.AddToolsEntries(&menu, &host);
    MessageBoxAnswerer answerer;
    menu.findChild<QMenu*>(QStringLiteral("readingTheme"))->actions().at(1)->trigger();
    QCOMPARE(answerer.texts.size(), 1);
    QVERIFY2(answerer.texts.at(0).contains(QStringLiteral("阅读设置")),
             qPrintable(answerer.texts.at(0)));
    QCOMPARE(CReadingMode::ForFolder(folder)->Settings().theme, Theme::Dark);
}

void TestReadingView::caretShowsOnDarkBackground()
{
    // A caret drawn in the skin's black would vanish on the dark page; it must stand out as
    // text does, on one of its blinks.
    QPlainTextEdit box;
    CReadingView view(&box);
    view.Apply({Theme::Dark, false});
    box.resize(300, 200);
    box.show();
    box.activateWindow();
    box.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    const TextTheme::Colours dark = *TextTheme::ColoursOf(Theme::Dark);
    const QRect caret = box.cursorRect();
    const auto caretSeen = [&] {
        const QImage shown = box.viewport()->grab().toImage();
        for (int y = caret.top(); y <= caret.bottom(); ++y) {
            for (int x = caret.left(); x <= caret.right(); ++x) {
                if (TextTheme::ContrastRatio(shown.pixelColor(x, y), dark.background) >=
                    TextTheme::kTextContrast)
                    return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(caretSeen(), 3000);
}

void TestReadingView::typewriterKeepsCaretLineInMiddle()
{
    QPlainTextEdit box;
    box.resize(500, 400);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* typewriter = new CTypewriterScroll(&box);
    typewriter->SetOn(true);

    // Once a screenful is typed, every new line sits in the middle; so does the last line.
    const int screenful = box.viewport()->height() / box.fontMetrics().lineSpacing();
    TypeLines(&box, screenful);
    for (int i = 0; i < 40; ++i) {
        TypeLines(&box, 1);
        QVERIFY2(LinesFromMiddle(&box) <= 1.0, qPrintable(Describe(&box)));
    }
    QVERIFY(box.textCursor().atEnd());

    // Moving with the keys keeps it there too, wherever the caret lands.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> moves[] = {
        {Qt::Key_Up, Qt::NoModifier},       {Qt::Key_Up, Qt::NoModifier},
        {Qt::Key_PageUp, Qt::NoModifier},   {Qt::Key_Down, Qt::NoModifier},
        {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_Home, Qt::ControlModifier},
        {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_End, Qt::ControlModifier},
        {Qt::Key_Up, Qt::ShiftModifier},    {Qt::Key_Backspace, Qt::NoModifier},
    };
    for (const auto& [key, modifiers] : moves) {
        QTest::keyClick(&box, key, modifiers);
        // Above the first half screen the text cannot scroll further down.
        if (box.cursorRect().center().y() * 2 < box.viewport()->height() &&
            box.verticalScrollBar()->value() == 0)
            continue;
        QVERIFY2(LinesFromMiddle(&box) <= 1.0,
                 qPrintable(QStringLiteral("key %1: ").arg(key) + Describe(&box)));
    }

    // A long wrapped paragraph: the caret's own line, not the paragraph, is centred.
    QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
    Commit(&box, QString(400, QChar(u'字')));
    QVERIFY2(LinesFromMiddle(&box) <= 1.0, qPrintable(Describe(&box)));

    // A taller box centres again at its new middle.
    box.resize(500, 700);
    QTRY_VERIFY2(LinesFromMiddle(&box) <= 1.0, qPrintable(Describe(&box)));
}

void TestReadingView::typewriterLeavesClickedTextWhereItIs()
{
    QPlainTextEdit box;
    box.resize(500, 400);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    (new CTypewriterScroll(&box))->SetOn(true);
    TypeLines(&box, 60);
    const int scrolled = box.verticalScrollBar()->value();
    const QPoint nearTop(40, box.fontMetrics().lineSpacing() / 2 + 2);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, nearTop);
    QVERIFY(!box.textCursor().atEnd());
    QCOMPARE(box.verticalScrollBar()->value(), scrolled);
    // The next key brings the caret's line to the middle.
    QTest::keyClick(&box, Qt::Key_Right);
    QVERIFY2(LinesFromMiddle(&box) <= 1.0, qPrintable(Describe(&box)));
}

void TestReadingView::typewriterOffScrollsAsBefore()
{
    // A box whose switch was on and is off again scrolls exactly as a box that never had it.
    QPlainTextEdit plain;
    QPlainTextEdit switched;
    auto* typewriter = new CTypewriterScroll(&switched);
    for (QPlainTextEdit* box : {&plain, &switched}) {
        box->resize(500, 400);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box));
    }
    typewriter->SetOn(true);
    TypeLines(&switched, 5);
    typewriter->SetOn(false);
    QVERIFY(!switched.centerOnScroll());
    switched.clear();
    for (QPlainTextEdit* box : {&plain, &switched}) {
        TypeLines(box, 60);
        QTest::keyClick(box, Qt::Key_PageUp);
        QTest::keyClick(box, Qt::Key_Down);
    }
    QCOMPARE(switched.verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
    QCOMPARE(switched.verticalScrollBar()->value(), plain.verticalScrollBar()->value());
    QCOMPARE(switched.cursorRect(), plain.cursorRect());
    // The last line typed sits at the bottom, not in the middle.
    QTest::keyClick(&switched, Qt::Key_End, Qt::ControlModifier);
    QVERIFY2(switched.cursorRect().bottom() >
                 switched.viewport()->height() - 2 * switched.fontMetrics().lineSpacing(),
             qPrintable(Describe(&switched)));
}

void TestReadingView::screenshotsInEachTheme()
{
    // Pictures of an editor page in each theme, for a person to look at.
    const QString shots = qEnvironmentVariable("SCRIBORA_SCREENSHOT_DIR");
    if (shots.isEmpty())
        QSKIP("SCRIBORA_SCREENSHOT_DIR names no folder for the pictures");
    ReadingFixture fixture;
    QVERIFY(fixture.Make());
    CNovelEditPage page(fixture.folder, &fixture.host, &fixture.workspace->Notes(), nullptr);
    page.resize(1200, 800);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.HandleCommand(QStringLiteral("new\t \t \t \t"));
    auto* chapter = page.findChild<QPlainTextEdit*>(QStringLiteral("chapterText"));
    QString text = QStringLiteral("第一章 山门\n\n");
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral(
            "　　清晨的山雾还没有散尽，林远背着竹篓走上石阶。“师兄，今天还要去后山吗？”"
            "他回头问道。远处传来钟声，一下，又一下。\n");
    chapter->setPlainText(text);
    chapter->setFocus();
    QTextCursor cursor = chapter->textCursor();
    cursor.setPosition(40);
    cursor.setPosition(70, QTextCursor::KeepAnchor);
    chapter->setTextCursor(cursor);
    CReadingMode* mode = CReadingMode::ForFolder(fixture.folder);
    for (Theme theme : ReadingSettings::kThemes) {
        QVERIFY(mode->SetSettings({theme, false}).ok);
        QVERIFY(page.grab().save(shots + QStringLiteral("/theme-%1.png").arg(int(theme))));
    }
}

QTEST_MAIN(TestReadingView)
#include "tst_readingview.moc"
