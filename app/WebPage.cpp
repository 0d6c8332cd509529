#include "app/WebPage.h"

#include "app/BrowserLoader.h"
#include "browser/CommandLink.h"
#include "browser/CommandLinkAction.h"
#include "controls/TabStops.h"
#include "novelui/NovelPanels.h"
#include "online/ServerConfig.h"
#include "online/ToolLauncher.h"
#include "platform/HeapTrim.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

namespace
{

// A control of the frame takes the keyboard; the frame's window takes it back first when a web
// view's own window has it.
void GiveKeyboard(QWidget* target, Qt::FocusReason reason)
{
    if (QWindow* frame = target->window()->windowHandle();
        frame && QApplication::focusWindow() != frame)
        frame->requestActivate();
    target->setFocus(reason);
}

constexpr int kDefaultWebColumn = 200;

// Leading decimal digits of a value; 0 when there are none.
int LeadingNumber(const QString& value)
{
    int n = 0;
    for (const QChar c : value) {
        if (c < u'0' || c > u'9' || n > 100000)
            break;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

} // namespace

CWebPage::CWebPage(const PageContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setAutoFillBackground(false);
    connect(&CBrowserLoader::Instance(), &CBrowserLoader::engineReady, this,
            &CWebPage::LayoutPanels);
    connect(&CBrowserLoader::Instance(), &CBrowserLoader::engineFailed, this,
            &CWebPage::LayoutPanels);
}

CWebPage::~CWebPage()
{
    // The editor goes first: it may still reach the page while it is torn down.
    if (m_editPanel)
        delete m_editPanel->Widget();
    m_editPanel = nullptr;
    m_browser.reset();
    // A web column's view and scene free tens of megabytes, some of it only as the engine
    // finishes tearing the page down.
    HeapTrim::Soon();
}

int CWebPage::WebColumnWidth() const
{
    const QString value =
        ServerConfig::Value(m_context.programFolder, QStringLiteral("[MAIN_WIDTH]"));
    return value.isEmpty() ? kDefaultWebColumn : LeadingNumber(value);
}

void CWebPage::LayoutPanels()
{
    const QRect r = rect();
    int x = r.left();
    if (m_listPanel) {
        const int w = WebColumnWidth();
        m_listPanel->Widget()->setGeometry(r.left(), r.top(), qMax(0, r.width() - w), r.height());
        m_listPanel->LayoutControls();
        x = qMax(r.left(), r.left() + r.width() - w);
    }
    if (m_editPanel) {
        m_editPanel->Widget()->setGeometry(x, r.top(), qMax(0, r.left() + r.width() - x),
                                           r.height());
        m_editPanel->LayoutControls();
        x = r.left() + r.width();
    }
    const QRect web(x, r.top(), qMax(0, r.left() + r.width() - x), r.height());
    if (m_browser)
        m_browser->Widget()->setGeometry(web);
    else if (!CBrowserLoader::Instance().FailureReason().isEmpty())
        ShowUnavailable(web);
    else if (!web.isEmpty() && !m_editPanel && isVisible() && !m_browserScheduled)
        ScheduleBrowser();
}

void CWebPage::ShowUnavailable(const QRect& web)
{
    if (!m_unavailable) {
        m_unavailable = new QLabel(this);
        m_unavailable->setObjectName(QStringLiteral("webUnavailable"));
        m_unavailable->setWordWrap(true);
        m_unavailable->setAlignment(Qt::AlignCenter);
        m_unavailable->setMargin(12);
        m_unavailable->setText(
            QStringLiteral("网页组件没有载入，网页无法显示。小说列表和编辑器照常可用。\n\n") +
            CBrowserLoader::Instance().FailureReason());
    }
    m_unavailable->setGeometry(web);
    m_unavailable->setVisible(!web.isEmpty());
}

void CWebPage::ScheduleBrowser()
{
    // Made on the next turn of the event loop: the novel list turns a fresh page into an editor
    // page right after opening it, and an editor page never pays for a browser it hides.
    m_browserScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_browserScheduled = false;
        if (!m_browser && !m_editPanel && isVisible() && EnsureBrowser())
            LayoutPanels();
    });
}

void CWebPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutPanels();
}

IWebBrowser* CWebPage::EnsureBrowser()
{
    if (m_browser)
        return m_browser.get();
    IBrowserEngine* engine = CBrowserLoader::Instance().Engine();
    if (!engine)
        return nullptr;
    m_browser = engine->CreateBrowser(this, this);
    if (!m_browser)
        return nullptr;
    m_browser->Widget()->show();
    if (m_navigationPending) {
        m_navigationPending = false;
        m_browser->Navigate(m_requestedUrl);
    }
    return m_browser.get();
}

void CWebPage::Navigate(const QString& url)
{
    m_requestedUrl = url;
    if (m_browser) {
        m_browser->Navigate(url);
        return;
    }
    m_navigationPending = true;
}

void CWebPage::MakeMainPage()
{
    m_mainPage = true;
    if (!m_listPanel && m_context.panelFactory)
        m_listPanel = m_context.panelFactory->CreateListPanel(m_context.host, this);
    if (m_listPanel) {
        m_listPanel->Widget()->show();
        m_listPanel->InitNovelList();
    }
    m_fixedTitle = QStringLiteral("主窗口");
    LayoutPanels();
}

void CWebPage::OpenEditorPage(const QString& command)
{
    if (!m_editPanel && m_context.panelFactory)
        m_editPanel = m_context.panelFactory->CreateEditPanel(m_context.host, this);
    if (!m_editPanel)
        return;
    m_editPanel->Widget()->show();
    // The editor covers the page; a browser made before it is of no use.
    m_browser.reset();
    LayoutPanels();
    m_editPanel->HandleCommand(command);
}

QString CWebPage::GetTitle() const
{
    if (m_editPanel)
        return m_editPanel->PageTitle();
    return m_fixedTitle.isEmpty() ? m_docTitle : m_fixedTitle;
}

bool CWebPage::CanClose(bool ask)
{
    if (m_mainPage) {
        if (ask)
            QMessageBox::information(this, QStringLiteral("Scribora"),
                                     QStringLiteral("主窗口不能关闭"));
        return false;
    }
    if (m_editPanel)
        return m_editPanel->CanClosePage(ask);
    return true;
}

bool CWebPage::OnBeforeNavigate(const QString& url)
{
    if (m_context.closing)
        return false;
    if (IsCommandLink(url)) {
        RunCommandLink(url);
        return false;
    }
    return true;
}

IWebBrowser* CWebPage::OnNewWindow()
{
    if (m_context.closing)
        return nullptr;
    CWebPage* page = nullptr;
    emit blankPageRequested(page);
    return page ? page->EnsureBrowser() : nullptr;
}

void CWebPage::OnTitleChange(const QString& title)
{
    m_docTitle = title;
    emit titleChanged();
}

void CWebPage::OnDocumentComplete(const QString&)
{
    emit layoutRequested();
}

void CWebPage::TakeFocus()
{
    if (QWidget* had = QApplication::focusWidget(); had && isAncestorOf(had))
        return;
    QWidget* target = focusWidget();
    if (!target || !TabStops::IsStop(target))
        target = TabStops::Next(this, true);
    if (!target || !isAncestorOf(target))
        return;
    // Keys typed into a page behind the current one would go where the writer cannot see them.
    GiveKeyboard(target, Qt::OtherFocusReason);
}

bool CWebPage::OnFocusLeave(bool forward)
{
    if (!m_browser)
        return false;
    QWidget* next = TabStops::Next(m_browser->Widget(), forward);
    if (!next)
        return false;
    GiveKeyboard(next, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void CWebPage::RunCommandLink(const QString& url)
{
    const CommandLinkAction action = ::RunCommandLink(url);
    IToolLauncher* launcher = m_context.toolLauncher;
    if (action.kind == CommandLinkAction::Launch && launcher) {
        launcher->Launch(action.displayName, action.toolId, action.programFile);
        return;
    }
    QMessageBox::information(this, QStringLiteral("Scribora"),
                             action.kind == CommandLinkAction::ShowMessage
                                 ? action.message
                                 : UnsupportedCommandMessage());
}
