#pragma once

#include <QString>

// Addresses of the maker's servers. The two of the installation come from "data/server.ini" in
// the program folder (keys [UPDATE_SERVER] and [WEB_SITE]) at each use; an empty or unusable
// value gives the built-in default. Each is an absolute http(s) address without a trailing slash.
namespace ServerEndpoints
{

// programFolder ends with "/".
QString UpdateServer(const QString& programFolder);
QString WebSite(const QString& programFolder);

// Built-in addresses of other sites.
QString WebDirectoryHome();
QString NovelRecommendPage();
QString WebSearchHome();

// For tests and tools: the same rule applied to a given settings file.
QString ReadAddress(const QString& settingsPath, const QString& key, const QString& fallback);

} // namespace ServerEndpoints
