#pragma once

#include <QString>
#include <QtPlugin>
#include <memory>

class QWidget;
class IWebBrowser;

// What a page learns from its browser. Implemented by the page that holds the browser.
class IWebBrowserEvents
{
public:
    virtual ~IWebBrowserEvents() = default;

    // Before any navigation of the top document or of a frame; false cancels it. url is the
    // address as the engine delivers it, percent-encoded (see NavigationText.h for its text).
    virtual bool OnBeforeNavigate(const QString& url) = 0;
    // A link or script asks for a new window: the browser that shall load the requested
    // document (the browser of a new page), or nullptr to refuse.
    virtual IWebBrowser* OnNewWindow() = 0;
    virtual void OnTitleChange(const QString& title) = 0;
    virtual void OnDocumentComplete(const QString& url) = 0;
    // Tab went past the page's last link or field (forward), or Shift+Tab past its first: the
    // keyboard focus goes on to the page's own controls. false when nothing else takes it; the
    // focus then goes round into the web page again.
    virtual bool OnFocusLeave(bool forward) = 0;
};

// The browser side of one page: a web view that the page places and navigates.
class IWebBrowser
{
public:
    virtual ~IWebBrowser() = default;

    // The view widget; a child of the parent given at creation, deleted with the browser.
    virtual QWidget* Widget() = 0;
    virtual void Navigate(const QString& url) = 0;
    virtual QString Title() const = 0;
};

// The browser engine, loaded as a plugin after the main window is first shown so that the
// program starts without paying for the web engine.
class IBrowserEngine
{
public:
    virtual ~IBrowserEngine() = default;

    virtual std::unique_ptr<IWebBrowser> CreateBrowser(QWidget* parent,
                                                       IWebBrowserEvents* events) = 0;
};

#define IBrowserEngine_iid "org.scribora.IBrowserEngine/1.0"
Q_DECLARE_INTERFACE(IBrowserEngine, IBrowserEngine_iid)
