#include "platform/TerminationSignals.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <windows.h>

namespace tramora {

namespace {

// Windows ends a console program soon after its handler returns from a close, logoff or
// shutdown event, and a window's program soon after WM_ENDSESSION: both wait this long at
// most for the move under way to finish.
constexpr DWORD endingWaitMs = 20000;

QPointer<TerminationSignals> receiver;
HANDLE endedEvent = nullptr;

void postRequest(TerminationSignals *target, int code)
{
    QMetaObject::invokeMethod(
        target, [target, code] { emit target->requested(code); }, Qt::QueuedConnection);
}

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    TerminationSignals *target = receiver.data();
    if (!target)
        return FALSE;
    postRequest(target, int(event));
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        return TRUE;
    // Returning lets the system end the process at once: hold it until the program has ended
    // its work.
    WaitForSingleObject(endedEvent, endingWaitMs);
    return TRUE;
}

class SessionEndFilter final : public QAbstractNativeEventFilter
{
public:
    explicit SessionEndFilter(TerminationSignals *target)
        : m_signals(target)
    { }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_QUERYENDSESSION) {
            // Agree to end, and start ending now: the session may not wait long.
            requestOnce();
            // A message posted to the thread, not sent to a window, comes with no answer.
            if (result)
                *result = TRUE;
            return true;
        }
        if (msg->message == WM_ENDSESSION && msg->wParam) {
            requestOnce();
            // The process is ended when this returns: the program's own ending runs here
            // until it quits the application, which leaves every event loop.
            QEventLoop ending;
            QTimer::singleShot(int(endingWaitMs), &ending, &QEventLoop::quit);
            ending.exec();
            if (result)
                *result = 0;
            return true;
        }
        return false;
    }

private:
    void requestOnce()
    {
        if (m_requested)
            return;
        m_requested = true;
        emit m_signals->requested(WM_QUERYENDSESSION);
    }

    TerminationSignals *m_signals;
    bool m_requested = false;
};

SessionEndFilter *sessionFilter = nullptr;

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (receiver)
        return;
    receiver = this;
    endedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(&onConsoleEvent, TRUE);
    if (QCoreApplication *application = QCoreApplication::instance()) {
        sessionFilter = new SessionEndFilter(this);
        application->installNativeEventFilter(sessionFilter);
    }
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_installed)
        return;
    if (sessionFilter) {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeNativeEventFilter(sessionFilter);
        delete sessionFilter;
        sessionFilter = nullptr;
    }
    receiver = nullptr;
    // A console event waiting for the end lets the system go on now.
    SetEvent(endedEvent);
    SetConsoleCtrlHandler(&onConsoleEvent, FALSE);
}

} // namespace tramora
