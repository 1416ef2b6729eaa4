#pragma once

#include <QObject>

class QSocketNotifier;

namespace tramora {

// Turns SIGTERM and SIGINT (a logout, a service manager, Ctrl+C) into a signal on the
// thread's event loop, so the program can finish the file move under way and end cleanly
// instead of dying between the two moves of a package.
class TerminationSignals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminationSignals)

public:
    // One per process; the handlers stay installed until it is destroyed.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void requested(int signalNumber);

private:
    void readPending();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace tramora
