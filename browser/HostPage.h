#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class IWebBrowserEvents;
class QQuickItem;
class QWebEngineContextMenuRequest;
class QWebEngineNavigationRequest;
class QWindow;

// The policy of one browser: asks the page's owner before every navigation and for new windows,
// reports titles and finished loads, offers a reload when the render process dies and keeps
// script messages and errors to itself. Its view (WebView.qml) calls the invokable members.
class CHostPage : public QObject
{
    Q_OBJECT

public:
    CHostPage(IWebBrowserEvents* events, QObject* parent);

    // What a page whose render process died shows: a short message and a link to load again.
    static QString StoppedPageHtml(const QString& url);

    // The owner is going away: from now on every navigation and pop-up is refused.
    void DetachEvents() { m_events = nullptr; }

    // The view this page drives and the window that holds it; null once they are gone.
    void SetView(QQuickItem* view, QWindow* window);
    QQuickItem* View() const;

    // Loads an address, or shows the program's own inline document.
    void Load(const QString& url);
    QString Title() const;

    Q_INVOKABLE void navigationRequested(QWebEngineNavigationRequest* request);
    // The view that shall load a requested new window, or null to refuse it.
    Q_INVOKABLE QObject* newWindowRequested();
    Q_INVOKABLE void titleChanged(const QString& title);
    Q_INVOKABLE void loadingEnded(const QUrl& url);
    Q_INVOKABLE void renderProcessTerminated(int status);
    Q_INVOKABLE void contextMenuRequested(QWebEngineContextMenuRequest* request);
    // Tab went past the page's last link (forward) or Shift+Tab past its first; false when
    // nothing else takes the keyboard and the focus stays with the page.
    Q_INVOKABLE bool focusLeaving(bool forward);

private:
    // A render process that died leaves the view blank; the page says so and offers a reload.
    void ShowStopped();
    void RememberDocument(const QUrl& url);

    IWebBrowserEvents* m_events;
    QPointer<QQuickItem> m_view;
    QPointer<QWindow> m_window;
    // The document shown before the render process died, for the reload link.
    QUrl m_lastUrl;
};
