#include "online/PackageInstall.h"

#include "base/Paths.h"
#include "online/FileReplace.h"
#include "online/Md5.h"
#include "online/RunnableFile.h"
#include "online/ZipUnpack.h"
#include "platform/CodeSignature.h"

#include <QFile>

bool InstallPackage(const QString& archive, const QString& digest, const QString& target,
                    const QString& scratchFolder, const QByteArray& publisherKey)
{
    CreateFolderPath(scratchFolder);
    QString unpacked;
    if (UnpackFirstEntry(archive, unpacked, scratchFolder) != 0)
        return false;
    bool placed = false;
    QString actual;
    DigestFile(unpacked, actual);
    if (!actual.isEmpty() && actual.compare(digest, Qt::CaseInsensitive) == 0) {
        const bool runnable = RunnableFile::IsRunnable(target, unpacked);
        if (!runnable || CodeSignature::VerifyFile(unpacked, publisherKey))
            placed = ReplaceFileWithCopy(unpacked, target, runnable);
    }
    QFile::remove(unpacked);
    return placed;
}
