#include "online/ServerConfig.h"

#include "online/KeyFile.h"

namespace ServerConfig
{

QString FilePath(const QString& programFolder)
{
    return programFolder + QStringLiteral("data/main.htm");
}

QString Value(const QString& programFolder, const QString& key)
{
    CKeyFile file;
    file.Load(FilePath(programFolder));
    return file.GetValue(key);
}

} // namespace ServerConfig
