#include "novelui/TypewriterScroll.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

CTypewriterScroll::CTypewriterScroll(QPlainTextEdit* box) : QObject(box), m_box(box)
{
    box->installEventFilter(this);
    box->viewport()->installEventFilter(this);
    // The box lays out only the blocks around the caret to centre it, so this costs the same
    // in a chapter of any length.
    connect(box, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (m_on && !m_pointerHeld)
            Centre();
    });
}

void CTypewriterScroll::SetOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    if (on) {
        m_centredBefore = m_box->centerOnScroll();
        m_box->setCenterOnScroll(true);
        Centre();
    } else {
        m_box->setCenterOnScroll(m_centredBefore);
    }
}

void CTypewriterScroll::Centre()
{
    // The scroll bar counts lines: a caret on screen is centred by scrolling the lines between,
    // and nothing scrolls while it stays on the middle line, so a keystroke repaints no more
    // than without the switch.
    QRect caret = m_box->cursorRect();
    const int height = m_box->viewport()->height();
    if (caret.bottom() < 0 || caret.top() > height) {
        m_box->centerCursor();
        caret = m_box->cursorRect();
    }
    if (caret.height() <= 0)
        return;
    if (const int lines = qRound(double(caret.center().y() - height / 2) / caret.height());
        lines != 0) {
        QScrollBar* bar = m_box->verticalScrollBar();
        bar->setValue(bar->value() + lines);
    }
}

bool CTypewriterScroll::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (watched == m_box->viewport())
            m_pointerHeld = true;
        break;
    case QEvent::MouseButtonRelease:
        if (watched == m_box->viewport())
            m_pointerHeld = false;
        break;
    case QEvent::Resize:
        // The middle moves with the box's height; centred once the box has its new size.
        if (m_on && watched == m_box)
            QTimer::singleShot(0, this, [this] {
                if (m_on)
                    Centre();
            });
        break;
    default:
        break;
    }
    return false;
}
