// Runs validation passes over a workspace until its index folder is empty, the way the
// application's timer does. The crash test kills it at random instants.

#include "TestSupport.h"

#include "batch/FileOperations.h"
#include "batch/ValidationRun.h"
#include "store/DataModule.h"
#include "workspace/Startup.h"

#include <QCoreApplication>

#include <cstdio>

using namespace tramora;

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: batch_driver WORKSPACE [DROP-FOLDERS]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // The office's XML and PDF folders, in the workspace unless given elsewhere.
    const QString drop = QString::fromLocal8Bit(argc == 3 ? argv[2] : argv[1]);
    test::RecordingMessageBoxes messages;
    test::RunningClock clock;
    StartupSequence startup(
        {folder, QStringLiteral("CARTORIO-01"), [](const QString &) { return false; }}, messages,
        clock);
    DataModule &store = test::startOffice(startup, folder, [&](Parametros &record) {
        record.CaminhoXml = drop + QStringLiteral("/XML");
        record.CaminhoPdf = drop + QStringLiteral("/PDF");
    });
    const Parametros &parametros = store.parametros();

    ValidationRun run(store, startup.values(), clock, messages);
    // Every set is whole before the driver first starts, and some never get their document.
    run.setSettlingTime(0);
    run.setDocumentWait(0);
    // The crash test times its kills from here, so they land in the work, not in start-up.
    std::printf("ready\n");
    std::fflush(stdout);
    run.recoverTemp();
    for (int pass = 0; pass < 100 && !isFolderEmpty(parametros.CaminhoXml.value()); ++pass) {
        run.TimerValidaArquivosTimer();
        if (!messages.shown().empty()) {
            std::fprintf(stderr, "%s\n", qPrintable(messages.texts().join(u'\n')));
            return 1;
        }
    }
    // Files an office kept writing anew faster than they could be taken.
    return isFolderEmpty(parametros.CaminhoXml.value()) ? 0 : 3;
}
