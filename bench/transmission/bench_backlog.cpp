// Draining a backlog: small packages waiting in Preparados sent to one local FTPS server by
// the send queue on its own 3000 ms timer, with QuantUpLoad N, beside the anchors of the same
// run on the same server:
//   curl, N processes in parallel, each sending one package's ZIP then its marker on one
//   connection (curl --ssl-reqd --tls-max 1.2 --cacert CA -T zip URL -T marker URL);
//   lftp mirror -R --parallel=N, all ZIPs then all markers, when lftp is installed.
// The queue is timed from its first tick, as an office's backlog is met by a running process.
// Usage: bench_backlog [pyftpdlib | vsftpd] [packages = 300] [package KB = 120] [N ... = 3 10]

#include "BenchMessages.h"
#include "FtpsTestServer.h"

#include "common/Clock.h"
#include "store/DataModule.h"
#include "transmission/InternetConnection.h"
#include "transmission/SendQueue.h"
#include "workspace/ProcessValues.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/resource.h>
#endif

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace tramora;

namespace {

const QString user = QStringLiteral("ftp_olu");
const QString password = QStringLiteral("Lmv#472");

struct Server
{
    std::unique_ptr<test::FtpsTestServer> python;
    std::unique_ptr<test::VsftpdTestServer> vsftpd;
    int port = 0;
    QString ftp3;

    explicit Server(bool useVsftpd)
    {
        if (useVsftpd) {
            vsftpd = std::make_unique<test::VsftpdTestServer>();
            port = vsftpd->isRunning() ? vsftpd->port() : 0;
            ftp3
                = QFileInfo(vsftpd->remotePath(QStringLiteral("ftp3"), QStringLiteral("x"))).path();
        } else {
            python = std::make_unique<test::FtpsTestServer>();
            port = python->isRunning() ? python->port() : 0;
            ftp3 = python->root() + QStringLiteral("/ftp3");
        }
    }

    // Whole pairs the server holds, then empties its folder for the next contender.
    int takeDelivered(qint64 zipSize)
    {
        QDir dir(ftp3);
        int whole = 0;
        for (const QFileInfo &zip : dir.entryInfoList({QStringLiteral("*.zip")}, QDir::Files)) {
            if (zip.size() == zipSize
                && dir.exists(zip.completeBaseName() + QStringLiteral("-pdf.txt")))
                ++whole;
        }
        for (const QString &name : dir.entryList(QDir::Files))
            dir.remove(name);
        return whole;
    }
};

// User and system time of every thread of the process.
double cpuSeconds()
{
#ifdef Q_OS_WIN
    FILETIME creation, exit, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user))
        return 0;
    const auto ticks = [](const FILETIME &time) {
        return (static_cast<quint64>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7; // 100 ns ticks
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
#endif
}

QString baseName(int i)
{
    return QStringLiteral("123456_%1").arg(i, 5, 10, QLatin1Char('0'));
}

bool makeBacklog(const QString &folder, int packages, qint64 size)
{
    for (int i = 0; i < packages; ++i) {
        QFile marker(QDir(folder).filePath(baseName(i) + QStringLiteral("-pdf.txt")));
        if (!marker.open(QIODevice::WriteOnly) || marker.write("3.0\r\n") != 5)
            return false;
        if (!test::writePattern(QDir(folder).filePath(baseName(i) + QStringLiteral(".zip")), size,
                                static_cast<quint32>(i + 1)))
            return false;
    }
    return true;
}

// Seconds for the send queue to send every package of the backlog.
double queueSeconds(int port, const QString &backlog, int packages, int quantUpLoad,
                    double *cpuPerPackageMs)
{
    QTemporaryDir root;
    QDir dir(root.path());
    for (const char *folder : {"Preparados", "Transmitir", "Recusado", "XML", "Temp", "Data"})
        dir.mkpath(QString::fromLatin1(folder));
    QFile::copy(test::TestCertificates::shared().caFile(),
                dir.filePath(QStringLiteral("Data/CentralCA.pem")));
    ProcessValues values;
    values.vCaminhoDoExecutavel = root.path();
    values.vCaminhoPreparados = dir.filePath(QStringLiteral("Preparados"));
    values.vCaminhoTransmissao = dir.filePath(QStringLiteral("Transmitir"));
    values.vCaminhoRecusado = dir.filePath(QStringLiteral("Recusado"));
    values.vCaminhoTemp = dir.filePath(QStringLiteral("Temp"));
    for (const QString &name : QDir(backlog).entryList(QDir::Files))
        QFile::copy(QDir(backlog).filePath(name), QDir(values.vCaminhoPreparados).filePath(name));

    bench::BenchMessages messages;
    SystemClock clock;
    DataModule data({root.path(), QStringLiteral("BENCH")}, messages, clock);
    data.DataModuleCreate();
    Parametros record = data.parametros();
    record.QuantUpLoad = quantUpLoad;
    record.CaminhoXml = dir.filePath(QStringLiteral("XML"));
    record.Processo = true;
    data.postParametros(record);

    FixedInternetConnection online;
    // The batch run's timer, which the send tick switches on when the index folder is empty.
    QTimer validation;
    validation.setInterval(2000);
    SendQueue queue(values, data, messages, online, validation,
                    UploadConnection::forCentral({QStringLiteral("127.0.0.1"), port, {}}));
    int sent = 0;
    int failed = 0;
    // Waiting costs nothing here: the window's thread runs the queue alone.
    QEventLoop allSent;
    QObject::connect(&queue, &SendQueue::uploadEnded, [&](const QString &, bool ok) {
        ok ? ++sent : ++failed;
        if (sent == packages)
            allSent.quit();
    });
    QTimer::singleShot(1800000, &allSent, &QEventLoop::quit);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    queue.actIniciarEnvioExecute();
    validation.stop();
    // The first tick comes at once, from the event loop as the timer's would.
    QTimer::singleShot(0, &queue, &SendQueue::TimerEnviaArquivosTimer);
    allSent.exec();
    const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    *cpuPerPackageMs = (cpuSeconds() - cpuBefore) * 1000.0 / packages;
    queue.actIniciarEnvioExecute();
    if (failed > 0)
        std::fprintf(stderr, "queue: %d failed attempts (sent again on later ticks)\n", failed);
    return seconds;
}

// Seconds for n curl processes in parallel, each taking the next package, to send all.
double curlSeconds(int port, const QString &backlog, int packages, int n)
{
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/%2Fftp3/").arg(port);
    std::vector<std::unique_ptr<QProcess>> runners;
    int next = 0;
    int done = 0;
    int failures = 0;
    QEventLoop loop;
    std::function<void(QProcess *)> startNext = [&](QProcess *process) {
        if (next >= packages)
            return;
        const QString base = QDir(backlog).filePath(baseName(next++));
        process->start(QStringLiteral("curl"),
                       {QStringLiteral("-sS"), QStringLiteral("--ssl-reqd"),
                        // As the workers do: over TLS 1.3 vsftpd refuses an upload's close.
                        QStringLiteral("--tls-max"), QStringLiteral("1.2"),
                        QStringLiteral("--cacert"), test::TestCertificates::shared().caFile(),
                        QStringLiteral("-u"), user + u':' + password, QStringLiteral("-T"),
                        base + QStringLiteral(".zip"), url, QStringLiteral("-T"),
                        base + QStringLiteral("-pdf.txt"), url});
    };
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < n; ++i) {
        runners.push_back(std::make_unique<QProcess>());
        QProcess *process = runners.back().get();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(process, &QProcess::finished, [&, process](int code) {
            if (code != 0)
                ++failures;
            if (++done == packages)
                loop.quit();
            else
                startNext(process);
        });
        startNext(process);
    }
    loop.exec();
    const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    if (failures > 0)
        std::fprintf(stderr, "curl: %d runs failed\n", failures);
    return seconds;
}

// Seconds for lftp to mirror every ZIP, then every marker, n transfers at a time.
double lftpSeconds(int port, const QString &backlog, int n)
{
    const QString mirror = QStringLiteral("mirror -R --parallel=%1 -i '%2' %3 /ftp3");
    const QString script
        = QStringLiteral("set ssl:ca-file %1; set ftp:ssl-force true; "
                         "set ftp:ssl-protect-data true; open -u %2,%3 -p %4 127.0.0.1; ")
              .arg(test::TestCertificates::shared().caFile(), user, password)
              .arg(port)
        + mirror.arg(n).arg(QStringLiteral("\\.zip$"), backlog) + QStringLiteral("; ")
        + mirror.arg(n).arg(QStringLiteral("\\.txt$"), backlog);
    QProcess lftp;
    lftp.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer wall;
    wall.start();
    lftp.start(QStringLiteral("lftp"), {QStringLiteral("-c"), script});
    lftp.waitForFinished(1800000);
    if (lftp.exitCode() != 0)
        std::fprintf(stderr, "lftp failed\n");
    return static_cast<double>(wall.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool useVsftpd = args.size() > 1 && args[1] == QStringLiteral("vsftpd");
    const int packages = args.size() > 2 ? args[2].toInt() : 300;
    const qint64 size = (args.size() > 3 ? args[3].toLongLong() : 120) * 1024;
    QList<int> parallel;
    for (qsizetype i = 4; i < args.size(); ++i)
        parallel << args[i].toInt();
    if (parallel.isEmpty())
        parallel = {3, 10};

    if (!test::TestCertificates::shared().isValid()) {
        std::fprintf(stderr, "cannot make certificates\n");
        return 1;
    }
    Server server(useVsftpd);
    if (server.port <= 0) {
        std::fprintf(stderr, "cannot start the FTPS server\n");
        return 1;
    }
    QTemporaryDir backlog;
    if (!makeBacklog(backlog.path(), packages, size)) {
        std::fprintf(stderr, "cannot write the backlog\n");
        return 1;
    }
    const bool hasLftp = !QStandardPaths::findExecutable(QStringLiteral("lftp")).isEmpty();
    const auto perMinute = [&](double seconds) { return packages * 60.0 / seconds; };
    std::printf("server %s, %d packages of %lld KB waiting\n", useVsftpd ? "vsftpd" : "pyftpdlib",
                packages, static_cast<long long>(size / 1024));
    for (const int n : parallel) {
        double cpuMs = 0;
        const double queue = queueSeconds(server.port, backlog.path(), packages, n, &cpuMs);
        const int queueWhole = server.takeDelivered(size);
        const double curl = curlSeconds(server.port, backlog.path(), packages, n);
        const int curlWhole = server.takeDelivered(size);
        std::printf("N %2d: Tramora %7.1f per min (%.1f s, %d whole, %.1f ms CPU per package); "
                    "curl loop %7.1f per min (%.1f s, %d whole); ratio %.2f",
                    n, perMinute(queue), queue, queueWhole, cpuMs, perMinute(curl), curl, curlWhole,
                    curl / queue);
        if (hasLftp) {
            const double lftp = lftpSeconds(server.port, backlog.path(), n);
            std::printf("; lftp mirror %7.1f per min (%.1f s, %d whole)", perMinute(lftp), lftp,
                        server.takeDelivered(size));
        } else {
            std::printf("; lftp not installed");
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
