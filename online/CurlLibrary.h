#pragma once

#include <QString>
#include <curl/curl.h>

// The functions of libcurl that the transfers call, resolved from the system's library when the
// first transfer starts: linked at exec, libcurl and the TLS, Kerberos and LDAP libraries it
// brings cost every start about 8 ms before the window could show.
struct CurlLibrary {
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;

    // Loads and initialises the library once, on the first call from any thread. Null when it
    // cannot be loaded; error, when given, then says why in the writer's words.
    static const CurlLibrary* Load(QString* error = nullptr);
};
