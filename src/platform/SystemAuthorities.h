#pragma once

struct x509_store_st;

namespace tramora {

// Adds the certificate authorities this computer trusts to an OpenSSL store: the bundle
// libcurl would read on POSIX; the trusted roots of the Windows certificate stores (the
// machine's and the user's) on Windows, where an office's IT installs its
// authorities. False when none were found.
bool addSystemAuthorities(x509_store_st *store);

} // namespace tramora
