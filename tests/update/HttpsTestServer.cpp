/*
 * Starts a Python HTTPS server as a child process that serves a folder inside a temporary
 * directory, and reads the port it bound from the first line it prints. publish writes files into
 * that folder while the server runs. requests reads back the log the script keeps, with one
 * request target per line. SilentListener holds a loopback port open without ever accepting, and
 * testAuthorityFile returns the shared authority's certificate file.
 */
#include "HttpsTestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tramora::test {

HttpsTestServer::HttpsTestServer(const QString &fault)
{
    const TestCertificates &certificates = TestCertificates::shared();
    // Every early return here leaves m_port at 0, which isRunning reports as false. Tests check
    // that instead of handling an error at construction.
    if (!certificates.isValid() || !QDir(m_dir.path()).mkpath(QStringLiteral("atualizacao")))
        return;
    QStringList arguments{QStringLiteral(TRAMORA_HTTPS_SERVER_SCRIPT),
                          QStringLiteral("--root"),
                          hostPath(m_dir.filePath(QStringLiteral("atualizacao"))),
                          QStringLiteral("--cert"),
                          hostPath(certificates.certFile()),
                          QStringLiteral("--key"),
                          hostPath(certificates.keyFile()),
                          QStringLiteral("--log"),
                          hostPath(m_dir.filePath(QStringLiteral("requests.log")))};
    // An empty fault sends no --fault option, so the script serves files normally.
    if (!fault.isEmpty())
        arguments << QStringLiteral("--fault") << fault;
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(10000))
        return;
    // The script announces its port as a line "PORT <number>". Reads are gathered for at most 20 s
    // until a newline arrives, because one read may deliver only part of that line.
    const QDeadlineTimer deadline(20000);
    QByteArray output;
    while (!deadline.hasExpired() && !output.contains('\n')) {
        if (!m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        output += m_process.readAllStandardOutput();
    }
    // Only exactly two words with "PORT" first are accepted. For example, "PORT 8443 extra" splits
    // into three words and leaves m_port at 0.
    const QList<QByteArray> words = output.trimmed().split(' ');
    if (words.size() == 2 && words[0] == "PORT")
        m_port = words[1].toInt();
}

HttpsTestServer::~HttpsTestServer()
{
    // The process is killed and reaped in the destructor body, before the members are destroyed.
    // The folder it serves is therefore removed only after the server has stopped.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool HttpsTestServer::isRunning() const
{
    // Both conditions are needed: a port may have been read from a server that has exited since.
    return m_port > 0 && m_process.state() == QProcess::Running;
}

QString HttpsTestServer::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_port);
}

void HttpsTestServer::publish(const QString &name, const QByteArray &content) const
{
    const QString path = m_dir.filePath(QStringLiteral("atualizacao/") + name);
    // Names may contain subfolders, such as "Recusados/123456.txt", so the parent folder is
    // created first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

QStringList HttpsTestServer::requests() const
{
    QFile log(m_dir.filePath(QStringLiteral("requests.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // Empty lines are dropped. A missing log, meaning no request was received yet, gives an empty
    // list.
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

SilentListener::SilentListener()
{
    // Never accepted: the system completes the connections and nothing ever reads them.
    if (m_server.listen(QHostAddress::LocalHost))
        m_server.pauseAccepting();
}

QString testAuthorityFile()
{
    return TestCertificates::shared().caFile();
}

} // namespace tramora::test
