// Saves the tray's pictures for the office's manual and for review: its menu as it is and
// while the uploads are paused, its tooltip, and the icon of every state. It runs the real
// application on a throwaway workspace in automatic mode, started into the tray as at login.
//
//   tramora-tray-pictures FOLDER

#include "ApplicationRoot.h"
#include "CnsPrompt.h"
#include "ConnectionProbe.h"
#include "TrayIcon.h"
#include "TrayPicture.h"

#include "common/Clock.h"
#include "common/FolderDialog.h"
#include "common/MessageBoxes.h"
#include "common/SaveFileDialog.h"
#include "transmission/SendPause.h"
#include "update/ServiceStatus.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace tramora;

namespace {

// Shows nothing and answers no to every confirmation, so no dialog can stop the unattended run.
class SilentMessages final : public MessageBoxes
{
public:
    void error(const QString &) override { }
    void information(const QString &) override { }
    bool confirmation(const QString &) override { return false; }
};

// Acts as if the office cancelled the prompt.
class NoCns final : public CnsPrompt
{
public:
    std::optional<QString> askCns() override { return std::nullopt; }
};

// Acts as if every folder choice was cancelled.
class NoFolder final : public FolderDialog
{
public:
    std::optional<QString> chooseFolder(const QString &) override { return std::nullopt; }
};

// Acts as if every save dialog was cancelled.
class NoSaveFile final : public SaveFileDialog
{
public:
    std::optional<QString> getSaveFileName(const QString &, const QString &,
                                           const QString &) override
    {
        return std::nullopt;
    }
};

// Runs the event loop for the given time, so timers, queued signals and startup work can proceed
// before the next grab.
void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The menu is never shown, so it is polished and sized to its hint before grab renders it. The
// result tells whether the file was written.
bool saveMenu(QMenu &menu, const QString &file)
{
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    return menu.grab().save(file);
}

} // namespace

int main(int argc, char *argv[])
{
    // The application is made first because it takes its own options out of argc and argv; the
    // count below then sees only the folder.
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tramora-tray-pictures FOLDER\n");
        // Exit 2 means wrong usage; every other failure gives 1.
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath of "." creates the output folder along with any missing parents.
    if (!out.mkpath(QStringLiteral(".")))
        return 1;

    // The temporary folder and everything in it are removed when main returns.
    QTemporaryDir workspace;
    for (const char *folder : {"XML", "PDF"})
        QDir(workspace.path()).mkpath(QLatin1String(folder));
    SilentMessages messages;
    SystemClock clock;
    StartupSequence startup(
        {workspace.path(), QStringLiteral("CARTORIO-01"), [](const QString &) { return false; }},
        messages, clock);
    // The record is filled and posted before the root is built, so the application starts with a
    // Cns, existing folders and automatic mode on.
    startup.createDataModule();
    Parametros record = startup.dataModule().parametros();
    record.Cns = QStringLiteral("123456");
    record.CaminhoXml = workspace.path() + QStringLiteral("/XML");
    record.CaminhoPdf = workspace.path() + QStringLiteral("/PDF");
    record.Processo = true;
    startup.dataModule().postParametros(record);

    FixedConnectionProbe connection(true);
    NoServiceStatus status;
    NoCns cns;
    NoFolder folders;
    NoSaveFile saveFile;
    ApplicationRoot root(
        startup,
        ApplicationServices{MainWindowServices{&messages, &clock, &connection, &status, &cns,
                                               [] { return QStringLiteral("escrevente"); },
                                               [](const QUrl &) { return true; }},
                            &folders, &saveFile,
                            UploadConnection::forCentral({QStringLiteral("127.0.0.1"), 1, {}})});
    // Either step answering Quit means the tray never came up, so there is nothing to picture.
    if (root.create() == StartupSequence::Outcome::Quit
        || root.window().startHidden() == StartupSequence::Outcome::Quit)
        return 1;
    // Gives startup four seconds, so the tray reflects the run's real state.
    settle(4000);

    TrayIcon &tray = root.tray();
    bool saved = saveMenu(*tray.menu(), out.filePath(QStringLiteral("tray-menu.png")));
    QFile tip(out.filePath(QStringLiteral("tray-tooltip.txt")));
    // The running result is placed last in each conjunction, so every file is still attempted
    // after an earlier failure; a write of zero bytes counts as failure.
    saved
        = tip.open(QIODevice::WriteOnly) && tip.write(tray.toolTip().toUtf8() + '\n') > 0 && saved;
    tip.close();

    // After the pause, the changed signal has to reach follow, which the short settle allows,
    // before the menu shows resume enabled.
    tray.pauseForAnHourAction()->trigger();
    settle(500);
    saved = saveMenu(*tray.menu(), out.filePath(QStringLiteral("tray-menu-paused.png"))) && saved;
    QFile pausedTip(out.filePath(QStringLiteral("tray-tooltip-paused.txt")));
    saved = pausedTip.open(QIODevice::WriteOnly)
        && pausedTip.write(tray.toolTip().toUtf8() + '\n') > 0 && saved;
    pausedTip.close();
    tray.resumeAction()->trigger();

    const std::pair<ActivityStatus::State, const char *> states[] = {
        {ActivityStatus::State::Sending, "sending"},
        {ActivityStatus::State::Idle, "idle"},
        {ActivityStatus::State::WaitingForFolder, "waiting-folder"},
        {ActivityStatus::State::WaitingForCentral, "waiting-central"},
        {ActivityStatus::State::Paused, "paused"},
        {ActivityStatus::State::Stopped, "stopped"},
        {ActivityStatus::State::Failed, "failed"},
    };
    // These icons come straight from trayPicture, so they do not depend on the state the running
    // application is in.
    for (const auto &[state, name] : states)
        saved = trayPicture(state).pixmap(64, 64).save(
                    out.filePath(QStringLiteral("tray-icon-%1.png").arg(QLatin1String(name))))
            && saved;
    // 0 only when every file was saved.
    return saved ? 0 : 1;
}
