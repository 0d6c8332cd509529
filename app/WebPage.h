#pragma once

#include "browser/WebBrowser.h"
#include "controls/ITabPage.h"

#include <QWidget>
#include <memory>

class IEditPanel;
class IListPanel;
class IPageHost;
class IPanelFactory;
class IToolLauncher;
class QLabel;

// What every page needs from around it. The page manager owns one and keeps it current for all
// its pages: the novel workspace and the tools launcher come after the main page and go before
// the last page, and closing begins while pages are open.
struct PageContext {
    QString programFolder; // ends with "/"
    // Handed to the panels, which reach the other pages through it.
    IPageHost* host = nullptr;
    // Null: pages get no panels.
    IPanelFactory* panelFactory = nullptr;
    // Null: command links start nothing.
    IToolLauncher* toolLauncher = nullptr;
    // Set once the program begins to close; from then on pages refuse pop-ups and navigation.
    bool closing = false;
};

// One tab page: a web browser and, on the main page, the novel list beside it, or, on an editor
// page, the novel editor in its place. The browser view is made only once the page shows it
// and the engine is loaded; until then navigation waits. What the page cannot do alone (titles,
// layout, a page for a pop-up) it asks its owner for by signals.
class CWebPage : public QWidget, public ITabPage, public IWebBrowserEvents
{
    Q_OBJECT
public:
    // context outlives the page.
    CWebPage(const PageContext& context, QWidget* parent);
    ~CWebPage() override;

    // ITabPage
    QWidget* PageWidget() override { return this; }
    bool CanClose(bool ask) override;

    void Navigate(const QString& url);
    void MakeMainPage();
    void OpenEditorPage(const QString& command);
    void LayoutPanels();
    // The page in front takes the keyboard: the control of it that had it last, or its first.
    void TakeFocus();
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
    bool OnFocusLeave(bool forward) override;

    void RunCommandLink(const QString& url);

signals:
    // The browser reported a new title: the tab texts of this page and, when it is current, the
    // caption follow.
    void titleChanged();
    // The document has loaded: the pages are laid out again.
    void layoutRequested();
    // A link or script asks for a new window: page receives a new blank page, its tab right
    // after the current one and current, or stays null when none can be made.
    void blankPageRequested(CWebPage*& page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int WebColumnWidth() const;
    void ScheduleBrowser();
    void ShowUnavailable(const QRect& web);

    const PageContext& m_context;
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
