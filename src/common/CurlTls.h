#pragma once

#include <curl/curl.h>

namespace tramora {

class TrustStore;

// libcurl's process-wide set-up, done once whichever connection comes first.
void initialiseCurlOnce();

// Makes the handle check the server's certificate and name against the trust store, which
// must outlive the handle's transfers; libcurl then reads no certificate file of its own.
void verifyServerCertificate(CURL *curl, const TrustStore &trust);

} // namespace tramora
