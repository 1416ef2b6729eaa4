#include "common/CurlTls.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>

namespace tramora {

namespace {

// Adds the extra authorities to the store that libcurl has already filled with the
// system's, so both are trusted.
CURLcode addExtraAuthorities(CURL *, void *sslContext, void *pem)
{
    const auto *bytes = static_cast<const QByteArray *>(pem);
    BIO *bio = BIO_new_mem_buf(bytes->constData(), static_cast<int>(bytes->size()));
    if (!bio)
        return CURLE_OUT_OF_MEMORY;
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslContext));
    while (X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, certificate); // a duplicate changes nothing
        X509_free(certificate);
    }
    ERR_clear_error(); // the end of the PEM text reads as an error
    BIO_free(bio);
    return CURLE_OK;
}

} // namespace

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QByteArray readExtraAuthorities(const QString &pemFile)
{
    if (pemFile.isEmpty())
        return {};
    QFile file(pemFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void verifyServerCertificate(CURL *curl, const QByteArray *extraPem)
{
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (extraPem && !extraPem->isEmpty()) {
        // A cached store would be filled once without the extra authorities.
        curl_easy_setopt(curl, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &addExtraAuthorities);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, extraPem);
    }
}

} // namespace tramora
