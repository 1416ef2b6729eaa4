// Free upload slots while a validation pass runs: the batch run and the send queue of one
// workspace on their own timers, as the window runs them, against the tests' FTPS server on
// 127.0.0.1. A thread beside them looks every 2 ms at the upload workers alive and at the
// packages waiting in Preparados and Transmitir, and times every stretch in which a slot is
// free while a package is ready (a worker's thread that is ending still counts for a moment).
// The longest stall of the window's event loop during the pass is given too: a worker that has
// finished waits that long at most for its ending to be seen.
//
// Files and stores go where QTemporaryDir puts them: when that is a tmpfs, point TMPDIR at a
// folder on a real disk.
//
//   bench_passsend [sets = 1000] [QuantUpLoad = 3] [document KB = 30]

#include "BenchFiles.h"
#include "BenchMessages.h"
#include "FtpsTestServer.h"
#include "IndexFixture.h"
#include "TestSupport.h"

#include "batch/ValidationRun.h"
#include "common/Clock.h"
#include "store/DataModule.h"
#include "transmission/InternetConnection.h"
#include "transmission/SendQueue.h"
#include "workspace/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace tramora;

namespace {

void dropSets(const QString &workspace, int count, qint64 documentBytes)
{
    for (int n = 1; n <= count; ++n) {
        const QString base = QStringLiteral("ato") + QString::number(n);
        bench::writeFileOrExit(
            workspace + QStringLiteral("/XML/") + base + QStringLiteral(".xml"),
            test::IndexFixture::indexXml({QStringLiteral("NumeroAto=") + QString::number(n)})
                .toUtf8());
        QByteArray document = "%PDF-1.4\n" + QByteArray(documentBytes, 'x');
        document.truncate(documentBytes);
        bench::writeFileOrExit(workspace + QStringLiteral("/PDF/") + base + QStringLiteral(".pdf"),
                               document);
    }
}

int markersIn(const QString &folder)
{
    return int(QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files).size());
}

// Upload workers alive, by their threads' names (the class name, cut to 15 characters).
int workersAlive()
{
    int alive = 0;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs)) {
        QFile name(QStringLiteral("/proc/self/task/") + task + QStringLiteral("/comm"));
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("tramora::TUplo"))
            ++alive;
    }
    return alive;
}

struct SlotWatch
{
    std::atomic<bool> watching{true};
    qint64 longestMs = 0;
    int over100Ms = 0;
    int stretches = 0;
    int mostWorkers = 0;

    void run(const QString &preparados, const QString &transmitir, int uploadSlots)
    {
        using Clock = std::chrono::steady_clock;
        bool waiting = false;
        Clock::time_point since;
        const auto close = [&](Clock::time_point now) {
            const qint64 ms
                = std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count();
            longestMs = std::max(longestMs, ms);
            over100Ms += ms > 100 ? 1 : 0;
            ++stretches;
        };
        while (watching) {
            const int workers = workersAlive();
            mostWorkers = std::max(mostWorkers, workers);
            const int ready = markersIn(preparados) + markersIn(transmitir) - workers;
            const bool nowWaiting = workers < uploadSlots && ready > 0;
            const auto now = Clock::now();
            if (nowWaiting && !waiting)
                since = now;
            if (!nowWaiting && waiting)
                close(now);
            waiting = nowWaiting;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (waiting)
            close(Clock::now());
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int sets = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int uploadSlots = argc > 2 ? std::atoi(argv[2]) : 3;
    const qint64 documentBytes = (argc > 3 ? std::atoi(argv[3]) : 30) * 1024;

    test::FtpsTestServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "the FTPS test server did not start\n");
        return 1;
    }
    QTemporaryDir folder;
    bench::BenchMessages messages;
    test::RunningClock clock;
    StartupSequence startup(
        {folder.path(), QStringLiteral("BENCH-OFFICE"), [](const QString &) { return false; }},
        messages, clock);
    DataModule &store = startup.createDataModule();
    startup.prepareWorkspace();
    ProcessValues &values = startup.values();
    values.appVersion = QStringLiteral("3.0.0.1");
    Parametros parametros = store.parametros();
    parametros.Cns = QStringLiteral("123456");
    parametros.CaminhoXml = folder.path() + QStringLiteral("/XML");
    parametros.CaminhoPdf = folder.path() + QStringLiteral("/PDF");
    parametros.QuantUpLoad = uploadSlots;
    parametros.Processo = true;
    store.postParametros(parametros);
    QFile::copy(test::TestCertificates::shared().caFile(),
                folder.path() + QStringLiteral("/Data/CentralCA.pem"));
    dropSets(folder.path(), sets, documentBytes);

    ValidationRun run(store, values, clock, messages);
    run.setSettlingTime(0);
    run.setDocumentWait(0);
    FixedInternetConnection online(true);
    UploadConnection central
        = UploadConnection::forCentral({QStringLiteral("127.0.0.1"), server.port(), {}});
    SendQueue queue(values, store, messages, online, run.TimerValidaArquivos(), central);
    int sent = 0;
    int failed = 0;
    QObject::connect(&queue, &SendQueue::uploadEnded,
                     [&](const QString &, bool ok) { ok ? ++sent : ++failed; });

    // The longest time between two ticks of a 5 ms timer while the pass runs.
    QElapsedTimer since;
    qint64 longestStall = 0;
    QTimer stallTimer;
    stallTimer.setInterval(5);
    QObject::connect(&stallTimer, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, since.restart()); });

    SlotWatch watch;
    std::thread watcher;
    QElapsedTimer pass;
    int sentBeforePass = 0;
    QObject::connect(&run, &ValidationRun::fileListsChanged, [&] {
        if (watcher.joinable())
            return;
        pass.start();
        since.start();
        stallTimer.start();
        sentBeforePass = sent;
        watcher = std::thread(
            [&] { watch.run(values.vCaminhoPreparados, values.vCaminhoTransmissao, uploadSlots); });
    });
    QObject::connect(&run, &ValidationRun::passFinished, [&] {
        if (!watcher.joinable())
            return;
        QCoreApplication::quit();
    });
    queue.actIniciarEnvioExecute();
    QCoreApplication::exec();
    const double seconds = static_cast<double>(pass.nsecsElapsed()) / 1e9;
    stallTimer.stop();
    watch.watching = false;
    watcher.join();
    const int sentDuringPass = sent - sentBeforePass;
    queue.actIniciarEnvioExecute();

    std::printf("%d sets of an index and a %lld KB document, QuantUpLoad %d, pyftpdlib\n", sets,
                static_cast<long long>(documentBytes / 1024), uploadSlots);
    std::printf("  pass                      : %.1f s, %d packages sent meanwhile (%d failed "
                "attempts)\n",
                seconds, sentDuringPass, failed);
    std::printf("  free slot, package ready  : longest %lld ms; %d stretches, %d over 100 ms\n",
                static_cast<long long>(watch.longestMs), watch.stretches, watch.over100Ms);
    std::printf("  workers alive at once     : at most %d\n", watch.mostWorkers);
    std::printf("  longest event-loop stall  : %lld ms\n", static_cast<long long>(longestStall));
    return watch.over100Ms == 0 ? 0 : 1;
}
