#include "browser/HostPage.h"

#include "browser/InlineDocument.h"
#include "browser/WebBrowser.h"
#include "browser/WebBrowser2.h"
#include "browser/WebContextMenu.h"

#include <QQuickItem>
#include <QTimer>
#include <QWebEngineNavigationRequest>
#include <QWindow>

namespace
{

// The view's own value for a render process that ended by itself.
constexpr int kNormalTermination = 0;

} // namespace

CHostPage::CHostPage(IWebBrowserEvents* events, QObject* parent) : QObject(parent), m_events(events)
{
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

void CHostPage::SetView(QQuickItem* view, QWindow* window)
{
    m_view = view;
    m_window = window;
}

bool CHostPage::focusLeaving(bool forward)
{
    return m_events && m_events->OnFocusLeave(forward);
}

QQuickItem* CHostPage::View() const
{
    return m_view;
}

void CHostPage::Load(const QString& url)
{
    if (!m_view)
        return;
    if (InlineDocument::IsInline(url)) {
        QMetaObject::invokeMethod(m_view, "loadHtml", Q_ARG(QString, InlineDocument::Html(url)));
        return;
    }
    m_view->setProperty("url", QUrl::fromUserInput(url));
}

QString CHostPage::Title() const
{
    return m_view ? m_view->property("title").toString() : QString();
}

void CHostPage::navigationRequested(QWebEngineNavigationRequest* request)
{
    if (!request)
        return;
    // Handed over encoded: a command marker escaped inside another parameter must stay escaped
    // until the link has been split into its fields.
    const QString url = QString::fromLatin1(request->url().toEncoded());
    if (!m_events || !m_events->OnBeforeNavigate(url)) {
        request->reject();
        return;
    }
    if (request->isMainFrame())
        RememberDocument(request->url());
}

void CHostPage::RememberDocument(const QUrl& url)
{
    // The page that says the render process died is no document to load again.
    if (url.scheme() != QStringLiteral("data"))
        m_lastUrl = url;
}

QObject* CHostPage::newWindowRequested()
{
    if (!m_events)
        return nullptr;
    // Only a browser of this engine has a view the engine can fill; anything else refuses.
    auto* browser = dynamic_cast<CWebBrowser2*>(m_events->OnNewWindow());
    return browser && browser->Page() ? browser->Page()->View() : nullptr;
}

void CHostPage::titleChanged(const QString& title)
{
    if (m_events)
        m_events->OnTitleChange(title);
}

void CHostPage::loadingEnded(const QUrl& url)
{
    RememberDocument(url);
    // A refused navigation also ends in a failed load; the document shown is still complete,
    // and a load that the refusal cut short has no other end to report.
    if (m_events)
        m_events->OnDocumentComplete(url.toString());
}

void CHostPage::renderProcessTerminated(int status)
{
    if (status == kNormalTermination)
        return;
    // The engine starts a new render process for the next document; give it a turn first.
    QTimer::singleShot(0, this, &CHostPage::ShowStopped);
}

void CHostPage::ShowStopped()
{
    if (!m_view)
        return;
    QMetaObject::invokeMethod(m_view, "loadHtml",
                              Q_ARG(QString, StoppedPageHtml(m_lastUrl.toString())));
}

void CHostPage::contextMenuRequested(QWebEngineContextMenuRequest* request)
{
    if (request && m_view && m_window)
        WebContextMenu::Show(*request, m_view, m_window);
}
