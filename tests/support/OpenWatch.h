#pragma once

#include "HostProcess.h"

#include <QString>

namespace tramora::test {

// Counts the opens of one file from its creation on, so a test can tell it was never read.
// The kernel's inotify tells; a test that runs its host programs through the process bridge
// (a Windows test under Wine) asks open_watch.py on the host, which sees the opens Wine makes.
class OpenWatch final
{
public:
    explicit OpenWatch(const QString &path);
    ~OpenWatch();
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool isValid() const { return m_valid; }
    // Opened or read since the watch began or the last call.
    bool touched() const;

private:
    bool m_valid = false;
    int m_fd = -1;
    mutable HostProcess m_hostWatch;
};

} // namespace tramora::test
