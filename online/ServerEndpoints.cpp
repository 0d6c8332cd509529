#include "online/ServerEndpoints.h"

#include "online/KeyFile.h"

#include <QUrl>

#ifndef SCRIBORA_UPDATE_SERVER
#define SCRIBORA_UPDATE_SERVER "http://update.scribora.cn"
#endif
#ifndef SCRIBORA_WEB_SITE
#define SCRIBORA_WEB_SITE "http://www.scribora.cn"
#endif

namespace ServerEndpoints
{

namespace
{

const char kSettingsFile[] = "data/server.ini";
// Build settings (SCRIBORA_UPDATE_SERVER, SCRIBORA_WEB_SITE).
const char kDefaultUpdateServer[] = SCRIBORA_UPDATE_SERVER;
const char kDefaultWebSite[] = SCRIBORA_WEB_SITE;

} // namespace

QString ReadAddress(const QString& settingsPath, const QString& key, const QString& fallback)
{
    CKeyFile file;
    file.Load(settingsPath);
    QString value = file.GetValue(key);
    while (value.endsWith(u'/'))
        value.chop(1);
    // Only a complete web address may stand in for the built-in one; anything else would send
    // requests somewhere the user never chose.
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (value.isEmpty() || !url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return fallback;
    return value;
}

QString UpdateServer(const QString& programFolder)
{
    return ReadAddress(programFolder + QLatin1String(kSettingsFile),
                       QStringLiteral("[UPDATE_SERVER]"),
                       QString::fromLatin1(kDefaultUpdateServer));
}

QString WebSite(const QString& programFolder)
{
    return ReadAddress(programFolder + QLatin1String(kSettingsFile), QStringLiteral("[WEB_SITE]"),
                       QString::fromLatin1(kDefaultWebSite));
}

QString WebDirectoryHome()
{
    return QStringLiteral("https://www.hao123.com");
}

QString NovelRecommendPage()
{
    return QStringLiteral("http://www.xiaoshuo.cn/tjxs");
}

QString WebSearchHome()
{
    return QStringLiteral("https://www.baidu.com");
}

} // namespace ServerEndpoints
