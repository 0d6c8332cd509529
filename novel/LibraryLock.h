#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// data/scribora.lock: held by a window of the program while it runs, and by the command line
// while it changes the library, so the command line never writes under an open window. A lock
// left by a process that has ended is taken over.
namespace LibraryLock
{

QString Path(const QString& programFolder);

// The lock, held; null when another live process holds it (held set, holderPid naming it when
// known) or it cannot be made (error says why).
std::unique_ptr<QLockFile> Take(const QString& programFolder, qint64* holderPid = nullptr,
                                QString* error = nullptr, bool* held = nullptr);

} // namespace LibraryLock
