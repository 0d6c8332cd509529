#pragma once

#include "browser/WebBrowser.h"

#include <QPointer>

class CHostPage;
class QWebEngineView;

// The browser of one page: a web view with a host page that reports to the page's owner.
class CWebBrowser2 : public IWebBrowser
{
public:
    // The view becomes a child of parent at once.
    CWebBrowser2(QWidget* parent, IWebBrowserEvents* events);
    ~CWebBrowser2() override;

    CWebBrowser2(const CWebBrowser2&) = delete;
    CWebBrowser2& operator=(const CWebBrowser2&) = delete;

    QWidget* Widget() override;
    void Navigate(const QString& url) override;
    QString Title() const override;

    // The page a new-window request of another browser loads its document into.
    CHostPage* Page() const;

private:
    void Configure();

    // The parent may delete the view before the browser goes.
    QPointer<QWebEngineView> m_view;
    QPointer<CHostPage> m_page;
};
