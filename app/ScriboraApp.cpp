#include "app/ScriboraApp.h"

#include "app/AppGlobals.h"
#include "app/BrowserLoader.h"
#include "app/MainFrame.h"
#include "app/PageManager.h"
#include "base/Paths.h"
#include "online/UpdateHandOver.h"
#include "browser/WebFonts.h"
#include "platform/TerminationSignals.h"

#include <QGuiApplication>
#include <QScreen>

CScriboraApp::CScriboraApp() = default;

CScriboraApp::~CScriboraApp() = default;

void CScriboraApp::PrepareProcess()
{
    // The web engine, loaded later from a plugin, needs contexts shared from the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine prints its start-up settings otherwise.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false");
    WebFonts::UseFontAliases(WebFonts::PluginFolder());
}

bool CScriboraApp::InitInstance()
{
    g_bClosing = false;
    InitSkin();
    const QString folder = EnterModuleFolder();
    CreateFolderPath(folder + QStringLiteral("data/"));
    InitAppFonts();
    const QScreen* screen = QGuiApplication::primaryScreen();
    g_frameSettings = ReadFrameSettings(QStringLiteral("data/gconfig.dat"),
                                        screen ? screen->size() : QSize(1040, 780));

    m_frame = std::make_unique<CMainFrame>();
    QObject::connect(m_frame.get(), &CMainFrame::firstExposed, &CBrowserLoader::Instance(),
                     &CBrowserLoader::Load);
    if (m_frame->Pages()->OpenMainPage() != 0)
        return false;
    // Asked to end by the session or a terminal: close as if the user had closed the window.
    auto* termination = new CTerminationSignals(m_frame.get());
    QObject::connect(termination, &CTerminationSignals::terminationRequested, m_frame.get(),
                     &QWidget::close);
    m_frame->show();
    return true;
}

int CScriboraApp::ExitInstance()
{
    m_frame.reset();
    ReleaseSkin();
    const QString folder = GetModuleFolder();
    if (UpdateHandOver::IsUpdatePending(folder))
        UpdateHandOver::StartUpdater(folder);
    return 0;
}
