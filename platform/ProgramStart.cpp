#include "platform/ProgramStart.h"

#include <QFileInfo>
#include <QProcess>

namespace ProgramStart
{

bool StartProgram(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return false;
    return QProcess::startDetached(info.absoluteFilePath(), {});
}

} // namespace ProgramStart
