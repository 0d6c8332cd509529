#include "app/PageManager.h"

#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "base/Paths.h"
#include "app/WebPage.h"
#include "controls/TabBar.h"
#include "online/ServerConfig.h"
#include "online/ServerEndpoints.h"

#include <QMessageBox>

namespace
{

const char16_t kMainTitle[] = u"主窗口";

} // namespace

QString CPageManager::StartDocument()
{
    return QStringLiteral("about:<body scroll=no bgcolor=#f0f0f0 style=\"border:0px solid "
                          "black;padding:15px;\"><table width=100% height=100% ><tr><td "
                          "align=left valign=bottom style='line-height:25px'><font "
                          "color=#336699>Scribora</font></td></tr></table></body>");
}

CPageManager::CPageManager(CMainFrame* frame) : QObject(frame), m_frame(frame) {}

CWebPage* CPageManager::MakePage(const QString& tabText)
{
    QWidget* view = m_frame->View();
    if (!view)
        return nullptr;
    auto* page = new CWebPage(this, view);
    page->show();
    CTabBar* tabs = m_frame->TabBar();
    if (tabs->InsertTab(tabText, tabs->GetTabCount() ? tabs->GetCurrentTab() + 1 : -1, true,
                        page) != 0) {
        // The strip is full: a page without a tab could never be reached or closed.
        delete page;
        QMessageBox::information(
            m_frame, QStringLiteral("Scribora"),
            QStringLiteral("打开的页面太多，不能再打开新的页面。请先关闭一些页面。"));
        return nullptr;
    }
    LayoutFrame();
    return page;
}

CWebPage* CPageManager::OpenWebPage(const QString& url)
{
    CWebPage* page = MakePage(url);
    if (page)
        page->Navigate(url);
    return page;
}

CWebPage* CPageManager::OpenBlankPage()
{
    return MakePage(QStringLiteral("about:blank"));
}

int CPageManager::OpenMainPage()
{
    CWebPage* page = OpenWebPage(StartDocument());
    if (!page)
        return 1;
    page->MakeMainPage();
    // The fixed title shows at once, not only when the browser reports one (it never does
    // while web pages are unavailable).
    UpdateTitle();
    return 0;
}

QString CPageManager::DefaultPageAddress()
{
    QString url = ServerConfig::Value(QStringLiteral("[DEFAULT_NULL_URL]"));
    if (url.isEmpty())
        url = ServerEndpoints::WebSite() + QStringLiteral("/rade/main.asp?flagpurgalo");
    url.replace(QLatin1String("LOCAL_EXE_PATH"), GetModuleFolder());
    return url;
}

void CPageManager::OpenDefaultPage(bool)
{
    OpenWebPage(DefaultPageAddress());
}

void CPageManager::ActivateCurrentPage()
{
    LayoutFrame();
    UpdateTitle();
}

void CPageManager::SelectMainPage()
{
    CTabBar* tabs = m_frame->TabBar();
    for (int i = 0; i < tabs->GetTabCount(); ++i) {
        CWebPage* page = PageAt(i);
        if (page && page->IsMainPage()) {
            tabs->SelectTab(i);
            LayoutFrame();
            UpdateTitle();
            return;
        }
    }
}

CWebPage* CPageManager::FindMainPage() const
{
    CTabBar* tabs = m_frame->TabBar();
    for (int i = 0; i < tabs->GetTabCount(); ++i) {
        CWebPage* page = PageAt(i);
        if (page && page->IsMainPage())
            return page;
    }
    return nullptr;
}

void CPageManager::UpdateTitle()
{
    CTabBar* tabs = m_frame->TabBar();
    CWebPage* page = CurrentPage();
    if (!page)
        return;
    const QString title = page->GetTitle();
    tabs->SetTabText(tabs->GetCurrentTab(), title);
    m_frame->setWindowTitle(title == QStringView(kMainTitle)
                                ? QStringLiteral("Scribora(主窗口)")
                                : title + QStringLiteral(" - Scribora"));
}

void CPageManager::SetTabTextOf(CWebPage* page, const QString& text)
{
    CTabBar* tabs = m_frame->TabBar();
    for (int i = 0; i < tabs->GetTabCount(); ++i) {
        if (PageAt(i) == page)
            tabs->SetTabText(i, text);
    }
}

void CPageManager::LayoutFrame()
{
    m_frame->LayoutFrame();
}

CWebPage* CPageManager::PageAt(int index) const
{
    ITabPage* page = m_frame->TabBar()->GetTabPage(index);
    return dynamic_cast<CWebPage*>(page);
}

CWebPage* CPageManager::CurrentPage() const
{
    CTabBar* tabs = m_frame->TabBar();
    return tabs->GetTabCount() ? PageAt(tabs->GetCurrentTab()) : nullptr;
}
