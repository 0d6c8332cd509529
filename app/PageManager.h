#pragma once

#include <QObject>
#include <QString>

class CMainFrame;
class CTabBar;
class CWebPage;
class IPanelFactory;

// Makes, finds, activates and titles the tab pages of the main frame. The tab strip owns the
// pages; the page order here is always the tab order.
class CPageManager : public QObject
{
    Q_OBJECT
public:
    // The main page's start document: the product name at the bottom left of a grey page.
    static QString StartDocument();

    explicit CPageManager(CMainFrame* frame);

    void SetPanelFactory(IPanelFactory* factory) { m_factory = factory; }
    IPanelFactory* PanelFactory() const { return m_factory; }

    // A new page navigated to url, its tab right after the current one and current. Null when
    // no page can be made (the strip is full: the user is told).
    CWebPage* OpenWebPage(const QString& url);
    // The same without navigating; the browser fills it (pop-up windows).
    CWebPage* OpenBlankPage();
    // 0 when the main page was made, 1 otherwise.
    int OpenMainPage();
    void OpenDefaultPage(bool activate);
    void ActivateCurrentPage();
    void SelectMainPage();
    CWebPage* FindMainPage() const;
    void UpdateTitle();
    // The default address of a new empty tab, as configured.
    static QString DefaultPageAddress();

    // Sets the tab text of every tab showing the page.
    void SetTabTextOf(CWebPage* page, const QString& text);
    void LayoutFrame();
    CWebPage* CurrentPage() const;
    CWebPage* PageAt(int index) const;

private:
    CWebPage* MakePage(const QString& tabText);

    CMainFrame* m_frame;
    IPanelFactory* m_factory = nullptr;
};
