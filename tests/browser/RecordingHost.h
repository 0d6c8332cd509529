#pragma once

#include "browser/WebBrowser.h"

#include <QStringList>
#include <memory>
#include <vector>

// Stands where a page holds its browser: records every event, refuses command links, and
// answers a new-window request with a further browser of the same engine.
class CRecordingHost : public IWebBrowserEvents
{
public:
    CRecordingHost(IBrowserEngine* engine, QWidget* parent);
    ~CRecordingHost() override;

    bool OnBeforeNavigate(const QString& url) override;
    IWebBrowser* OnNewWindow() override;
    void OnTitleChange(const QString& title) override;
    void OnDocumentComplete(const QString& url) override;
    bool OnFocusLeave(bool forward) override;

    IWebBrowser* Browser() const { return m_browser.get(); }
    // The view, placed over the whole parent.
    QWidget* View() const;

    QStringList navigations;
    QStringList titles;
    QStringList completed;
    std::vector<std::unique_ptr<CRecordingHost>> popups;

private:
    IBrowserEngine* m_engine;
    QWidget* m_parent;
    std::unique_ptr<IWebBrowser> m_browser;
};
