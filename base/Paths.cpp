#include "base/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{

QString WithTrailingSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

QString ExecutableFolder()
{
    if (QCoreApplication::instance())
        return WithTrailingSlash(QCoreApplication::applicationDirPath());
    return WithTrailingSlash(
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath());
}

QString PluginFolder()
{
    return ExecutableFolder() + QStringLiteral("plugins/");
}

QString ToSlashes(QString path)
{
    return path.replace(u'\\', u'/');
}

QString GetModuleFolder()
{
    const QString home = qEnvironmentVariable("SCRIBORA_HOME");
    const QString folder = home.isEmpty() ? ExecutableFolder() : QDir(home).absolutePath();
    return WithTrailingSlash(QDir::cleanPath(folder));
}

QString EnterModuleFolder()
{
    const QString folder = GetModuleFolder();
    QDir::setCurrent(folder);
    return folder;
}

bool CreateFolderPath(const QString& path)
{
    QString clean = ToSlashes(path);
    clean.replace(QLatin1String("//"), QLatin1String("/"));
    if (!clean.startsWith(u'/'))
        return false;
    QDir root(QStringLiteral("/"));
    for (qsizetype slash = clean.indexOf(u'/', 1); slash > 0;
         slash = clean.indexOf(u'/', slash + 1))
        root.mkdir(clean.left(slash));
    return true;
}

QString GetProgramFilesFolder()
{
    const QString configured = qEnvironmentVariable("ProgramFiles");
    if (!configured.isEmpty())
        return WithTrailingSlash(configured);
    return WithTrailingSlash(QDir::homePath() + QStringLiteral("/.local/opt"));
}
