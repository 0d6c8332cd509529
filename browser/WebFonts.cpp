#include "browser/WebFonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace WebFonts
{

QString ConfigFileName()
{
    return QStringLiteral("scribora-fonts.conf");
}

Result UseFontAliases(const QString& pluginFolder)
{
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        return KeptUsers;
    const QFileInfo file(QDir(pluginFolder).filePath(ConfigFileName()));
    if (!file.isFile())
        return FileMissing;
    qputenv("FONTCONFIG_FILE", QFile::encodeName(file.absoluteFilePath()));
    return Set;
}

} // namespace WebFonts
