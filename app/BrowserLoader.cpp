#include "app/BrowserLoader.h"

#include "base/Paths.h"
#include "browser/WebBrowser.h"

#include <QPluginLoader>

CBrowserLoader& CBrowserLoader::Instance()
{
    static CBrowserLoader loader;
    return loader;
}

QString CBrowserLoader::PluginPath()
{
    return PluginFolder() + QStringLiteral("libscribora_browser.so");
}

bool CBrowserLoader::Load()
{
    if (m_engine || m_tried)
        return m_engine != nullptr;
    m_tried = true;
    QPluginLoader loader(PluginPath());
    m_engine = qobject_cast<IBrowserEngine*>(loader.instance());
    if (!m_engine) {
        m_failure = loader.errorString();
        qWarning("Scribora: web pages are unavailable: %s", qPrintable(m_failure));
        emit engineFailed();
        return false;
    }
    emit engineReady();
    return true;
}
