#include "online/RunnableFile.h"

#include <QFile>
#include <QFileInfo>

namespace RunnableFile
{

bool HasRunnableName(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    for (QChar& c : name) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() - u'A' + u'a');
    }
    if (name.endsWith(QLatin1String(".exe")) || name.endsWith(QLatin1String(".dll")) ||
        name.endsWith(QLatin1String(".so")) || name.contains(QLatin1String(".so.")))
        return true;
    static const char* const kOwnNames[] = {"scribora", "uninstall", "zorvex"};
    for (const char* own : kOwnNames) {
        if (name == QLatin1String(own))
            return true;
    }
    return false;
}

bool HasRunnableStart(const QByteArray& firstBytes)
{
    return firstBytes.startsWith("\x7f"
                                 "ELF") ||
           firstBytes.startsWith("#!");
}

bool IsRunnable(const QString& targetPath, const QString& contentPath)
{
    if (HasRunnableName(targetPath))
        return true;
    QFile file(contentPath);
    return file.open(QIODevice::ReadOnly) && HasRunnableStart(file.read(4));
}

} // namespace RunnableFile
