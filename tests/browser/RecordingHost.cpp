#include "RecordingHost.h"

#include "browser/CommandLink.h"

#include <QWidget>

CRecordingHost::CRecordingHost(IBrowserEngine* engine, QWidget* parent)
    : m_engine(engine), m_parent(parent), m_browser(engine->CreateBrowser(parent, this))
{
    if (QWidget* view = View()) {
        view->setGeometry(parent->rect());
        view->show();
    }
}

CRecordingHost::~CRecordingHost()
{
    // The browser reports to this host until it is gone.
    m_browser.reset();
}

QWidget* CRecordingHost::View() const
{
    return m_browser ? m_browser->Widget() : nullptr;
}

bool CRecordingHost::OnBeforeNavigate(const QString& url)
{
    navigations << url;
    return !IsCommandLink(url);
}

IWebBrowser* CRecordingHost::OnNewWindow()
{
    popups.push_back(std::make_unique<CRecordingHost>(m_engine, m_parent));
    return popups.back()->Browser();
}

void CRecordingHost::OnTitleChange(const QString& title)
{
    titles << title;
}

void CRecordingHost::OnDocumentComplete(const QString& url)
{
    completed << url;
}

// Nothing else takes the keyboard here: the focus goes round inside the page.
bool CRecordingHost::OnFocusLeave(bool)
{
    return false;
}
