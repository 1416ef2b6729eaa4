#include "platform/SystemAuthorities.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/x509_vfy.h>

namespace tramora {

// Where libcurl itself would look for the system's authorities, so that the shared store
// trusts exactly what a connection left to libcurl would.
bool addSystemAuthorities(X509_STORE *store)
{
    const char *bundle = nullptr;
    const char *folder = nullptr;
    CURL *curl = curl_easy_init();
    if (curl) {
        curl_easy_getinfo(curl, CURLINFO_CAINFO, &bundle);
        curl_easy_getinfo(curl, CURLINFO_CAPATH, &folder);
    }
    bool loaded = false;
    if (bundle && X509_STORE_load_file(store, bundle) == 1)
        loaded = true;
    if (folder && X509_STORE_load_path(store, folder) == 1)
        loaded = true;
    if (!loaded)
        loaded = X509_STORE_set_default_paths(store) == 1;
    ERR_clear_error();
    if (curl)
        curl_easy_cleanup(curl);
    return loaded;
}

} // namespace tramora
