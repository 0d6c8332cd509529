// The writing room on a real editor page: the writer's close refused with what remains until the
// target is reached (close box, Alt+F4's close event, Esc, F11), the phrase that always lets them
// out, targets reached by typing and by a clock the test sets, the page's text box back where it
// was, and the page's own work (count, journal, auto-save, Ctrl+S) going on while it is away.
#include "EditPageControls.h"
#include "NovelPageFixtures.h"
#include "base/TextCodec.h"
#include "novel/CrashJournal.h"
#include "novel/JournalKeeper.h"
#include "novel/RoomSettings.h"
#include "novel/SessionRecorder.h"
#include "novel/WritingLog.h"
#include "novelui/ChapterEditor.h"
#include "novelui/NovelEditPage.h"
#include "novelui/NovelWorkspace.h"
#include "novelui/RoomTargetDlg.h"
#include "novelui/WritingRoom.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace EditPageControls;

namespace
{

const QDateTime kNine{QDate(2026, 12, 17), QTime(9, 0, 0)};

// Typed as an input method commits Chinese text.
void Type(QWidget* box, const QString& text)
{
    if (auto* edit = qobject_cast<QPlainTextEdit*>(box))
        edit->moveCursor(QTextCursor::End);
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

RoomSettings Target(int words, int minutes)
{
    RoomSettings settings;
    settings.words = words;
    settings.minutes = minutes;
    return settings;
}

// How the page shows its text box; the same after a stay in the room.
struct BoxPlace {
    QWidget* parent;
    QRect geometry;
    bool visible;
    QFrame::Shape shape;
    Qt::ScrollBarPolicy bar;
    QList<QWidget*> order;
    bool operator==(const BoxPlace& other) const
    {
        return parent == other.parent && geometry == other.geometry && visible == other.visible &&
               shape == other.shape && bar == other.bar && order == other.order;
    }
};

BoxPlace PlaceOf(QPlainTextEdit* box)
{
    return {box->parentWidget(),
            box->geometry(),
            box->isVisible(),
            box->frameShape(),
            box->verticalScrollBarPolicy(),
            box->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)};
}

} // namespace

class TestWritingRoom : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void refusesWhileTargetUnmet_data();
    void refusesWhileTargetUnmet();
    void phraseLetsOutAtOnce();
    void targetMetByTyping();
    void targetMetByMinutes();
    void comesBackToFront();
    void boxGoesBackAsItWas();
    void pageWorksWhileBoxIsAway();
    void savesInsideRoom();
    void anotherChapterShownIsNotWriting();
    void sessionGoesIntoWritingLog();
    void entryPoints_data();
    void entryPoints();
    void pageGoingTakesBoxBack();

private:
    CWritingRoom* Enter(const RoomSettings& settings)
    {
        CWritingRoom* room = m_page->OpenWritingRoom(settings);
        // The room shares activation with the page it belongs to, so wait for the room itself.
        if (room && !QTest::qWaitFor([room] { return QApplication::activeWindow() == room; }))
            return nullptr;
        return room;
    }
    QString ChapterFile() const
    {
        return m_home + QStringLiteral("xsdata/") + m_page->NovelId() + QStringLiteral("/sec_") +
               m_page->Chapters()->CurrentId() + QStringLiteral(".ini");
    }

    QTemporaryDir* m_dir = nullptr;
    QString m_home;
    ListedPageHost* m_host = nullptr;
    CNovelEditPage* m_page = nullptr;
    QPlainTextEdit* m_box = nullptr;
    QDateTime m_now;
};

void TestWritingRoom::init()
{
    m_dir = new QTemporaryDir;
    m_home = m_dir->path() + u'/';
    QDir().mkpath(m_home + QStringLiteral("data"));
    m_host = new ListedPageHost(m_home);
    m_page = NovelPageWith(m_home, m_host, {QStringLiteral("第一章 雪夜")});
    QVERIFY(m_page);
    m_box = ChapterText(m_page);
    m_now = kNine;
    m_page->SetRoomClock([this] { return m_now; });
    QVERIFY(QTest::qWaitForWindowActive(m_page));
}

void TestWritingRoom::cleanup()
{
    delete m_page;
    m_page = nullptr;
    delete m_host;
    delete m_dir;
}

void TestWritingRoom::refusesWhileTargetUnmet_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << QStringLiteral("close");
    QTest::newRow("Alt+F4") << QStringLiteral("close event");
    QTest::newRow("Esc") << QStringLiteral("escape");
    QTest::newRow("F11") << QStringLiteral("f11");
}

void TestWritingRoom::refusesWhileTargetUnmet()
{
    QFETCH(QString, how);
    CWritingRoom* room = Enter(Target(10, 0));
    QVERIFY(room);
    QCOMPARE(m_box->window(), room);
    QVERIFY(room->isFullScreen());
    Type(m_box, QStringLiteral("天地玄黄"));
    QSignalSpy ended(m_page, &CNovelEditPage::writingRoomEnded);

    if (how == u"close") {
        QVERIFY(!room->close());
    } else if (how == u"close event") {
        // What the window manager sends for Alt+F4 and the title bar's close box.
        QCloseEvent event;
        QApplication::sendEvent(room, &event);
        QVERIFY(!event.isAccepted());
    } else if (how == u"escape") {
        QTest::keyClick(m_box, Qt::Key_Escape);
    } else {
        QTest::keyClick(m_box, Qt::Key_F11);
    }
    QCOMPARE(room->NoticeLabel()->text(), QStringLiteral("还差 6 字，写完再出来吧。"));
    QCOMPARE(room->ProgressLabel()->text(), QStringLiteral("已写 4 / 10 字"));
    QVERIFY(room->isVisible());
    QCOMPARE(m_box->window(), room);
    QCOMPARE(m_box->toPlainText(), QStringLiteral("第一章 雪夜文天地玄黄"));
    QCOMPARE(ended.count(), 0);
}

void TestWritingRoom::phraseLetsOutAtOnce()
{
    QPointer<CWritingRoom> room = Enter(Target(2000, 60));
    QVERIFY(room);
    QSignalSpy ended(m_page, &CNovelEditPage::writingRoomEnded);
    Type(m_box, QStringLiteral("一二三"));
    auto* phrase = room->findChild<QLineEdit*>(QStringLiteral("roomPhrase"));
    QVERIFY(phrase);
    phrase->setFocus();
    // Part of the phrase is not the phrase.
    Type(phrase, QStringLiteral("我要离开"));
    QVERIFY(room->isVisible());
    Type(phrase, QStringLiteral("小黑屋"));
    QVERIFY(!room || !room->isVisible());
    QCOMPARE(m_box->window(), m_page);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended[0][0].toDateTime(), kNine);
    QCOMPARE(ended[0][2].toLongLong(), 3);
    QTRY_VERIFY(!room);
    QVERIFY(!m_page->WritingRoom());
}

void TestWritingRoom::targetMetByTyping()
{
    QPointer<CWritingRoom> room = Enter(Target(5, 0));
    QVERIFY(room);
    QSignalSpy ended(m_page, &CNovelEditPage::writingRoomEnded);
    Type(m_box, QStringLiteral("风雪"));
    // Deleting counts against the target.
    QTest::keyClick(m_box, Qt::Key_Backspace);
    Type(m_box, QStringLiteral("夜归人来"));
    QTRY_COMPARE(room->ProgressLabel()->text(), QStringLiteral("已写 5 / 5 字"));
    QVERIFY(room->NoticeLabel()->text().startsWith(QStringLiteral("目标完成！")));
    // Reached, the room stays until the writer leaves.
    QVERIFY(room->isVisible());
    QTest::keyClick(m_box, Qt::Key_Escape);
    QVERIFY(!room || !room->isVisible());
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended[0][2].toLongLong(), 5);
    QCOMPARE(m_box->toPlainText(), QStringLiteral("第一章 雪夜文风夜归人来"));
}

void TestWritingRoom::targetMetByMinutes()
{
    QPointer<CWritingRoom> room = Enter(Target(0, 30));
    QVERIFY(room);
    QTest::keyClick(m_box, Qt::Key_Escape);
    QCOMPARE(room->NoticeLabel()->text(), QStringLiteral("还差 30 分钟，写完再出来吧。"));
    m_now = kNine.addSecs(29 * 60 + 30);
    QVERIFY(!room->close());
    QCOMPARE(room->NoticeLabel()->text(), QStringLiteral("还差 1 分钟，写完再出来吧。"));
    QCOMPARE(room->ProgressLabel()->text(), QStringLiteral("已写 0 字 · 剩 1 分钟"));
    // The room sees the time come without a key pressed.
    m_now = kNine.addSecs(30 * 60);
    QTRY_VERIFY(room->NoticeLabel()->text().startsWith(QStringLiteral("目标完成！")));
    QVERIFY(room->close());
    QCOMPARE(m_box->window(), m_page);
}

void TestWritingRoom::comesBackToFront()
{
    CWritingRoom* room = Enter(Target(10, 0));
    QVERIFY(room);
    // Switching to the page's window (as Alt+Tab does) brings the room back.
    m_page->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), room);
    // Another window of the program (a notebook, a dialog) stays in front.
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &other);
    // (Bounded: the room would come back within a tenth of this.)
    QVERIFY(!QTest::qWaitFor([&other] { return QApplication::activeWindow() != &other; }, 500));
    other.hide();
    // Reached, the room lets the writer go where they like.
    room->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), room);
    Type(m_box, QStringLiteral("一二三四五六七八九十"));
    room->UpdateProgress();
    m_page->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_page);
    QVERIFY(!QTest::qWaitFor([this] { return QApplication::activeWindow() != m_page; }, 500));
}

void TestWritingRoom::boxGoesBackAsItWas()
{
    const BoxPlace before = PlaceOf(m_box);
    const QRect status = StatusLine(m_page)->geometry();
    const QRect count = WordCountField(m_page)->geometry();
    QPointer<CWritingRoom> room = Enter(Target(1, 0));
    QVERIFY(room);
    // The column stands in the middle of the screen.
    const QWidget* column = m_box->parentWidget();
    QCOMPARE(column->mapTo(room, column->rect().center()).x(), room->rect().center().x());
    QVERIFY(column->width() < room->width());
    Type(m_box, QStringLiteral("好"));
    QTest::keyClick(m_box, Qt::Key_F11);
    QTRY_VERIFY(!room);
    QVERIFY(PlaceOf(m_box) == before);
    QCOMPARE(StatusLine(m_page)->geometry(), status);
    QCOMPARE(WordCountField(m_page)->geometry(), count);
    QTRY_VERIFY(m_box->hasFocus());
    // The page goes on laying the box out as before.
    m_page->resize(1000, 700);
    QCOMPARE(m_box->geometry(), QRect(260, 155, 1000 - 265, 700 - 182));
}

void TestWritingRoom::pageWorksWhileBoxIsAway()
{
    m_page->SetMinuteMs(2000);
    m_page->ArmAutoSave(1);
    m_page->Journal()->SetPauseMs(10);
    CWritingRoom* room = Enter(Target(1000, 0));
    QVERIFY(room);
    Type(m_box, QStringLiteral("北风卷地白草折"));
    // The page's unsaved mark, figures and the crash journal follow the typing.
    QVERIFY(m_page->PageTitle().startsWith(u'*'));
    QTRY_COMPARE(WordCountField(m_page)->ChapterCount(), qsizetype(13));
    const QString journalText = QStringLiteral("第一章 雪夜文北风卷地白草折");
    QTRY_VERIFY(!CCrashJournal(m_home).ReadAll().isEmpty());
    QCOMPARE(CCrashJournal(m_home).ReadAll().constFirst().text, journalText);
    // Auto-save writes the chapter while the writer is in the room.
    QTRY_COMPARE_WITH_TIMEOUT(m_page->EditCount(), 0, 5000);
    QVERIFY(TestFiles::Bytes(ChapterFile()).contains(TextCodec::Encode(journalText)));
    QVERIFY(room->isVisible());
}

void TestWritingRoom::savesInsideRoom()
{
    CWritingRoom* room = Enter(Target(1000, 0));
    QVERIFY(room);
    Type(m_box, QStringLiteral("胡天八月即飞雪"));
    QVERIFY(m_page->EditCount() > 0);
    QTest::keyClick(m_box, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_page->EditCount(), 0);
    QCOMPARE(TestFiles::Bytes(ChapterFile()),
             TextCodec::Encode(QStringLiteral("第一章 雪夜\r\n第一章 雪夜文胡天八月即飞雪")));
    QVERIFY(room->isVisible());
}

void TestWritingRoom::anotherChapterShownIsNotWriting()
{
    m_page->Chapters()->AddChapter();
    ChapterNameBox(m_page)->setText(QStringLiteral("第二章 长夜"));
    m_box->setPlainText(QStringLiteral("长夜漫漫无尽时，一灯如豆照书生。"));
    const QString second = m_page->Chapters()->CurrentId();
    QVERIFY(m_page->SaveNovel());
    ChapterList(m_page)->Select(0);
    QVERIFY(m_page->Chapters()->ChangeChapter());
    CWritingRoom* room = Enter(Target(10, 0));
    QVERIFY(room);
    Type(m_box, QStringLiteral("天地玄"));
    // A search hit in another chapter shows that chapter in the box.
    QVERIFY(m_page->Chapters()->ShowChapter(second));
    QTRY_COMPARE(room->findChild<QLabel*>(QStringLiteral("roomChapter"))->text(),
                 QStringLiteral("第二章 长夜"));
    QTRY_COMPARE(room->ProgressLabel()->text(), QStringLiteral("已写 3 / 10 字"));
    Type(m_box, QStringLiteral("黄"));
    room->UpdateProgress();
    QCOMPARE(room->Progress().Written(), qsizetype(4));
}

void TestWritingRoom::sessionGoesIntoWritingLog()
{
    CSessionRecorder* recorder = CSessionRecorder::ForFolder(m_home);
    // Typed on the page before entering: the editor's session.
    Type(m_box, QStringLiteral("甲乙"));
    CWritingRoom* room = Enter(Target(3, 0));
    QVERIFY(room);
    Type(m_box, QStringLiteral("丙丁戊"));
    QTest::keyClick(m_box, Qt::Key_Escape);
    QTRY_VERIFY(!m_page->WritingRoom());
    QVERIFY(recorder->End());
    CWritingLog::Contents log;
    QVERIFY(CWritingLog(m_home).Read(log));
    QList<QPair<QString, qint64>> sessions;
    for (const WritingSession& session : log.sessions) {
        QCOMPARE(session.novelId, m_page->NovelId());
        sessions.append({session.where, session.words});
    }
    QCOMPARE(sessions, (QList<QPair<QString, qint64>>{{QStringLiteral("编辑器"), 2},
                                                      {QStringLiteral("小黑屋"), 3}}));
}

void TestWritingRoom::entryPoints_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("F11 in the text") << QStringLiteral("f11");
    QTest::newRow("the text's menu") << QStringLiteral("text menu");
    QTest::newRow("the tab strip's menu") << QStringLiteral("tools menu");
}

void TestWritingRoom::entryPoints()
{
    QFETCH(QString, how);
    // The dialog offers what was chosen last time and remembers the new choice.
    RoomSettings last = Target(3000, 25);
    last.width = 30;
    QVERIFY(last.Write(m_home));
    RoomSettings offered;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<CRoomTargetDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer.stop();
        offered = dialog->Settings();
        dialog->findChild<QSpinBox*>(QStringLiteral("roomWords"))->setValue(800);
        dialog->findChild<QSpinBox*>(QStringLiteral("roomMinutes"))->setValue(0);
        dialog->accept();
    });
    answer.start(20);
    m_box->setFocus();
    if (how == u"f11") {
        QTest::keyClick(m_box, Qt::Key_F11);
    } else if (how == u"text menu") {
        QTimer::singleShot(50, this, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction* action : menu->actions()) {
                if (action->text().startsWith(QStringLiteral("进入小黑屋…")) && action->isEnabled())
                    action->trigger();
            }
            menu->close();
        });
        emit m_box->customContextMenuRequested(QPoint(5, 5));
    } else {
        CNovelWorkspace workspace(m_home, &m_host->window);
        m_host->editors = {m_page};
        QMenu menu;
        workspace.AddToolsEntries(&menu, m_host);
        auto* entry = menu.findChild<QAction*>(QStringLiteral("writingRoomEntry"));
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("进入小黑屋…"));
        entry->trigger();
    }
    QTRY_VERIFY(m_page->WritingRoom());
    QCOMPARE(offered, last);
    QCOMPARE(RoomSettings::Read(m_home).words, 800);
    QCOMPARE(m_page->WritingRoom()->Progress().RemainingWords(), qsizetype(800));
    QCOMPARE(m_box->window(), m_page->WritingRoom());
}

void TestWritingRoom::pageGoingTakesBoxBack()
{
    QPointer<CWritingRoom> room = Enter(Target(1000, 0));
    QVERIFY(room);
    Type(m_box, QStringLiteral("将军角弓不得控"));
    // The program hiding the page (its window closing) is never refused.
    m_page->hide();
    QTRY_VERIFY(!room);
    QCOMPARE(m_box->parentWidget(), m_page);
    // A page deleted with the room open takes its box back first (the sanitizer watches).
    m_page->show();
    QVERIFY(Enter(Target(1000, 0)));
    delete m_page;
    m_page = nullptr;
}

QTEST_MAIN(TestWritingRoom)
#include "tst_writingroom.moc"
