#include "online/ServerEndpoints.h"

#include "online/KeyFile.h"

#include <QUrl>

namespace ServerEndpoints
{

namespace
{

const char kSettingsFile[] = "data/server.ini";
const char kDefaultUpdateServer[] = "http://update.scribora.cn";
const char kDefaultWebSite[] = "http://www.scribora.cn";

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
