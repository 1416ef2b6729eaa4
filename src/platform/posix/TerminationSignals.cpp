/*
 * Turns SIGTERM and SIGINT into the requested signal on the Qt event loop. The handler writes the
 * signal number as one byte into one end of a socket pair, and a QSocketNotifier on the other end
 * reads it. The pair is shared by the whole process, so only the instance that creates it installs
 * the handlers. Its destructor restores the default actions.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tramora {

namespace {

// Written by the handler, read on the event loop: the only async-signal-safe way across.
int signalPipe[2] = {-1, -1};

void onSignal(int number)
{
    const auto byte = static_cast<unsigned char>(number);
    // This end is non-blocking, so the handler never stalls when the pair is full; a byte that
    // cannot be written is dropped.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

void setHandler(int number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(number, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    // If the pair is already open, another instance owns the handlers, so this one returns without
    // installing anything.
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    ::fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    setHandler(SIGTERM, &onSignal);
    setHandler(SIGINT, &onSignal);
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    setHandler(SIGTERM, SIG_DFL);
    setHandler(SIGINT, SIG_DFL);
    delete m_notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void TerminationSignals::readPending()
{
    unsigned char byte = 0;
    // Each activation reads one byte, so each signal that was written is emitted once.
    if (::read(signalPipe[1], &byte, 1) == 1)
        emit requested(byte);
}

} // namespace tramora
