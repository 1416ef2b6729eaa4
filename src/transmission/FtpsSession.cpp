/*
 * Drives one libcurl easy handle for FTP over explicit TLS to the central. The constructor creates
 * the handle and takes the trust store, either the one given or one loaded from the extra CA file.
 * open sets every option once and then makes a no-body request to the remote folder, which
 * connects, logs in and changes folder. remoteSize and store reuse the same handle and change only
 * the URL and the upload options. Both assume open has succeeded before them. Failures go through
 * perform and fail into m_lastError and m_lastResponse.
 */
#include "transmission/FtpsSession.h"

#include "common/CurlTls.h"
#include "common/TrustStore.h"
#include "transmission/FtpProxyRoute.h"

#include <QFile>
#include <QLoggingCategory>
#include <QUrl>

#include <curl/curl.h>

Q_LOGGING_CATEGORY(lcFtps, "tramora.upload.ftps")

namespace tramora {

namespace {

// QFile is the READDATA of store. A return of 0 at the end of the file ends the upload, and a read
// error aborts the transfer.
size_t readFromFile(char *buffer, size_t size, size_t count, void *userData)
{
    auto *file = static_cast<QFile *>(userData);
    const qint64 read = file->read(buffer, static_cast<qint64>(size * count));
    if (read < 0)
        return CURL_READFUNC_ABORT;
    return static_cast<size_t>(read);
}

// The answers to the size questions arrive as text on the body channel; nothing is kept.
size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// userData is &m_progress. Only the upload figures are passed on. A nonzero return makes libcurl
// abort the transfer, and an empty Progress never aborts.
int reportProgress(void *userData, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent)
{
    const auto *progress = static_cast<const FtpsSession::Progress *>(userData);
    if (*progress && !(*progress)(sent, total))
        return 1;
    return 0;
}

} // namespace

struct FtpsSession::Handle
{
    CURL *curl = nullptr;
    // libcurl writes its detailed message into this buffer, which perform adds to the logged
    // error, so it must live as long as the handle.
    char errors[CURL_ERROR_SIZE] = {};
    QByteArray user, password, proxyUrl, proxyUser, proxyPassword, url;
};

FtpsSession::FtpsSession(const UploadConnection &connection, Progress progress)
    : m_connection(connection)
    , m_progress(std::move(progress))
    , m_handle(new Handle)
{
    initialiseCurlOnce();
    // This can return null, and open then fails with "no transfer handle".
    m_handle->curl = curl_easy_init();
    // TrustStore::load can still leave this null, and open then refuses to connect.
    m_trust = m_connection.trust ? m_connection.trust : TrustStore::load(m_connection.extraCaFile);
}

FtpsSession::~FtpsSession()
{
    if (m_handle->curl)
        curl_easy_cleanup(m_handle->curl);
    delete m_handle;
}

QByteArray FtpsSession::urlFor(const QString &fileName) const
{
    QString host = m_connection.host;
    // An IPv6 literal such as "::1" becomes "[::1]", and "[]:" are left unencoded so the brackets
    // survive.
    if (host.contains(u':'))
        host = u'[' + host + u']';
    QString folder = m_remoteFolder;
    while (folder.startsWith(u'/'))
        folder.remove(0, 1);
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    // "%2F" makes the folder absolute; a single CWD takes the server there.
    return QByteArrayLiteral("ftp://") + QUrl::toPercentEncoding(host, "[]:") + ':'
        + QByteArray::number(m_connection.port) + "/%2F" + QUrl::toPercentEncoding(folder, "/")
        + QUrl::toPercentEncoding(fileName);
}

void FtpsSession::fail(const QString &text)
{
    m_lastError = text;
    qCInfo(lcFtps) << text;
}

// m_lastResponse is updated only on failure. The message joins the step, libcurl's text, the reply
// code and the error buffer, for example "store: ... (550) ...".
bool FtpsSession::perform(int code, const char *step)
{
    if (code == CURLE_OK)
        return true;
    long response = 0;
    curl_easy_getinfo(m_handle->curl, CURLINFO_RESPONSE_CODE, &response);
    m_lastResponse = response;
    fail(QStringLiteral("%1: %2 (%3) %4")
             .arg(QString::fromLatin1(step),
                  QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(code))))
             .arg(response)
             .arg(QString::fromUtf8(m_handle->errors)));
    return false;
}

bool FtpsSession::open(const QString &remoteFolder)
{
    CURL *curl = m_handle->curl;
    if (!curl) {
        fail(QStringLiteral("no transfer handle"));
        return false;
    }
    const FtpProxyRoute route = FtpProxyRoute::resolve(m_connection.proxy);
    // An unsupported proxy fails before any option is set on the handle.
    if (route.kind == FtpProxyRoute::Unsupported) {
        fail(route.reason);
        return false;
    }
    m_remoteFolder = remoteFolder;
    m_handle->user = m_connection.user.toUtf8();
    m_handle->password = m_connection.password.toUtf8();

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_handle->errors);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_handle->user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_handle->password.constData());
    // TLS is required on both the control and the data connections, and AUTH TLS is tried for it,
    // so a server that refuses TLS makes the request fail.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    // TLS 1.2 exactly. Over TLS 1.3 the server sends session tickets on every data
    // connection; an uploading client never reads them and closes the connection with them
    // unread, which resets it, and the server then drops the tail of the file it had not
    // read yet (measured against the tests' server and vsftpd).
    curl_easy_setopt(curl, CURLOPT_SSLVERSION,
                     static_cast<long>(CURL_SSLVERSION_TLSv1_2)
                         | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    // Every option before this point is already set, but nothing has been sent yet when the
    // missing store stops open.
    if (!m_trust) {
        fail(QStringLiteral("no certificate store"));
        return false;
    }
    verifyServerCertificate(curl, *m_trust);
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(curl, CURLOPT_FTPPORT, nullptr); // passive
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L); // binary
    // A missing remote folder is not created, so the change of folder fails and open reports it.
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, 0L);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 0L);
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, 180000L);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>(m_connection.responseTimeoutSeconds));
    // A transfer that moves less than 1 byte per second for stallTimeoutSeconds is aborted.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(m_connection.stallTimeoutSeconds));
    // Zero or a negative value leaves libcurl's own connect timeout in place.
    if (m_connection.connectTimeoutSeconds > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT,
                         static_cast<long>(m_connection.connectTimeoutSeconds));
    // Larger reads from disk and fewer, fuller TLS writes keep up with the link.
    curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, 1024L * 1024L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &discard);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &reportProgress);
    // The address of m_progress stays valid because FtpsSession can be neither copied nor moved.
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &m_progress);
    // Without this, libcurl would never call reportProgress.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    // An empty proxy also keeps libcurl from taking one from the environment.
    if (route.kind == FtpProxyRoute::HttpTunnel) {
        m_handle->proxyUrl = route.proxyUrl.toUtf8();
        m_handle->proxyUser = route.user.toUtf8();
        m_handle->proxyPassword = route.password.toUtf8();
        curl_easy_setopt(curl, CURLOPT_PROXY, m_handle->proxyUrl.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
        if (!route.user.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, m_handle->proxyUser.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, m_handle->proxyPassword.constData());
        }
    } else {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }

    m_handle->url = urlFor(QString());
    curl_easy_setopt(curl, CURLOPT_URL, m_handle->url.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    // With no file name and no body, the request only connects, logs in and changes folder.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    return perform(curl_easy_perform(curl), "connect");
}

std::optional<qint64> FtpsSession::remoteSize(const QString &fileName)
{
    CURL *curl = m_handle->curl;
    m_handle->url = urlFor(fileName);
    curl_easy_setopt(curl, CURLOPT_URL, m_handle->url.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const CURLcode code = curl_easy_perform(curl);
    // A missing file is an answer and not a failure, so nothing is recorded in m_lastError.
    if (code == CURLE_REMOTE_FILE_NOT_FOUND)
        return -1;
    if (!perform(code, "size"))
        return std::nullopt;
    curl_off_t size = -1;
    // The size that libcurl read from the server's reply; -1 when it could not tell.
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    return static_cast<qint64>(size);
}

bool FtpsSession::store(const QString &localPath, const QString &fileName, qint64 offset)
{
    // Reset first, so a failure before the transfer reports 0 bytes sent.
    m_lastSent = 0;
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1: %2").arg(localPath, file.errorString()));
        return false;
    }
    const qint64 size = file.size();
    // An offset out of range sends the whole file again with STOR. For example, offset 5000 on a
    // 4000-byte file, or offset 4000 on that same file, both restart at 0.
    if (offset < 0 || offset >= size)
        offset = 0;
    if (offset > 0 && !file.seek(offset)) {
        fail(QStringLiteral("cannot read %1 from byte %2").arg(localPath).arg(offset));
        return false;
    }
    const qint64 remaining = size - offset;
    CURL *curl = m_handle->curl;
    m_handle->url = urlFor(fileName);
    curl_easy_setopt(curl, CURLOPT_URL, m_handle->url.constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // STOR replaces the server's copy; APPE adds the rest of the file to it.
    curl_easy_setopt(curl, CURLOPT_APPEND, offset > 0 ? 1L : 0L);
    // libcurl is kept from seeking on its own, because the file is already positioned by seek and
    // APPE adds its bytes to the end.
    curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(0));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readFromFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, &file);
    // For example, a 10,000-byte file with offset 4,000 declares 6,000 bytes to append.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(remaining));
    const CURLcode code = curl_easy_perform(curl);
    // file is a local that goes out of scope, and the upload options are reset so the next request
    // starts as a no-body query.
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_APPEND, 0L);
    curl_off_t sent = 0;
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &sent);
    m_lastSent = static_cast<qint64>(sent);
    if (!perform(code, "store"))
        return false;
    // A transfer that libcurl reports as OK but that sent fewer bytes than declared still counts
    // as failed.
    if (sent != remaining) {
        fail(QStringLiteral("store: %1 of %2 bytes sent").arg(sent).arg(remaining));
        return false;
    }
    return true;
}

} // namespace tramora
