#pragma once

#include <QObject>

class QPlainTextEdit;

// Typewriter scrolling for a text box: while on, the caret's line stays in the vertical middle
// of the box as the writer types and moves with the keys, and the box scrolls past its end so
// the last line can sit there too. A caret placed with the mouse leaves the text where it is,
// so clicking and dragging a selection never makes the page jump.
class CTypewriterScroll : public QObject
{
    Q_OBJECT
public:
    // Follows the box and goes with it; off until switched on.
    explicit CTypewriterScroll(QPlainTextEdit* box);

    void SetOn(bool on);
    bool IsOn() const { return m_on; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Centre();

    QPlainTextEdit* m_box;
    bool m_on = false;
    bool m_pointerHeld = false;
    // What the box scrolled like before the switch was turned on.
    bool m_centredBefore = false;
};
