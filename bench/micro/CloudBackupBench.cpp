// The backup to a WebDAV server (Apache httpd with mod_dav on 127.0.0.1, one for the whole run)
// against the commands that move the same files, each pair in the same run, on a library of one
// novel of 3,000 chapters (30 MB):
//   first-backup/  CBackupRun into an empty remote folder against rclone copy of xsdata/ into
//                  another (rclone's defaults: 4 transfers, 8 checkers)
//   one-chapter/   the next backup after one chapter was saved against curl -T of that file,
//                  with the requests the backup made
//   restore/       CRestoreRun::FetchLibrary of a version into an empty program folder against
//                  rclone copy of xsdata/ back into an empty folder

#include "RatioReporter.h"
#include "base/AtomicFile.h"
#include "base/WorkProgress.h"
#include "cloud/BackupRun.h"
#include "cloud/RestoreRun.h"
#include "novel/NovelStore.h"
#include "support/DavServer.h"
#include "support/LibraryInputs.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kChapters = 3000;
constexpr qsizetype kChapterBytes = 10 * 1024;
constexpr double kFirstBackupGoal = 1.5;
constexpr double kOneChapterGoal = 3.0;
constexpr int kRequestGoal = 6;
constexpr double kRestoreGoal = 1.5;
const QString kNovelId = QStringLiteral("2015-6-1-8-0-0-4242");
constexpr int kProcessWaitMs = 600000;

void Configure(benchmark::internal::Benchmark* bench)
{
    bench->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->Iterations(1)
        ->DisplayAggregatesOnly(true);
}

FileResult MakeLibrary(const QString& home, const QString& text)
{
    FileResult written =
        LibraryInputs::WriteNovel(home, kNovelId, QStringLiteral("长篇"), kChapters, text, text);
    if (written)
        written = WriteWholeFile(
            home + QStringLiteral("xsdata/xs.ini"),
            LibraryInputs::FileBytes({QStringLiteral("长篇\t%1\t2015-06-01 08:00:00\t"
                                                     "2015-06-01 08:00:00\t")
                                          .arg(kNovelId)}));
    return written;
}

// Runs a command to its end; input goes to its standard input, which is where secrets go.
bool RunCommand(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment, const QByteArray& input,
                QByteArray* output = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return false;
    process.write(input);
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(kProcessWaitMs) &&
                       process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output)
        *output = process.readAllStandardOutput();
    if (!ended)
        std::fprintf(stderr, "%s: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
    return ended;
}

// rclone reaching the server as the remote "dav:", set up through its environment alone: the
// writer's own rclone configuration is neither read nor written, and the password goes in
// rclone's obscured form through the environment of the child, never onto a command line.
class CRclone
{
public:
    bool Prepare(const CDavServer& server, const QString& scratch)
    {
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("RCLONE_CONFIG"),
                             scratch + QStringLiteral("/rclone-none.conf"));
        QByteArray obscured;
        if (!RunCommand(QStringLiteral("rclone"), {QStringLiteral("obscure"), QStringLiteral("-")},
                        m_environment, server.Password().toUtf8(), &obscured))
            return false;
        m_environment.insert(QStringLiteral("RCLONE_CONFIG_DAV_TYPE"), QStringLiteral("webdav"));
        m_environment.insert(QStringLiteral("RCLONE_CONFIG_DAV_URL"), server.Url());
        m_environment.insert(QStringLiteral("RCLONE_CONFIG_DAV_VENDOR"), QStringLiteral("other"));
        m_environment.insert(QStringLiteral("RCLONE_CONFIG_DAV_USER"), server.User());
        m_environment.insert(QStringLiteral("RCLONE_CONFIG_DAV_PASS"),
                             QString::fromLatin1(obscured.trimmed()));
        return !obscured.trimmed().isEmpty();
    }

    bool Copy(const QString& from, const QString& to) const
    {
        return RunCommand(QStringLiteral("rclone"), {QStringLiteral("copy"), from, to},
                          m_environment, QByteArray());
    }

private:
    QProcessEnvironment m_environment;
};

// A curl configuration line with the credentials, read from standard input.
QByteArray CurlUserConfig(const CDavServer& server)
{
    QByteArray user = (server.User() + u':' + server.Password()).toUtf8();
    user.replace('\\', "\\\\").replace('"', "\\\"");
    return "user = \"" + user + "\"\n";
}

DavAccount AccountOf(const CDavServer& server, const QString& folder)
{
    return DavAccount{server.Url() + folder, server.User(), server.Password(), {}};
}

BackupOptions Options()
{
    BackupOptions options;
    options.machine = QStringLiteral("书房");
    options.user = QStringLiteral("writer");
    return options;
}

// Before each timed run every dirty page is written, so that neither side pays for the other's
// writes.
void Settle()
{
    ::sync();
}

double Median(std::vector<int> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void PrintRatio(const CRatioReporter& reporter, const char* label, const char* what,
                const std::string& ours, const char* baselineWhat, const std::string& baseline,
                double goal, const char* tail = "")
{
    const double oursSeconds = reporter.Seconds(ours);
    const double baselineSeconds = reporter.Seconds(baseline);
    if (oursSeconds <= 0 || baselineSeconds <= 0)
        return;
    const double ratio = oursSeconds / baselineSeconds;
    std::printf("%s: %s %.0f ms, %s %.0f ms, ratio %.2f (goal <= %gx, %s)%s\n", label, what,
                oursSeconds * 1e3, baselineWhat, baselineSeconds * 1e3, ratio, goal,
                ratio <= goal ? "met" : "MISSED", tail);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir work;
    CDavServer server;
    QString error;
    if (!work.isValid() || !server.Start(&error)) {
        std::fprintf(stderr, "cloud: the WebDAV server did not start: %s\n", qPrintable(error));
        return 1;
    }
    const QString root = work.path() + u'/';
    // Two program folders: one backed up from scratch again and again, one that keeps its
    // record of the server for the backups after an edit.
    const QString home = root + QStringLiteral("home/");
    const QString edited = root + QStringLiteral("edited/");
    const QString text = LibraryInputs::ChapterText(kChapterBytes);
    for (const QString& folder : {home, edited}) {
        const FileResult made = MakeLibrary(folder, text);
        if (!made) {
            std::fprintf(stderr, "cloud: cannot write the library: %s\n", qPrintable(made.message));
            return 1;
        }
    }
    CRclone rclone;
    if (!rclone.Prepare(server, work.path())) {
        std::fprintf(stderr, "cloud: rclone obscure failed\n");
        return 1;
    }
    int runs = 0;
    const auto fresh = [&runs](const char* prefix) {
        return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(++runs);
    };

    benchmark::RegisterBenchmark("first-backup/CBackupRun", [&](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            // A machine that never backed up, into a folder that does not exist yet.
            QDir(home + QStringLiteral("data/cloud")).removeRecursively();
            const QString remote = fresh("first") + u'/';
            Settle();
            state.ResumeTiming();
            CWorkProgress progress;
            const BackupOutcome outcome =
                CBackupRun(home, AccountOf(server, remote), Options()).Run(progress);
            if (!outcome.ok || outcome.uploadedFiles <= kChapters) {
                state.SkipWithError(qPrintable(outcome.message));
                break;
            }
        }
    })->Apply(Configure);
    benchmark::RegisterBenchmark("first-backup/rclone", [&](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            const QString remote =
                QStringLiteral("dav:") + fresh("rclone") + QStringLiteral("/xsdata");
            Settle();
            state.ResumeTiming();
            if (!rclone.Copy(home + QStringLiteral("xsdata"), remote)) {
                state.SkipWithError("rclone copy failed");
                break;
            }
        }
    })->Apply(Configure);

    // The edited library's first backup, made once by the first run that needs it, untimed.
    bool editedBackedUp = false;
    const auto backUpEdited = [&]() -> bool {
        if (!editedBackedUp) {
            CWorkProgress progress;
            editedBackedUp =
                CBackupRun(edited, AccountOf(server, QStringLiteral("edited/")), Options())
                    .Run(progress)
                    .ok;
        }
        return editedBackedUp;
    };
    CNovelStore store(edited);
    QStringList chapters;
    if (!store.ReadChapterList(kNovelId, chapters) || chapters.size() != kChapters) {
        std::fprintf(stderr, "cloud: cannot read the chapter list\n");
        return 1;
    }
    int edits = 0;
    QString lastEdited;
    // The writer saves one chapter, as the editor does, with a text that differs every time.
    const auto editChapter = [&]() -> bool {
        const QStringList fields = chapters.at(++edits * 7 % kChapters).split(u'\t');
        const QString name = fields.value(0);
        const QString chapterId = fields.value(1);
        lastEdited = store.NovelFolder(kNovelId) + QStringLiteral("sec_%1.ini").arg(chapterId);
        return bool(store.WriteChapterFile(kNovelId, chapterId, name,
                                           text + QStringLiteral("\n又改了第%1次。").arg(edits)));
    };
    std::vector<int> clientRequests;
    std::vector<int> loggedRequests;
    benchmark::RegisterBenchmark("one-chapter/CBackupRun", [&](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            if (!backUpEdited() || !editChapter()) {
                state.SkipWithError("cannot back up or save the chapter");
                break;
            }
            Settle();
            server.ClearRequests();
            state.ResumeTiming();
            CWorkProgress progress;
            const BackupOutcome outcome =
                CBackupRun(edited, AccountOf(server, QStringLiteral("edited/")), Options())
                    .Run(progress);
            state.PauseTiming();
            if (!outcome.ok || outcome.uploadedFiles != 1) {
                state.SkipWithError(qPrintable(outcome.message));
                break;
            }
            // The log shows a request just after its answer went out.
            const QDeadlineTimer deadline(5000);
            while (server.CountRequests() < outcome.requests && !deadline.hasExpired())
                QThread::msleep(5);
            clientRequests.push_back(outcome.requests);
            loggedRequests.push_back(server.CountRequests());
            state.ResumeTiming();
        }
    })->Apply(Configure);
    const QByteArray curlUser = CurlUserConfig(server);
    const QString curlTarget = server.Url() + QStringLiteral("curl-one.txt");
    benchmark::RegisterBenchmark("one-chapter/curl", [&](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            if (lastEdited.isEmpty() && !editChapter()) {
                state.SkipWithError("cannot save the chapter");
                break;
            }
            Settle();
            state.ResumeTiming();
            if (!RunCommand(QStringLiteral("curl"),
                            {QStringLiteral("-sSf"), QStringLiteral("-K"), QStringLiteral("-"),
                             QStringLiteral("-T"), lastEdited, curlTarget},
                            QProcessEnvironment::systemEnvironment(), curlUser)) {
                state.SkipWithError("curl -T failed");
                break;
            }
        }
    })->Apply(Configure);

    // A version and an rclone copy to restore from, each made once by the first run that needs
    // it, untimed.
    QString version;
    const auto backUpForRestore = [&]() -> bool {
        if (version.isEmpty()) {
            CWorkProgress progress;
            version = CBackupRun(home, AccountOf(server, QStringLiteral("restore/")), Options())
                          .Run(progress)
                          .version;
        }
        return !version.isEmpty();
    };
    bool copiedForRestore = false;
    const auto copyForRestore = [&]() -> bool {
        if (!copiedForRestore)
            copiedForRestore =
                rclone.Copy(home + QStringLiteral("xsdata"), QStringLiteral("dav:restore-rclone"));
        return copiedForRestore;
    };
    QString restored;
    // An empty folder for each run; the one before goes, so that the disk does not fill.
    const auto emptyFolder = [&] {
        if (!restored.isEmpty())
            QDir(restored).removeRecursively();
        restored = root + fresh("restored") + u'/';
        QDir().mkpath(restored);
    };
    benchmark::RegisterBenchmark("restore/FetchLibrary", [&](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            if (!backUpForRestore()) {
                state.SkipWithError("cannot make the version to restore");
                break;
            }
            emptyFolder();
            Settle();
            state.ResumeTiming();
            CWorkProgress progress;
            const RestoreOutcome outcome =
                CRestoreRun(restored, AccountOf(server, QStringLiteral("restore/")))
                    .FetchLibrary(version, progress);
            if (!outcome.ok || outcome.files <= kChapters) {
                state.SkipWithError(qPrintable(outcome.message));
                break;
            }
        }
    })->Apply(Configure);
    benchmark::RegisterBenchmark("restore/rclone", [&](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            if (!copyForRestore()) {
                state.SkipWithError("cannot make the copy to restore");
                break;
            }
            emptyFolder();
            Settle();
            state.ResumeTiming();
            if (!rclone.Copy(QStringLiteral("dav:restore-rclone"),
                             restored + QStringLiteral("xsdata"))) {
                state.SkipWithError("rclone copy failed");
                break;
            }
        }
    })->Apply(Configure);

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter, "cloud-first-backup", "CBackupRun of 3,000 chapters (30 MB)",
               "first-backup/CBackupRun", "rclone copy (4 transfers)", "first-backup/rclone",
               kFirstBackupGoal);
    const double requests = Median(clientRequests);
    const double logged = Median(loggedRequests);
    char tail[200] = "";
    if (requests >= 0)
        std::snprintf(tail, sizeof tail,
                      "; requests %.0f by the client, %.0f in the server's log (goal <= %d, %s)",
                      requests, logged, kRequestGoal,
                      std::max(requests, logged) <= kRequestGoal ? "met" : "MISSED");
    PrintRatio(reporter, "cloud-backup-one-chapter", "backup after saving one chapter",
               "one-chapter/CBackupRun", "curl -T of that file", "one-chapter/curl",
               kOneChapterGoal, tail);
    PrintRatio(reporter, "cloud-restore", "FetchLibrary of 3,000 chapters (30 MB)",
               "restore/FetchLibrary", "rclone copy back", "restore/rclone", kRestoreGoal);
    benchmark::Shutdown();
    return 0;
}
