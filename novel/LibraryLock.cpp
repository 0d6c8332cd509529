#include "novel/LibraryLock.h"

#include "base/Paths.h"

namespace LibraryLock
{

QString Path(const QString& programFolder)
{
    return programFolder + QStringLiteral("data/scribora.lock");
}

std::unique_ptr<QLockFile> Take(const QString& programFolder, qint64* holderPid, QString* error,
                                bool* held)
{
    CreateFolderPath(programFolder + QStringLiteral("data/"));
    auto lock = std::make_unique<QLockFile>(Path(programFolder));
    // Never stale by age: a window may stay open for days. A holder that has ended is noticed
    // by its process id.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    if (held)
        *held = lock->error() == QLockFile::LockFailedError;
    if (holderPid) {
        QString host;
        QString application;
        if (!lock->getLockInfo(holderPid, &host, &application))
            *holderPid = 0;
    }
    if (error) {
        *error = lock->error() == QLockFile::LockFailedError
                     ? QStringLiteral("小说库正被另一个 Scribora 使用。")
                     : QStringLiteral("无法建立锁文件 %1。").arg(Path(programFolder));
    }
    return nullptr;
}

} // namespace LibraryLock
