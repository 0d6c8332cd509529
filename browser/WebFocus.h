#pragma once

#include <QObject>
#include <QPointer>

class QQuickItem;
class QWidget;

// The keyboard focus into a web page whose view draws in a window of its own: the page's
// container takes the focus like any control; by Tab the page then focuses its first link or
// field (its last for Shift+Tab), as a browser does, and otherwise keeps the one it had. Leaving
// the page by Tab goes through the page's events (IWebBrowserEvents::OnFocusLeave).
class CWebFocus : public QObject
{
    Q_OBJECT
public:
    // column is the QML item around the view, with its enterByTab(forward); the object is a
    // child of the container.
    CWebFocus(QWidget* container, QQuickItem* column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The view's window has the keyboard: the page takes the focus as the container got it.
    void Enter();

    enum class Entry { None, Forward, Backward };
    QWidget* m_container;
    Entry m_entering = Entry::None;
    QPointer<QQuickItem> m_column;
};
