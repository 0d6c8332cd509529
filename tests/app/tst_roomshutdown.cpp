// The program asked to end (a termination signal, as the program wires it) while the writer is in
// the writing room of a real editor page in the real frame: the room never blocks it; unsaved
// text is asked about as on the page and kept in the crash journal, saved work lets the program
// close.
#include "app/MainFrame.h"
#include "app/PageManager.h"
#include "controls/ControlStyle.h"
#include "novel/CrashJournal.h"
#include "novel/JournalKeeper.h"
#include "novelui/NovelEditPage.h"
#include "novelui/NovelWorkspace.h"
#include "novelui/WritingRoom.h"
#include "platform/TerminationSignals.h"
#include "support/MessageBoxAnswerer.h"

#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

class TestRoomShutdown : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void terminationInRoom_data();
    void terminationInRoom();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_folder;
    CMainFrame* m_frame = nullptr;
    std::unique_ptr<CNovelWorkspace> m_workspace;
};

void TestRoomShutdown::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_folder = m_home->path() + u'/';
    QVERIFY(QDir(m_folder).mkpath(QStringLiteral("data")));
    FrameSettings settings =
        ReadFrameSettings(m_folder + QStringLiteral("data/gconfig.dat"), QSize(1600, 1000));
    settings.SetRect(QRect(100, 80, 1000, 700));
    m_frame = new CMainFrame(m_folder, settings, ControlStyle::Default());
    m_workspace = std::make_unique<CNovelWorkspace>(m_folder, m_frame);
    m_frame->Pages()->SetPanelFactory(m_workspace.get());
    QVERIFY(m_frame->Pages()->OpenMainPage());
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowActive(m_frame));
}

void TestRoomShutdown::cleanup()
{
    delete m_frame;
    m_frame = nullptr;
    m_workspace.reset();
    m_home.reset();
}

void TestRoomShutdown::terminationInRoom_data()
{
    QTest::addColumn<bool>("saved");
    QTest::newRow("unsaved text") << false;
    QTest::newRow("all saved") << true;
}

void TestRoomShutdown::terminationInRoom()
{
    QFETCH(bool, saved);
    auto* page = dynamic_cast<CNovelEditPage*>(
        m_frame->Pages()->OpenEditorPage(QStringLiteral("new\t \t \t \t")));
    QVERIFY(page);
    page->Journal()->SetPauseMs(10);
    QPointer<CWritingRoom> room = page->OpenWritingRoom(RoomSettings());
    QVERIFY(room);
    QTRY_COMPARE(QApplication::activeWindow(), room.data());
    auto* box = page->findChild<QPlainTextEdit*>(QStringLiteral("chapterText"));
    QCOMPARE(box->window(), room.data());
    box->moveCursor(QTextCursor::End);
    QInputMethodEvent typing;
    typing.setCommitString(QStringLiteral("大漠孤烟直"));
    QCoreApplication::sendEvent(box, &typing);
    const QString text = box->toPlainText();
    if (saved)
        QVERIFY(page->SaveNovel());

    CTerminationSignals termination;
    connect(&termination, &CTerminationSignals::terminationRequested, m_frame, &QWidget::close);
    MessageBoxAnswerer answerer;
    std::raise(SIGTERM);
    if (saved) {
        // Nothing to ask: the program closes, and the room with it, its text back on the page.
        QTRY_VERIFY(!m_frame->isVisible());
        QTRY_VERIFY(!room);
        QCOMPARE(box->parentWidget(), page);
        QVERIFY(answerer.texts.isEmpty());
        return;
    }
    // The page's question shows over the room and is answered; the text stays unsaved in the
    // room, kept by the crash journal.
    QTRY_COMPARE(answerer.texts, QStringList{QStringLiteral("退出前请先保存编辑过的小说")});
    QVERIFY(m_frame->isVisible());
    QVERIFY(room);
    QCOMPARE(box->toPlainText(), text);
    QVERIFY(page->EditCount() > 0);
    QTRY_VERIFY(!CCrashJournal(m_folder).ReadAll().isEmpty());
    QCOMPARE(CCrashJournal(m_folder).ReadAll().constFirst().text, text);
    // The writer is back in the room once the question is answered.
    QTRY_COMPARE(QApplication::activeWindow(), room.data());
}

QTEST_MAIN(TestRoomShutdown)
#include "tst_roomshutdown.moc"
