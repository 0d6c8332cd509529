#pragma once

#include <QString>

// The configuration the maker's server supplies, data/main.htm under the program folder. Read
// anew at each look-up: the update check may have replaced it since the last one.
namespace ServerConfig
{

// programFolder ends with "/".
QString FilePath(const QString& programFolder);
// The value of a key, or "" when the file or the key is missing.
QString Value(const QString& programFolder, const QString& key);

} // namespace ServerConfig
