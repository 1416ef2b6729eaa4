/*
 * Runs a copy of the built program in a temporary folder of its own, so any file it creates shows
 * up beside it. One test asks the copy for its version and expects exactly the application version
 * on one line, with nothing left behind. The other test checks that printsVersion accepts the copy
 * only when it is whole and reports the expected version. In both tests the folder must still hold
 * only the program afterwards.
 */
#include "TestSupport.h"

#include "update/VersionProbe.h"
#include "workspace/AppVersion.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tramora;

namespace {

// A copy of the program in a folder of its own, so that what it leaves behind shows.
QString copyOfTheProgram(const QTemporaryDir &folder, qint64 keptBytes = -1)
{
    // Reads the built program from the path the build supplies. An empty return makes the caller's
    // QVERIFY fail instead of running nothing.
    QFile original(QStringLiteral(TRAMORA_PROGRAM_PATH));
    if (!original.open(QIODevice::ReadOnly))
        return {};
    const QString path = folder.filePath(QStringLiteral("tramora"));
    QFile copy(path);
    if (!copy.open(QIODevice::WriteOnly))
        return {};
    // A negative keptBytes copies the whole program; otherwise only the first keptBytes bytes are
    // written, which gives a truncated program.
    copy.write(keptBytes < 0 ? original.readAll() : original.read(keptBytes));
    copy.close();
    // Owner execute permission is set so the copy can be started.
    copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class TestProgramVersion final : public QObject
{
    Q_OBJECT

private slots:
    void printsItsVersionAndTouchesNothing();
    void onlyTheWholeProgramOfTheVersionPasses_data();
    void onlyTheWholeProgramOfTheVersionPasses();
};

// The update starts a downloaded program this way while the old one holds the workspace.
void TestProgramVersion::printsItsVersionAndTouchesNothing()
{
    QTemporaryDir folder;
    const QString program = copyOfTheProgram(folder);
    QVERIFY(!program.isEmpty());

    const test::ProgramRun run = test::runProgram(program, {QStringLiteral("--version")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, applicationVersion().toUtf8() + '\n');
    // The folder still holds only the program, so printing the version writes no workspace files.
    QCOMPARE(test::treeOf(folder.path()), QStringList{QStringLiteral("tramora")});
}

void TestProgramVersion::onlyTheWholeProgramOfTheVersionPasses_data()
{
    QTest::addColumn<qint64>("keptBytes"); // -1: all
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("passes");

    QTest::newRow("whole, its version") << qint64(-1) << applicationVersion() << true;
    // A trailing CR LF on the expected version still passes.
    QTest::newRow("whole, its version and a line break")
        << qint64(-1) << applicationVersion() + QStringLiteral("\r\n") << true;
    QTest::newRow("whole, another version") << qint64(-1) << QStringLiteral("9.9.9.9") << false;
    // Cut short, the program fails the check even when the right version is expected.
    QTest::newRow("cut at 600,000 bytes") << qint64(600000) << applicationVersion() << false;
}

void TestProgramVersion::onlyTheWholeProgramOfTheVersionPasses()
{
    QFETCH(qint64, keptBytes);
    QFETCH(QString, version);
    QFETCH(bool, passes);

    QTemporaryDir folder;
    const QString program = copyOfTheProgram(folder, keptBytes);
    QVERIFY(!program.isEmpty());
    QCOMPARE(printsVersion(program, version, 30000), passes);
    // Whether the check passes or fails, it leaves the folder as it was.
    QCOMPARE(test::treeOf(folder.path()), QStringList{QStringLiteral("tramora")});
}

QTEST_GUILESS_MAIN(TestProgramVersion)
#include "tst_programversion.moc"
