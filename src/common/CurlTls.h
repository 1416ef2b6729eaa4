#pragma once

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

namespace tramora {

// libcurl's process-wide set-up, done once whichever connection comes first.
void initialiseCurlOnce();

// The authorities of a PEM file trusted beside the system's own (the central's, or an
// inspecting proxy's); empty when the path is empty or the file cannot be read.
QByteArray readExtraAuthorities(const QString &pemFile);

// Makes the handle check the server's certificate and name against the system's
// authorities plus those in extraPem, which must outlive the handle's transfers.
void verifyServerCertificate(CURL *curl, const QByteArray *extraPem);

} // namespace tramora
