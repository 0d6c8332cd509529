#include "novelui/TypewriterScroll.h"

#include <QEvent>
#include <QPlainTextEdit>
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
    m_box->centerCursor();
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
