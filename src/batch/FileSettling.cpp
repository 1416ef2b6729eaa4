/*
 * Decides when a drop-folder file has stopped changing. settledStamp tracks each path's size and
 * latest time, and gives the stamp only once both have held for the settling time and the file
 * opens free of writers. forgetUnseen, called after a pass, drops the paths that pass did not see.
 */
#include "batch/FileSettling.h"

#include "platform/FileStamp.h"

namespace tramora {

std::optional<FileStamp> FileSettling::settledStamp(const MemberLook &look)
{
    const QString &path = look.path;
    const std::optional<FileStamp> &stamp = look.stamp;
    if (!stamp || !stamp->regular) {
        // Forgetting the path makes a file that comes back start its wait over.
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
        // With a settling time of 0, a new or changed file goes straight on to the readable check.
        if (m_settlingMs > 0)
            return std::nullopt;
    } else if (seen.unchangedFor.elapsed() < m_settlingMs) {
        return std::nullopt;
    }
    if (!look.readable)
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
