#pragma once

#include "batch/DropFolderWatch.h"
#include "platform/FileStamp.h"

#include <QElapsedTimer>
#include <QString>

#include <map>
#include <optional>

namespace tramora {

// Tells whether the office software has finished writing a file: it is taken only once its
// size and times have stayed the same in two looks at least the settling time apart, timed by
// this computer's own monotonic clock, and it can be opened for reading. The file's own times
// are never compared with this computer's clock: a file server's clock may be behind.
class FileSettling final
{
public:
    explicit FileSettling(int settlingMs = 3000)
        : m_settlingMs(settlingMs)
    { }

    void setSettlingTime(int ms) { m_settlingMs = ms; }
    int settlingTime() const { return m_settlingMs; }

    // The stamp of a settled file, from the latest look at it; none for a file still changing,
    // one that cannot be read, and a missing one.
    std::optional<FileStamp> settledStamp(const MemberLook &look);
    // Drops what was seen of a file that has left its folder.
    void forget(const QString &path) { m_seen.erase(path); }
    // Drops what was seen of every file not seen again since the last call; called once per
    // pass so that the record never outgrows the folder.
    void forgetUnseen();

private:
    struct Seen
    {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        QElapsedTimer unchangedFor;
        bool seenThisPass = true;
    };

    int m_settlingMs;
    std::map<QString, Seen> m_seen;
};

} // namespace tramora
