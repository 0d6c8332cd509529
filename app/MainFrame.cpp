/*
 * Builds the window from a tool bar band above a view and connects both to the page manager.
 * Commands from the band and the tools menu meet in OnCommand, which opens or selects pages,
 * closes tabs or shows a dialog. Resizing passes from the frame to the band, the view and then the
 * pages. The first exposure is signalled once, so that heavier work can wait for it. Closing
 * passes two checks for unsaved work before the rectangle is written.
 */
#include "app/MainFrame.h"

#include "app/AboutDialog.h"
#include "app/PageManager.h"
#include "app/WebPage.h"
#include "controls/CommandIds.h"
#include "controls/SkinToolBar.h"
#include "controls/TabBar.h"
#include "controls/TabStops.h"
#include "online/ServerConfig.h"
#include "online/ServerEndpoints.h"
#include "online/ToolLauncher.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

CMainFrame::CMainFrame(const QString& programFolder, const FrameSettings& settings,
                       const ControlStyle& style, QWidget* parent)
    : QMainWindow(parent), m_programFolder(programFolder), m_settings(settings), m_style(style)
{
    setWindowTitle(QStringLiteral("Scribora"));
    setMenuBar(nullptr);

    m_client = new QWidget(this);
    setCentralWidget(m_client);
    m_toolBar = new CSkinToolBar(m_client);
    m_toolBar->SetControlStyle(m_style);
    connect(m_toolBar, &CSkinToolBar::commandRequested, this, &CMainFrame::OnCommand);
    m_view = new QWidget(m_client);
    // Nothing in this window draws through OpenGL: the web views are windows of their own in
    // the pages. Qt would otherwise compose the whole window through OpenGL at every repaint
    // (slow wherever OpenGL is software, a keystroke in the editor included) and re-create the
    // window when the first view comes.
    m_view->setObjectName(QStringLiteral("CSimpleWebView"));
    // The tool bar and the view must exist by now: TabBar() asks the tool bar for its strip, and
    // the page manager keeps both pointers.
    m_pages = new CPageManager(m_programFolder, TabBar(), m_view, this);
    connect(m_pages, &CPageManager::captionChanged, this, &QWidget::setWindowTitle);
    CTabBar* tabs = TabBar();
    connect(tabs, &CTabBar::defaultPageRequested, m_pages, &CPageManager::OpenDefaultPage);
    connect(tabs, &CTabBar::activateCurrentPageRequested, m_pages,
            &CPageManager::ActivateCurrentPage);
    connect(tabs, &CTabBar::toolsMenuRequested, this, &CMainFrame::ShowToolsMenu);

    m_mainUrlTimer = new QTimer(this);
    m_mainUrlTimer->setObjectName(QStringLiteral("mainUrlTimer"));
    m_mainUrlTimer->setSingleShot(true);
    m_mainUrlTimer->setInterval(100);
    connect(m_mainUrlTimer, &QTimer::timeout, this, &CMainFrame::OnMainUrlTimer);

    // Set once the band, view and page manager exist, because LayoutFrame() uses all three and a
    // resize event can call it. Until then it returns at once.
    m_created = true;
    setGeometry(m_settings.Rect());
    const QString address = ServerConfig::Value(m_programFolder, QStringLiteral("[MAIN_URL_rv3]"));
    m_toolBar->SetAddressText(address.isEmpty() ? QStringLiteral("http://打开网址") : address);
    LayoutFrame();
}

// Pages are made as direct children of the view, so the search need not go deeper. findChildren()
// returns a list of its own, which deleting the pages does not disturb.
CMainFrame::~CMainFrame()
{
    // Pages (and their browsers) go while the frame they call back into still exists.
    for (CWebPage* page : m_view->findChildren<CWebPage*>(QString(), Qt::FindDirectChildrenOnly))
        delete page;
}

CTabBar* CMainFrame::TabBar() const
{
    return m_toolBar->TabBar();
}

void CMainFrame::LayoutFrame()
{
    if (!m_created)
        return;
    const int w = m_client->width();
    m_toolBar->setGeometry(0, 0, w, CSkinToolBar::kBandHeight);
    m_toolBar->LayoutBand(w);
    // The lower bound of 0 keeps the height from going negative when the window is lower than the
    // band.
    m_view->setGeometry(0, CSkinToolBar::kBandHeight, w,
                        qMax(0, m_client->height() - CSkinToolBar::kBandHeight));
    // Comes last because the pages take their size from the view's new rectangle.
    m_pages->LayoutPages();
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    LayoutFrame();
}

void CMainFrame::OpenConfiguredPage(const QString& key, const QString& fallback)
{
    // An empty configured value means the fallback address is opened.
    const QString url = ServerConfig::Value(m_programFolder, key);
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
        // Until a launcher is installed the command does nothing.
        if (IToolLauncher* launcher = m_pages->ToolLauncher())
            launcher->Launch(QStringLiteral("Zentari游戏盒子"), QStringLiteral("zentari"),
                             QStringLiteral("zentari.exe"));
        break;
    case CommandId::HotNovels:
        OpenConfiguredPage(QStringLiteral("[BUTTON_WEB_HOT_V2]"),
                           ServerEndpoints::NovelRecommendPage());
        break;
    case CommandId::Suggestion:
        OpenConfiguredPage(QStringLiteral("[BUTTON_JY_URL_V2]"),
                           ServerEndpoints::WebSite(m_programFolder) +
                               QStringLiteral("/club/addjy.asp?soft=Scribora(rirazi)"));
        break;
    case CommandId::About:
        ShowAbout();
        break;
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

void CMainFrame::ShowAbout()
{
    CAboutDlg about(ServerEndpoints::WebSite(m_programFolder), this);
    // The dialog is modal and lives on the stack, so a page asked for here opens while exec() is
    // still running, and the connection ends with the dialog.
    connect(&about, &CAboutDlg::homePageRequested, m_pages,
            [this](const QString& url) { m_pages->OpenWebPage(url); });
    about.exec();
}

void CMainFrame::OpenDefaultPage()
{
    m_pages->OpenDefaultPage();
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
    // The extension's entries must be in before sizeHint() is taken below, since the menu's width
    // sets its left edge: an anchor at x 900 and a width of 150 open it at 750.
    if (m_toolsExtension) {
        menu.addSeparator();
        m_toolsExtension(&menu);
    }
    // Right-aligned at the anchor, as the item sits at the right end of the strip.
    menu.exec(anchor - QPoint(menu.sizeHint().width(), 0));
}

void CMainFrame::StartMainUrlTimer()
{
    // Starting a running timer begins its 100 ms again, so signals in quick succession lead to a
    // single load.
    m_mainUrlTimer->start();
}

void CMainFrame::OnMainUrlTimer()
{
    // Looked up when the timer fires, not when it starts, as the main page may have changed by
    // then. Without a main page or a configured address nothing is loaded.
    CWebPage* main = m_pages->FindMainPage();
    const QString url = ServerConfig::Value(m_programFolder, QStringLiteral("[MAIN_URL]"));
    if (main && !url.isEmpty())
        main->Navigate(url);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Qt sends no second close event while this one is being handled, so further termination
    // signals during the message add nothing.
    if (m_pages->HasUnsavedWork()) {
        QMessageBox::information(this, QStringLiteral("Scribora"),
                                 QStringLiteral("退出前请先保存编辑过的小说"));
        event->ignore();
        return;
    }
    // A notebook window's text is a writer's work too: show the window and stay open.
    if (QWidget* notes = m_pages->UnsavedWindow()) {
        notes->show();
        notes->raise();
        notes->activateWindow();
        QMessageBox::information(this, QStringLiteral("Scribora"),
                                 QStringLiteral("退出前请先保存资料助手中修改过的内容"));
        event->ignore();
        return;
    }
    // Set only after both checks have passed: pages refuse pop-ups and navigation from here on,
    // and a window that stays open still needs them.
    m_pages->SetClosing(true);
    // A maximised window gives its restored rectangle here, so the next start does not take the
    // full-screen size for the normal one. The reserved bytes read at the start stay in m_settings
    // and are written back with it.
    m_settings.SetRect(normalGeometry());
    const FileResult saved =
        WriteFrameSettings(m_programFolder + QStringLiteral("data/gconfig.dat"), m_settings);
    // A failed save is only logged; it does not keep the window open.
    if (!saved)
        qWarning("Scribora: window position not saved: %s", qPrintable(saved.message));
    event->accept();
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The native window exists only once the frame is being shown, so the filter cannot be
    // installed in the constructor. Showing the frame again before the first exposure does no
    // harm, as Qt keeps one entry per filter object.
    if (!m_exposed && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Qt also sends an expose event when a window stops being visible, hence the isExposed() test.
    // The event is not swallowed: it goes on to the window and is painted.
    if (!m_exposed && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        m_exposed = true;
        // Let this expose paint the window before anything heavy runs.
        QTimer::singleShot(0, this, &CMainFrame::firstExposed);
    }
    return QMainWindow::eventFilter(watched, event);
}

bool CMainFrame::focusNextPrevChild(bool next)
{
    QWidget* from = QApplication::focusWidget();
    // Focus in another window, or nowhere, is left to Qt's own order.
    if (!from || from->window() != this)
        return QMainWindow::focusNextPrevChild(next);
    QWidget* to = TabStops::Next(from, next);
    // False tells Qt that no widget took the focus, which then stays where it is.
    if (!to)
        return false;
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
