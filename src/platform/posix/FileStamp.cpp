/*
 * Captures a file's device, inode, size, change times and whether it is regular, using stat, which
 * follows links. The stamp is empty when stat fails.
 */
#include "platform/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace tramora {

namespace {

qint64 nanoseconds(const timespec &time)
{
    // Combines seconds and nanoseconds; for example, 2 s and 5 ns give 2000000005.
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

std::optional<FileStamp> fileStampOf(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileStamp{quint64(status.st_dev),      quint64(status.st_ino),
                     qint64(status.st_size),      nanoseconds(status.st_mtim),
                     nanoseconds(status.st_ctim), S_ISREG(status.st_mode)};
}

} // namespace tramora
