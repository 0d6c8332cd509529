#pragma once

#include <QByteArray>
#include <QString>

// Downloaded files that could run: they must carry the publisher's signature before they are
// put in place or started, and only they get execute permission.
namespace RunnableFile
{

// By the target's name: ending in .exe, .dll or .so (or .so.N), ASCII case ignored, or one of
// the program's own file names (scribora, uninstall, zorvex).
bool HasRunnableName(const QString& path);
// By the first bytes: an ELF header or "#!".
bool HasRunnableStart(const QByteArray& firstBytes);
// Either of the above, reading the start of the file at contentPath.
bool IsRunnable(const QString& targetPath, const QString& contentPath);

} // namespace RunnableFile
