#pragma once

#include "platform/FileStamp.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tramora {

// Refused file sets whose reasons are in the history's open transaction, waiting to move to
// Recusado once it is committed: a set's files never move before its reasons are durable,
// and one commit covers every set waiting.
class RefusedSetQueue final
{
public:
    struct Set
    {
        QString Arquivo;
        // The index first, then the document and side files found beside it.
        QStringList members;
        // Each member as it was judged: one written again since is judged again, not moved.
        std::vector<std::optional<FileStamp>> stamps;
    };

    // Sets that wait together at most.
    static constexpr std::size_t setsPerCommit = 128;

    void add(Set set) { m_sets.push_back(std::move(set)); }
    bool isFull() const { return m_sets.size() >= setsPerCommit; }
    std::vector<Set> takeAll() { return std::exchange(m_sets, {}); }

private:
    std::vector<Set> m_sets;
};

} // namespace tramora
