/*
 * Thin wrappers over a POSIX descriptor for reading a file. The text of the last failed open or
 * read is kept in m_errorText. isFreeOfWriters only tests whether the file opens without blocking.
 */
#include "platform/FileReading.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tramora {

ReadOnlyFile::ReadOnlyFile(const QString &path)
    : m_handle(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
{
    if (m_handle < 0)
        m_errorText = qt_error_string(errno);
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_handle >= 0)
        ::close(int(m_handle));
}

bool ReadOnlyFile::isOpen() const
{
    return m_handle >= 0;
}

qint64 ReadOnlyFile::size() const
{
    struct stat status = {};
    // Gives -1 when the file is not open or fstat fails.
    return isOpen() && ::fstat(int(m_handle), &status) == 0 ? qint64(status.st_size) : -1;
}

qint64 ReadOnlyFile::read(char *into, qint64 most)
{
    for (;;) {
        // Returns 0 at the end of the file. A read interrupted by a signal is repeated rather than
        // reported.
        const ssize_t got = ::read(int(m_handle), into, size_t(most));
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            m_errorText = qt_error_string(errno);
            return -1;
        }
    }
}

bool isFreeOfWriters(const QString &path)
{
    // Without blocking: a file another program holds in a way that stops readers is not ready.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace tramora
