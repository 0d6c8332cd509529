#include "app/ScriboraApp.h"

#include "app/BrowserLoader.h"
#include "app/FrameSettings.h"
#include "app/InstanceChannel.h"
#include "app/MainFrame.h"
#include "app/PageManager.h"
#include "base/AtomicFile.h"
#include "base/Paths.h"
#include "browser/WebFonts.h"
#include "novel/LibraryLock.h"
#include "novel/NovelStore.h"
#include "novel/TxtImport.h"
#include "novelui/JournalRestore.h"
#include "novelui/NovelWorkspace.h"
#include "online/ServerEndpoints.h"
#include "online/ToolLauncher.h"
#include "online/ToolLauncherWidgets.h"
#include "online/TransferDlg.h"
#include "online/UpdateCheck.h"
#include "online/UpdateHandOver.h"
#include "platform/CodeSignature.h"
#include "platform/ProcessUser.h"
#include "platform/TerminationSignals.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTranslator>

CScriboraApp::CScriboraApp() = default;

CScriboraApp::~CScriboraApp() = default;

void CScriboraApp::PrepareProcess()
{
    UseChineseLocale();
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

namespace
{

// The texts of the file dialog's type column, which Qt's Chinese catalogue lacks.
class CFileTypeTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        static const struct {
            const char* source;
            const char16_t* text;
        } kTexts[] = {{"Folder", u"文件夹"}, {"File Folder", u"文件夹"}, {"Drive", u"驱动器"},
                      {"File", u"文件"},     {"Shortcut", u"快捷方式"},  {"Alias", u"替身"},
                      {"Unknown", u"未知"}};
        for (const auto& text : kTexts) {
            if (qstrcmp(source, text.source) == 0)
                return QString::fromUtf16(text.text);
        }
        return QString();
    }
};

} // namespace

void CScriboraApp::UseChineseLocale()
{
    // Qt reads the system's locale from the environment once, the first time one is asked for
    // (QLocale::setDefault asks too, so it comes after): it is read while the environment names
    // Chinese, and the environment is put back at once, so the C library and the programs
    // started from here keep the user's own.
    struct Variable {
        const char* name;
        const char* chinese;
        bool wasSet;
        QByteArray saved;
    } variables[] = {{"LC_ALL", "zh_CN.UTF-8", false, {}}, {"LANGUAGE", "zh_CN", false, {}}};
    for (Variable& v : variables) {
        v.wasSet = qEnvironmentVariableIsSet(v.name);
        v.saved = qgetenv(v.name);
        qputenv(v.name, v.chinese);
    }
    QLocale::system();
    for (const Variable& v : variables) {
        if (v.wasSet)
            qputenv(v.name, v.saved);
        else
            qunsetenv(v.name);
    }
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China));
}

void CScriboraApp::InstallChineseTranslations()
{
    QCoreApplication::installTranslator(new CFileTypeTexts(QCoreApplication::instance()));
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
    m_programFolder = EnterModuleFolder();
    // A window of this library is open already: it comes forward, and this start ends.
    if (CInstanceChannel::AskToComeForward(m_programFolder)) {
        m_forwarded = true;
        return false;
    }
    CreateFolderPath(m_programFolder + QStringLiteral("data/"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const FrameSettings settings =
        ReadFrameSettings(m_programFolder + QStringLiteral("data/gconfig.dat"),
                          screen ? screen->size() : QSize(1040, 780));

    InstallChineseTranslations();
    m_frame = std::make_unique<CMainFrame>(m_programFolder, settings, ControlStyle::Default());
    m_workspace = std::make_unique<CNovelWorkspace>(m_programFolder, m_frame.get());
    m_frame->Pages()->SetPanelFactory(m_workspace.get());
    m_frame->SetToolsMenuExtension(
        [this](QMenu* menu) { m_workspace->AddToolsEntries(menu, m_frame->Pages()); });
    // After the first paint: reading the picture takes about 3 ms, most of it Qt looking
    // through its image plugins, and nothing in the window shows it.
    QObject::connect(m_frame.get(), &CMainFrame::firstExposed, m_frame.get(),
                     [] { QGuiApplication::setWindowIcon(ProgramIcon()); });
    QObject::connect(m_frame.get(), &CMainFrame::firstExposed, &CBrowserLoader::Instance(),
                     &CBrowserLoader::Load);
    if (!m_frame->Pages()->OpenMainPage())
        return false;
    // Asked to end by the session or a terminal: close as if the user had closed the window.
    auto* termination = new CTerminationSignals(m_frame.get());
    QObject::connect(termination, &CTerminationSignals::terminationRequested, m_frame.get(),
                     &QWidget::close);
    // Taken once a termination request closes the window the normal way, which gives it back.
    if (!TakeLibrary())
        return false;
    // Writes cut short by a crash; only while this window holds the library, so that a write
    // another program of this library is making right now is never taken for one.
    if (m_libraryLock) {
        RemoveUnfinishedWrites(m_programFolder + QStringLiteral("data/"));
        RemoveUnfinishedWrites(m_programFolder + QStringLiteral("xsdata/"));
        CNovelStore store(m_programFolder);
        TxtImport::RemoveUnfinishedImports(store,
                                           m_programFolder + QStringLiteral("xsdata/xs.ini"));
    }
    if (m_libraryLock) {
        m_channel = new CInstanceChannel(m_programFolder, m_frame.get());
        QObject::connect(m_channel, &CInstanceChannel::comeForwardRequested, m_frame.get(),
                         [frame = m_frame.get()] {
                             frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
                             frame->show();
                             frame->raise();
                             frame->activateWindow();
                         });
        if (!m_channel->Listen())
            qWarning("Scribora: a later start of this library cannot find this window");
    }
    m_frame->show();
    StartOnlineServices();
    // Unsaved text kept from a run that ended without closing its windows.
    QTimer::singleShot(0, m_frame.get(), [this] {
        JournalRestore::Offer(m_programFolder, m_frame->Pages(), &m_workspace->Notes());
    });
    return true;
}

bool CScriboraApp::TakeLibrary()
{
    QDeadlineTimer deadline(kLibraryWaitMs);
    qint64 holder = 0;
    for (;;) {
        bool held = false;
        m_libraryLock = LibraryLock::Take(m_programFolder, &holder, nullptr, &held);
        // A lock that cannot be made at all (a read-only data folder) guards nothing: the
        // window runs without it, as it would have to anyway.
        if (m_libraryLock || !held)
            return true;
        // A window of this library that started at the same moment may be listening by now.
        if (CInstanceChannel::AskToComeForward(m_programFolder, 200)) {
            m_forwarded = true;
            return false;
        }
        if (deadline.hasExpired())
            break;
        QThread::msleep(100);
    }
    // Two windows would write the same index and novels, each over the other's changes.
    QGuiApplication::setWindowIcon(ProgramIcon());
    QMessageBox::warning(
        nullptr, QStringLiteral("Scribora"),
        QStringLiteral("小说库正被另一个 Scribora 程序%1使用。\n"
                       "请等它结束后再打开，以免两边的修改互相覆盖。")
            .arg(holder > 0 ? QStringLiteral("（进程 %1）").arg(holder) : QString()));
    return false;
}

void CScriboraApp::StartOnlineServices()
{
    CPageManager* pages = m_frame->Pages();
    CToolLauncher::Settings tools{
        m_programFolder, GetProgramFilesFolder(), ServerEndpoints::UpdateServer(m_programFolder),
        ServerEndpoints::WebSite(m_programFolder), CodeSignature::PublisherKey()};
    m_launcherUi = std::make_unique<CToolLauncherWidgets>(
        m_programFolder, tools.publisherKey, m_frame.get(),
        [pages](const QString& url) { pages->OpenWebPage(url); });
    m_launcher = std::make_unique<CToolLauncher>(tools, *m_launcherUi);
    pages->SetToolLauncher(m_launcher.get());

    CUpdateCheck::Settings update;
    update.programFolder = m_programFolder;
    update.programsFolder = GetProgramFilesFolder();
    update.updateServer = tools.updateServer;
    update.publisherKey = tools.publisherKey;
    m_updateCheck = std::make_unique<CUpdateCheck>(update);
    // Emitted on the check's thread; the frame's timer starts on the window's thread.
    QObject::connect(m_updateCheck.get(), &CUpdateCheck::configurationDone, m_frame.get(),
                     &CMainFrame::StartMainUrlTimer, Qt::QueuedConnection);
    m_updateCheck->Start();
}

int CScriboraApp::ExitInstance()
{
    // The check's thread ends at its next piece; a transfer dialog's worker likewise.
    m_updateCheck.reset();
    if (m_frame)
        m_frame->Pages()->SetToolLauncher(nullptr);
    m_launcher.reset();
    m_launcherUi.reset();
    CTransferDlg::WaitForWorkers(10000);
    m_frame.reset();
    m_workspace.reset();
    m_libraryLock.reset();
    if (UpdateHandOver::IsUpdatePending(m_programFolder, CodeSignature::PublisherKey()))
        UpdateHandOver::StartUpdater(m_programFolder);
    return 0;
}
