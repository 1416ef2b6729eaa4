// Runs a workspace the way the application does without its window: the validation run and
// the send queue on their timers, in automatic mode, until every dropped set is either at the
// central or refused. The send crash test kills it at random instants and sends it SIGTERM.
//
// usage: send_driver WORKSPACE PORT QUANTUPLOAD

#include "TestSupport.h"

#include "batch/FileOperations.h"
#include "batch/ValidationRun.h"
#include "platform/TerminationSignals.h"
#include "store/DataModule.h"
#include "transmission/InternetConnection.h"
#include "transmission/SendQueue.h"
#include "workspace/Startup.h"
#include "workspace/WorkspaceLock.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace tramora;

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: send_driver WORKSPACE PORT QUANTUPLOAD\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    WorkspaceLock lock(folder);
    if (!lock.tryLock()) {
        std::fprintf(stderr, "workspace in use\n");
        return 3;
    }
    test::RecordingMessageBoxes messages;
    test::RunningClock clock;
    StartupSequence startup(
        {folder, QStringLiteral("CARTORIO-01"), [](const QString &) { return false; }}, messages,
        clock);
    DataModule &store = test::startOffice(startup, folder, [&](Parametros &parametros) {
        parametros.QuantUpLoad = QByteArray(argv[3]).toLongLong();
        parametros.Processo = true;
    });
    const Parametros &parametros = store.parametros();

    UploadConnection central = UploadConnection::forCentral(
        {QStringLiteral("127.0.0.1"), QByteArray(argv[2]).toInt(), {}});
    central.responseTimeoutSeconds = 10;
    central.stallTimeoutSeconds = 10;
    // A kill between the record of a marker store and its first byte leaves the package held
    // this long; the test's central lands a marker the moment its last byte arrives.
    central.markerLandingSeconds = 15;
    FixedInternetConnection online(true);
    ProcessValues &values = startup.values();
    ValidationRun run(store, values, clock, messages);
    SendQueue queue(values, store, messages, online, run.TimerValidaArquivos(), central);
    QObject::connect(&queue, &SendQueue::processingStopped, &run,
                     &ValidationRun::stopAfterCurrentFile);

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::requested, &application, [&] {
        run.stopAfterCurrentFile();
        if (queue.isRunning())
            queue.actIniciarEnvioExecute();
        std::printf("terminated\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });

    // The crash test times its kills from here, so they land in the work, not in start-up.
    std::printf("ready\n");
    std::fflush(stdout);
    run.recoverTemp();
    queue.completeHalfMovedPairs();
    queue.actIniciarEnvioExecute();

    QTimer done;
    QObject::connect(&done, &QTimer::timeout, &application, [&] {
        const bool idle = isFolderEmpty(*parametros.CaminhoXml)
            && isFolderEmpty(values.vCaminhoTemp) && isFolderEmpty(values.vCaminhoPreparados)
            && isFolderEmpty(values.vCaminhoTransmissao) && queue.activeWorkers() == 0;
        if (idle) {
            std::printf("done\n");
            std::fflush(stdout);
            QCoreApplication::quit();
        }
        if (!messages.shown().empty()) {
            std::fprintf(stderr, "%s\n", qPrintable(messages.texts().join(u'\n')));
            QCoreApplication::exit(1);
        }
    });
    done.start(200);
    return application.exec();
}
