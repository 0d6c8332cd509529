#include "online/UpdateHandOver.h"

#include "online/Md5.h"

#include <QFileInfo>
#include <QProcess>

namespace UpdateHandOver
{

bool IsUpdatePending(const QString& programFolder)
{
    const QString downloaded = programFolder + QStringLiteral("data/scribora");
    if (!QFileInfo(downloaded).isFile())
        return false;
    QString newDigest;
    QString oldDigest;
    DigestFile(downloaded, newDigest);
    DigestFile(programFolder + QStringLiteral("scribora"), oldDigest);
    return newDigest != oldDigest;
}

bool StartUpdater(const QString& programFolder)
{
    const QFileInfo updater(programFolder + QStringLiteral("zorvex"));
    if (!updater.isFile() || !updater.isExecutable())
        return false;
    return QProcess::startDetached(updater.absoluteFilePath(), {QStringLiteral("update")},
                                   programFolder);
}

} // namespace UpdateHandOver
