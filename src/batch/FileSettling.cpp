#include "batch/FileSettling.h"

#include "common/FileStamp.h"

#include <QFile>

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace tramora {

namespace {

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
    const std::optional<FileStamp> stamp = fileStampOf(path);
    if (!stamp || !stamp->regular) {
        m_seen.erase(path);
        return false;
    }
    // The change time too: a copy that keeps the source's modification time still moves it.
    const qint64 modified = qMax(stamp->modifiedNs, stamp->changedNs);
    auto [it, first] = m_seen.try_emplace(path);
    Seen &seen = it->second;
    seen.seenThisPass = true;
    if (first || seen.size != stamp->size || seen.modifiedNs != modified) {
        seen.size = stamp->size;
        seen.modifiedNs = modified;
        seen.unchangedFor.start();
        timespec now = {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // Last written long enough ago: nothing is writing it now.
        const qint64 age = qint64(now.tv_sec) * 1000000000 + now.tv_nsec - modified;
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
