#include "browser/HostPage.h"

#include "browser/WebBrowser.h"
#include "browser/WebBrowser2.h"

#include <QTimer>

CHostPage::CHostPage(IWebBrowserEvents* events, QObject* parent)
    : QWebEnginePage(parent), m_events(events)
{
    connect(this, &QWebEnginePage::titleChanged, this, &CHostPage::ReportTitle);
    connect(this, &QWebEnginePage::loadFinished, this, &CHostPage::ReportLoadFinished);
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this](RenderProcessTerminationStatus status) { ShowStopped(status); });
}

QString CHostPage::StoppedPageHtml(const QString& url)
{
    const QString link = url.toHtmlEscaped();
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                          "<title>网页已停止</title></head>"
                          "<body style=\"font:14px sans-serif;margin:24px;color:#333\">"
                          "<p>显示这个网页的进程意外结束了。</p>"
                          "<p><a id=\"reload\" href=\"") +
           link + QStringLiteral("\">重新加载</a></p></body></html>");
}

void CHostPage::ShowStopped(RenderProcessTerminationStatus status)
{
    if (status == NormalTerminationStatus)
        return;
    const QString last = requestedUrl().toString();
    // The engine starts a new render process for the next document; give it a turn first.
    QTimer::singleShot(0, this, [this, last] { setHtml(StoppedPageHtml(last)); });
}

void CHostPage::ReportTitle(const QString& title)
{
    if (m_events)
        m_events->OnTitleChange(title);
}

void CHostPage::ReportLoadFinished(bool ok)
{
    // A refused navigation also ends in a failed load; the document shown is still complete,
    // and a load that the refusal cut short has no other end to report.
    Q_UNUSED(ok);
    if (m_events)
        m_events->OnDocumentComplete(url().toString());
}

bool CHostPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    Q_UNUSED(type);
    Q_UNUSED(isMainFrame);
    // Handed over encoded: a command marker escaped inside another parameter must stay escaped
    // until the link has been split into its fields.
    return m_events && m_events->OnBeforeNavigate(QString::fromLatin1(url.toEncoded()));
}

QWebEnginePage* CHostPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type);
    if (!m_events)
        return nullptr;
    // Only a browser of this engine has a page the engine can fill; anything else refuses.
    auto* browser = dynamic_cast<CWebBrowser2*>(m_events->OnNewWindow());
    return browser ? browser->Page() : nullptr;
}

void CHostPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                         const QString& message, int lineNumber,
                                         const QString& sourceID)
{
    // Pages of the web are full of script errors; the writer must never see or hear of them.
    Q_UNUSED(level);
    Q_UNUSED(message);
    Q_UNUSED(lineNumber);
    Q_UNUSED(sourceID);
}
