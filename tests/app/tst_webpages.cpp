// Tab pages with real browsers: pop-ups, command links, titles, the external object, shutting
// down and the main page, in a main frame that loads the browser plugin as the program does.
#include "app/BrowserLoader.h"
#include "app/MainFrame.h"
#include "app/PageManager.h"
#include "app/ScriboraApp.h"
#include "app/WebPage.h"
#include "controls/SkinToolBar.h"
#include "controls/TabBar.h"
#include "novelui/NovelPanels.h"
#include "online/ToolLauncher.h"
#include "support/PageServer.h"
#include "support/ScriptMessages.h"
#include "support/TestFiles.h"
#include "support/WebTestMain.h"
#include "support/WebViewProbe.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <signal.h>

namespace
{

constexpr int kTimeout = 30000; // the first view starts the whole engine

const QString kUnsupported = QStringLiteral("不能运行此功能,请下载最新版本");

QString Page(const QString& title, const QString& body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "</head><body>%2</body></html>")
        .arg(title, body);
}

// A script that runs `then` once the test puts the file `flag` on the server: the test decides
// when a page acts without reaching into it.
QString OnFlag(const QString& flag, const QString& then)
{
    return QStringLiteral("<script>(function poll() {"
                          "  fetch('/%1', {cache: 'no-store'}).then(function (r) {"
                          "    if (r.ok) { %2 } else { setTimeout(poll, 100); }"
                          "  }, function () { setTimeout(poll, 100); });"
                          "})();</script>")
        .arg(flag, then);
}

// Sets the title to "ready" once the page has drawn, so that a click lands on it.
const QString kReadyWhenDrawn =
    QStringLiteral("<script>addEventListener('load', function () {"
                   "  requestAnimationFrame(function () { requestAnimationFrame(function () {"
                   "    document.title = 'ready'; }); }); });</script>");

// Remembers every tool the pages ask to start.
class CRecordingLauncher : public IToolLauncher
{
public:
    void Launch(const QString& displayName, const QString& toolId,
                const QString& programFile) override
    {
        calls << QStringList{displayName, toolId, programFile};
    }
    QList<QStringList> calls;
};

// Finds every message box that comes up, remembers its title and text, and closes it, so a test
// never hangs in a modal loop and sees exactly which messages the user would have read.
class CMessageBoxCatcher : public QObject
{
public:
    CMessageBoxCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, &CMessageBoxCatcher::Catch);
        m_timer.start(50);
    }
    QStringList Take()
    {
        QStringList taken;
        taken.swap(m_seen);
        return taken;
    }

private:
    void Catch()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            m_seen << box->windowTitle() + QStringLiteral(": ") + box->text();
            box->done(QMessageBox::Ok);
        }
    }

    QTimer m_timer;
    QStringList m_seen;
};

} // namespace

class TestWebPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void mainPageShowsStartThenMainUrl();
    void mainPageTitledBeforeEngine();
    void popupOpensNextTab_data();
    void popupOpensNextTab();
    void commandLinks_data();
    void commandLinks();
    void externalObjectAndErrors_data();
    void externalObjectAndErrors();
    void backgroundTitleLeavesCaption();
    void closingRefusesNavigation();
    void editorPageMakesNoBrowser();
    void deadRenderProcessOffersReload();
    void frameStaysRasterWithItsWindow();
    void viewFollowsTheFrame();
    void closedTabFreesItsRenderer_data();
    void closedTabFreesItsRenderer();
    void contextMenuIsTheStandardOne();
    void tabMovesBetweenTheListAndThePage();

private:
    CPageManager* Pages() const { return m_frame->Pages(); }
    CTabBar* Tabs() const { return m_frame->TabBar(); }
    QString TabText(int index) const { return Tabs()->GetTabText(index); }
    QString TabTextOf(const CWebPage* page) const;
    // Opens a served page in a new tab, as the band's buttons do.
    CWebPage* Open(const QString& path);
    bool Requested(const QString& path);

    QTemporaryDir m_programFolder;
    CPageServer m_server;
    CRecordingLauncher m_launcher;
    std::unique_ptr<CMessageBoxCatcher> m_boxes;
    std::unique_ptr<CMainFrame> m_frame;
    // The main tab's text and the caption right after the main page was made.
    QStringList m_titlesBeforeEngine;
    // The frame's X window before the engine loaded.
    WId m_frameWindow = 0;
};

void TestWebPages::initTestCase()
{
    QVERIFY(m_programFolder.isValid());
    QVERIFY(QDir(m_programFolder.path()).mkpath(QStringLiteral("data")));
    QVERIFY(m_server.Start());
    QVERIFY(m_server.Put(QStringLiteral("popup.html"), Page("Popup", "popup")));
    ScriptMessages::StartRecording();

    FrameSettings settings;
    settings.SetRect(QRect(40, 40, 1000, 700));
    m_boxes = std::make_unique<CMessageBoxCatcher>();

    // As the program starts: the main page first, the engine once the window is on screen.
    m_frame = std::make_unique<CMainFrame>(m_programFolder.path() + u'/', settings,
                                           ControlStyle::Default());
    Pages()->SetToolLauncher(&m_launcher);
    QVERIFY(Pages()->OpenMainPage());
    m_titlesBeforeEngine = QStringList{TabText(0), m_frame->windowTitle()};
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    m_frameWindow = m_frame->winId();
    QVERIFY2(CBrowserLoader::Instance().Load(), qPrintable(CBrowserLoader::PluginPath()));
}

void TestWebPages::cleanupTestCase()
{
    // Browsers go while the application and the frame they report to still exist.
    m_frame.reset();
    m_boxes.reset();
    ScriptMessages::StopRecording();
}

void TestWebPages::cleanup()
{
    Pages()->SetClosing(false);
    Tabs()->CloseAllTabs();
    m_frame->ActivateCurrentPage();
    m_launcher.calls.clear();
    ScriptMessages::Recorded().clear();
    // A message box that no test expected is a fault of whichever test showed it.
    const QStringList boxes = m_boxes->Take();
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));
}

QString TestWebPages::TabTextOf(const CWebPage* page) const
{
    for (int i = 0; i < Tabs()->GetTabCount(); ++i) {
        if (Pages()->PageAt(i) == page)
            return TabText(i);
    }
    return QStringLiteral("<no tab>");
}

CWebPage* TestWebPages::Open(const QString& path)
{
    return Pages()->OpenWebPage(m_server.Url(path));
}

bool TestWebPages::Requested(const QString& path)
{
    for (const QString& request : m_server.Requests()) {
        if (request.startsWith(path))
            return true;
    }
    return false;
}

namespace
{

// Whether the view shows the start document: a light grey page with the blue product name at
// its bottom left.
bool ShowsStartDocument(QWidget* view)
{
    auto* window = qobject_cast<QQuickWindow*>(WebViewProbe::Window(view));
    if (!window)
        return false;
    const QImage image = window->grabWindow();
    if (image.width() < 200 || image.height() < 100)
        return false;
    if (image.pixelColor(image.width() / 2, image.height() / 2) != QColor(0xf0, 0xf0, 0xf0))
        return false;
    for (int y = image.height() - 60; y < image.height(); ++y) {
        for (int x = 0; x < 150; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > c.red() + 60)
                return true;
        }
    }
    return false;
}

} // namespace

void TestWebPages::mainPageShowsStartThenMainUrl()
{
    CWebPage* main = Pages()->FindMainPage();
    QVERIFY(main);
    QCOMPARE(Pages()->PageAt(0), main);
    QCOMPARE(Tabs()->GetCurrentTab(), 0);
    QCOMPARE(main->RequestedUrl(), CPageManager::StartDocument());

    // The view is made once the engine is there, and loads the start document without the net.
    QTRY_VERIFY_WITH_TIMEOUT(main->Browser(), kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(ShowsStartDocument(main->Browser()->Widget()), kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(TabText(0), QStringLiteral("主窗口"), kTimeout);
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("Scribora(主窗口)"));

    // The update check is done: the main page loads the configured address.
    QVERIFY(m_server.Put("main-url.html", Page("Main", "main")));
    QVERIFY(TestFiles::Put(m_programFolder.filePath(QStringLiteral("data/main.htm")),
                           "[MAIN_URL]\r\n" + m_server.Url("/main-url.html").toLatin1() + "\r\n"));
    m_frame->StartMainUrlTimer();
    QTRY_COMPARE_WITH_TIMEOUT(main->Browser()->Title(), QStringLiteral("Main"), kTimeout);
    QVERIFY(Requested("/main-url.html"));
    // The main page keeps its fixed title whatever its document says.
    QCOMPARE(TabText(0), QStringLiteral("主窗口"));
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("Scribora(主窗口)"));
    QVERIFY(QFile::remove(m_programFolder.filePath(QStringLiteral("data/main.htm"))));
}

void TestWebPages::mainPageTitledBeforeEngine()
{
    // Web pages may be unavailable for a while at start-up, or for good when the plugin cannot
    // load; the main tab must not show the start document's markup meanwhile.
    QCOMPARE(m_titlesBeforeEngine,
             (QStringList{QStringLiteral("主窗口"), QStringLiteral("Scribora(主窗口)")}));
}

void TestWebPages::popupOpensNextTab_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("click");

    // The link fills the view, so a click at the top left lands on it.
    QTest::newRow("link with target _blank") << "<a href=\"/popup.html\" target=\"_blank\" "
                                                "style=\"display:block;height:400px\">open</a>" +
                                                    kReadyWhenDrawn
                                             << true;
    QTest::newRow("window.open") << "<script>window.open('/popup.html');</script>" << false;
}

void TestWebPages::popupOpensNextTab()
{
    QFETCH(QString, body);
    QFETCH(bool, click);

    // Tabs: main, opener, other; the opener is current. A new tab belongs right after it, not
    // at the end.
    QVERIFY(m_server.Put("other.html", Page("Other", "other")));
    CWebPage* other = Open("/other.html");
    QVERIFY(other);
    Pages()->SelectMainPage();
    const QString name = QStringLiteral("opener-%1.html").arg(click ? "click" : "script");
    QVERIFY(m_server.Put(name, Page("opener", body)));
    CWebPage* opener = Open("/" + name);
    QVERIFY(opener);
    QCOMPARE(Pages()->PageAt(1), opener);
    QCOMPARE(Pages()->PageAt(2), other);
    QCOMPARE(Tabs()->GetCurrentTab(), 1);

    if (click) {
        QTRY_COMPARE_WITH_TIMEOUT(TabText(1), QStringLiteral("ready"), kTimeout);
        QTest::mouseClick(WebViewProbe::Window(opener->Browser()->Widget()), Qt::LeftButton, {},
                          QPoint(40, 40));
    }

    QTRY_COMPARE_WITH_TIMEOUT(Tabs()->GetTabCount(), 4, kTimeout);
    CWebPage* popup = Pages()->PageAt(2);
    QVERIFY(popup != opener && popup != other);
    QCOMPARE(Pages()->PageAt(1), opener);
    QCOMPARE(Pages()->PageAt(3), other);
    QCOMPARE(Tabs()->GetCurrentTab(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(TabText(2), QStringLiteral("Popup"), kTimeout);
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("Popup - Scribora"));
    QVERIFY(popup->Browser());
    QCOMPARE(popup->Browser()->Title(), QStringLiteral("Popup"));
    // The browser filled the page itself; the page was never told an address.
    QCOMPARE(popup->RequestedUrl(), QString());
    // The opener stays where it was, showing its own document.
    QCOMPARE(opener->Browser()->Title(),
             click ? QStringLiteral("ready") : QStringLiteral("opener"));
}

void TestWebPages::commandLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("inFrame");
    QTest::addColumn<QStringList>("launched");
    QTest::addColumn<QString>("message");

    const QStringList browser = {QStringLiteral("Wavelo浏览器"), "wavelo", "wavelo"};
    const QString args = QStringLiteral("Wavelo浏览器**TAB**wavelo**TAB**wavelo");
    QTest::newRow("exe link in the top document")
        << "/target-top.html?cmd=wavelo_cmd|exe|" + args << false << browser << QString();
    QTest::newRow("exe link in a frame")
        << "/target-frame.html?cmd=wavelo_cmd|exe|" + args << true << browser << QString();
    QTest::newRow("kind in capitals starts the tool")
        << QStringLiteral("/target-caps.html?cmd=wavelo_cmd|EXE|写作助手**TAB**b**TAB**c") << false
        << QStringList{QStringLiteral("写作助手"), "b", "c"} << QString();
    QTest::newRow("other kind tells the user")
        << "/target-dll.html?cmd=wavelo_cmd|dll|" + args << false << QStringList()
        << "Scribora: " + kUnsupported;
    QTest::newRow("other kind in a frame tells the user")
        << "/target-dll-frame.html?cmd=wavelo_cmd|dll|" + args << true << QStringList()
        << "Scribora: " + kUnsupported;
    // Rows without a launch or a message navigate.
    QTest::newRow("marker in capitals is an address")
        << "/target-marker.html?CMD=WAVELO_CMD|exe|" + args << false << QStringList() << QString();
    QTest::newRow("bars without the marker are an address")
        << "/target-bars.html?a|exe|b" << false << QStringList() << QString();
}

void TestWebPages::commandLinks()
{
    QFETCH(QString, link);
    QFETCH(bool, inFrame);
    QFETCH(QStringList, launched);
    QFETCH(QString, message);

    const QString target = link.section('?', 0, 0);
    const bool navigates = launched.isEmpty() && message.isEmpty();
    QVERIFY(m_server.Put(target.mid(1), Page("Target", "target")));
    // The document follows the link, then after a while says it is still there; a document that
    // had been replaced could not.
    const QString follow = "<a id=\"c\" href=\"" + link +
                           "\">tool</a><script>addEventListener('load', function () {"
                           "  document.getElementById('c').click();"
                           "  setTimeout(function () { top.document.title = 'still here'; }, 500);"
                           "});</script>";
    const QString name = "links-" + target.mid(1);
    if (inFrame) {
        QVERIFY(m_server.Put("inner-" + name, Page("inner", follow)));
        QVERIFY(m_server.Put(name, Page("outer", "<iframe src=\"/inner-" + name + "\"></iframe>")));
    } else {
        QVERIFY(m_server.Put(name, Page("outer", follow)));
    }
    CWebPage* page = Open("/" + name);
    QVERIFY(page);

    if (navigates) {
        QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(page), QStringLiteral("Target"), kTimeout);
        QVERIFY(m_launcher.calls.isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(page), QStringLiteral("still here"), kTimeout);
    QVERIFY(!Requested(target));
    QCOMPARE(Tabs()->GetTabCount(), 2);
    if (launched.isEmpty())
        QVERIFY(m_launcher.calls.isEmpty());
    else
        QCOMPARE(m_launcher.calls, QList<QStringList>{launched});
    QCOMPARE(m_boxes->Take(), message.isEmpty() ? QStringList() : QStringList{message});
}

void TestWebPages::externalObjectAndErrors_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("title");

    // Inline scripts read the object while the document is still being parsed.
    QTest::newRow("external object reads Wibble")
        << "<script>document.title = window.external.xxyyzz;</script>"
        << "Wibble";
    QTest::newRow("script errors stay silent") << "<script>window.external.other;</script>"
                                                  "<script>noSuchFunction();</script>"
                                                  "<script>throw new Error('thrown');</script>"
                                                  "<script>console.error('noise');</script>"
                                                  "<script>document.title = 'done';</script>"
                                               << "done";
}

void TestWebPages::externalObjectAndErrors()
{
    QFETCH(QString, body);
    QFETCH(QString, title);

    const QString name = title.toLower() + ".html";
    QVERIFY(m_server.Put(name, Page("start", body)));
    ScriptMessages::Recorded().clear();
    CWebPage* page = Open("/" + name);
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(page), title, kTimeout);
    QCOMPARE(m_frame->windowTitle(), title + " - Scribora");
    QVERIFY2(ScriptMessages::Recorded().isEmpty(),
             qPrintable(ScriptMessages::Recorded().join('\n')));
    QCOMPARE(m_boxes->Take(), QStringList());
}

void TestWebPages::backgroundTitleLeavesCaption()
{
    QVERIFY(m_server.Put(
        "background.html",
        Page("waiting", OnFlag("background-go.txt", "document.title = 'Changed behind';"))));
    QVERIFY(m_server.Put("front.html", Page("Front", "front")));
    CWebPage* back = Open("/background.html");
    QVERIFY(back);
    QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(back), QStringLiteral("waiting"), kTimeout);
    CWebPage* front = Open("/front.html");
    QVERIFY(front);
    QTRY_COMPARE_WITH_TIMEOUT(m_frame->windowTitle(), QStringLiteral("Front - Scribora"), kTimeout);

    QVERIFY(m_server.Put("background-go.txt", "go"));
    QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(back), QStringLiteral("Changed behind"), kTimeout);
    QCOMPARE(Pages()->CurrentPage(), front);
    QCOMPARE(TabTextOf(front), QStringLiteral("Front"));
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("Front - Scribora"));
}

void TestWebPages::closingRefusesNavigation()
{
    QVERIFY(m_server.Put(
        "closing.html",
        Page("waiting", OnFlag("closing-go.txt", "window.open('/closing-popup.html');"
                                                 "location.href = '/closing-link.html';"
                                                 "setTimeout(function () {"
                                                 "  document.title = 'still here'; }, 1000);"))));
    QVERIFY(m_server.Put("closing-popup.html", Page("Popup", "popup")));
    QVERIFY(m_server.Put("closing-link.html", Page("Link", "link")));
    QVERIFY(m_server.Put("closing-direct.html", Page("Direct", "direct")));
    CWebPage* page = Open("/closing.html");
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(page), QStringLiteral("waiting"), kTimeout);
    const int tabs = Tabs()->GetTabCount();

    Pages()->SetClosing(true);
    // The program's own navigation is refused as well as the document's.
    page->Navigate(m_server.Url("/closing-direct.html"));
    QVERIFY(m_server.Put("closing-go.txt", "go"));
    QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(page), QStringLiteral("still here"), kTimeout);
    QCOMPARE(Tabs()->GetTabCount(), tabs);
    QVERIFY(!Requested("/closing-popup.html"));
    QVERIFY(!Requested("/closing-link.html"));
    QVERIFY(!Requested("/closing-direct.html"));
    QCOMPARE(m_boxes->Take(), QStringList());
}

namespace
{

// The process that renders a page's view, from the engine view's own property.
qint64 RenderProcessPid(CWebPage* page)
{
    QObject* view = page->Browser() ? WebViewProbe::View(page->Browser()->Widget()) : nullptr;
    return view ? view->property("renderProcessPid").toLongLong() : 0;
}

} // namespace

void TestWebPages::deadRenderProcessOffersReload()
{
    QVERIFY(m_server.Put("alpha.html", Page("Alpha", "alpha")));
    QVERIFY(m_server.Put("beta.html", Page("Beta", "beta")));
    QVERIFY(m_server.Put("gamma.html", Page("Gamma", "gamma")));
    CWebPage* alpha = Open("/alpha.html");
    QVERIFY(alpha);
    QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(alpha), QStringLiteral("Alpha"), kTimeout);
    CWebPage* beta = Open("/beta.html");
    QVERIFY(beta);
    QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(beta), QStringLiteral("Beta"), kTimeout);

    qint64 pid = 0;
    QTRY_VERIFY_WITH_TIMEOUT((pid = RenderProcessPid(alpha)) > 0, kTimeout);
    QVERIFY(pid != RenderProcessPid(beta));
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(alpha), QStringLiteral("网页已停止"), kTimeout);

    // The other page goes on working, and the stopped one loads again.
    beta->Navigate(m_server.Url("/gamma.html"));
    QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(beta), QStringLiteral("Gamma"), kTimeout);
    alpha->Navigate(m_server.Url("/alpha.html"));
    QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(alpha), QStringLiteral("Alpha"), kTimeout);
}

namespace
{

// The smallest editor: the page only needs to know that it has one.
class CBareEditPanel : public QWidget, public IEditPanel
{
public:
    explicit CBareEditPanel(QWidget* parent) : QWidget(parent) {}
    QWidget* Widget() override { return this; }
    void HandleCommand(const QString&) override {}
    QString PageTitle() const override { return QStringLiteral("[都市言情]新书"); }
    bool CanClosePage(bool) override { return true; }
    int EditCount() const override { return 0; }
    QString NovelId() const override { return QString(); }
    void LayoutControls() override {}
};

// A list that takes the keyboard as the novel list does.
class CBareListPanel : public QListWidget, public IListPanel
{
public:
    explicit CBareListPanel(QWidget* parent) : QListWidget(parent) {}
    QWidget* Widget() override { return this; }
    void InitNovelList() override {}
    void LayoutControls() override {}
    FileResult AddNovelRow(const QString&, const QString&) override { return {}; }
    FileResult UpdateNovelRow(const QString&, const QString&) override { return {}; }
};

class CBarePanelFactory : public IPanelFactory
{
public:
    IListPanel* CreateListPanel(IPageHost*, QWidget* parent) override
    {
        return new CBareListPanel(parent);
    }
    IEditPanel* CreateEditPanel(IPageHost*, QWidget* parent) override
    {
        return new CBareEditPanel(parent);
    }
    QWidget* UnsavedWindow() const override { return nullptr; }
};

} // namespace

void TestWebPages::editorPageMakesNoBrowser()
{
    // The novel list opens a blank page and makes it an editor page at once, as here: the page
    // holds no web view, even once it is shown. A web page opened the same way gets one.
    CBarePanelFactory factory;
    Pages()->SetPanelFactory(&factory);
    IEditPanel* panel = Pages()->OpenEditorPage(QStringLiteral("new\t \t \t \t"));
    QVERIFY(panel);
    CWebPage* editor = Pages()->CurrentPage();
    QCOMPARE(editor->EditPanel(), panel);
    CWebPage* web = Open(QStringLiteral("popup.html"));
    QTRY_VERIFY_WITH_TIMEOUT(web->Browser() != nullptr, 20000);
    Pages()->ActivateEditPanel(panel);
    QCOMPARE(Pages()->CurrentPage(), editor);
    // A page makes its view on the next turn of the event loop: let that turn pass.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(editor->Browser(), nullptr);
    Pages()->SetPanelFactory(nullptr);
}

namespace
{

// Whether a process still runs (a zombie has ended; its parent just has not reaped it yet).
bool ProcessRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    return end > 0 && end + 2 < line.size() && line.at(end + 2) != 'Z';
}

// Real input through the X server, as a user gives it: clicks land where the pointer is and
// keys go to whichever window has the keyboard.
bool Xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

} // namespace

void TestWebPages::frameStaysRasterWithItsWindow()
{
    // Pages with web views are open and drawn: the frame is still the X window it was before the
    // engine came, and still drawn without OpenGL; the views draw in windows of their own.
    QVERIFY(m_server.Put("raster.html", Page("Raster", "raster")));
    CWebPage* page = Open("/raster.html");
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(page), QStringLiteral("Raster"), kTimeout);
    CWebPage* main = Pages()->FindMainPage();
    QVERIFY(main && main->Browser());

    QCOMPARE(m_frame->winId(), m_frameWindow);
    QCOMPARE(m_frame->windowHandle()->surfaceType(), QSurface::RasterSurface);
    for (CWebPage* p : {page, main}) {
        QWindow* view = WebViewProbe::Window(p->Browser()->Widget());
        QVERIFY(view);
        QVERIFY(view != m_frame->windowHandle());
        QCOMPARE(view->surfaceType(), QSurface::OpenGLSurface);
    }
}

void TestWebPages::viewFollowsTheFrame()
{
    QVERIFY(m_server.Put("size.html",
                         Page("size", "<script>function report() {"
                                      "  document.title = innerWidth + 'x' + innerHeight; }"
                                      "addEventListener('resize', report); report();</script>")));
    CWebPage* page = Open("/size.html");
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->Browser(), kTimeout);
    QWidget* column = page->Browser()->Widget();
    QWindow* view = WebViewProbe::Window(column);
    QVERIFY(view);
    const QRect before = m_frame->geometry();
    auto sizeText = [](const QSize& s) {
        return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
    };

    for (const QSize& size : {QSize(760, 520), QSize(1200, 800)}) {
        m_frame->resize(size);
        // The column fills the page, and the view's window and its page follow the column.
        QTRY_COMPARE_WITH_TIMEOUT(column->size(), page->size(), kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(view->size(), column->size(), kTimeout);
        QCOMPARE(view->mapToGlobal(QPoint(0, 0)), column->mapToGlobal(QPoint(0, 0)));
        QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(page), sizeText(column->size()), kTimeout);
    }
    m_frame->setGeometry(before);
}

void TestWebPages::closedTabFreesItsRenderer_data()
{
    QTest::addColumn<bool>("loading");
    QTest::newRow("page shown") << false;
    // A picture from a server that never answers keeps the page loading.
    QTest::newRow("page still loading") << true;
}

void TestWebPages::closedTabFreesItsRenderer()
{
    QFETCH(bool, loading);
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString picture =
        QStringLiteral("<img src=\"http://127.0.0.1:%1/never.png\">").arg(silent.serverPort());
    const QString name = loading ? "closing-loading.html" : "closing-shown.html";
    QVERIFY(m_server.Put(name, Page("closing tab", loading ? picture : QStringLiteral("shown"))));
    QVERIFY(m_server.Put("staying.html", Page("staying", "staying")));
    CWebPage* staying = Open("/staying.html");
    QVERIFY(staying);
    QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(staying), QStringLiteral("staying"), kTimeout);
    QPointer<CWebPage> page = Open("/" + name);
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(page), QStringLiteral("closing tab"), kTimeout);
    if (loading) {
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), kTimeout);
        QVERIFY(WebViewProbe::View(page->Browser()->Widget())->property("loading").toBool());
    }
    qint64 pid = 0;
    QTRY_VERIFY_WITH_TIMEOUT((pid = RenderProcessPid(page)) > 0, kTimeout);
    const qint64 stayingPid = RenderProcessPid(staying);
    QVERIFY(stayingPid > 0 && stayingPid != pid);
    const int tabs = Tabs()->GetTabCount();

    QVERIFY(Tabs()->CloseCurrentTab());
    QTRY_VERIFY_WITH_TIMEOUT(page.isNull(), kTimeout);
    QCOMPARE(Tabs()->GetTabCount(), tabs - 1);
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessRuns(pid), kTimeout);
    // Nothing of the closed page reports later, and the other page goes on.
    QTest::qWait(200);
    QVERIFY(ProcessRuns(stayingPid));
    QCOMPARE(TabTextOf(staying), QStringLiteral("staying"));
    QCOMPARE(m_boxes->Take(), QStringList());
}

void TestWebPages::contextMenuIsTheStandardOne()
{
    QVERIFY(m_server.Put("menu.html", Page("menu", "<p>menu</p>" + kReadyWhenDrawn)));
    CWebPage* page = Open("/menu.html");
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(page), QStringLiteral("ready"), kTimeout);
    QWidget* column = page->Browser()->Widget();
    const QPoint at = column->mapToGlobal(QPoint(column->width() / 2, column->height() / 2));
    QVERIFY(Xdotool(
        {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "3"}));

    // A menu of the program's own (a narrow column would cut off one drawn inside the view),
    // where the pointer is, with the page's entries; reload reloads.
    QMenu* menu = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr, kTimeout);
    QCOMPARE(menu->objectName(), QStringLiteral("webContextMenu"));
    QVERIFY(menu->geometry().contains(at) || (menu->pos() - at).manhattanLength() < 10);
    const QList<QAction*> actions = menu->actions();
    QVERIFY(actions.size() >= 3);
    QVERIFY(!actions[0]->isEnabled()); // back: nothing to go back to
    QVERIFY(!actions[1]->isEnabled()); // forward
    QVERIFY(actions[2]->isEnabled());  // reload
    const int requests = m_server.Requests().filter(QStringLiteral("/menu.html")).size();
    actions[2]->trigger();
    menu->close();
    QTRY_COMPARE_WITH_TIMEOUT(m_server.Requests().filter(QStringLiteral("/menu.html")).size(),
                              requests + 1, kTimeout);
}

void TestWebPages::tabMovesBetweenTheListAndThePage()
{
    QVERIFY(m_server.Put("fields.html",
                         Page("fields", "<input id='a'><input id='b'><script>document.onkeydown = "
                                        "e => window.lastKey = e.key</script>")));
    // A main page as the program has it: the novel list, and the web column beside it. The
    // fixture's own main page stays behind it, its web column at zero size.
    CBarePanelFactory factory;
    Pages()->SetPanelFactory(&factory);
    QVERIFY(Pages()->OpenMainPage());
    Pages()->SetPanelFactory(nullptr);
    CWebPage* page = Pages()->CurrentPage();
    QVERIFY(page && page->ListPanel());
    page->Navigate(m_server.Url(QStringLiteral("/fields.html")));
    QTRY_VERIFY_WITH_TIMEOUT(page->Browser(), kTimeout);
    QWidget* column = page->Browser()->Widget();
    QWidget* list = page->ListPanel()->Widget();
    const auto script = [column](const char* code) {
        return WebViewProbe::RunScript(column, QString::fromLatin1(code)).toString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(script("document.readyState + location.pathname"),
                              QStringLiteral("complete/fields.html"), kTimeout);
    // The page's focused field, once the page itself has the keyboard.
    const auto focused = [&script] {
        return script("document.hasFocus() ? document.activeElement.id : ''");
    };
    QWindow* view = WebViewProbe::Window(column);
    QWindow* frame = m_frame->windowHandle();
    m_frame->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(m_frame->isActiveWindow(), kTimeout);
    list->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), frame, kTimeout);

    const auto key = [](const char* name) {
        return Xdotool({QStringLiteral("key"), QString::fromLatin1(name)});
    };
    // The engine hands keys to a page that has just taken the focus a moment after the page has
    // focused its field; a lone Shift, which changes nothing, shows when it does.
    const auto hearsKeys = [&key](QWidget* pageColumn) {
        return QTest::qWaitFor(
            [&] {
                return key("shift") &&
                       WebViewProbe::RunScript(pageColumn, QStringLiteral("window.lastKey")) ==
                           QStringLiteral("Shift");
            },
            kTimeout);
    };
    // Tab from the list: the page's first field, with the view's window taking the keys, then
    // its next, and past its last the list again (the only other control in front), with the
    // frame's window taking the keys back.
    QVERIFY(key("Tab"));
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), view, kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(focused(), QStringLiteral("a"), kTimeout);
    QVERIFY(hearsKeys(column));
    QVERIFY(key("Tab"));
    QTRY_COMPARE_WITH_TIMEOUT(focused(), QStringLiteral("b"), kTimeout);
    QVERIFY(key("Tab"));
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), frame, kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), list, kTimeout);

    // Shift+Tab back in: the page's last field; Esc stays with the page; out past its first
    // field: the list.
    QVERIFY(key("shift+Tab"));
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), view, kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(focused(), QStringLiteral("b"), kTimeout);
    QVERIFY(hearsKeys(column));
    QVERIFY(key("Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(script("window.lastKey"), QStringLiteral("Escape"), kTimeout);
    QCOMPARE(Pages()->CurrentPage(), page);
    QCOMPARE(focused(), QStringLiteral("b"));
    QVERIFY(key("shift+Tab"));
    QTRY_COMPARE_WITH_TIMEOUT(focused(), QStringLiteral("a"), kTimeout);
    QVERIFY(key("shift+Tab"));
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), frame, kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), list, kTimeout);

    // One click into the page's first field, from the list: the field has the keyboard, and
    // the keys typed next are its text.
    const QStringList box = script("(r => [r.left, r.top, r.width, r.height].join(' '))("
                                   "document.getElementById('a').getBoundingClientRect())")
                                .split(u' ');
    QCOMPARE(box.size(), 4);
    const QPoint inField =
        column->mapToGlobal(QPoint(int(box[0].toDouble() + box[2].toDouble() / 2),
                                   int(box[1].toDouble() + box[3].toDouble() / 2)));
    QVERIFY(Xdotool({QStringLiteral("mousemove"), QString::number(inField.x()),
                     QString::number(inField.y()), QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), view, kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(focused(), QStringLiteral("a"), kTimeout);
    QVERIFY(Xdotool({QStringLiteral("type"), QStringLiteral("xy")}));
    QTRY_COMPARE_WITH_TIMEOUT(script("document.getElementById('a').value"), QStringLiteral("xy"),
                              kTimeout);

    // A new tab in front takes the keyboard from the page behind it, and the page brought back
    // to the front takes it again.
    QVERIFY(Pages()->OpenWebPage(m_server.Url(QStringLiteral("/fields.html"))));
    CWebPage* second = Pages()->CurrentPage();
    QTRY_VERIFY_WITH_TIMEOUT(second->Browser(), kTimeout);
    QWindow* secondView = WebViewProbe::Window(second->Browser()->Widget());
    QTRY_COMPARE_WITH_TIMEOUT(TabTextOf(second), QStringLiteral("fields"), kTimeout);
    // As a click on a tab brings its page to the front.
    const auto bringToFront = [this](const CWebPage* front) {
        for (int i = 0; i < Tabs()->GetTabCount(); ++i) {
            if (Pages()->PageAt(i) == front)
                Tabs()->SelectTab(i);
        }
        m_frame->ActivateCurrentPage();
    };
    bringToFront(page);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), view, kTimeout);
    bringToFront(second);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), secondView, kTimeout);

    // Alone in front, with nothing else to take the keyboard: Tab goes through the page and,
    // past its last field, round into it again.
    QWidget* secondColumn = second->Browser()->Widget();
    const auto secondFocused = [secondColumn] {
        return WebViewProbe::RunScript(
                   secondColumn,
                   QStringLiteral("document.hasFocus() ? document.activeElement.id : ''"))
            .toString();
    };
    QVERIFY(hearsKeys(secondColumn));
    for (const char* field : {"a", "b", "a"}) {
        QVERIFY(key("Tab"));
        QTRY_COMPARE_WITH_TIMEOUT(secondFocused(), QString::fromLatin1(field), kTimeout);
    }
    QCOMPARE(QGuiApplication::focusWindow(), secondView);
}

int main(int argc, char* argv[])
{
    return RunWebTest<TestWebPages>(argc, argv, CScriboraApp::PrepareProcess);
}

#include "tst_webpages.moc"
