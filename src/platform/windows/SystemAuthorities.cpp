#include "platform/SystemAuthorities.h"

#include <initializer_list>

#include <windows.h>

#include <wincrypt.h>

#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace tramora {

namespace {

// Copies the certificates of one system store into the OpenSSL store; the count added.
int addStore(X509_STORE *store, DWORD location, const wchar_t *name)
{
    const HCERTSTORE system
        = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                        location | CERT_STORE_OPEN_EXISTING_FLAG | CERT_STORE_READONLY_FLAG, name);
    if (!system)
        return 0;
    int added = 0;
    PCCERT_CONTEXT context = nullptr;
    while ((context = CertEnumCertificatesInStore(system, context))) {
        // Stores mark their certificates with the message encoding too (PKCS_7_ASN_ENCODING).
        if (!(context->dwCertEncodingType & X509_ASN_ENCODING))
            continue;
        const unsigned char *bytes = context->pbCertEncoded;
        X509 *certificate = d2i_X509(nullptr, &bytes, long(context->cbCertEncoded));
        if (!certificate)
            continue;
        // A duplicate changes nothing; an expired one is judged by the verification.
        if (X509_STORE_add_cert(store, certificate) == 1)
            ++added;
        X509_free(certificate);
    }
    CertCloseStore(system, 0);
    ERR_clear_error();
    return added;
}

} // namespace

bool addSystemAuthorities(X509_STORE *store)
{
    int added = 0;
    for (const DWORD location :
         {DWORD(CERT_SYSTEM_STORE_LOCAL_MACHINE), DWORD(CERT_SYSTEM_STORE_CURRENT_USER)}) {
        added += addStore(store, location, L"ROOT");
    }
    return added > 0;
}

} // namespace tramora
