#include "online/CurlLibrary.h"

#include <QLibrary>
#include <mutex>

namespace
{

// libcurl4 of Debian, the library whose header the program is built with.
constexpr int kSoVersion = 4;

struct Loaded {
    CurlLibrary functions{};
    bool ok = false;
    QString error;
};

template <typename Function> bool Resolve(QLibrary& library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

void LoadInto(Loaded& loaded)
{
    // Never unloaded: curl_global_cleanup would have to run first, and nothing is gained.
    QLibrary library(QStringLiteral("curl"), kSoVersion);
    if (!library.load()) {
        loaded.error = QStringLiteral("无法加载网络传输库 libcurl（%1），请安装 libcurl4")
                           .arg(library.errorString());
        return;
    }
    CurlLibrary& f = loaded.functions;
    decltype(&::curl_global_init) globalInit = nullptr;
    if (!Resolve(library, "curl_global_init", globalInit) ||
        !Resolve(library, "curl_easy_init", f.easy_init) ||
        !Resolve(library, "curl_easy_cleanup", f.easy_cleanup) ||
        !Resolve(library, "curl_easy_reset", f.easy_reset) ||
        !Resolve(library, "curl_easy_setopt", f.easy_setopt) ||
        !Resolve(library, "curl_easy_getinfo", f.easy_getinfo) ||
        !Resolve(library, "curl_easy_perform", f.easy_perform) ||
        !Resolve(library, "curl_easy_strerror", f.easy_strerror) ||
        !Resolve(library, "curl_slist_append", f.slist_append) ||
        !Resolve(library, "curl_slist_free_all", f.slist_free_all)) {
        loaded.error = QStringLiteral("无法加载网络传输库 libcurl：%1").arg(library.errorString());
        return;
    }
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        loaded.error = QStringLiteral("无法加载网络传输库 libcurl：初始化失败");
        return;
    }
    loaded.ok = true;
}

} // namespace

const CurlLibrary* CurlLibrary::Load(QString* error)
{
    static Loaded loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        LoadInto(loaded);
        if (!loaded.ok)
            qWarning("Scribora: %s", qUtf8Printable(loaded.error));
    });
    if (!loaded.ok && error)
        *error = loaded.error;
    return loaded.ok ? &loaded.functions : nullptr;
}
