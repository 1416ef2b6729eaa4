/*
 * Opens the path read-only and calls fsync on it, retrying either call while a signal interrupts
 * it; any other failure gives false.
 */
#include "common/DiskSync.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace tramora {

bool syncToDisk(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    int descriptor = -1;
    do
        descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return false;
    // The descriptor is closed whatever fsync returned, and only fsync's result decides the
    // answer.
    int result = -1;
    do
        result = ::fsync(descriptor);
    while (result != 0 && errno == EINTR);
    ::close(descriptor);
    return result == 0;
}

} // namespace tramora
