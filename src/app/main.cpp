#include "ApplicationRoot.h"
#include "CnsDialog.h"
#include "ConnectionProbe.h"
#include "MainWindow.h"
#include "MessageWindow.h"
#include "ProgramEnding.h"
#include "QtFolderDialog.h"
#include "WidgetMessageBoxes.h"
#include "WidgetSaveFileDialog.h"

#include "common/CentralEndpoints.h"
#include "common/Clock.h"
#include "platform/LoginStart.h"
#include "platform/TerminationSignals.h"
#include "update/CentralServiceStatus.h"
#include "update/ProgramRestart.h"
#include "update/VersionProbe.h"
#include "workspace/ComputerNames.h"
#include "workspace/Startup.h"
#include "workspace/WorkspaceLock.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLibraryInfo>
#include <QSystemTrayIcon>
#include <QTranslator>

namespace {

// The whole life of the window. restartProgram is set when the program was updated unattended
// and its successor is to be started.
int runApplication(QApplication &application, QString &restartProgram)
{
    // From the first box on, a logout or a service manager ends the program cleanly; once the
    // run and the queue exist, they are stopped first.
    tramora::TerminationSignals termination;
    const QMetaObject::Connection endAtOnce
        = QObject::connect(&termination, &tramora::TerminationSignals::requested, &application,
                           &tramora::ProgramEnding::request);

    // The toolkit's own dialog texts (buttons of the file and folder dialogs) in Portuguese.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitTexts);

    tramora::SystemClock clock;
    tramora::WidgetMessageBoxes messages;
    const QString folder = QCoreApplication::applicationDirPath();
    const QString executable = QCoreApplication::applicationFilePath();

    // Before anything of the workspace is touched: a second program would move the same files.
    tramora::WorkspaceLock lock(folder);
    if (!lock.tryLock()) {
        messages.error(tramora::WorkspaceLock::refusalMessage(folder));
        return 1;
    }

    // The portable folder may have been moved since the entry was written; failing that, the
    // entry still starts the program from where it was, which the settings tab can repair.
    tramora::LoginStart loginStart(QStringLiteral("Tramora"), executable);
    loginStart.followProgram();

    tramora::StartupSequence startup(
        tramora::StartupEnvironment{.applicationFolder = folder,
                                    .computerName = tramora::NomeComputador(),
                                    .executablePath = executable,
                                    .startedAtLogin
                                    = tramora::startedAtLogin(QCoreApplication::arguments())},
        messages, clock);
    startup.createDataModule();
    if (tramora::ProgramEnding::isRequested())
        return 0;

    const tramora::CentralEndpoints central = tramora::CentralEndpoints::compiledDefaults();
    tramora::SystemConnectionProbe connection(central.ftpHost);
    tramora::CentralServiceStatus serviceStatus(
        tramora::CentralServiceSettings::forExecutable(executable), messages,
        &startup.dataModule().history());
    tramora::CnsDialogPrompt cnsPrompt;
    tramora::QtFolderDialog folders; // outlives the window, whose settings tab asks it
    tramora::WidgetSaveFileDialog saveDialog;
    const bool trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    tramora::ApplicationRoot root(
        startup,
        tramora::ApplicationServices{
            tramora::MainWindowServices{
                &messages,
                &clock,
                &connection,
                &serviceStatus,
                &cnsPrompt,
                tramora::UserComputador,
                [](const QUrl &url) { return QDesktopServices::openUrl(url); },
            },
            &folders,
            &saveDialog,
            tramora::UploadConnection::forCentral(central),
            &loginStart,
            trayAvailable,
        });
    tramora::MainWindow &window = root.window();
    messages.setParent(&window);
    cnsPrompt.setParent(&window);
    folders.setParent(&window);
    saveDialog.setParent(&window);
    if (root.create() == tramora::StartupSequence::Outcome::Quit
        || tramora::ProgramEnding::isRequested())
        return 0;
    serviceStatus.setMessageWindow(&root.messageWindow());

    QObject::disconnect(endAtOnce);
    QObject::connect(&termination, &tramora::TerminationSignals::requested, &window,
                     [&root] { root.terminate(); });
    QObject::connect(&window, &tramora::MainWindow::quitRequested, &application,
                     &QCoreApplication::quit, Qt::QueuedConnection);
    // With a tray the program lives on while no window shows (started into the tray, the
    // window hidden there); it ends when the office closes the window for good or quits from
    // the tray.
    if (trayAvailable) {
        QApplication::setQuitOnLastWindowClosed(false);
        QObject::connect(&window, &tramora::MainWindow::closedForGood, &application,
                         &QCoreApplication::quit, Qt::QueuedConnection);
    }
    // Started as the office logs on, automatic mode goes straight to work in the tray: the
    // first showing's steps run without the window.
    if (trayAvailable && tramora::startedAtLogin(QCoreApplication::arguments())
        && startup.dataModule().parametros().Processo) {
        if (window.startHidden() == tramora::StartupSequence::Outcome::Quit
            || tramora::ProgramEnding::isRequested())
            return 0;
    } else {
        // Showing the window asks for the CNS and the central's answers in boxes of their
        // own; a request met there ends the program before its event loop starts.
        window.show();
        if (tramora::ProgramEnding::isRequested())
            return 0;
    }
    const int code = application.exec();
    if (serviceStatus.restartRequested())
        restartProgram = executable;
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    // Asked by an update before it lets this program replace the running one: nothing but the
    // version, no window, no workspace.
    if (tramora::asksForVersion(argc, argv))
        return tramora::printVersion();

    QApplication application(argc, argv);
    QString restartProgram;
    const int code = runApplication(application, restartProgram);
    // The workspace is let go by now (store closed, lock released), so the new program can
    // take it.
    if (!restartProgram.isEmpty())
        tramora::startInPlace(restartProgram);
    return code;
}
