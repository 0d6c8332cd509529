#include "online/ServerConfig.h"

#include "online/KeyFile.h"

namespace ServerConfig
{

QString FilePath()
{
    return QStringLiteral("data/main.htm");
}

QString Value(const QString& key)
{
    CKeyFile file;
    file.Load(FilePath());
    return file.GetValue(key);
}

} // namespace ServerConfig
