/*
 * Reports whether a watched file was opened or read. It uses a nonblocking inotify descriptor or,
 * when host programs run through the process bridge, a watcher script on the host that it asks
 * over standard input and output. touched() either reads the queued inotify events or sends the
 * watcher a "?" line and counts any reply other than "untouched" as a touch.
 */
#include "OpenWatch.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace tramora::test {

namespace {

// The watcher's next line of output, without its end; empty when none came within 10 s.
QByteArray nextLine(HostProcess &watcher, QByteArray &pending)
{
    // Reads until a whole line is buffered; anything after the first newline stays in pending.
    while (!pending.contains('\n')) {
        if (!watcher.waitForReadyRead(10000))
            return {};
        pending += watcher.readAllStandardOutput();
    }
    const qsizetype end = pending.indexOf('\n');
    const QByteArray line = pending.left(end);
    pending.remove(0, end + 1);
    return line;
}

} // namespace

OpenWatch::OpenWatch(const QString &path)
{
    if (usesProcessBridge()) {
        m_hostWatch.start(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral(TRAMORA_OPEN_WATCH), hostPath(path)});
        QByteArray pending;
        // The watch is valid only when the watcher's first line is exactly "watching".
        m_valid = m_hostWatch.waitForStarted(10000) && nextLine(m_hostWatch, pending) == "watching";
        return;
    }
#ifndef Q_OS_WIN
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0
        && inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS) < 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_valid = m_fd >= 0;
#endif
}

OpenWatch::~OpenWatch()
{
#ifndef Q_OS_WIN
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

bool OpenWatch::touched() const
{
    if (usesProcessBridge()) {
        // Whatever the test opened before it asked is already queued on the host's watch.
        m_hostWatch.write("?\n");
        QByteArray pending;
        return nextLine(m_hostWatch, pending) != "untouched";
    }
#ifndef Q_OS_WIN
    alignas(inotify_event) char buffer[4096];
    // With IN_NONBLOCK, a read with nothing queued returns -1, so a positive count means at least
    // one open or access event arrived.
    return ::read(m_fd, buffer, sizeof buffer) > 0;
#else
    return true;
#endif
}

} // namespace tramora::test
