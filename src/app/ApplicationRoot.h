#pragma once

#include "MainWindow.h"

#include "transmission/DesktopNotices.h"
#include "transmission/InternetConnection.h"
#include "transmission/UploadConnection.h"

#include <memory>

namespace tramora {

class ActivityStatus;
class CloseToTray;
class FolderDialog;
class LoginStart;
class MessageWindow;
class ProxyActions;
class SaveFileDialog;
class SendPause;
class SendQueue;
class TrayIcon;
class ValidationRun;

// Everything the application asks of the world beyond what the window itself does: the
// dialogs of the settings and history tabs, where the central is, and the program's entry
// among those the system starts at login. main() gives the real ones; tests give their own
// and drive the whole application offscreen.
struct ApplicationServices
{
    MainWindowServices window;
    FolderDialog *folders = nullptr;
    SaveFileDialog *saveFile = nullptr;
    UploadConnection central;
    LoginStart *loginStart = nullptr;
    // Whether the desktop has a tray to keep the program in when the window closes.
    bool trayAvailable = false;
    // Shows the desktop notifications; without one the tray's balloons do.
    DesktopNotices *notices = nullptr;
};

// The composition root: the main window with its tabs, the validation run and the send queue,
// wired together as the office runs them.
class ApplicationRoot final
{
public:
    ApplicationRoot(StartupSequence &startup, ApplicationServices services);
    ~ApplicationRoot();
    ApplicationRoot(const ApplicationRoot &) = delete;
    ApplicationRoot &operator=(const ApplicationRoot &) = delete;

    // The window's creation and the wiring of the run and the queue; Quit ends the program.
    StartupSequence::Outcome create();

    MainWindow &window() { return *m_window; }
    // Where the central's answers at start are shown; made by create().
    MessageWindow &messageWindow() { return *m_messageWindow; }
    ValidationRun &validation() { return *m_validation; }
    SendQueue &sending() { return *m_sending; }
    SendPause &pause() { return *m_pause; }
    ActivityStatus &activity() { return *m_activity; }
    TrayIcon &tray() { return *m_tray; }

    // A termination request: the run ends after its current file, the queue starts nothing
    // more, every dialog closes as cancelled and every event loop ends.
    void terminate();

private:
    // The send timer's connection test, answered by the window so that its indicator is
    // painted again on every tick.
    class WindowConnection final : public InternetConnection
    {
    public:
        explicit WindowConnection(MainWindow &window)
            : m_window(window)
        { }
        bool CONECTADO() override { return m_window.CONECTADO(); }

    private:
        MainWindow &m_window;
    };

    void wireSettingsAndHistory();
    void wireSending();
    void wireTray();

    StartupSequence &m_startup;
    ApplicationServices m_services;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<WindowConnection> m_connection;
    std::unique_ptr<MessageWindow> m_messageWindow;
    std::unique_ptr<ValidationRun> m_validation;
    std::unique_ptr<ProxyActions> m_proxy;
    std::unique_ptr<SendPause> m_pause;
    std::unique_ptr<SendQueue> m_sending;
    std::unique_ptr<ActivityStatus> m_activity;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<CloseToTray> m_closeToTray;
};

} // namespace tramora
