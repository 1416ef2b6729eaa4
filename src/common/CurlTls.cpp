#include "common/CurlTls.h"

#include "common/TrustStore.h"

#include <mutex>

namespace tramora {

namespace {

// Every connection, the data connections of an upload included, verifies against the one
// store instead of reading the system bundle again.
CURLcode useTrustStore(CURL *, void *sslContext, void *trust)
{
    static_cast<const TrustStore *>(trust)->installInto(sslContext);
    return CURLE_OK;
}

} // namespace

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void verifyServerCertificate(CURL *curl, const TrustStore &trust)
{
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(curl, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &useTrustStore);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, const_cast<TrustStore *>(&trust));
}

} // namespace tramora
