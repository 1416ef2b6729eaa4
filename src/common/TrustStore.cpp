#include "common/TrustStore.h"

#include <QFile>
#include <QLoggingCategory>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

Q_LOGGING_CATEGORY(lcTrust, "tramora.upload.trust")

namespace tramora {

namespace {

// Where libcurl itself would look for the system's authorities, so that the shared store
// trusts exactly what a connection left to libcurl would.
void loadSystemAuthorities(X509_STORE *store)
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
    if (!loaded && X509_STORE_set_default_paths(store) != 1)
        qCWarning(lcTrust) << "no system certificate authorities found";
    ERR_clear_error();
    if (curl)
        curl_easy_cleanup(curl);
}

void loadExtraAuthorities(X509_STORE *store, const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray pem = file.readAll();
    BIO *bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    if (!bio)
        return;
    while (X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, certificate); // a duplicate changes nothing
        X509_free(certificate);
    }
    ERR_clear_error(); // the end of the PEM text reads as an error
    BIO_free(bio);
}

} // namespace

std::shared_ptr<const TrustStore> TrustStore::load(const QString &extraCaFile)
{
    X509_STORE *store = X509_STORE_new();
    if (!store)
        return nullptr;
    loadSystemAuthorities(store);
    loadExtraAuthorities(store, extraCaFile);
    return std::shared_ptr<const TrustStore>(new TrustStore(store, extraCaFile));
}

TrustStore::TrustStore(X509_STORE *store, QString extraCaFile)
    : m_store(store)
    , m_extraCaFile(std::move(extraCaFile))
{ }

TrustStore::~TrustStore()
{
    X509_STORE_free(m_store);
}

void TrustStore::installInto(void *sslContext) const
{
    // The context takes a reference of its own, so a store outlives every connection.
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX *>(sslContext), m_store);
}

} // namespace tramora
