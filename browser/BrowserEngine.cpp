#include "browser/BrowserEngine.h"

#include "browser/WebBrowser2.h"

std::unique_ptr<IWebBrowser> CBrowserEngine::CreateBrowser(QWidget* parent,
                                                           IWebBrowserEvents* events)
{
    if (!events)
        return nullptr;
    return std::make_unique<CWebBrowser2>(parent, events);
}
