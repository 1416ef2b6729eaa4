#include "batch/FileSettling.h"

#include <QFile>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tramora {

namespace {

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Without blocking: a file another program holds in a way that stops readers is not ready.
bool canBeRead(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

bool FileSettling::isSettled(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(encoded.constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        m_seen.erase(path);
        return false;
    }
    // The change time too: a copy that keeps the source's modification time still moves it.
    const qint64 modified = qMax(nanoseconds(status.st_mtim), nanoseconds(status.st_ctim));
    auto [it, first] = m_seen.try_emplace(path);
    Seen &seen = it->second;
    seen.seenThisPass = true;
    if (first || seen.size != status.st_size || seen.modifiedNs != modified) {
        seen.size = status.st_size;
        seen.modifiedNs = modified;
        seen.unchangedFor.start();
        timespec now = {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // Last written long enough ago: nothing is writing it now.
        const qint64 age = nanoseconds(now) - modified;
        if (!first || age < qint64(m_settlingMs) * 1000000)
            return m_settlingMs <= 0 && canBeRead(encoded);
    } else if (seen.unchangedFor.elapsed() < m_settlingMs) {
        return false;
    }
    return canBeRead(encoded);
}

void FileSettling::forgetUnseen()
{
    for (auto it = m_seen.begin(); it != m_seen.end();) {
        if (!it->second.seenThisPass)
            it = m_seen.erase(it);
        else {
            it->second.seenThisPass = false;
            ++it;
        }
    }
}

} // namespace tramora
