#include "support/WebTestMain.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace
{

// The engine's leftovers hold blocks of the Mesa driver, which is unloaded before the leak
// check runs and so could not be named in a suppression; keep it mapped to the end.
int KeepDriverLoaded(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

} // namespace

WebTestProcess::WebTestProcess()
{
    qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_home.filePath("cache")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath("config")));
}

void WebTestProcess::Finish()
{
    dl_iterate_phdr(KeepDriverLoaded, nullptr);
}
