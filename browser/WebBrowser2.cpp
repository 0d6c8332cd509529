#include "browser/WebBrowser2.h"

#include "browser/ExternalDispatch.h"
#include "browser/HostPage.h"
#include "browser/InlineDocument.h"

#include <QUrl>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

CWebBrowser2::CWebBrowser2(QWidget* parent, IWebBrowserEvents* events)
    : m_view(new QWebEngineView(parent))
{
    // The page is the view's child so that it goes with the view whoever deletes it.
    m_page = new CHostPage(events, m_view);
    Configure();
    m_view->setPage(m_page);
}

CWebBrowser2::~CWebBrowser2()
{
    if (m_page)
        m_page->DetachEvents();
    delete m_view.data();
}

void CWebBrowser2::Configure()
{
    QWebEngineSettings* settings = m_page->settings();
    // window.open and script-made pop-ups reach createWindow only with this on.
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);

    QWebEngineScript external;
    external.setName(QStringLiteral("scribora-external"));
    external.setSourceCode(CExternalDispatch().Script());
    external.setInjectionPoint(QWebEngineScript::DocumentCreation);
    external.setWorldId(QWebEngineScript::MainWorld);
    external.setRunsOnSubFrames(true);
    m_page->scripts().insert(external);
}

CHostPage* CWebBrowser2::Page() const
{
    return m_page;
}

QWidget* CWebBrowser2::Widget()
{
    return m_view;
}

void CWebBrowser2::Navigate(const QString& url)
{
    if (!m_page)
        return;
    if (InlineDocument::IsInline(url)) {
        m_page->setHtml(InlineDocument::Html(url));
        return;
    }
    m_page->load(QUrl::fromUserInput(url));
}

QString CWebBrowser2::Title() const
{
    return m_page ? m_page->title() : QString();
}
