// Soak of the whole program: opens and closes many tabs of each kind (web pages from a local
// server, blank web pages, editor pages cycling through a library of novels) in the real
// application object, frame and page manager, and reports the memory of the process tree (the
// program and its web engine processes) at the start, at the end and once settled, with the
// start as the baseline. Run under an X server (bench/run.sh uses xvfb-run); figures go to
// stdout as "name: ...", progress every 100 tabs to stderr.
//
// scribora_bench_soak [--tabs N] [--web N] [--blank N] [--editor N] [--novels N] [--settle-ms N]
// (--tabs sets all three kinds; one kind alone, say --tabs 0 --editor 500, tells which grows)

#include "support/LibraryInputs.h"
#include "SoakDriver.h"
#include "app/MainFrame.h"
#include "app/ScriboraApp.h"
#include "base/AtomicFile.h"
#include "base/FieldArray.h"
#include "novel/NovelStore.h"
#include "support/PageServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace
{

constexpr int kChapters = 20;
constexpr qsizetype kFirstChapterBytes = 64 * 1024;
const QString kPagePath = QStringLiteral("/page.htm");
const QString kPageTitle = QStringLiteral("连载测试页");

struct Options {
    std::array<int, SoakSettings::KindCount> tabs{500, 500, 500};
    int novels = 50;
    int settleMs = 5000;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray option(argv[i]);
        if (i + 1 >= argc)
            return false;
        const int value = QByteArray(argv[++i]).toInt();
        if (option == "--tabs")
            options.tabs.fill(value);
        else if (option == "--web")
            options.tabs[SoakSettings::WebTab] = value;
        else if (option == "--blank")
            options.tabs[SoakSettings::BlankTab] = value;
        else if (option == "--editor")
            options.tabs[SoakSettings::EditorTab] = value;
        else if (option == "--novels")
            options.novels = value;
        else if (option == "--settle-ms")
            options.settleMs = value;
        else
            return false;
    }
    return *std::min_element(options.tabs.begin(), options.tabs.end()) >= 0 && options.novels > 0 &&
           options.settleMs >= 0;
}

void Log(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

// Everything the program and its web engine write stays in the run's folder.
void UseFolders(const QTemporaryDir& work)
{
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(work.filePath(QString::fromLatin1(name).toLower())));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = work.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    qputenv("SCRIBORA_HOME", QFile::encodeName(work.filePath(QStringLiteral("program"))));
}

// The library's index and each novel's folder, written by the store as the program writes
// them; the novels' ids in index order.
FileResult WriteLibrary(const QString& programFolder, int novels, QStringList& ids)
{
    CNovelStore store(programFolder);
    if (!QDir().mkpath(store.LibraryFolder()))
        return FileResult::Failure(store.LibraryFolder(), QStringLiteral("mkpath"));
    const QStringList lines = LibraryInputs::IndexLines(novels);
    FileResult result = WriteWholeFile(store.LibraryFolder() + QStringLiteral("xs.ini"),
                                       LibraryInputs::FileBytes(lines));
    const QString firstChapter = LibraryInputs::ChapterText(kFirstChapterBytes);
    for (int i = 0; i < lines.size() && result; ++i) {
        CFieldArray fields;
        fields.Split(lines[i], u'\t');
        ids << fields.Field(1);
        result = LibraryInputs::WriteNovel(programFolder, fields.Field(1), fields.Field(0),
                                           kChapters, firstChapter);
    }
    return result;
}

// Every address the program may reach points at the local server; a new tab shows the served
// page.
FileResult WriteServerFiles(const QString& programFolder, const CPageServer& server)
{
    const QString site = server.Url(QString());
    const QString page = server.Url(kPagePath);
    FileResult result =
        WriteWholeFile(programFolder + QStringLiteral("data/server.ini"),
                       LibraryInputs::FileBytes({QStringLiteral("[UPDATE_SERVER]"), site,
                                                 QStringLiteral("[WEB_SITE]"), site}));
    if (result)
        result =
            WriteWholeFile(programFolder + QStringLiteral("data/main.htm"),
                           LibraryInputs::FileBytes({QStringLiteral("[DEFAULT_NULL_URL]"), page}));
    return result;
}

// A page with some Chinese prose, as a web page tab would show; no icon, which the engine would
// otherwise ask the server for after every page.
FileResult WriteServedPage(CPageServer& server)
{
    const QString body = LibraryInputs::ChapterText(16 * 1024).toHtmlEscaped().replace(
        u'\n', QStringLiteral("</p><p>"));
    const QString html =
        QStringLiteral(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
            "<title>%1</title><link rel=\"icon\" href=\"data:,\"></head><body><h1>%1</h1><p>%2</p>"
            "</body></html>")
            .arg(kPageTitle, body);
    const QString name = kPagePath.mid(1);
    return server.PutBytes(name, html.toUtf8())
               ? FileResult::Success()
               : FileResult::Failure(server.FilePath(name), QStringLiteral("write"));
}

// False, and the reason told, when a file could not be written.
bool Written(const FileResult& result)
{
    if (!result)
        std::fprintf(stderr, "soak: %s: %s\n", qPrintable(result.path), qPrintable(result.message));
    return bool(result);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--tabs N] [--web N] [--blank N] [--editor N] [--novels N] "
                     "[--settle-ms N]\n",
                     argv[0]);
        return 2;
    }
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/scribora-soak-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "soak: no temporary folder\n");
        return 1;
    }
    UseFolders(work);
    const QString programFolder = work.filePath(QStringLiteral("program")) + u'/';
    QElapsedTimer clock;
    clock.start();
    QStringList novelIds;
    const FileResult folders = QDir().mkpath(programFolder + QStringLiteral("data"))
                                   ? FileResult::Success()
                                   : FileResult::Failure(programFolder, QStringLiteral("mkpath"));
    if (!Written(folders) || !Written(WriteLibrary(programFolder, options.novels, novelIds)))
        return 1;
    Log(QStringLiteral("library of %1 novels written in %2 s")
            .arg(options.novels)
            .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1));

    CScriboraApp::PrepareProcess();
    QApplication qtApp(argc, argv);
    // Counts only: a list of every request would grow the very process being measured.
    CPageServer::Options serving;
    serving.keepLines = false;
    CPageServer server(serving);
    if (!server.Start()) {
        std::fprintf(stderr, "soak: the web server did not start\n");
        return 1;
    }
    if (!Written(WriteServedPage(server)) || !Written(WriteServerFiles(programFolder, server)))
        return 1;

    bool ok = false;
    QStringList figures;
    {
        CScriboraApp app;
        if (!app.InitInstance()) {
            std::fprintf(stderr, "soak: the program did not start\n");
            return 1;
        }
        SoakSettings settings;
        settings.pagePath = kPagePath;
        settings.pageTitle = kPageTitle;
        settings.novelIds = novelIds;
        settings.tabs = options.tabs;
        settings.settleMs = options.settleMs;
        settings.excluded = {pid_t(server.ProcessId())};
        CSoakDriver driver(app.MainFrame(), server, settings);
        QObject::connect(&driver, &CSoakDriver::finished, &qtApp, [&](bool done) {
            ok = done;
            qtApp.quit();
        });
        QTimer::singleShot(0, &driver, &CSoakDriver::Start);
        qtApp.exec();
        figures = driver.Figures();
        app.ExitInstance();
    }
    Log(QStringLiteral("run time %1 s").arg(double(clock.elapsed()) / 1000.0, 0, 'f', 0));
    std::printf("%s\n", figures.join(u'\n').toUtf8().constData());
    return ok ? 0 : 1;
}
