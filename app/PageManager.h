#pragma once

#include "app/WebPage.h"
#include "novelui/PageHost.h"

#include <QObject>
#include <QPointer>
#include <QString>

class CTabBar;
class QWidget;

// Makes, finds, activates, lays out and titles the tab pages. The tab strip owns the pages; the
// page order here is always the tab order. The frame hands it the strip and the view the pages
// live in, and shows the caption it signals. Each page gets the context kept here when it is
// made and reports back by its signals.
class CPageManager : public QObject, public IPageHost
{
    Q_OBJECT
public:
    // The main page's start document: the product name at the bottom left of a grey page.
    static QString StartDocument();

    // programFolder ends with "/".
    CPageManager(const QString& programFolder, CTabBar* tabs, QWidget* view,
                 QObject* parent = nullptr);

    const QString& ProgramFolder() const { return m_context.programFolder; }
    void SetPanelFactory(IPanelFactory* factory) { m_context.panelFactory = factory; }
    IPanelFactory* PanelFactory() const { return m_context.panelFactory; }
    void SetToolLauncher(IToolLauncher* launcher) { m_context.toolLauncher = launcher; }
    // Starts companion tools; null until a launcher is installed.
    IToolLauncher* ToolLauncher() const { return m_context.toolLauncher; }
    // Set once the program begins to close; from then on pages refuse pop-ups and navigation.
    void SetClosing(bool closing) { m_context.closing = closing; }
    bool IsClosing() const { return m_context.closing; }

    // A new page navigated to url, its tab right after the current one and current. Null when
    // no page can be made (the strip is full: the user is told).
    CWebPage* OpenWebPage(const QString& url);
    // The same without navigating; the browser fills it (pop-up windows).
    CWebPage* OpenBlankPage();
    bool OpenMainPage();
    void OpenDefaultPage();
    void ActivateCurrentPage();
    void SelectMainPage();
    CWebPage* FindMainPage() const;
    // Sets the current page's tab text and signals the caption.
    void UpdateTitle();
    // The default address of a new empty tab, as configured.
    QString DefaultPageAddress() const;

    // Sets the tab text of every tab showing the page.
    void SetTabTextOf(const CWebPage* page, const QString& text);
    // The current page fills the view (its edges just outside it); the others shrink to nothing.
    void LayoutPages();
    CWebPage* CurrentPage() const;
    CWebPage* PageAt(int index) const;
    // Whether any editor holds edits that are not saved.
    bool HasUnsavedWork() const;
    // A notebook window with unsaved text, or null.
    QWidget* UnsavedWindow() const;

    // IPageHost
    IEditPanel* OpenEditorPage(const QString& command) override;
    bool ShowWebPage(const QString& url) override;
    QList<IEditPanel*> EditPanels() const override;
    void ActivateEditPanel(const IEditPanel* panel) override;
    IListPanel* MainListPanel() const override;
    void PanelTitleChanged(const IEditPanel* panel) override;
    QWidget* DialogParent() const override;

signals:
    void captionChanged(const QString& caption);

private:
    CWebPage* MakePage(const QString& tabText);
    int IndexOfPage(const CWebPage* page) const;
    void SelectPageAt(int index);

    // Shared by every page, which holds a reference to it.
    PageContext m_context;
    CTabBar* m_tabs;
    QWidget* m_view;
    // The page that was in front when the pages were last laid out.
    QPointer<CWebPage> m_frontPage;
};
