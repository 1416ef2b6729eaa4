/*
 * Serves a folder through a Python helper that mounts its own FUSE file system at mountPoint(),
 * showing the files kept in backing(). The helper is given the path of a flag file. hang() and
 * hangReads() create flag files, and answer() removes them. Without /dev/fuse, or when no mount
 * shows up within 10 seconds, the constructor returns with isValid() false.
 */
#include "HangingShare.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStorageInfo>
#include <QThread>

namespace tramora::test {

HangingShare::HangingShare()
{
#ifdef Q_OS_WIN
    return; // see whyInvalid()
#endif
    if (!QFile::exists(QStringLiteral("/dev/fuse")))
        return;
    QDir().mkpath(mountPoint());
    QDir().mkpath(backing());
    m_server.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(TRAMORA_HANGING_FS), mountPoint(), backing(), flag()});
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms for up to 10 s until the mount point is the root of its own file system.
    // It stops early if the helper exits.
    while (waited.elapsed() < 10000 && m_server.state() != QProcess::NotRunning) {
        if (QStorageInfo(mountPoint()).rootPath() == mountPoint()) {
            m_mounted = true;
            return;
        }
        QThread::msleep(50);
        m_server.waitForReadyRead(0);
    }
}

HangingShare::~HangingShare()
{
    // Clears the flags first, so calls held up on the share can return before the unmount; "-l"
    // detaches the mount even while it is busy.
    answer();
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint()});
    m_server.terminate();
    m_server.waitForFinished(5000);
}

const char *HangingShare::whyInvalid()
{
#ifdef Q_OS_WIN
    // Wine's server opens the files of every Windows program itself: one open held by the
    // share would stop them all, the test included.
    return "under Wine a share that stops answering holds up Wine's server and every Windows "
           "program with it";
#else
    return "this machine does not let a test mount a file system of its own";
#endif
}

// Only the flag file's existence matters; it is created empty.
void HangingShare::hang()
{
    QFile file(flag());
    file.open(QIODevice::WriteOnly);
}

void HangingShare::hangReads()
{
    QFile file(flag() + QStringLiteral("-reads"));
    file.open(QIODevice::WriteOnly);
}

void HangingShare::answer()
{
    QFile::remove(flag());
    QFile::remove(flag() + QStringLiteral("-reads"));
}

} // namespace tramora::test
