#pragma once

#include <QString>

#include <memory>

struct x509_store_st;

namespace tramora {

// The certificate authorities the workers verify the central against: the system's own and
// the extra ones of an office behind an inspecting proxy. Reading the system bundle costs
// tens of milliseconds of CPU, once per TLS handshake if left to each connection, so one
// store is built and every connection of every worker verifies against it.
class TrustStore final
{
public:
    // Missing or empty extraCaFile: the system's authorities alone.
    static std::shared_ptr<const TrustStore> load(const QString &extraCaFile);
    ~TrustStore();
    TrustStore(const TrustStore &) = delete;
    TrustStore &operator=(const TrustStore &) = delete;

    // Makes the TLS context (an SSL_CTX) verify against this store.
    void installInto(void *sslContext) const;
    const QString &extraCaFile() const { return m_extraCaFile; }

private:
    TrustStore(x509_store_st *store, QString extraCaFile);

    x509_store_st *m_store;
    const QString m_extraCaFile;
};

} // namespace tramora
