#include "app/CloudCommands.h"

#include "app/TerminalProgress.h"
#include "base/WorkProgress.h"
#include "cloud/CloudAccount.h"
#include "cloud/RestoreRun.h"
#include "novel/NovelIndex.h"
#include "novel/NovelStore.h"

#include <QTextStream>
#include <cstdio>

namespace CloudCommands
{

namespace
{

int Fail(QTextStream& err, const QString& text)
{
    err << QStringLiteral("scribora: ") << text << Qt::endl;
    return 1;
}

bool LoadAccount(const QString& programFolder, DavAccount& account, BackupOptions& options,
                 QTextStream& err)
{
    QString problem;
    if (CloudAccount::Load(programFolder, account, options, problem))
        return true;
    Fail(err, problem + QStringLiteral("（在窗口的“云备份”里设置）"));
    return false;
}

} // namespace

int Backup(const QString& programFolder, QTextStream& out, QTextStream& err)
{
    DavAccount account;
    BackupOptions options;
    if (!LoadAccount(programFolder, account, options, err))
        return 1;
    BackupOutcome outcome;
    err.flush();
    TerminalProgress::Run(QStringLiteral("备份"), [&](CWorkProgress& progress) {
        CBackupRun run(programFolder, account, options);
        QString lastWait;
        outcome = run.Run(progress, [&](const QString& status) {
            // Only the wait for another machine is worth a line of its own.
            if (status.contains(QStringLiteral("正在备份")) && status != lastWait) {
                lastWait = status;
                std::fprintf(stderr, "\r%s\n", status.toLocal8Bit().constData());
            }
        });
    });
    if (!outcome.ok)
        return Fail(err, QStringLiteral("备份失败：") + outcome.message);
    out << outcome.message << Qt::endl;
    return 0;
}

int ListBackups(const QString& programFolder, QTextStream& out, QTextStream& err)
{
    DavAccount account;
    BackupOptions options;
    if (!LoadAccount(programFolder, account, options, err))
        return 1;
    QList<VersionInfo> versions;
    DavReply reply;
    err.flush();
    TerminalProgress::Run(QStringLiteral("读取版本"), [&](CWorkProgress& progress) {
        reply = CRestoreRun(programFolder, account).ListVersions(versions, &progress);
    });
    if (!reply)
        return Fail(err, QStringLiteral("无法读取服务器上的版本：") + reply.message);
    // One version a line, newest first: name, local time, machine, kind, novels.
    for (const VersionInfo& info : versions) {
        QStringList names;
        for (const ManifestNovel& novel : info.manifest.novels)
            names << novel.name;
        QString kind = info.conflict ? QStringLiteral("冲突") : QStringLiteral("备份");
        if (!info.damage.isEmpty())
            kind = QStringLiteral("损坏：") + info.damage;
        out << info.name << u'\t'
            << info.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << u'\t'
            << info.manifest.machine << u'\t' << kind << u'\t' << names.join(QStringLiteral("、"))
            << Qt::endl;
    }
    return 0;
}

int Restore(const QString& programFolder, const QString& version, const QString& novel,
            QTextStream& out, QTextStream& err)
{
    DavAccount account;
    BackupOptions options;
    if (!LoadAccount(programFolder, account, options, err))
        return 1;
    CRestoreRun restore(programFolder, account);
    QString chosen = version;
    if (chosen.isEmpty()) {
        QList<VersionInfo> versions;
        const DavReply listed = restore.ListVersions(versions);
        if (!listed)
            return Fail(err, QStringLiteral("无法读取服务器上的版本：") + listed.message);
        chosen = CRestoreRun::NewestVersion(versions);
        if (chosen.isEmpty())
            return Fail(err, QStringLiteral("服务器上还没有可以恢复的版本"));
    } else if (!BackupLayout::IsVersionName(chosen)) {
        err << QStringLiteral("scribora: 不是版本名：%1（--backups 列出版本）").arg(chosen)
            << Qt::endl;
        return 2;
    }

    RestoreOutcome outcome;
    err.flush();
    if (novel.isEmpty()) {
        TerminalProgress::Run(QStringLiteral("恢复"), [&](CWorkProgress& progress) {
            outcome = restore.FetchLibrary(chosen, progress);
        });
        if (!outcome.ok)
            return Fail(err, QStringLiteral("恢复失败，书库未改动：") + outcome.message);
        out << outcome.message << Qt::endl;
        return 0;
    }
    CNovelStore store(programFolder);
    CNovelIndex index(programFolder + QStringLiteral("xsdata/xs.ini"));
    if (const FileResult loaded = index.LoadNovelIndex(); !loaded)
        return Fail(err, QStringLiteral("无法读取小说列表：") + loaded.message);
    TerminalProgress::Run(QStringLiteral("恢复"), [&](CWorkProgress& progress) {
        outcome = restore.FetchNovel(
            chosen, novel, [&](const QString& id) { return index.RowOf(id) >= 0; }, progress);
    });
    if (outcome.ok)
        outcome = CloudRestore::AddRestoredNovel(index, store, outcome, chosen);
    if (!outcome.ok)
        return Fail(err, QStringLiteral("恢复失败，书库未改动：") + outcome.message);
    // As an import answers: name, id and the number of files.
    out << outcome.novelName << u'\t' << outcome.novelId << u'\t' << outcome.files << Qt::endl;
    return 0;
}

} // namespace CloudCommands
