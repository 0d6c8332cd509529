#include "app/MainFrame.h"

#include "app/AboutDialog.h"
#include "app/AppGlobals.h"
#include "app/PageManager.h"
#include "app/PagePanels.h"
#include "app/WebPage.h"
#include "controls/CommandIds.h"
#include "controls/SkinToolBar.h"
#include "controls/TabBar.h"
#include "online/ServerConfig.h"
#include "online/ServerEndpoints.h"
#include "online/ToolLauncher.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QWindow>

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    g_pMainFrame = this;
    setWindowTitle(QStringLiteral("Scribora"));
    setMenuBar(nullptr);

    m_client = new QWidget(this);
    setCentralWidget(m_client);
    m_toolBar = new CSkinToolBar(m_client);
    m_toolBar->SetControlStyle(SharedControlStyle());
    m_toolBar->SetHost(this);
    connect(m_toolBar, &CSkinToolBar::commandRequested, this, &CMainFrame::OnCommand);
    m_view = new QWidget(m_client);
    // Web views draw through OpenGL. Made with an OpenGL-capable surface from the start, the
    // window need not be destroyed and made again (a visible flash) when the first view comes.
    // Only where OpenGL works (the program asks for shared contexts before anything else):
    // without it the surface cannot be flushed, and the web engine draws without OpenGL anyway.
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (shared && shared->isValid()) {
        auto* glSurface = new QOpenGLWidget(m_client);
        glSurface->setGeometry(0, 0, 0, 0);
        glSurface->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_view->setObjectName(QStringLiteral("CSimpleWebView"));
    m_pages = new CPageManager(this);

    m_mainUrlTimer.setSingleShot(true);
    m_mainUrlTimer.setInterval(100);
    connect(&m_mainUrlTimer, &QTimer::timeout, this, &CMainFrame::OnMainUrlTimer);

    m_bCreated = true;
    setGeometry(g_frameSettings.Rect());
    const QString address = ServerConfig::Value(QStringLiteral("[MAIN_URL_rv3]"));
    m_toolBar->AddressEdit()->setText(address.isEmpty() ? QStringLiteral("http://打开网址")
                                                        : address);
    LayoutFrame();
}

CMainFrame::~CMainFrame()
{
    // Pages (and their browsers) go while the frame they call back into still exists.
    for (CWebPage* page : m_view->findChildren<CWebPage*>(QString(), Qt::FindDirectChildrenOnly))
        delete page;
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
}

CTabBar* CMainFrame::TabBar() const
{
    return m_toolBar->TabBar();
}

void CMainFrame::LayoutFrame()
{
    if (!m_bCreated)
        return;
    const int w = m_client->width();
    m_toolBar->setGeometry(0, 0, w, CSkinToolBar::BAND_HEIGHT);
    m_toolBar->LayoutBand(w);
    m_view->setGeometry(0, CSkinToolBar::BAND_HEIGHT, w,
                        qMax(0, m_client->height() - CSkinToolBar::BAND_HEIGHT));

    CTabBar* tabs = TabBar();
    if (tabs->GetTabCount() == 0)
        return;
    // The page's own edge lies outside the view, as the pages always were.
    const QRect pageRect = m_view->rect().adjusted(-2, -2, 2, 2);
    const int current = tabs->GetCurrentTab();
    for (int i = 0; i < tabs->GetTabCount(); ++i) {
        CWebPage* page = m_pages->PageAt(i);
        if (!page)
            continue;
        if (i == current) {
            page->setGeometry(pageRect);
            page->LayoutPanels();
        } else {
            page->setGeometry(QRect(0, 0, 0, 0));
        }
    }
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    LayoutFrame();
}

void CMainFrame::OpenConfiguredPage(const QString& key, const QString& fallback)
{
    const QString url = ServerConfig::Value(key);
    m_pages->OpenWebPage(url.isEmpty() ? fallback : url);
}

void CMainFrame::OnCommand(int commandId)
{
    switch (commandId) {
    case CommandId::MainWindow:
        m_pages->SelectMainPage();
        break;
    case CommandId::WebNavi:
        OpenConfiguredPage(QStringLiteral("[BUTTON_NAVI_URL_V2]"),
                           ServerEndpoints::WebDirectoryHome());
        break;
    case CommandId::GameBox:
        if (g_pToolLauncher)
            g_pToolLauncher->Launch(QStringLiteral("Zentari游戏盒子"), QStringLiteral("zentari"),
                                    QStringLiteral("zentari"));
        break;
    case CommandId::HotNovels:
        OpenConfiguredPage(QStringLiteral("[BUTTON_WEB_HOT_V2]"),
                           ServerEndpoints::NovelRecommendPage());
        break;
    case CommandId::Suggestion:
        OpenConfiguredPage(QStringLiteral("[BUTTON_JY_URL_V2]"),
                           ServerEndpoints::WebSite() +
                               QStringLiteral("/club/addjy.asp?soft=Scribora(rirazi)"));
        break;
    case CommandId::About: {
        CAboutDlg about(this);
        about.exec();
        break;
    }
    case CommandId::CloseCurrentPage:
        TabBar()->CloseCurrentTab();
        break;
    case CommandId::CloseAllPages:
        TabBar()->CloseAllTabs();
        break;
    case CommandId::OpenAddress:
        OpenAddress();
        break;
    default:
        break;
    }
}

void CMainFrame::OpenAddress()
{
    m_pages->OpenWebPage(m_toolBar->AddressEdit()->text());
}

void CMainFrame::OpenDefaultPage(bool activate)
{
    m_pages->OpenDefaultPage(activate);
}

void CMainFrame::ActivateCurrentPage()
{
    m_pages->ActivateCurrentPage();
}

void CMainFrame::ShowToolsMenu(const QPoint& anchor)
{
    QMenu menu(this);
    const struct {
        const char16_t* text;
        int id;
    } items[] = {{u"主 窗 口", CommandId::MainWindow},
                 {u"提 建 议", CommandId::Suggestion},
                 {u"关于软件", CommandId::About}};
    for (const auto& item : items) {
        const int id = item.id;
        menu.addAction(QString::fromUtf16(item.text), this, [this, id] { OnCommand(id); });
    }
    // Right-aligned at the anchor, as the item sits at the right end of the strip.
    menu.exec(anchor - QPoint(menu.sizeHint().width(), 0));
}

void CMainFrame::StartMainUrlTimer()
{
    m_mainUrlTimer.start();
}

void CMainFrame::OnMainUrlTimer()
{
    CWebPage* main = m_pages->FindMainPage();
    const QString url = ServerConfig::Value(QStringLiteral("[MAIN_URL]"));
    if (main && !url.isEmpty())
        main->Navigate(url);
}

bool CMainFrame::HasUnsavedNovel() const
{
    CTabBar* tabs = TabBar();
    for (int i = 0; i < tabs->GetTabCount(); ++i) {
        CWebPage* page = m_pages->PageAt(i);
        if (page && page->EditPanel() && page->EditPanel()->EditCount() != 0)
            return true;
    }
    return false;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (HasUnsavedNovel()) {
        QMessageBox::information(this, QStringLiteral("Scribora"),
                                 QStringLiteral("退出前请先保存编辑过的小说"));
        event->ignore();
        return;
    }
    g_bClosing = true;
    g_frameSettings.SetRect(normalGeometry());
    const FileResult saved =
        WriteFrameSettings(QStringLiteral("data/gconfig.dat"), g_frameSettings);
    if (!saved)
        qWarning("Scribora: window position not saved: %s", qPrintable(saved.message));
    event->accept();
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_exposed && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_exposed && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        m_exposed = true;
        // Let this expose paint the window before anything heavy runs.
        QTimer::singleShot(0, this, &CMainFrame::firstExposed);
    }
    return QMainWindow::eventFilter(watched, event);
}
