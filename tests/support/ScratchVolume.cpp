/*
 * Mounts a tmpfs of the requested size on a fresh temporary folder or on a given one, and lazily
 * unmounts it on destruction. Success is judged only by the mount command's exit, and on Windows
 * no mount is tried. fillVolume pads a volume with one filler file until little free space is
 * left.
 */
#include "ScratchVolume.h"

#include <QFile>
#include <QProcess>
#include <QStorageInfo>

namespace tramora::test {

namespace {

// True only when the program ended normally within 30 s with exit code 0; a program that never
// starts also yields false.
bool runQuietly(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace

ScratchVolume::ScratchVolume(qint64 bytes, const QString &mountPoint)
    : m_path(mountPoint.isEmpty() ? m_fresh.path() : mountPoint)
{
#ifdef Q_OS_WIN
    return; // see whyInvalid()
#endif
    if (m_path.isEmpty())
        return;
    m_mounted = runQuietly(QStringLiteral("mount"),
                           {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                            QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), m_path});
}

ScratchVolume::~ScratchVolume()
{
    if (m_mounted)
        runQuietly(QStringLiteral("umount"), {QStringLiteral("-l"), m_path});
}

const char *ScratchVolume::whyInvalid()
{
#ifdef Q_OS_WIN
    // The host would mount one for the test through the bridge, but Wine then gives Windows
    // programs no size and no free space for it.
    return "under Wine a file system mounted for the test is no volume of its own to Windows "
           "programs";
#else
    return "this process may not mount a volume";
#endif
}

bool fillVolume(const QString &folder, qint64 bytesLeft)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray block(64 * 1024, 'f');
    for (;;) {
        // Free space is measured anew each round. For example, with 200000 bytes free and
        // bytesLeft 100000, it writes one 65536-byte block, then 34464 bytes, then stops.
        const qint64 available = QStorageInfo(folder).bytesAvailable();
        if (available <= bytesLeft)
            return true;
        const qint64 size = qMin<qint64>(block.size(), available - bytesLeft);
        // A short write or a failed flush still counts as success when the space left has already
        // reached bytesLeft.
        if (filler.write(block.constData(), size) != size || !filler.flush())
            return QStorageInfo(folder).bytesAvailable() <= bytesLeft;
    }
}

} // namespace tramora::test
