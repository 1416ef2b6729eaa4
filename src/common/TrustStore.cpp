/*
 * Builds one OpenSSL X509 store from the system authorities plus any PEM certificates in an extra
 * file, and hands it out as a shared, immutable TrustStore. Each TLS context is pointed at it
 * through installInto. The destructor only drops this object's reference, so contexts that took
 * their own keep the store.
 */
#include "common/TrustStore.h"

#include "platform/SystemAuthorities.h"

#include <QFile>
#include <QLoggingCategory>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

Q_LOGGING_CATEGORY(lcTrust, "tramora.upload.trust")

namespace tramora {

namespace {

// Reads the whole file into memory and adds certificates until no further one can be read; an
// empty path or a file that will not open adds nothing.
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
        // The store takes its own reference when a certificate is added, so the local one is
        // released.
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
    // A store without system authorities is still returned, leaving only the extra file's
    // authorities to verify against.
    if (!addSystemAuthorities(store))
        qCWarning(lcTrust) << "no system certificate authorities found";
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
