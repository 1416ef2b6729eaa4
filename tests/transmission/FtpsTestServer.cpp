/*
 * Starts the servers the transmission tests talk to: a scripted FTPS server run by python3, a
 * tinyproxy proxy and a vsftpd FTPS server. Each runs as a host program through HostProcess and
 * uses throwaway certificates that openssl makes once and all of them share. A server counts as
 * running only while its port is known and its process is alive. The scripted server writes
 * tab-separated logs that events(), landings(), bytesReceived() and storedFiles() parse
 * afterwards. readBytes and writePattern read and make test payloads.
 */
#include "FtpsTestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace tramora::test {

namespace {

// Runs openssl in the certificate folder so the relative file names in its arguments land there;
// success needs a normal exit with code 0 within a minute.
bool runOpenssl(const QStringList &arguments, const QString &folder)
{
    HostProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"), arguments);
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit
        && openssl.exitCode() == 0;
}

} // namespace

TestCertificates::TestCertificates()
{
    const QString folder = m_dir.path();
    QFile extensions(m_dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly))
        return;
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    extensions.close();
    // There are three steps, each run only after the previous one succeeded: a self-signed CA, a
    // key and signing request for the server, and the server certificate signed by that CA with
    // the extension file. Any failure leaves m_valid false.
    m_valid
        = runOpenssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                      QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                      QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                      QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                      QStringLiteral("-subj"), QStringLiteral("/CN=Tramora Test CA")},
                     folder)
        && runOpenssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                       QStringLiteral("server.key"), QStringLiteral("-out"),
                       QStringLiteral("server.csr"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1")},
                      folder)
        && runOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                       QStringLiteral("server.csr"), QStringLiteral("-CA"),
                       QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                       QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                       QStringLiteral("server.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-extfile"), QStringLiteral("server.ext")},
                      folder);
}

const TestCertificates &TestCertificates::shared()
{
    // A function-local static is built once on first use, so every server in the test process
    // shares one set of certificates and openssl runs only once.
    static const TestCertificates certificates;
    return certificates;
}

FtpsTestServer::FtpsTestServer()
    : FtpsTestServer(Options())
{ }

FtpsTestServer::FtpsTestServer(const Options &options)
    : m_options(options)
{
    // The ftp2 and ftp3 folders are created under the root before the server starts, and only when
    // the options ask for remote folders.
    if (m_options.remoteFolders) {
        QDir(m_root.path()).mkpath(QStringLiteral("ftp2"));
        QDir(m_root.path()).mkpath(QStringLiteral("ftp3"));
    }
    start();
}

FtpsTestServer::~FtpsTestServer()
{
    stop();
}

bool FtpsTestServer::start()
{
    const TestCertificates &certificates = TestCertificates::shared();
    if (!certificates.isValid())
        return false;
    QStringList arguments{QStringLiteral(TRAMORA_FTPS_SERVER_SCRIPT),
                          QStringLiteral("--root"),
                          hostPath(m_root.path()),
                          QStringLiteral("--cert"),
                          hostPath(certificates.certFile()),
                          QStringLiteral("--key"),
                          hostPath(certificates.keyFile()),
                          QStringLiteral("--password"),
                          m_options.password,
                          QStringLiteral("--perm"),
                          m_options.perm,
                          QStringLiteral("--received-log"),
                          hostPath(receivedLogPath()),
                          QStringLiteral("--event-log"),
                          hostPath(eventLogPath())};
    // On a restart the port reported the first time is asked for again, so the new server is
    // started on the same address.
    if (m_port > 0)
        arguments << QStringLiteral("--port") << QString::number(m_port);
    if (!m_options.fault.isEmpty())
        arguments << QStringLiteral("--fault") << m_options.fault << QStringLiteral("--fault-bytes")
                  << QString::number(m_options.faultBytes);
    if (m_options.markerDelaySeconds > 0)
        arguments << QStringLiteral("--marker-delay")
                  << QString::number(m_options.markerDelaySeconds);
    if (m_options.takePackage)
        arguments << QStringLiteral("--take-package");
    if (m_options.refuseMarkers > 0)
        arguments << QStringLiteral("--refuse-markers") << QString::number(m_options.refuseMarkers);
    // The cut options go together: cuts, chance and seed are passed only when cutAfter is
    // positive.
    if (m_options.cutAfter > 0)
        arguments << QStringLiteral("--cut-after") << QString::number(m_options.cutAfter)
                  << QStringLiteral("--cuts") << QString::number(m_options.cuts)
                  << QStringLiteral("--cut-chance") << QString::number(m_options.cutChance)
                  << QStringLiteral("--seed") << QString::number(m_options.seed);
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    // The server's first line must arrive within 20 s in all; each wait gets only what remains of
    // that deadline.
    const QDeadlineTimer deadline(20000);
    QByteArray output;
    while (!deadline.hasExpired() && !output.contains('\n')) {
        if (!m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        output += m_process.readAllStandardOutput();
    }
    // Only the server's own word counts: started again, the port asked for is no proof.
    const QList<QByteArray> words = output.trimmed().split(' ');
    // The line must be exactly two words, "PORT" and a number; "PORT 40123" sets m_port to 40123.
    // Anything else, including no line at all, fails the start.
    if (words.size() != 2 || words[0] != "PORT")
        return false;
    m_port = words[1].toInt();
    return m_port > 0;
}

QString FtpsTestServer::receivedLogPath() const
{
    return m_received.filePath(QStringLiteral("received.log"));
}

QString FtpsTestServer::eventLogPath() const
{
    return m_received.filePath(QStringLiteral("events.log"));
}

QList<QStringList> FtpsTestServer::events(const QString &kind) const
{
    QFile log(eventLogPath());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> found;
    // An event line has four tab-separated fields with the kind first. Lines of any other shape
    // are ignored, and the kind is dropped from what is returned.
    for (const QString &line : QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() == 4 && fields[0] == kind)
            found << fields.mid(1);
    }
    return found;
}

QList<FtpsTestServer::Landing> FtpsTestServer::landings() const
{
    QList<Landing> found;
    for (const QStringList &fields : events(QStringLiteral("landed")))
        found << Landing{fields[0], fields[1].toLongLong(),
                         fields[2] == u'-' ? QByteArray() : fields[2].toLatin1()};
    return found;
}

qint64 FtpsTestServer::bytesReceived(const QString &relativePath) const
{
    qint64 total = 0;
    // Every data event for the path adds up, so events of 1000 and 500 bytes give 1500.
    for (const QStringList &fields : events(QStringLiteral("data"))) {
        if (fields[0] == relativePath)
            total += fields[1].toLongLong();
    }
    return total;
}

std::vector<FtpsTestServer::StoredFile> FtpsTestServer::storedFiles() const
{
    QFile log(receivedLogPath());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    std::vector<StoredFile> stored;
    for (const QString &line : QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        // A line without a second field gets size -1. Unlike in events(), lines here are not
        // checked for their field count.
        stored.push_back({fields.value(0), fields.value(1, QStringLiteral("-1")).toLongLong()});
    }
    return stored;
}

bool FtpsTestServer::isRunning() const
{
    // Needs both a known port and a live process; a server killed by stop() keeps its port but no
    // longer counts as running.
    return m_port > 0 && m_process.state() == QProcess::Running;
}

QString FtpsTestServer::remotePath(const QString &folder, const QString &name) const
{
    return QDir(m_root.path()).filePath(folder + QStringLiteral("/") + name);
}

QString FtpsTestServer::log()
{
    return QString::fromLocal8Bit(m_process.readAllStandardError());
}

void FtpsTestServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Kills the process, then waits up to 10 s so the old one is gone before startAgain()
        // starts a new one on the same port.
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool FtpsTestServer::startAgain()
{
    stop();
    return start();
}

int freeLoopbackPort()
{
    // Binds an ephemeral loopback port and returns its number. The probe closes when it goes out
    // of scope, so the port is only likely, not certain, to stay free until the server binds it.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    return probe.serverPort();
}

TinyproxyTestServer::TinyproxyTestServer(const QString &user, const QString &password)
{
    m_port = freeLoopbackPort();
    QFile config(m_dir.filePath(QStringLiteral("tinyproxy.conf")));
    if (m_port <= 0 || !config.open(QIODevice::WriteOnly))
        return;
    // No ConnectPort line: tunnels to any port, as the FTP data connections need.
    config.write(QStringLiteral("Port %1\nListen 127.0.0.1\nAllow 127.0.0.1\nBasicAuth %2 %3\n"
                                "LogLevel Connect\nLogFile \"%4\"\nMaxClients 50\n")
                     .arg(m_port)
                     .arg(user, password, hostPath(m_dir.filePath(QStringLiteral("tinyproxy.log"))))
                     .toUtf8());
    config.close();
    // -d keeps tinyproxy in the foreground so that its process can be watched and killed.
    m_process.start(QStringLiteral("tinyproxy"),
                    {QStringLiteral("-d"), QStringLiteral("-c"), hostPath(config.fileName())});
    if (!m_process.waitForStarted(10000)) {
        m_port = 0;
        return;
    }
    // Ready once it accepts connections; it says so in its log.
    const QDeadlineTimer deadline(10000);
    // Polls the log file every 50 ms for up to 10 s; the extra 200 ms after the loop is waited
    // whether the line appeared or not.
    while (!deadline.hasExpired() && !log().contains(QStringLiteral("done sending stored logs")))
        QThread::msleep(50);
    QThread::msleep(200);
}

TinyproxyTestServer::~TinyproxyTestServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool TinyproxyTestServer::isRunning() const
{
    return m_port > 0 && m_process.state() == QProcess::Running;
}

QString TinyproxyTestServer::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("tinyproxy.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

namespace {

bool accepts(int port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    return probe.waitForConnected(5000);
}

} // namespace

VsftpdTestServer::VsftpdTestServer()
{
    const TestCertificates &certificates = TestCertificates::shared();
    const QString root = m_dir.filePath(QStringLiteral("root"));
    QDir().mkpath(root + QStringLiteral("/ftp2"));
    QDir().mkpath(root + QStringLiteral("/ftp3"));
    // The sessions run as the system's "ftp" account, which must reach the root.
    setHostPermissions(m_dir.path(), QFileDevice::Permissions(0x7755));
    for (const QString &folder :
         {root, root + QStringLiteral("/ftp2"), root + QStringLiteral("/ftp3")})
        setHostPermissions(folder, QFileDevice::Permissions(0x7777));
    QFile pam(m_dir.filePath(QStringLiteral("pam.conf")));
    if (!pam.open(QIODevice::WriteOnly))
        return;
    // A PAM stack that permits every login, so any user name and password sign in; the command
    // below binds it over /etc/pam.d/other.
    pam.write("auth required pam_permit.so\naccount required pam_permit.so\n"
              "session required pam_permit.so\n");
    pam.close();
    m_port = freeLoopbackPort();
    QFile config(m_dir.filePath(QStringLiteral("vsftpd.conf")));
    if (m_port <= 0 || !config.open(QIODevice::WriteOnly))
        return;
    // Guest logins map every session to the ftp account, chrooted at root, and TLS is required for
    // both logins and data.
    const QStringList lines{
        QStringLiteral("listen=YES"),
        QStringLiteral("listen_ipv6=NO"),
        QStringLiteral("background=NO"),
        QStringLiteral("listen_address=127.0.0.1"),
        QStringLiteral("listen_port=%1").arg(m_port),
        QStringLiteral("anonymous_enable=NO"),
        QStringLiteral("local_enable=YES"),
        QStringLiteral("write_enable=YES"),
        QStringLiteral("guest_enable=YES"),
        QStringLiteral("guest_username=ftp"),
        QStringLiteral("virtual_use_local_privs=YES"),
        QStringLiteral("local_root=%1").arg(hostPath(root)),
        QStringLiteral("chroot_local_user=YES"),
        QStringLiteral("allow_writeable_chroot=YES"),
        QStringLiteral("pam_service_name=tramora-test-ftp"),
        QStringLiteral("ssl_enable=YES"),
        QStringLiteral("rsa_cert_file=%1").arg(hostPath(certificates.certFile())),
        QStringLiteral("rsa_private_key_file=%1").arg(hostPath(certificates.keyFile())),
        QStringLiteral("force_local_logins_ssl=YES"),
        QStringLiteral("force_local_data_ssl=YES"),
        QStringLiteral("require_ssl_reuse=YES"),
        QStringLiteral("ssl_ciphers=HIGH"),
        QStringLiteral("pasv_enable=YES"),
        QStringLiteral("pasv_address=127.0.0.1"),
        QStringLiteral("seccomp_sandbox=NO"),
        QStringLiteral("isolate=NO"),
        QStringLiteral("isolate_network=NO"),
        QStringLiteral("max_clients=64"),
        QStringLiteral("max_per_ip=64"),
        QStringLiteral("xferlog_enable=NO"),
        QStringLiteral("vsftpd_log_file=%1")
            .arg(hostPath(m_dir.filePath(QStringLiteral("vsftpd.log")))),
        QStringLiteral("dual_log_enable=YES"),
        QStringLiteral("log_ftp_protocol=YES")};
    config.write((lines.join(u'\n') + u'\n').toUtf8());
    config.close();
    // unshare execs in place, and so does the shell: the process is the listener itself.
    m_process.start(QStringLiteral("unshare"),
                    {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                     QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("mount --bind \"$0\" /etc/pam.d/other && exec "
                                    "/usr/sbin/vsftpd \"$1\""),
                     hostPath(pam.fileName()), hostPath(config.fileName())});
    if (!m_process.waitForStarted(10000)) {
        m_port = 0;
        return;
    }
    const QDeadlineTimer deadline(10000);
    // Probes every 100 ms for up to 10 s until the port accepts a connection; a vsftpd process
    // that exits early ends the wait at once.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running && !accepts(m_port))
        QThread::msleep(100);
}

VsftpdTestServer::~VsftpdTestServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool VsftpdTestServer::isRunning() const
{
    return m_port > 0 && m_process.state() == QProcess::Running;
}

QString VsftpdTestServer::remotePath(const QString &folder, const QString &name) const
{
    return m_dir.filePath(QStringLiteral("root/") + folder + QStringLiteral("/") + name);
}

QString VsftpdTestServer::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("vsftpd.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The bytes come from a generator seeded with seed, so the same seed and size always give the same
// content, and a test can rebuild it to compare.
bool writePattern(const QString &path, qint64 size, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator generator(seed);
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (qint64 written = 0; written < size;) {
        const qint64 n = qMin<qint64>(chunk.size(), size - written);
        // Each round fills the whole 65536-byte chunk as 16384 words but writes only n of it; size
        // 100000 writes 65536 bytes, then 34464.
        generator.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
        if (file.write(chunk.constData(), n) != n)
            return false;
        written += n;
    }
    return true;
}

} // namespace tramora::test
