#pragma once

#include <QElapsedTimer>
#include <QString>

#include <map>

namespace tramora {

// Tells whether the office software has finished writing a file: it is taken only once its
// size and modification time have stayed the same for the settling time and it can be
// opened for reading. A file that was last written longer ago than that is settled at first
// sight, so a backlog is judged on the first tick.
class FileSettling final
{
public:
    explicit FileSettling(int settlingMs = 3000)
        : m_settlingMs(settlingMs)
    { }

    void setSettlingTime(int ms) { m_settlingMs = ms; }
    int settlingTime() const { return m_settlingMs; }

    // False for a file still changing, one that cannot be read, and a missing one.
    bool isSettled(const QString &path);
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
