#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tramora::test {

// A folder served through a file system of its own whose every call waits while the share
// "hangs", the way a share does when its server stops answering. Not valid where this
// machine does not let a test mount one; the test then skips.
class HangingShare final
{
public:
    HangingShare();
    ~HangingShare();
    HangingShare(const HangingShare &) = delete;
    HangingShare &operator=(const HangingShare &) = delete;

    bool isValid() const { return m_mounted; }
    // Why it is not, for the test's skip.
    static const char *whyInvalid();
    QString mountPoint() const { return m_dir.filePath(QStringLiteral("share")); }
    // Where the files seen through the share really are.
    QString backing() const { return m_dir.filePath(QStringLiteral("backing")); }
    void hang();
    // Only the reading of files' contents waits; names and sizes are still answered.
    void hangReads();
    void answer();

private:
    QString flag() const { return m_dir.filePath(QStringLiteral("hang")); }

    QTemporaryDir m_dir;
    QProcess m_server;
    bool m_mounted = false;
};

} // namespace tramora::test
