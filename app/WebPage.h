#pragma once

#include "browser/WebBrowser.h"
#include "controls/ITabPage.h"

#include <QWidget>
#include <memory>

class CPageManager;
class IEditPanel;
class IListPanel;
class QLabel;

// One tab page: a web browser and, on the main page, the novel list beside it, or, on an editor
// page, the novel editor in its place. The browser view is made only once the page shows it
// and the engine is loaded; until then navigation waits.
class CWebPage : public QWidget, public ITabPage, public IWebBrowserEvents
{
    Q_OBJECT
public:
    explicit CWebPage(CPageManager* pages, QWidget* parent);
    ~CWebPage() override;

    // ITabPage
    QWidget* PageWidget() override { return this; }
    bool CanClose(bool ask) override;

    void Navigate(const QString& url);
    void MakeMainPage();
    void OpenEditorPage(const QString& command);
    void LayoutPanels();
    QString GetTitle() const;

    bool IsMainPage() const { return m_mainPage; }
    IListPanel* ListPanel() const { return m_listPanel; }
    IEditPanel* EditPanel() const { return m_editPanel; }
    // The browser, made now if the engine is loaded; null otherwise.
    IWebBrowser* EnsureBrowser();
    IWebBrowser* Browser() const { return m_browser.get(); }
    // The address the browser was last asked to load.
    QString RequestedUrl() const { return m_requestedUrl; }

    // IWebBrowserEvents
    bool OnBeforeNavigate(const QString& url) override;
    IWebBrowser* OnNewWindow() override;
    void OnTitleChange(const QString& title) override;
    void OnDocumentComplete(const QString& url) override;

    void RunCommandLink(const QString& url);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int WebColumnWidth() const;
    void ScheduleBrowser();
    void ShowUnavailable(const QRect& web);

    CPageManager* m_pages;
    IListPanel* m_listPanel = nullptr;
    IEditPanel* m_editPanel = nullptr;
    bool m_mainPage = false;
    QString m_fixedTitle;
    QString m_docTitle = QStringLiteral("about:blank");
    QString m_requestedUrl;
    bool m_navigationPending = false;
    bool m_browserScheduled = false;
    std::unique_ptr<IWebBrowser> m_browser;
    // Stands in the browser's place when the web engine could not be loaded.
    QLabel* m_unavailable = nullptr;
};
