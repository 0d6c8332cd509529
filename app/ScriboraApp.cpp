#include "app/ScriboraApp.h"

#include "app/BrowserLoader.h"
#include "app/FrameSettings.h"
#include "app/MainFrame.h"
#include "app/PageManager.h"
#include "base/Paths.h"
#include "browser/WebFonts.h"
#include "novel/JournalRestore.h"
#include "novel/NovelWorkspace.h"
#include "online/UpdateHandOver.h"
#include "platform/ProcessUser.h"
#include "platform/TerminationSignals.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

CScriboraApp::CScriboraApp() = default;

CScriboraApp::~CScriboraApp() = default;

void CScriboraApp::PrepareProcess()
{
    // The web engine, loaded later from a plugin, needs contexts shared from the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine prints its start-up settings otherwise.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false");
    ConfigureEngineSandbox(ProcessUser::RunsAsRoot());
    WebFonts::UseFontAliases(PluginFolder());
}

void CScriboraApp::ConfigureEngineSandbox(bool runsAsRoot)
{
    if (runsAsRoot && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void CScriboraApp::InstallChineseTranslations()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_zh_CN", "qt_zh_CN"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QString::fromLatin1(name), folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
        delete translator;
    }
}

QIcon CScriboraApp::ProgramIcon()
{
    // The picture lives in a static library, whose resources are registered by hand.
    Q_INIT_RESOURCE(scribora);
    return QIcon(QStringLiteral(":/scribora/scribora.png"));
}

bool CScriboraApp::InitInstance()
{
    QGuiApplication::setWindowIcon(ProgramIcon());
    m_programFolder = EnterModuleFolder();
    CreateFolderPath(m_programFolder + QStringLiteral("data/"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const FrameSettings settings =
        ReadFrameSettings(m_programFolder + QStringLiteral("data/gconfig.dat"),
                          screen ? screen->size() : QSize(1040, 780));

    InstallChineseTranslations();
    m_frame = std::make_unique<CMainFrame>(m_programFolder, settings, ControlStyle::Default());
    m_workspace = std::make_unique<CNovelWorkspace>(m_programFolder, m_frame.get());
    m_frame->Pages()->SetPanelFactory(m_workspace.get());
    QObject::connect(m_frame.get(), &CMainFrame::firstExposed, &CBrowserLoader::Instance(),
                     &CBrowserLoader::Load);
    if (!m_frame->Pages()->OpenMainPage())
        return false;
    // Asked to end by the session or a terminal: close as if the user had closed the window.
    auto* termination = new CTerminationSignals(m_frame.get());
    QObject::connect(termination, &CTerminationSignals::terminationRequested, m_frame.get(),
                     &QWidget::close);
    m_frame->show();
    // Unsaved text kept from a run that ended without closing its windows.
    QTimer::singleShot(0, m_frame.get(), [this] {
        JournalRestore::Offer(m_programFolder, m_frame->Pages(), &m_workspace->Notes());
    });
    return true;
}

int CScriboraApp::ExitInstance()
{
    m_frame.reset();
    m_workspace.reset();
    if (UpdateHandOver::IsUpdatePending(m_programFolder))
        UpdateHandOver::StartUpdater(m_programFolder);
    return 0;
}
