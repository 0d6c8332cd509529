#include "online/PackageInstall.h"

#include "base/Paths.h"
#include "online/FileReplace.h"
#include "online/Md5.h"
#include "online/RunnableFile.h"
#include "online/ZipUnpack.h"
#include "platform/CodeSignature.h"

#include <QFile>
#include <QTemporaryDir>

bool InstallPackage(const QString& archive, const QString& digest, const QString& target,
                    const QString& scratchParent, const QByteArray& publisherKey)
{
    CreateFolderPath(scratchParent);
    QTemporaryDir scratch(scratchParent + QStringLiteral("unpack-XXXXXX"));
    QString unpacked;
    if (!scratch.isValid() ||
        UnpackFirstEntry(archive, unpacked, scratch.path() + QStringLiteral("/")) != 0)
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
