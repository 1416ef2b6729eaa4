// Opens one of the program's dialogs, or runs its validation pass, with the program's own
// termination handling, so that the termination test can end it with SIGTERM there.
//
//   ending_driver DIALOG            opens it from the event loop, prints "waiting" once it is
//                                   up, then its answer, then the answer of a second asking
//   ending_driver pass WORKSPACE    runs the office of WORKSPACE in automatic mode, sending to
//                                   a central that refuses every connection, and prints
//                                   "judging" once the pass has judged its first set

#include "ApplicationRoot.h"
#include "CnsDialog.h"
#include "ConnectionProbe.h"
#include "MessageWindow.h"
#include "ProgramEnding.h"
#include "QtFolderDialog.h"
#include "TestSupport.h"
#include "WidgetMessageBoxes.h"
#include "WidgetSaveFileDialog.h"

#include "batch/ValidationRun.h"
#include "platform/TerminationSignals.h"
#include "update/ServiceStatus.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <utility>

using namespace tramora;

namespace {

// Each line is flushed at once, so that a process reading the output sees "waiting" or "judging"
// while the driver still runs, not when it ends.
void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// A cancelled dialog prints as "none".
QString shown(const std::optional<QString> &answer)
{
    return answer ? *answer : QStringLiteral("none");
}

// Builds the whole application over WORKSPACE from test doubles. The network check always answers
// local, the probe reports a connection, and uploads go to port 1 of this machine. The driver
// returns 2 when start-up asks to quit.
int runPass(const QString &workspace)
{
    test::RecordingMessageBoxes messages;
    test::RunningClock clock;
    StartupSequence startup(
        {workspace, QStringLiteral("CARTORIO-01"), [](const QString &) { return false; }}, messages,
        clock);
    // Processo turns automatic mode on, so the pass starts judging without anyone pressing a
    // button.
    test::startOffice(startup, workspace, [](Parametros &parametros) {
        parametros.Processo = true;
        parametros.QuantUpLoad = 1;
    });
    FixedConnectionProbe connection(true);
    NoServiceStatus status;
    QtFolderDialog folders;
    WidgetSaveFileDialog saveFile;
    CnsDialogPrompt cnsPrompt;
    ApplicationRoot root(
        startup,
        ApplicationServices{MainWindowServices{&messages, &clock, &connection, &status, &cnsPrompt,
                                               [] { return QStringLiteral("x"); },
                                               [](const QUrl &) { return true; }},
                            &folders, &saveFile,
                            UploadConnection::forCentral({QStringLiteral("127.0.0.1"), 1, {}})});
    if (root.create() == StartupSequence::Outcome::Quit)
        return 2;
    // Both waits are zero, so the first set is judged as soon as it is seen, and "judging" comes
    // out quickly.
    root.validation().setSettlingTime(0);
    root.validation().setDocumentWait(0);
    TerminationSignals termination;
    // Here SIGTERM goes through the root's own terminate, the path the program ends by, and not
    // through ProgramEnding as in the dialog case.
    QObject::connect(&termination, &TerminationSignals::requested, &root.window(),
                     [&root] { root.terminate(); });
    bool told = false;
    QObject::connect(&root.validation(), &ValidationRun::fileListsChanged, [&] {
        // std::exchange sets told and returns its old value, so only the first change of the file
        // lists prints "judging".
        if (!std::exchange(told, true))
            say(QStringLiteral("judging"));
    });
    root.window().show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (what == QLatin1String("pass") && argc > 2)
        return runPass(QString::fromLocal8Bit(argv[2]));

    // Connected before any dialog opens, so a signal that arrives while one is waiting reaches
    // ProgramEnding::request.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::requested, &application,
                     &ProgramEnding::request);

    WidgetMessageBoxes messages;
    MessageWindow window;
    // Holds the asking chosen below. The timer calls it twice, so each call opens a new dialog.
    std::function<QString()> ask;
    if (what == QLatin1String("folder")) {
        ask = [] { return shown(QtFolderDialog().chooseFolder(QDir::tempPath())); };
    } else if (what == QLatin1String("save")) {
        ask = [] {
            return shown(WidgetSaveFileDialog().getSaveFileName(
                QDir::tempPath(), QStringLiteral("Recusados.xml"), QStringLiteral("*.xml")));
        };
    } else if (what == QLatin1String("cns")) {
        ask = [] { return shown(CnsDialogPrompt().askCns()); };
    } else if (what == QLatin1String("confirmation")) {
        // These lambdas capture messages and window by reference; both live until exec returns.
        ask = [&] {
            return messages.confirmation(QStringLiteral("Apagar?")) ? QStringLiteral("yes")
                                                                    : QStringLiteral("no");
        };
    } else if (what == QLatin1String("error")) {
        ask = [&] {
            messages.error(QStringLiteral("Falhou"));
            return QStringLiteral("closed");
        };
    } else if (what == QLatin1String("message window")) {
        ask = [&] {
            window.setCode(QStringLiteral("Código: #002"));
            window.showModally();
            return QStringLiteral("closed");
        };
    } else {
        // Reached for an unknown or missing DIALOG, and also for "pass" without a workspace.
        std::fprintf(stderr, "usage: ending_driver DIALOG | pass WORKSPACE\n");
        return 2;
    }

    // ask blocks inside the dialog's own event loop, so only a timer polling every 20 ms can see
    // the modal widget come up. The timer then stops itself, so "waiting" is printed once.
    QTimer up;
    up.setInterval(20);
    QObject::connect(&up, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget()) {
            up.stop();
            say(QStringLiteral("waiting"));
        }
    });
    up.start();
    // singleShot(0) asks from inside the loop that exec starts. The second line shows what asking
    // again gives once the first answer is in. Nothing here quits afterwards, so the driver ends
    // only when something else stops the loop, such as the termination signal.
    QTimer::singleShot(0, [&] {
        say(QStringLiteral("answer: ") + ask());
        say(QStringLiteral("asked again: ") + ask());
    });
    return QApplication::exec();
}
