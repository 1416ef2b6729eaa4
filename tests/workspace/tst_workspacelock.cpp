#include "workspace/WorkspaceLock.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tramora;

namespace {

// A running program holding the lock of the folder; nullptr when it could not take it.
std::unique_ptr<QProcess> holdLock(const QString &folder, QByteArray *answer = nullptr)
{
    auto holder = std::make_unique<QProcess>();
    holder->start(QStringLiteral(LOCK_HOLDER), {folder});
    if (!holder->waitForStarted() || !holder->waitForReadyRead(30000))
        return nullptr;
    const QByteArray said = holder->readLine().trimmed();
    if (answer)
        *answer = said;
    if (said != "locked") {
        holder->waitForFinished();
        return nullptr;
    }
    return holder;
}

} // namespace

class WorkspaceLockTest : public QObject
{
    Q_OBJECT

private slots:
    void secondProgramOnTheSameWorkspaceIsRefused();
    void lockOfAKilledProgramIsTakenOver();
    void otherWorkspacesAreIndependent();
    void lockNamingThisProcessIsALeftover();
};

void WorkspaceLockTest::secondProgramOnTheSameWorkspaceIsRefused()
{
    QTemporaryDir folder;
    auto first = holdLock(folder.path());
    QVERIFY(first);
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("Data/")) + WorkspaceLock::fileName()));

    QByteArray answer;
    QVERIFY(!holdLock(folder.path(), &answer));
    QCOMPARE(answer, QByteArray("refused"));
    WorkspaceLock here(folder.path());
    QVERIFY(!here.tryLock());
    QVERIFY(WorkspaceLock::refusalMessage(folder.path())
                .contains(QDir::toNativeSeparators(folder.path())));

    // Closed normally, the first program leaves the workspace free.
    first->closeWriteChannel();
    QVERIFY(first->waitForFinished());
    QCOMPARE(first->exitCode(), 0);
    QVERIFY(here.tryLock());
}

void WorkspaceLockTest::lockOfAKilledProgramIsTakenOver()
{
    QTemporaryDir folder;
    auto killed = holdLock(folder.path());
    QVERIFY(killed);
    killed->kill();
    QVERIFY(killed->waitForFinished());
    // The lock file is still there, naming a program that no longer runs.
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("Data/")) + WorkspaceLock::fileName()));
    auto next = holdLock(folder.path());
    QVERIFY(next);
    next->closeWriteChannel();
    QVERIFY(next->waitForFinished());
}

void WorkspaceLockTest::otherWorkspacesAreIndependent()
{
    QTemporaryDir one;
    QTemporaryDir two;
    auto holder = holdLock(one.path());
    QVERIFY(holder);
    WorkspaceLock other(two.path());
    QVERIFY(other.tryLock());
    holder->closeWriteChannel();
    QVERIFY(holder->waitForFinished());
}

void WorkspaceLockTest::lockNamingThisProcessIsALeftover()
{
    // A program given the number its killed predecessor had: the lock file names this process.
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("Data")));
    const QString path = folder.filePath(QStringLiteral("Data/")) + WorkspaceLock::fileName();
    QByteArray content;
    {
        QLockFile earlier(path);
        QVERIFY(earlier.tryLock(0));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        content = file.readAll();
    }
    QFile leftover(path); // what a killed program leaves: the file, no holder
    QVERIFY(leftover.open(QIODevice::WriteOnly) && leftover.write(content) == content.size());
    leftover.close();

    WorkspaceLock here(folder.path());
    QVERIFY(here.tryLock());
}

QTEST_GUILESS_MAIN(WorkspaceLockTest)
#include "tst_workspacelock.moc"
