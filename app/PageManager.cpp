/*
 * Keeps the web pages and the tab strip in step. There is no separate list of pages: each lookup
 * walks the tabs and converts what it finds through PageAt(). New pages come from MakePage(),
 * which connects the page's signals, inserts its tab and lays the pages out. Titles travel back
 * from a page to its tab and, for the current page, to the window caption. Editor panels reach the
 * same pages through the host interface.
 */
#include "app/PageManager.h"

#include "controls/TabBar.h"
#include "novelui/NovelPanels.h"
#include "online/ServerConfig.h"
#include "online/ServerEndpoints.h"

#include <QMessageBox>

namespace
{

const char16_t kMainTitle[] = u"主窗口";

} // namespace

QString CPageManager::StartDocument()
{
    // The whole document sits inside the address, so it can be opened like any other page.
    return QStringLiteral("about:<body scroll=no bgcolor=#f0f0f0 style=\"border:0px solid "
                          "black;padding:15px;\"><table width=100% height=100% ><tr><td "
                          "align=left valign=bottom style='line-height:25px'><font "
                          "color=#336699>Scribora</font></td></tr></table></body>");
}

CPageManager::CPageManager(const QString& programFolder, CTabBar* tabs, QWidget* view,
                           QObject* parent)
    : QObject(parent), m_tabs(tabs), m_view(view)
{
    m_context.programFolder = programFolder;
    m_context.host = this;
}

CWebPage* CPageManager::MakePage(const QString& tabText)
{
    auto* page = new CWebPage(m_context, m_view);
    connect(page, &CWebPage::titleChanged, this, [this, page] {
        UpdateTitle();
        // A page that is not current still gets its tab text; the caption shows the current one.
        SetTabTextOf(page, page->GetTitle());
    });
    connect(page, &CWebPage::layoutRequested, this, &CPageManager::LayoutPages);
    // The answer goes back through the signal's reference argument, which works because the slot
    // runs directly, before the emit returns. The pointer is null when the strip is full.
    connect(page, &CWebPage::blankPageRequested, this,
            [this](CWebPage*& opened) { opened = OpenBlankPage(); });
    page->show();
    // With the first of three tabs current, the new one goes in at index 1. An empty strip has no
    // current tab to follow, so -1 is passed.
    if (!m_tabs->InsertTab(tabText, m_tabs->GetTabCount() ? m_tabs->GetCurrentTab() + 1 : -1, true,
                           page)) {
        // The strip is full: a page without a tab could never be reached or closed.
        delete page;
        QMessageBox::information(
            DialogParent(), QStringLiteral("Scribora"),
            QStringLiteral("打开的页面太多，不能再打开新的页面。请先关闭一些页面。"));
        return nullptr;
    }
    LayoutPages();
    return page;
}

CWebPage* CPageManager::OpenWebPage(const QString& url)
{
    // The address serves as the tab's text until the page reports a title.
    CWebPage* page = MakePage(url);
    if (page)
        page->Navigate(url);
    return page;
}

CWebPage* CPageManager::OpenBlankPage()
{
    return MakePage(QStringLiteral("about:blank"));
}

bool CPageManager::OpenMainPage()
{
    // The tab's first text is therefore the whole start document, which UpdateTitle() below
    // replaces.
    CWebPage* page = OpenWebPage(StartDocument());
    if (!page)
        return false;
    page->MakeMainPage();
    // The fixed title shows at once, not only when the browser reports one (it never does
    // while web pages are unavailable).
    UpdateTitle();
    return true;
}

QString CPageManager::DefaultPageAddress() const
{
    const QString& folder = m_context.programFolder;
    QString url = ServerConfig::Value(folder, QStringLiteral("[DEFAULT_NULL_URL]"));
    if (url.isEmpty())
        url = ServerEndpoints::WebSite(folder) + QStringLiteral("/rade/main.asp?flagpurgalo");
    // The placeholder is replaced in a configured address and in the fallback alike. The folder
    // ends with "/", so with /opt/app/ the value LOCAL_EXE_PATHstart.htm becomes
    // /opt/app/start.htm.
    url.replace(QLatin1String("LOCAL_EXE_PATH"), folder);
    return url;
}

void CPageManager::OpenDefaultPage()
{
    OpenWebPage(DefaultPageAddress());
}

void CPageManager::ActivateCurrentPage()
{
    LayoutPages();
    UpdateTitle();
    // Only when another page comes to the front: a page keeps the keyboard where it has it.
    CWebPage* page = CurrentPage();
    // The window must be active too, so a page coming to the front in the background does not ask
    // for the keyboard.
    if (page && page != m_frontPage && m_view->window()->isActiveWindow())
        page->TakeFocus();
    // The pointer clears itself when the page is deleted, so a new page at the same memory address
    // is not mistaken for the old one.
    m_frontPage = page;
}

void CPageManager::SelectPageAt(int index)
{
    // When the strip refuses the index, the layout, caption and focus stay as they are.
    if (m_tabs->SelectTab(index))
        ActivateCurrentPage();
}

void CPageManager::SelectMainPage()
{
    CWebPage* main = FindMainPage();
    if (main)
        SelectPageAt(IndexOfPage(main));
}

CWebPage* CPageManager::FindMainPage() const
{
    for (int i = 0; i < m_tabs->GetTabCount(); ++i) {
        CWebPage* page = PageAt(i);
        if (page && page->IsMainPage())
            return page;
    }
    return nullptr;
}

void CPageManager::UpdateTitle()
{
    CWebPage* page = CurrentPage();
    if (!page)
        return;
    const QString title = page->GetTitle();
    m_tabs->SetTabText(m_tabs->GetCurrentTab(), title);
    // The choice goes by the title's text, not by IsMainPage(). Any other title, such as "News",
    // becomes "News - Scribora".
    emit captionChanged(title == QStringView(kMainTitle) ? QStringLiteral("Scribora(主窗口)")
                                                         : title + QStringLiteral(" - Scribora"));
}

void CPageManager::SetTabTextOf(const CWebPage* page, const QString& text)
{
    for (int i = 0; i < m_tabs->GetTabCount(); ++i) {
        if (PageAt(i) == page)
            m_tabs->SetTabText(i, text);
    }
}

void CPageManager::LayoutPages()
{
    // The page's own edge lies just outside the view, so no border of it shows.
    const QRect pageRect = m_view->rect().adjusted(-2, -2, 2, 2);
    // A view of 800 by 600 gives the current page 804 by 604, starting at -2, -2.
    const int current = m_tabs->GetCurrentTab();
    for (int i = 0; i < m_tabs->GetTabCount(); ++i) {
        CWebPage* page = PageAt(i);
        if (!page)
            continue;
        if (i == current) {
            page->setGeometry(pageRect);
            page->LayoutPanels();
        } else {
            // Pages behind are shrunk, not hidden, and their panels are not laid out until they
            // become current.
            page->setGeometry(QRect(0, 0, 0, 0));
        }
    }
}

CWebPage* CPageManager::PageAt(int index) const
{
    // Gives null for a tab whose widget is not a web page, so callers test the result before using
    // it.
    return dynamic_cast<CWebPage*>(m_tabs->GetTabPage(index));
}

int CPageManager::IndexOfPage(const CWebPage* page) const
{
    for (int i = 0; i < m_tabs->GetTabCount(); ++i) {
        if (PageAt(i) == page)
            return i;
    }
    return -1;
}

CWebPage* CPageManager::CurrentPage() const
{
    return m_tabs->GetTabCount() ? PageAt(m_tabs->GetCurrentTab()) : nullptr;
}

bool CPageManager::HasUnsavedWork() const
{
    // One panel with a count other than 0 is enough; the frame then refuses to close.
    for (const IEditPanel* panel : EditPanels()) {
        if (panel->EditCount() != 0)
            return true;
    }
    return false;
}

QWidget* CPageManager::UnsavedWindow() const
{
    // Without a panel factory there are no notebook windows to ask about.
    return m_context.panelFactory ? m_context.panelFactory->UnsavedWindow() : nullptr;
}

bool CPageManager::ShowWebPage(const QString& url)
{
    return OpenWebPage(url) != nullptr;
}

IEditPanel* CPageManager::OpenEditorPage(const QString& command)
{
    CWebPage* page = OpenWebPage(QStringLiteral("about:blank"));
    if (!page)
        return nullptr;
    // The blank page has to exist first, as the command is carried out inside it. Null is returned
    // above when the strip had no room.
    page->OpenEditorPage(command);
    return page->EditPanel();
}

QList<IEditPanel*> CPageManager::EditPanels() const
{
    // The panels come in tab order, and pages without an editor are left out.
    QList<IEditPanel*> panels;
    for (int i = 0; i < m_tabs->GetTabCount(); ++i) {
        const CWebPage* page = PageAt(i);
        if (page && page->EditPanel())
            panels.append(page->EditPanel());
    }
    return panels;
}

void CPageManager::ActivateEditPanel(const IEditPanel* panel)
{
    // Stops at the first match; a panel that no page holds leaves the current tab alone.
    for (int i = 0; i < m_tabs->GetTabCount(); ++i) {
        const CWebPage* page = PageAt(i);
        if (page && page->EditPanel() == panel) {
            SelectPageAt(i);
            return;
        }
    }
}

IListPanel* CPageManager::MainListPanel() const
{
    const CWebPage* main = FindMainPage();
    return main ? main->ListPanel() : nullptr;
}

void CPageManager::PanelTitleChanged(const IEditPanel* panel)
{
    for (int i = 0; i < m_tabs->GetTabCount(); ++i) {
        const CWebPage* page = PageAt(i);
        if (page && page->EditPanel() == panel)
            m_tabs->SetTabText(i, page->GetTitle());
    }
    // The loop has set only tab texts. The window caption has to follow as well when the panel
    // belongs to the current page.
    const CWebPage* current = CurrentPage();
    if (current && current->EditPanel() == panel)
        UpdateTitle();
}

QWidget* CPageManager::DialogParent() const
{
    // The top-level window is used because a page may be shrunk to nothing or deleted while a
    // message is shown.
    return m_view->window();
}
