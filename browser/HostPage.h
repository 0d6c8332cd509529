#pragma once

#include <QWebEnginePage>

class IWebBrowserEvents;

// The page of one browser: asks the page's owner before every navigation and for new windows,
// and keeps script messages and errors to itself.
class CHostPage : public QWebEnginePage
{
    Q_OBJECT

public:
    CHostPage(IWebBrowserEvents* events, QObject* parent);

    // What a page whose render process died shows: a short message and a link to load again.
    static QString StoppedPageHtml(const QString& url);

    // The owner is going away: from now on every navigation and pop-up is refused.
    void DetachEvents() { m_events = nullptr; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override;

private:
    void ReportTitle(const QString& title);
    // A render process that died leaves the view blank; the page says so and offers a reload.
    void ShowStopped(RenderProcessTerminationStatus status);
    void ReportLoadFinished(bool ok);

    IWebBrowserEvents* m_events;
};
