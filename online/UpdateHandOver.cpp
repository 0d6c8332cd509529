#include "online/UpdateHandOver.h"

#include "online/Md5.h"
#include "platform/CodeSignature.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace UpdateHandOver
{

bool IsUpdatePending(const QString& programFolder, const QByteArray& publisherKey)
{
    const QString downloaded = programFolder + QStringLiteral("data/scribora");
    if (!QFileInfo(downloaded).isFile())
        return false;
    QString newDigest;
    QString oldDigest;
    DigestFile(downloaded, newDigest);
    DigestFile(programFolder + QStringLiteral("scribora"), oldDigest);
    if (newDigest == oldDigest)
        return false;
    if (CodeSignature::VerifyFile(downloaded, publisherKey))
        return true;
    QFile::remove(downloaded);
    return false;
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
