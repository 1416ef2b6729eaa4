/*
 * Performs one HTTPS GET per call through a fresh libcurl easy handle. A Transfer record, given to
 * both callbacks, ties the handle to the sink, the progress handlers and the reply being filled.
 * Begin fires once, either at the end of the final answer's headers or at the first body chunk,
 * work after each chunk, and end only when begin fired.
 */
#include "update/HttpsClient.h"

#include "common/CurlTls.h"
#include "common/TrustStore.h"

#include <QIODevice>
#include <QLoggingCategory>

#include <curl/curl.h>

#include <memory>

Q_LOGGING_CATEGORY(lcHttps, "tramora.update.https")

namespace tramora {

namespace {

// Lives on the stack of get for the whole of curl_easy_perform; the callbacks only borrow its
// pointers.
struct Transfer
{
    CURL *curl = nullptr;
    QIODevice *sink = nullptr;
    const TransferProgress *progress = nullptr;
    HttpsReply *reply = nullptr;
    bool begun = false;
};

void beginOnce(Transfer &transfer)
{
    // Both callbacks call this, so the flag keeps begin to one call per transfer.
    if (transfer.begun)
        return;
    transfer.begun = true;
    curl_off_t length = -1;
    // libcurl gives -1 when no length was announced, so announcedLength stays -1 in that case too.
    if (curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        transfer.reply->announcedLength = length;
    if (transfer.progress->begin)
        transfer.progress->begin(transfer.reply->announcedLength);
}

// The blank line after the headers of the final answer starts the body.
size_t onHeader(char *data, size_t size, size_t count, void *userData)
{
    // An interim answer such as 100 ends its headers with a blank line as well; the status test
    // below skips it.
    auto &transfer = *static_cast<Transfer *>(userData);
    const size_t bytes = size * count;
    // The blank line arrives as "\r\n" or "\n", two bytes or fewer.
    if (bytes <= 2 && (bytes == 0 || data[0] == '\r' || data[0] == '\n')) {
        long status = 0;
        curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200)
            beginOnce(transfer);
    }
    return bytes;
}

size_t onBody(char *data, size_t size, size_t count, void *userData)
{
    auto &transfer = *static_cast<Transfer *>(userData);
    const size_t bytes = size * count;
    beginOnce(transfer);
    HttpsReply &reply = *transfer.reply;
    if (transfer.sink) {
        // A short write to the sink aborts the transfer with a write error.
        if (transfer.sink->write(data, static_cast<qint64>(bytes)) != static_cast<qint64>(bytes))
            return CURL_WRITEFUNC_ERROR;
    } else {
        // Example: 1,048,570 bytes held and a 16-byte chunk gives 1,048,586, over the 1,048,576
        // bound, so the transfer is aborted.
        if (reply.body.size() + static_cast<qint64>(bytes) > HttpsClient::maximumTextAnswer)
            return CURL_WRITEFUNC_ERROR;
        reply.body.append(data, static_cast<qsizetype>(bytes));
    }
    // Counts bytes given to the sink as well as those kept in the reply.
    reply.received += static_cast<qint64>(bytes);
    if (transfer.progress->work)
        transfer.progress->work(reply.received);
    return bytes;
}

} // namespace

HttpsClient::HttpsClient(const QString &extraCaFile)
    : m_trust(TrustStore::load(extraCaFile))
{
    initialiseCurlOnce();
}

HttpsReply HttpsClient::get(const QByteArray &url, const HttpsLimits &limits, QIODevice *sink,
                            const TransferProgress &progress) const
{
    HttpsReply reply;
    // The handle is cleaned up on every return, including the early ones below.
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(),
                                                                     &curl_easy_cleanup);
    if (!handle) {
        reply.error = QStringLiteral("no transfer handle");
        return reply;
    }
    CURL *curl = handle.get();
    // Must outlive curl_easy_perform, which writes the detailed error here.
    char errors[CURL_ERROR_SIZE] = {};
    Transfer transfer{curl, sink, &progress, &reply};

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
    // Keeps libcurl from using signals for its timeouts, which would not suit a threaded program.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty proxy string stops libcurl from taking one from the environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    // Checked after the options are set but before any transfer, so a missing store only yields an
    // error reply.
    if (!m_trust) {
        reply.error = QStringLiteral("no certificate store");
        return reply;
    }
    verifyServerCertificate(curl, *m_trust);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeoutMs));
    // A speed under one byte per second for stallSeconds ends the transfer.
    if (limits.stallSeconds > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stallSeconds));
    }
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

    const CURLcode result = curl_easy_perform(curl);
    // The status stays 0 when no answer arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.transferred = result == CURLE_OK;
    if (!reply.transferred) {
        reply.error = QString::fromUtf8(curl_easy_strerror(result)) + QStringLiteral(": ")
            + QString::fromUtf8(errors);
        qCInfo(lcHttps) << url << reply.error;
    }
    // End is only called after begin, so a transfer that failed before any answer calls neither.
    if (transfer.begun && progress.end)
        progress.end();
    return reply;
}

} // namespace tramora
