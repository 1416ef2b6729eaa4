#pragma once

#include "HostProcess.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace tramora::test {

// A certificate authority and a server certificate for 127.0.0.1, made with openssl.
class TestCertificates final
{
public:
    TestCertificates();
    bool isValid() const { return m_valid; }
    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString certFile() const { return m_dir.filePath(QStringLiteral("server.pem")); }
    QString keyFile() const { return m_dir.filePath(QStringLiteral("server.key")); }

    // Made once per test program; making keys is slow.
    static const TestCertificates &shared();

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// The test FTPS server (ftps_server.py) on 127.0.0.1 and a free port, TLS required on the
// control and the data connections, with the central's folders "/ftp2/" and "/ftp3/" below
// its root.
class FtpsTestServer final
{
public:
    struct Options
    {
        QString password = QStringLiteral("Lmv#472");
        QString perm = QStringLiteral("elradfmw");
        // "die", "stall" or "truncate" in the data channel of a store; "take-marker" removes a
        // marker as soon as it is stored, as a central that picks packages up at once does.
        QString fault;
        qint64 faultBytes = 65536;
        bool remoteFolders = true;
        // A marker lands (and its store is answered) this many seconds after its last byte.
        double markerDelaySeconds = 0;
        // The ZIP and its marker are taken away the moment the marker lands.
        bool takePackage = false;
        // So many marker stores are refused before any of their bytes moves.
        int refuseMarkers = 0;
        // A store's data connection and its control connection are cut once cutAfter bytes
        // arrived, at most cuts times (-1: always); with cutChance above 0, only that share of
        // stores is cut, each at a random byte up to cutAfter, drawn from seed.
        qint64 cutAfter = 0;
        int cuts = -1;
        double cutChance = 0;
        int seed = 0;
    };

    // A marker as it landed, and the ZIP beside it at that moment (size -1: none).
    struct Landing
    {
        QString marker;
        qint64 zipSize = -1;
        QByteArray zipSha256;
    };

    FtpsTestServer();
    explicit FtpsTestServer(const Options &options);
    ~FtpsTestServer();

    bool isRunning() const;
    int port() const { return m_port; }
    QString root() const { return m_root.path(); }
    QString remotePath(const QString &folder, const QString &name) const;
    // Every file the server stored, in order, as "ftp3/name": a file stored twice is listed
    // twice. The server cannot tell an upload cut short by a client that died from a whole
    // one; the size it held when the upload ended tells them apart.
    struct StoredFile
    {
        QString path;
        qint64 size = -1;
    };
    std::vector<StoredFile> storedFiles() const;
    // Every marker that landed, in order.
    QList<Landing> landings() const;
    // The bytes all stores of "ftp3/name" brought, whole or cut off.
    qint64 bytesReceived(const QString &relativePath) const;
    // The error output, for a failing test.
    QString log();
    void stop();
    // Starts the stopped server again on the port it had, as a central back after an outage.
    bool startAgain();

private:
    bool start();
    QString receivedLogPath() const;
    QString eventLogPath() const;
    QList<QStringList> events(const QString &kind) const;

    Options m_options;
    QTemporaryDir m_root;
    QTemporaryDir m_received;
    HostProcess m_process;
    int m_port = 0;
};

// vsftpd on 127.0.0.1 demanding TLS on both connections and the control connection's TLS
// session on every data connection, as production servers do. Its login goes through a
// permissive PAM stack that is bind-mounted over the fallback service inside a private mount
// namespace of the server alone, so the machine's own files are never changed.
class VsftpdTestServer final
{
public:
    VsftpdTestServer();
    ~VsftpdTestServer();

    bool isRunning() const;
    int port() const { return m_port; }
    QString remotePath(const QString &folder, const QString &name) const;
    QString log() const;

private:
    QTemporaryDir m_dir;
    HostProcess m_process;
    int m_port = 0;
};

// tinyproxy on 127.0.0.1 as an HTTP CONNECT proxy asking for basic authentication.
class TinyproxyTestServer final
{
public:
    TinyproxyTestServer(const QString &user, const QString &password);
    ~TinyproxyTestServer();

    bool isRunning() const;
    int port() const { return m_port; }
    // The proxy's own log: which tunnels it opened.
    QString log() const;

private:
    QTemporaryDir m_dir;
    HostProcess m_process;
    int m_port = 0;
};

// A port of 127.0.0.1 that nothing listens on right now.
int freeLoopbackPort();

QByteArray readBytes(const QString &path);
// Writes bytes of a fixed pseudo-random pattern, so that a misplaced byte shows.
bool writePattern(const QString &path, qint64 size, quint32 seed);

} // namespace tramora::test
