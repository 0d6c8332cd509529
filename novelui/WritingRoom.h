#pragma once

#include "novel/RoomSettings.h"
#include "novel/RoomTarget.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class CBorrowedTextBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The writing room: a full-screen window with only the chapter text, in a centred column, and the
// progress toward the target below it. Until the target is reached the writer's close is refused
// with what remains; typing the phrase shown always lets them out. The program's own shutdown is
// never refused. The page's own text box is shown here and goes back when the room is left.
class CWritingRoom : public QWidget
{
    Q_OBJECT
public:
    struct Parts {
        // The page's chapter text box; parent is the page, which the room follows.
        QPlainTextEdit* text = nullptr;
        // The id and name of the chapter in the box now.
        std::function<QString()> chapterId;
        std::function<QString()> chapterName;
        // The chapter's 字数 now, by the writer's rule.
        std::function<qsizetype()> countWords;
        CRoomProgress::Clock clock;
    };

    CWritingRoom(const Parts& parts, const RoomSettings& settings, QWidget* parent);
    ~CWritingRoom() override;

    static QString LeavePhrase();
    // The width of the text column for these settings and this font, within the screen.
    static int ColumnWidth(const RoomSettings& settings, const QFont& font, int screenWidth);

    // Full screen on the screen of the page's window, the text box taking the keys.
    void Enter();
    // The writer's wish to leave: granted once the target is reached, otherwise refused with what
    // remains. True when the room was left.
    bool RequestLeave();
    // Leaves whatever the target.
    void LeaveNow();

    const CRoomProgress& Progress() const { return m_progress; }
    // Counts the chapter now rather than once typing pauses.
    void UpdateProgress();
    QLabel* ProgressLabel() const { return m_progressLabel; }
    QLabel* NoticeLabel() const { return m_notice; }

signals:
    void saveRequested();
    // The room was left; words is the net 字数 written in it.
    void sessionEnded(const QDateTime& start, const QDateTime& end, qint64 words);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowProgress();
    void FollowDarkTheme(const QPalette& textColours);
    // Brings the progress up to the text in the box now.
    void Count();
    void Refuse();
    void ComeBack();
    void PhraseTyped(const QString& text);

    std::unique_ptr<CBorrowedTextBox> m_borrowed;
    std::function<QString()> m_chapterId;
    std::function<QString()> m_chapterName;
    std::function<qsizetype()> m_countWords;
    QString m_countedChapter;
    CRoomProgress m_progress;
    QLabel* m_chapterLabel;
    QWidget* m_column;
    QLabel* m_progressLabel;
    QLabel* m_notice;
    QLineEdit* m_phrase;
    QTimer m_countPause;
    QTimer m_tick;
    QTimer m_noticeTime;
    QTimer m_comeBack;
    bool m_met = false;
    bool m_leaving = false;
};
