#include "browser/WebBrowser2.h"

#include "browser/ExternalDispatch.h"
#include "browser/HostPage.h"
#include "browser/WebFocus.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QUrl>
#include <QWebEngineScript>
#include <QWidget>

CWebBrowser2::CWebBrowser2(QWidget* parent, IWebBrowserEvents* events,
                           std::shared_ptr<QQmlEngine> qml)
    : m_qml(std::move(qml))
{
    m_window = new QQuickView(m_qml.get(), nullptr);
    // The host goes with the window, after the view that calls it.
    m_page = new CHostPage(events, m_window);
    m_window->setResizeMode(QQuickView::SizeRootObjectToView);
    m_window->setColor(Qt::white);
    m_window->setInitialProperties(
        {{QStringLiteral("host"), QVariant::fromValue<QObject*>(m_page)}});
    m_window->setSource(QUrl(QStringLiteral("qrc:/scribora/browser/WebView.qml")));
    QQuickItem* column = m_window->rootObject();
    QQuickItem* view = column ? column->property("view").value<QQuickItem*>() : nullptr;
    if (!view)
        qWarning("Scribora: the web view cannot be made: %s",
                 qPrintable(m_window->errors().isEmpty() ? QString()
                                                         : m_window->errors().first().toString()));
    m_page->SetView(view, m_window);
    Configure();
    // The container owns the window from here on.
    m_container = QWidget::createWindowContainer(m_window, parent);
    m_container->setObjectName(QStringLiteral("webColumn"));
    if (column)
        new CWebFocus(m_container, column);
    // Tests and tools reach the engine's view (its address, its render process) through this.
    m_container->setProperty("webView", QVariant::fromValue<QObject*>(view));
}

CWebBrowser2::~CWebBrowser2()
{
    if (m_page)
        m_page->DetachEvents();
    delete m_container.data();
}

void CWebBrowser2::Configure()
{
    QQuickItem* view = m_page->View();
    if (!view)
        return;
    QWebEngineScript external;
    external.setName(QStringLiteral("scribora-external"));
    external.setSourceCode(CExternalDispatch().Script());
    external.setInjectionPoint(QWebEngineScript::DocumentCreation);
    external.setWorldId(QWebEngineScript::MainWorld);
    external.setRunsOnSubFrames(true);
    auto* scripts = view->property("userScripts").value<QObject*>();
    if (!scripts ||
        !QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, external)))
        qWarning("Scribora: pages of this view cannot see window.external");
}

CHostPage* CWebBrowser2::Page() const
{
    return m_page;
}

QWidget* CWebBrowser2::Widget()
{
    return m_container;
}

void CWebBrowser2::Navigate(const QString& url)
{
    if (m_page)
        m_page->Load(url);
}

QString CWebBrowser2::Title() const
{
    return m_page ? m_page->Title() : QString();
}
