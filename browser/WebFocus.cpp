#include "browser/WebFocus.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWidget>

CWebFocus::CWebFocus(QWidget* container, QQuickItem* column)
    : QObject(container), m_container(container), m_column(column)
{
    // In the Tab chain like any control; a click gives it the focus too.
    container->setFocusPolicy(Qt::StrongFocus);
    container->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (m_column && window == m_column->window())
            Enter();
    });
}

bool CWebFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_container && event->type() == QEvent::FocusIn && m_column) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            m_entering = reason == Qt::TabFocusReason ? Entry::Forward : Entry::Backward;
            // The container asks the window system to give the view's window the keyboard; the
            // page hears why it got the focus only once its window has it.
            if (QGuiApplication::focusWindow() == m_column->window())
                Enter();
        }
    }
    return QObject::eventFilter(watched, event);
}

void CWebFocus::Enter()
{
    if (!m_column)
        return;
    // Queued: the view's window finishes taking the keyboard first, so that nothing moves the
    // focus inside it after the page was told where to put it.
    if (m_entering == Entry::None) {
        QMetaObject::invokeMethod(m_column, "enter", Qt::QueuedConnection);
        return;
    }
    const bool forward = m_entering == Entry::Forward;
    m_entering = Entry::None;
    QMetaObject::invokeMethod(m_column, "enterByTab", Qt::QueuedConnection,
                              Q_ARG(QVariant, forward));
}
