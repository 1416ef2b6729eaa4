#pragma once

#include "FtpsTestServer.h" // TestCertificates, freeLoopbackPort

#include "HostProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

namespace tramora::test {

// The central's HTTPS service (https_server.py) on 127.0.0.1 and a free port, with a
// certificate made by the tests' own authority. It answers "/atualizacao/<name>" with what
// the test published under that name.
class HttpsTestServer final
{
public:
    // fault, for the programs only (not the ".txt" answers): "truncate" sends half of the
    // body after announcing all of it; "no-length" announces no length.
    explicit HttpsTestServer(const QString &fault = QString());
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer &) = delete;
    HttpsTestServer &operator=(const HttpsTestServer &) = delete;

    bool isRunning() const;
    QString baseUrl() const;
    void publish(const QString &name, const QByteArray &content) const;
    // The request targets received so far, in order.
    QStringList requests() const;

private:
    QTemporaryDir m_dir;
    HostProcess m_process;
    int m_port = 0;
};

// A port of 127.0.0.1 that accepts connections and never answers, as a hung service does.
class SilentListener final
{
public:
    SilentListener();

    int port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

// The authority that signed the test servers' certificates.
QString testAuthorityFile();

} // namespace tramora::test
