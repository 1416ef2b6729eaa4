#include "batch/FileSettling.h"

#include "common/FileStamp.h"

#include <QFile>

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

std::optional<FileStamp> FileSettling::settledStamp(const QString &path)
{
    const std::optional<FileStamp> stamp = fileStampOf(path);
    return settledStamp(path, stamp, stamp && canBeRead(QFile::encodeName(path)));
}

std::optional<FileStamp> FileSettling::settledStamp(const QString &path,
                                                    const std::optional<FileStamp> &stamp,
                                                    bool readable)
{
    if (!stamp || !stamp->regular) {
        m_seen.erase(path);
        return std::nullopt;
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
        if (m_settlingMs > 0)
            return std::nullopt;
    } else if (seen.unchangedFor.elapsed() < m_settlingMs) {
        return std::nullopt;
    }
    if (!readable)
        return std::nullopt;
    return stamp;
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
