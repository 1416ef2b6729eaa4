#pragma once

#include <QObject>

class QSocketNotifier;

namespace tramora {

// Turns a request to end from outside into a signal on the thread's event loop, so the
// program can finish the file move under way and end cleanly instead of dying between the
// two moves of a package: SIGTERM and SIGINT (a logout, a service manager, Ctrl+C) on POSIX;
// the console's Ctrl+C, close, logoff and shutdown events and a window's end of session on
// Windows, where the system is held until this object is destroyed.
class TerminationSignals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminationSignals)

public:
    // One per process; the handlers stay installed until it is destroyed.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    bool isInstalled() const { return m_installed; }

signals:
    void requested(int signalNumber);

private:
    void readPending();

    bool m_installed = false;
    QSocketNotifier *m_notifier = nullptr; // POSIX
};

} // namespace tramora
