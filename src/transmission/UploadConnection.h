#pragma once

#include "common/CentralEndpoints.h"

#include <QString>

#include <memory>
#include <optional>

namespace tramora {

struct Parametros;
class TrustStore;

// The proxy fields of the parameters record as they stood when a worker was made. The worker
// keeps its own copy, so the settings window may post the record while uploads run.
struct FtpProxySettings
{
    std::optional<QString> Host;
    std::optional<QString> Porta;
    std::optional<QString> Usuario;
    std::optional<QString> Senha;
    std::optional<QString> Tipo;

    static FtpProxySettings fromParametros(const Parametros &record);
};

// Everything one upload worker needs to reach the central.
struct UploadConnection
{
    QString host;
    int port = 2122;
    QString user;
    QString password;
    // A PEM file of further certificate authorities trusted beside the system's own, for an
    // office behind an inspecting proxy; empty or missing means the system's alone.
    QString extraCaFile;
    // The store built once from the system's authorities and extraCaFile, shared by every
    // worker; without one a connection builds its own.
    std::shared_ptr<const TrustStore> trust;
    FtpProxySettings proxy;

    // How long the server may leave a command unanswered, and how long a transfer may go
    // without a byte moving, before the upload is given up.
    int responseTimeoutSeconds = 60;
    int stallTimeoutSeconds = 60;
    // 0 leaves the connect timeout to the network stack.
    int connectTimeoutSeconds = 0;
    // How long after its store began a marker that was never confirmed may still land on the
    // server, as a central slower than responseTimeoutSeconds completes it. Until then a retry
    // writes nothing and holds the package.
    int markerLandingSeconds = 600;

    static UploadConnection forCentral(const CentralEndpoints &endpoints);
};

} // namespace tramora
