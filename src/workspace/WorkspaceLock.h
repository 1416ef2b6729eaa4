#pragma once

#include <QLockFile>
#include <QString>

namespace tramora {

// Only one running program may work on a workspace: two would take the same dropped sets and
// move the same packages at once. The lock is a file in Data holding the owner's process; a
// lock left by a program that was killed is taken over.
class WorkspaceLock final
{
public:
    explicit WorkspaceLock(const QString &applicationFolder);
    WorkspaceLock(const WorkspaceLock &) = delete;
    WorkspaceLock &operator=(const WorkspaceLock &) = delete;

    // Creates Data when it is missing; false while another running program holds the lock.
    bool tryLock();

    static QString fileName() { return QStringLiteral("Tramora.lock"); }
    // Shown to a second start before it ends.
    static QString refusalMessage(const QString &applicationFolder);

private:
    QString m_dataFolder;
    QLockFile m_lock;
};

} // namespace tramora
