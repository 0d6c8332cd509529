// Chinese punctuation while typing, in a real QPlainTextEdit and through a real editor page:
// keys and input-method commits with the aids switched on or off, the resulting text and caret,
// undo after each automatic change, and the aids' settings file.
#include "novel/ChinesePunctuation.h"
#include "novel/NovelStore.h"
#include "novel/WritingAid.h"
#include "novel/WritingAidSettings.h"
#include "novelui/NotesDlg.h"
#include "novelui/NovelEditPage.h"
#include "novelui/NovelWorkspace.h"
#include "novelui/PunctuationTyping.h"
#include "support/MessageBoxAnswerer.h"
#include "support/RecordingPageHost.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

namespace
{

// "p", "w" and "i" turn on 成对标点, 中文标点 and 段首缩进.
WritingAidSettings Switches(const QString& on)
{
    // All three switches are set outright, so a letter that is absent means off whatever the
    // defaults are. The order of the letters does not matter, and an empty string turns everything
    // off.
    WritingAidSettings settings;
    settings.pairs = on.contains(u'p');
    settings.width = on.contains(u'w');
    settings.indent = on.contains(u'i');
    return settings;
}

// The box's text with "|" where the caret stands.
QString WithCaret(const QPlainTextEdit& box)
{
    // A paragraph break takes one position in the document and one character in toPlainText, so
    // the caret's position can be used as an index into the string.
    QString text = box.toPlainText();
    text.insert(box.textCursor().position(), u'|');
    return text;
}

// The reverse of WithCaret. The text must contain a bar, and the first one marks the caret: "他|"
// gives the text 他 with the caret at 1.
void SetWithCaret(QPlainTextEdit& box, const QString& text)
{
    const qsizetype caret = text.indexOf(u'|');
    // Setting the whole text also clears the undo history, so a test that undoes meets only what
    // was typed afterwards.
    box.setPlainText(QString(text).remove(caret, 1));
    // textCursor returns a copy; moving it has no effect on the box until it is set back.
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(int(caret));
    box.setTextCursor(cursor);
}

// Delivers the text as one input-method event. sendEvent returns only after the box has handled
// it, so the result can be read at once.
void Commit(QWidget* box, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

// Types keys one by one: ASCII as key presses, "\b" as Backspace, "\n" as Enter, and anything
// else as an input method commits it (QTest cannot press a Chinese key).
void TypeKeys(QWidget* box, const QString& keys)
{
    // Goes by UTF-16 units, so keys must hold only characters that fit in one. That is why 𠀀,
    // which takes two, appears in a start text and not among the keys.
    for (QChar key : keys) {
        if (key == u'\b')
            QTest::keyClick(box, Qt::Key_Backspace);
        else if (key == u'\n')
            QTest::keyClick(box, Qt::Key_Return);
        else if (key.unicode() < 0x80)
            QTest::keyClick(box, key.toLatin1());
        else
            Commit(box, QString(key));
    }
}

// A plain text box with the typing aid attached and no editor page around it, so the table tests
// see the aid alone.
struct TypingBox {
    QPlainTextEdit box;
    // Must stay below box: members are initialised in the order they are declared, and this one
    // needs the finished box.
    CPunctuationTyping* typing = new CPunctuationTyping(&box);

    explicit TypingBox(const QString& switches) { typing->SetSettings(Switches(switches)); }
};

} // namespace

// The first tests drive a bare TypingBox and compare text, caret and undo steps from tables. Those
// after them cover the settings file and CWritingAid, which stores the switches and signals
// changes, and the last ones show that real editor and notes boxes follow it.
class TestPunctuationTyping : public QObject
{
    Q_OBJECT
private slots:
    void typing_data();
    void typing();
    void inputMethodCommits_data();
    void inputMethodCommits();
    void composingContinuesAfterCommit();
    void undoLeavesWhatWasTyped_data();
    void undoLeavesWhatWasTyped();
    void typingAfterChangeIsItsOwnStep();
    void readOnlyBoxUntouched();
    void settingsFile_data();
    void settingsFile();
    void settingsWriteFailure();
    void editorPageFollowsSwitches();
    void toolsMenuSwitchesEveryBox();
    void toolsMenuTellsWhenNotStored();
};

// start and expected carry the caret as a bar. Each row gets a new box, so none depends on the one
// before.
void TestPunctuationTyping::typing_data()
{
    QTest::addColumn<QString>("switches");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    // Three rows for each pair the program knows, so a pair added to the table is tested without
    // touching this file. For 《 they are: 他 becomes 他《|》; typing 《书》 in full leaves one closing
    // mark; Backspace in the empty pair takes both marks.
    for (const ChinesePunctuation::Pair& pair : ChinesePunctuation::Pairs()) {
        const QString open(pair.open);
        const QString close(pair.close);
        QTest::addRow("pair %s", qPrintable(open))
            << "p"
            << "他|" << open << QStringLiteral("他%1|%2").arg(open, close);
        QTest::addRow("pair %s typed through", qPrintable(open))
            << "p"
            << "|" << open + QStringLiteral("书") + close
            << open + QStringLiteral("书") + close + u'|';
        QTest::addRow("pair %s removed by backspace", qPrintable(open))
            << "p" << QStringLiteral("他%1|%2").arg(open, close) << "\b"
            << "他|";
    }
    // The closing mark already stands right of the caret, so typing it moves the caret from 2 to 3
    // and leaves the text as it is.
    QTest::newRow("closing steps over its twin") << "p"
                                                 << "《书|》"
                                                 << "》"
                                                 << "《书》|";
    // Nothing stands to the right that could be stepped over, so the mark is inserted.
    QTest::newRow("closing without a twin is written") << "p"
                                                       << "书|"
                                                       << "》"
                                                       << "书》|";
    // Only an empty pair goes as a whole; here Backspace takes 好 and leaves both quotes.
    QTest::newRow("backspace in a filled pair") << "p"
                                                << "“好|”"
                                                << "\b"
                                                << "“|”";
    QTest::newRow("backspace elsewhere") << "p"
                                         << "好|”"
                                         << "\b"
                                         << "|”";

    // From the second mark on, the character before the caret is a mark that was just changed, not
    // a han character, and the next one must change all the same.
    QTest::newRow("each mark after han") << "w"
                                         << "好|"
                                         << ",.!?:;"
                                         << "好，。！？：；|";
    // This han character takes two UTF-16 units, so looking only at the one unit before the caret
    // would not recognise it.
    QTest::newRow("after han beyond the first plane") << "w"
                                                      << "𠀀|"
                                                      << ","
                                                      << "𠀀，|";
    // Only the text around the caret is read, however long the paragraph.
    QTest::newRow("paragraph longer than what is read")
        << "pw" << QString(20000, u'好') + u'|' << ",\""
        << QString(20000, u'好') + QStringLiteral("，“|”");
    // What follows the caret does not matter; the comma changes because of 好 before it.
    QTest::newRow("mark inside a paragraph") << "w"
                                             << "你好|世界"
                                             << ","
                                             << "你好，|世界";
    // The dots pass through three states: 。 after the first, two plain dots after the second, and
    // …… after the third. The two rows below stop on the way.
    QTest::newRow("ellipsis dot by dot") << "w"
                                         << "他说|"
                                         << "..."
                                         << "他说……|";
    // The second dot turns the 。 made from the first back into a plain one, as an ellipsis may be
    // coming.
    QTest::newRow("two dots wait") << "w"
                                   << "他说|"
                                   << ".."
                                   << "他说..|";
    QTest::newRow("full stop then more") << "w"
                                         << "他说|"
                                         << ".他"
                                         << "他说。他|";
    QTest::newRow("dash") << "w"
                          << "他|"
                          << "--"
                          << "他——|";
    // The opening mark changes after 他, and the closing one after 笑.
    QTest::newRow("parentheses") << "w"
                                 << "他|"
                                 << "(笑)"
                                 << "他（笑）|";
    // At the start of a paragraph nothing shows yet whether the text will be Chinese, so the
    // opening mark waits; the closing one after 笑 changes both.
    QTest::newRow("opening parenthesis at the start follows the closing one") << "w"
                                                                              << "|"
                                                                              << "(笑)"
                                                                              << "（笑）|";
    // The same key gives both quotes: after the colon it opens, and after 好, with a quote open, it
    // closes.
    QTest::newRow("quotes by position") << "w"
                                        << "他说：|"
                                        << "\"你好\""
                                        << "他说：“你好”|";
    // Single quotes are told apart in the same way, and the double quote still open before them
    // must not confuse this.
    QTest::newRow("single quotes inside") << "w"
                                          << "“他说|"
                                          << "'好'"
                                          << "“他说‘好’|";
    // Covers the apostrophe in don't, the decimal point and the thousands comma, besides marks
    // after Latin words.
    QTest::newRow("latin text") << "w"
                                << "|"
                                << "Hello, world. (ok) don't 3.14 1,000!"
                                << "Hello, world. (ok) don't 3.14 1,000!|";
    // The nearest character decides: the comma follows t, so it stays as typed although the
    // paragraph began in Chinese.
    QTest::newRow("latin after chinese") << "w"
                                         << "我用|"
                                         << "Qt, ok."
                                         << "我用Qt, ok.|";
    // The digits are surrounded by Chinese, but each point and comma comes right after a digit and
    // stays.
    QTest::newRow("numbers") << "w"
                             << "约|"
                             << "3.14米1,000元"
                             << "约3.14米1,000元|";
    // The question mark and the semicolon belong to the address and stay, even though 访问 stands
    // before it.
    QTest::newRow("www address") << "w"
                                 << "访问|"
                                 << "www.example.com/a?b=1;"
                                 << "访问www.example.com/a?b=1;|";
    QTest::newRow("https address") << "w"
                                   << "网址：|"
                                   << "https://a.b/c?x=1"
                                   << "网址：https://a.b/c?x=1|";

    // Both switches work together: the first quote becomes “ and brings its ”, and the second
    // steps over that ” instead of adding another.
    QTest::newRow("quote pairs and steps over") << "pw"
                                                << "他说：|"
                                                << "\"你好\""
                                                << "他说：“你好”|";
    QTest::newRow("quote pair left open") << "pw"
                                          << "他说：|"
                                          << "\""
                                          << "他说：“|”";
    QTest::newRow("parenthesis pair") << "pw"
                                      << "他|"
                                      << "("
                                      << "他（|）";
    // The straight parenthesis is first read as ）, which then matches the mark right of the caret.
    QTest::newRow("parenthesis steps over") << "pw"
                                            << "他（笑|）"
                                            << ")"
                                            << "他（笑）|";
    // With the width switch off the parenthesis stays straight, and straight parentheses are not
    // among the pairs.
    QTest::newRow("straight parentheses are no pair") << "p"
                                                      << "他|"
                                                      << "("
                                                      << "他(|";

    // The indent is two full-width spaces, and the caret ends behind them.
    QTest::newRow("enter indents") << "i"
                                   << "第一段|"
                                   << "\n"
                                   << "第一段\n　　|";
    QTest::newRow("enter splits a paragraph") << "i"
                                              << "第一|段"
                                              << "\n"
                                              << "第一\n　　|段";
    // The text moved to the new paragraph already begins with the indent, so none is added and the
    // caret stays in front of it.
    QTest::newRow("enter before an indent") << "i"
                                            << "甲|　　乙"
                                            << "\n"
                                            << "甲\n|　　乙";
    QTest::newRow("indent then typing") << "i"
                                        << "甲|"
                                        << "\n乙"
                                        << "甲\n　　乙|";

    // Takes in every kind of trigger at once: a comma, a quote, a parenthesis, a title mark, dots,
    // dashes and Enter, all left as typed.
    QTest::newRow("all off") << ""
                             << "你好|"
                             << ",\"(《..--\n"
                             << "你好,\"(《..--\n|";
    QTest::newRow("all off, backspace") << ""
                                        << "《|》"
                                        << "\b"
                                        << "|》";
    // Even with all switches on, the first paragraph gets no indent, as only Enter adds one.
    QTest::newRow("all on, plain han") << "pwi"
                                       << "|"
                                       << "你好世界"
                                       << "你好世界|";
}

void TestPunctuationTyping::typing()
{
    QFETCH(QString, switches);
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, expected);

    TypingBox typing(switches);
    SetWithCaret(typing.box, start);
    TypeKeys(&typing.box, keys);
    QCOMPARE(WithCaret(typing.box), expected);
}

// Each string in commits is sent as one event, so a mark may arrive in the middle or at the end of
// a longer text and not as a key of its own.
void TestPunctuationTyping::inputMethodCommits_data()
{
    QTest::addColumn<QString>("switches");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("commits");
    QTest::addColumn<QString>("expected");

    QTest::newRow("comma in a commit") << "w"
                                       << "|" << QStringList{"你好,"} << "你好，|";
    QTest::newRow("quote in a commit") << "w"
                                       << "|" << QStringList{"他说\""} << "他说“|";
    QTest::newRow("quote pair in a commit") << "pw"
                                            << "|" << QStringList{"他说\""} << "他说“|”";
    QTest::newRow("title mark") << "p"
                                << "|" << QStringList{"《"} << "《|》";
    QTest::newRow("title then its closing") << "p"
                                            << "|" << QStringList{"《", "书", "》"} << "《书》|";
    // One event holds both quotes. The pair opened by the first must be closed by the second,
    // without a spare ” behind it.
    QTest::newRow("quoted sentence in one commit")
        << "pw"
        << "|" << QStringList{"他说：\"你好\""} << "他说：“你好”|";
    QTest::newRow("ellipsis in one commit") << "w"
                                            << "好|" << QStringList{"..."} << "好……|";
    // The first commit turns into 。 and the second adds two dots to it; the ellipsis must still be
    // recognised across the two events.
    QTest::newRow("ellipsis over two commits") << "w"
                                               << "好|" << QStringList{".", ".."} << "好……|";
    // Marks that are already full width pass through unchanged.
    QTest::newRow("chinese marks an input method made")
        << "w"
        << "|" << QStringList{"你好，世界。"} << "你好，世界。|";
    // The commit starts right after 他, but its marks follow Latin letters and digits, so they
    // stay.
    QTest::newRow("latin commit") << "w"
                                  << "他|" << QStringList{"Hello, world. 3.14"}
                                  << "他Hello, world. 3.14|";
    QTest::newRow("exclamation") << "w"
                                 << "你好|" << QStringList{"!"} << "你好！|";
    QTest::newRow("all off") << ""
                             << "|" << QStringList{"他说\"", "《"} << "他说\"《|";
}

void TestPunctuationTyping::inputMethodCommits()
{
    QFETCH(QString, switches);
    QFETCH(QString, start);
    QFETCH(QStringList, commits);
    QFETCH(QString, expected);

    TypingBox typing(switches);
    SetWithCaret(typing.box, start);
    for (const QString& text : commits)
        Commit(&typing.box, text);
    QCOMPARE(WithCaret(typing.box), expected);
}

void TestPunctuationTyping::composingContinuesAfterCommit()
{
    // An input method commits a string and starts composing the next one in the same event; the
    // composition shows after the committed text and never enters the document.
    TypingBox typing("pw");
    typing.box.show();
    // The event's own text, ni, is the composition; the commit string set below is what enters the
    // document.
    QInputMethodEvent event(QStringLiteral("ni"), {});
    event.setCommitString(QStringLiteral("他说\""));
    QCoreApplication::sendEvent(&typing.box, &event);
    // The quote was changed and paired, and ni is missing from the text, as toPlainText leaves out
    // what is still being composed.
    QCOMPARE(WithCaret(typing.box), QStringLiteral("他说“|”"));
    QCOMPARE(typing.box.textCursor().block().layout()->preeditAreaText(), QStringLiteral("ni"));
    // Choosing the character ends the composition: 你 lands inside the pair and the pre-edit text
    // is gone.
    Commit(&typing.box, QStringLiteral("你"));
    QCOMPARE(WithCaret(typing.box), QStringLiteral("他说“你|”"));
    QVERIFY(typing.box.textCursor().block().layout()->preeditAreaText().isEmpty());
}

// With committed set, the keys go in as one input-method event, otherwise one by one. changed is
// the text after the automatic change, typed the text after one undo.
void TestPunctuationTyping::undoLeavesWhatWasTyped_data()
{
    QTest::addColumn<QString>("switches");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("committed");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QString>("typed");

    QTest::newRow("full stop") << "w"
                               << "你好." << false << "你好。"
                               << "你好.";
    QTest::newRow("full stop committed") << "w"
                                         << "你好." << true << "你好。"
                                         << "你好.";
    QTest::newRow("ellipsis") << "w"
                              << "他说..." << false << "他说……"
                              << "他说...";
    QTest::newRow("dash") << "w"
                          << "他--" << false << "他——"
                          << "他--";
    QTest::newRow("quote") << "w"
                           << "他说\"" << false << "他说“"
                           << "他说\"";
    // Closing changed both parentheses, so one undo must bring both back.
    QTest::newRow("closing parenthesis and its opening one") << "w"
                                                             << "(笑)" << false << "（笑）"
                                                             << "(笑)";
    QTest::newRow("pair") << "p"
                          << "他《" << false << "他《》"
                          << "他《";
    QTest::newRow("pair committed") << "p"
                                    << "他《" << true << "他《》"
                                    << "他《";
    // The new shape of the quote and the added closing mark form one step, not two.
    QTest::newRow("quote and its pair") << "pw"
                                        << "他说\"" << false << "他说“”"
                                        << "他说\"";
    // The undo takes the indent but leaves the new paragraph the writer asked for.
    QTest::newRow("indent") << "i"
                            << "甲\n"
                            << false << "甲\n　　"
                            << "甲\n";
}

void TestPunctuationTyping::undoLeavesWhatWasTyped()
{
    QFETCH(QString, switches);
    QFETCH(QString, keys);
    QFETCH(bool, committed);
    QFETCH(QString, changed);
    QFETCH(QString, typed);

    TypingBox typing(switches);
    if (committed)
        Commit(&typing.box, keys);
    else
        TypeKeys(&typing.box, keys);
    QCOMPARE(typing.box.toPlainText(), changed);
    typing.box.undo();
    QCOMPARE(typing.box.toPlainText(), typed);
    // What was typed is a step of its own too, and goes whole.
    typing.box.undo();
    // Only the last character is looked at, so the check holds whether the step took one key or a
    // whole commit.
    QVERIFY2(!typing.box.toPlainText().endsWith(typed.back()),
             qPrintable(typing.box.toPlainText()));
}

void TestPunctuationTyping::typingAfterChangeIsItsOwnStep()
{
    // Pairs are off, so the steps below come from typing, the comma's change and the indent alone.
    TypingBox typing("wi");
    Commit(&typing.box, QStringLiteral("你好"));
    TypeKeys(&typing.box, QStringLiteral(","));
    Commit(&typing.box, QStringLiteral("世界"));
    Commit(&typing.box, QStringLiteral("再见"));
    TypeKeys(&typing.box, QStringLiteral("\n"));
    Commit(&typing.box, QStringLiteral("乙"));
    QCOMPARE(typing.box.toPlainText(), QStringLiteral("你好，世界再见\n　　乙"));
    // From the end backwards: 乙, the indent, Enter, 再见, 世界, the change of the comma, and last the
    // typed text 你好 with its comma. The two commits 世界 and 再见 come back separately, while the
    // plain comma goes together with the commit before it.
    const QStringList steps{QStringLiteral("你好，世界再见\n　　"),
                            QStringLiteral("你好，世界再见\n"),
                            QStringLiteral("你好，世界再见"),
                            QStringLiteral("你好，世界"),
                            QStringLiteral("你好，"),
                            QStringLiteral("你好,"),
                            QString()};
    for (const QString& step : steps) {
        typing.box.undo();
        QCOMPARE(typing.box.toPlainText(), step);
    }
}

void TestPunctuationTyping::readOnlyBoxUntouched()
{
    TypingBox typing("pwi");
    // The text goes in before the box is made read-only, with all aids on, so anything added later
    // could only come from the aid acting by itself.
    SetWithCaret(typing.box, QStringLiteral("你好|"));
    typing.box.setReadOnly(true);
    TypeKeys(&typing.box, QStringLiteral(",(\n"));
    QCOMPARE(typing.box.toPlainText(), QStringLiteral("你好"));
}

void TestPunctuationTyping::settingsFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("switches");

    // An empty array means that settingsFile writes no file at all.
    QTest::newRow("missing file") << QByteArray() << "";
    QTest::newRow("all on") << QByteArray("[PAIRS]\r\n1\r\n[WIDTH]\r\n1\r\n[INDENT]\r\n1\r\n")
                            << "pwi";
    // Plain LF line ends are read as well as CRLF.
    QTest::newRow("one on, lines in any order")
        << QByteArray("[INDENT]\n0\n[WIDTH]\n1\n[PAIRS]\n0\n") << "w";
    // Only the value 1 turns a switch on; a word, another number and an empty line all count as
    // off.
    QTest::newRow("bad values read as off")
        << QByteArray("[PAIRS]\r\nyes\r\n[WIDTH]\r\n2\r\n[INDENT]\r\n\r\n") << "";
    QTest::newRow("missing keys read as off") << QByteArray("[PAIRS]\r\n1\r\n") << "p";
    QTest::newRow("garbage") << QByteArray("\xff\xfe\x00[[\r\n\x01") << "";
}

void TestPunctuationTyping::settingsFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, switches);

    QTemporaryDir home;
    const QString folder = home.path() + u'/';
    QVERIFY(QDir().mkpath(folder + QStringLiteral("data")));
    const QString path = folder + QStringLiteral("data/writingaid.ini");
    if (!file.isEmpty())
        QVERIFY(TestFiles::Put(path, file));
    QCOMPARE(WritingAidSettings::Read(folder), Switches(switches));

    // Every combination goes round through the file.
    for (const char* on : {"", "p", "w", "i", "pw", "wi", "pi", "pwi"}) {
        // Each write goes over the file of the round before, so p followed by w also shows that a
        // switch turned off is stored as off.
        QVERIFY(Switches(on).Write(folder).ok);
        QCOMPARE(WritingAidSettings::Read(folder), Switches(on));
    }
}

void TestPunctuationTyping::settingsWriteFailure()
{
    // The switches still apply for this run when the file cannot be written, and the failure
    // goes back to the caller.
    QTemporaryDir home;
    // This folder does not exist, so the settings have nowhere to go and the write fails for any
    // user.
    const QString folder = home.path() + QStringLiteral("/missing/");
    CWritingAid aid(folder);
    QSignalSpy changed(&aid, &CWritingAid::changed);
    const FileResult written = aid.SetSettings(Switches("w"));
    QVERIFY(!written.ok);
    QVERIFY(!written.message.isEmpty());
    QCOMPARE(aid.Settings(), Switches("w"));
    // The signal is sent once even though storing failed, so the boxes that listen follow the new
    // switches.
    QCOMPARE(changed.count(), 1);
}

void TestPunctuationTyping::editorPageFollowsSwitches()
{
    QTemporaryDir home;
    const QString folder = home.path() + u'/';
    QVERIFY(QDir().mkpath(folder + QStringLiteral("data")));
    RecordingPageHost host;
    CNovelEditPage page(folder, &host, nullptr, nullptr);
    page.HandleCommand(QStringLiteral("new\t \t \t \t"));
    auto* text = page.findChild<QPlainTextEdit*>(QStringLiteral("chapterText"));
    QVERIFY(text);
    // The first key replaces whatever text the new chapter began with, so the comparisons need not
    // know it.
    text->selectAll();
    TypeKeys(text, QStringLiteral("你好,"));
    // There is no settings file yet, so everything is off and the comma stays plain.
    QCOMPARE(text->toPlainText(), QStringLiteral("你好,"));

    // Gives the object that the page for the same folder already follows, so changing it here
    // reaches the open editor.
    CWritingAid* aid = CWritingAid::ForFolder(folder);
    QVERIFY(aid->SetSettings(Switches("pw")).ok);
    TypeKeys(text, QStringLiteral("他说\""));
    // The comma typed earlier stays plain: a switch acts on later typing and does not go back over
    // the text.
    QCOMPARE(WithCaret(*text), QStringLiteral("你好,他说“|”"));
    QCOMPARE(WritingAidSettings::Read(folder), Switches("pw"));

    QVERIFY(aid->SetSettings(Switches("")).ok);
    TypeKeys(text, QStringLiteral(","));
    // Turning the aids off leaves the pair that was already made; only the new comma is kept as
    // typed.
    QCOMPARE(WithCaret(*text), QStringLiteral("你好,他说“,|”"));
}

void TestPunctuationTyping::toolsMenuSwitchesEveryBox()
{
    QTemporaryDir home;
    const QString folder = home.path() + u'/';
    const QString id = QStringLiteral("2014-5-3-9-7-21-1");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("data")));
    // The notebook opened below belongs to this novel, so its files have to exist first.
    QVERIFY(CNovelStore(folder).CreateNovelFiles(id, {"玄幻奇幻", id}, {"", "", "", "", "", ""}));
    RecordingPageHost host;
    CNovelWorkspace workspace(folder, &host.window);
    QVERIFY(workspace.Notes().ShowNotebook(id, Notebook::Story, host.window.font()));
    QPlainTextEdit* notes = workspace.Notes().Window(Notebook::Story)->Editor();
    CNovelEditPage page(folder, &host, &workspace.Notes(), nullptr);
    page.HandleCommand(QStringLiteral("new\t \t \t \t"));
    auto* chapter = page.findChild<QPlainTextEdit*>(QStringLiteral("chapterText"));

    QMenu menu;
    workspace.AddToolsEntries(&menu, &host);
    auto* aids = menu.findChild<QMenu*>(QStringLiteral("writingAid"));
    QVERIFY(aids);
    QCOMPARE(aids->menuAction()->text(), QStringLiteral("写作助手"));
    QStringList texts;
    for (const QAction* action : aids->actions()) {
        texts << action->text();
        QVERIFY(action->isCheckable());
        // No settings file exists, so every switch starts off.
        QVERIFY(!action->isChecked());
    }
    // The order matters below, where the entries are taken by position: 0 for pairs, 1 for width,
    // 2 for indent.
    QCOMPARE(texts, (QStringList{"成对标点", "中文标点", "段首缩进"}));

    aids->actions().at(1)->trigger();
    aids->actions().at(2)->trigger();
    QCOMPARE(WritingAidSettings::Read(folder), Switches("wi"));
    // The notes window and the chapter editor are made apart from each other, yet both must follow
    // the one set of switches.
    for (QPlainTextEdit* box : {notes, chapter}) {
        SetWithCaret(*box, QStringLiteral("你好|"));
        TypeKeys(box, QStringLiteral(",\n"));
        QCOMPARE(WithCaret(*box), QStringLiteral("你好，\n　　|"));
    }

    // A menu made later shows the switches as they are, and follows changes made elsewhere.
    QMenu later;
    workspace.AddToolsEntries(&later, &host);
    const QList<QAction*> shown = later.findChild<QMenu*>(QStringLiteral("writingAid"))->actions();
    QCOMPARE(shown.at(1)->isChecked(), true);
    // Triggered in the first menu and read in the second: the tick there has to change without
    // that menu being used or made again.
    aids->actions().at(1)->trigger();
    QCOMPARE(shown.at(1)->isChecked(), false);
    // Only the width switch went off; the indent stays on in the file.
    QCOMPARE(WritingAidSettings::Read(folder), Switches("i"));
    SetWithCaret(*notes, QStringLiteral("你好|"));
    TypeKeys(notes, QStringLiteral(","));
    QCOMPARE(WithCaret(*notes), QStringLiteral("你好,|"));
}

void TestPunctuationTyping::toolsMenuTellsWhenNotStored()
{
    // No data folder to write into: the writer is told, and the switch holds for this run.
    QTemporaryDir home;
    // Unlike in the other tests no data folder is made here, which is what makes storing fail.
    const QString folder = home.path() + u'/';
    RecordingPageHost host;
    CNovelWorkspace workspace(folder, &host.window);
    QMenu menu;
    workspace.AddToolsEntries(&menu, &host);
    // Set up before the switch is triggered, because the message is expected by the time trigger()
    // returns.
    MessageBoxAnswerer answerer;
    menu.findChild<QMenu*>(QStringLiteral("writingAid"))->actions().at(0)->trigger();
    QCOMPARE(answerer.texts.size(), 1);
    QVERIFY2(answerer.texts.at(0).contains(QStringLiteral("写作助手")),
             qPrintable(answerer.texts.at(0)));
    // Read from the shared object and not from the file, since nothing could be stored.
    QCOMPARE(CWritingAid::ForFolder(folder)->Settings(), Switches("p"));
}

QTEST_MAIN(TestPunctuationTyping)
#include "tst_punctuationtyping.moc"
