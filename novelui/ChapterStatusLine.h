#pragma once

#include "novelui/ChapterStatusLineCount.h"

#include <QLabel>
#include <QTimer>

class QPlainTextEdit;

// The line under the chapter text: its lines as the box shows them (a wrapped line counts as
// several) and its size in file bytes. The figures are kept by paragraph, so bringing them up to
// date costs what the paragraphs typed in cost; it is still done once typing pauses rather than
// on every keystroke.
// Counting wrapped lines means laying the text out; a few changed paragraphs are counted at
// once, a whole new text (a chapter shown, a new width) in slices while the program waits for
// input, with a mark in place of the number until it is known.
class CChapterStatusLine : public QLabel
{
    Q_OBJECT
public:
    CChapterStatusLine(QPlainTextEdit* text, QWidget* parent);

    // lines < 0: still being counted.
    static QString Format(int lines, qsizetype bytes);
    // Counts now, or starts counting when there is much to lay out.
    void UpdateStatusLine();
    // Counts once the text has been left alone for a moment.
    void ScheduleUpdate();
    void SetPauseMs(int ms) { m_pause.setInterval(ms); }
    // The 字数 of the text by the rule, from the figures kept by paragraph.
    qsizetype Words(WordCount::Rule rule);
    // True while the lines are still being counted.
    bool Counting() const { return m_slices.isActive(); }
    // A short line shown before the figures until the page goes (something the writer must
    // know while typing), with the whole story in the tool tip.
    void SetNotice(const QString& notice, const QString& detail);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CountSlice();
    void Show(const QString& figures);

    QPlainTextEdit* m_text;
    QWidget* m_viewport;
    CChapterLineCount m_lines;
    QTimer m_pause;
    QTimer m_slices;
    qsizetype m_bytes = 0;
    QString m_figures;
    QString m_notice;
};
