#pragma once

#include <QLabel>
#include <QTimer>

class QPlainTextEdit;

// The line under the chapter text: its lines as the box shows them (a wrapped line counts as
// several) and its size in file bytes. Counting bytes walks the whole text, so while the writer
// types the figures are brought up to date once typing pauses rather than on every keystroke.
class CChapterStatusLine : public QLabel
{
    Q_OBJECT
public:
    CChapterStatusLine(QPlainTextEdit* text, QWidget* parent);

    static QString Format(int lines, qsizetype bytes);
    // Counts now.
    void UpdateStatusLine();
    // Counts once the text has been left alone for a moment.
    void ScheduleUpdate();
    void SetPauseMs(int ms) { m_pause.setInterval(ms); }

private:
    QPlainTextEdit* m_text;
    QTimer m_pause;
};
