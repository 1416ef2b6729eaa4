#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace tramora {

class TrustStore;

// How long one request may take: a dead service must not hold the start-up.
struct HttpsLimits
{
    int connectTimeoutMs = 3000;
    int totalTimeoutMs = 3000;
    // 0: no stall check. Otherwise the transfer is given up when no byte arrives for so long.
    int stallSeconds = 0;
};

// What one GET brought back.
struct HttpsReply
{
    bool transferred = false; // the transfer ran to its end without a transport error
    long status = 0;
    qint64 announcedLength = -1; // -1 when the server announced none
    qint64 received = 0;
    QByteArray body; // empty when the body went to a sink
    QString error;

    bool succeeded() const { return transferred && status >= 200 && status < 300; }
};

// Told as a download runs: once with the announced length (-1 when none), then with the
// bytes that arrived so far, and once at the end.
struct TransferProgress
{
    std::function<void(qint64 expected)> begin;
    std::function<void(qint64 arrived)> work;
    std::function<void()> end;
};

// GET over HTTPS through libcurl, certificates checked against the system's authorities
// plus those of one PEM file. Redirects are not followed and no proxy from the environment
// is used.
class HttpsClient final
{
public:
    explicit HttpsClient(const QString &extraCaFile);

    // The body goes to sink when one is given, otherwise into the reply (up to a small
    // bound, since the answers are short texts).
    HttpsReply get(const QByteArray &url, const HttpsLimits &limits, QIODevice *sink = nullptr,
                   const TransferProgress &progress = {}) const;

    static constexpr qint64 maximumTextAnswer = 1024 * 1024;

private:
    std::shared_ptr<const TrustStore> m_trust;
};

} // namespace tramora
