#include "workspace/WorkspaceLock.h"

#include <QDir>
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

QTEST_GUILESS_MAIN(WorkspaceLockTest)
#include "tst_workspacelock.moc"
