// The real program, started on a workspace of its own with the offscreen platform, ended by
// SIGTERM while it waits on a box or a prompt. Where the machine lets a test do so, it runs
// cut off from every network, which is also how its connection test is made to fail.

#include "IndexFixture.h"
#include "TestSupport.h"

#include "store/DataModule.h"
#include "workspace/ComputerNames.h"
#include "workspace/Startup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tramora;

namespace {

// Runs `unshare --net --map-root-user true` once and keeps the answer in a function-local static,
// so later calls do not start the probe again. The answer is true only for exit code 0; if
// `unshare` cannot start or crashes, `QProcess::execute` gives a negative value, which counts as
// false.
bool networkCanBeCutOff()
{
    static const bool can
        = QProcess::execute(
              QStringLiteral("unshare"),
              {QStringLiteral("--net"), QStringLiteral("--map-root-user"), QStringLiteral("true")})
        == 0;
    return can;
}

// The program, copied into the workspace: its workspace is the folder it runs from.
class Program final
{
public:
    // Copies the program only when nothing is at the path yet, so a second `Program` on the same
    // workspace reuses the first one's copy. Permissions are taken from the source only after a
    // successful copy, so the copy keeps its execute bit.
    explicit Program(const QString &workspace)
        : m_path(workspace + QStringLiteral("/tramora"))
    {
        if (!QFileInfo::exists(m_path) && QFile::copy(QStringLiteral(TRAMORA_PROGRAM), m_path))
            QFile::setPermissions(m_path, QFile::permissions(QStringLiteral(TRAMORA_PROGRAM)));
    }

    // A failed check returns from the test early with the program possibly still up. The
    // destructor kills it then and waits up to 10 s so nothing outlives the temporary workspace.
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // The offscreen platform lets the program open its windows without a display. Under `unshare`,
    // the `--` keeps the program's path from being read as an option. Returns false when the
    // process has not started within 10 s.
    bool start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        if (networkCanBeCutOff())
            m_process.start(QStringLiteral("unshare"),
                            {QStringLiteral("--net"), QStringLiteral("--map-root-user"),
                             QStringLiteral("--"), m_path});
        else
            m_process.start(m_path);
        return m_process.waitForStarted(10000);
    }

    // Started up and then idle for a while: waiting on somebody, a box or a prompt open.
    bool waitsForSomebody()
    {
        // Polls every 100 ms and counts the program as waiting once its CPU ticks have stayed
        // unchanged for 1.5 s. For example, readings of 40, 40, 40… over 15 polls give true. Any
        // change restarts the `still` timer. It gives false when the process stops running first
        // or after 2 minutes without such a lull. A failed read is -1 and is compared like any
        // other reading.
        QElapsedTimer waited;
        waited.start();
        qint64 lastTicks = -1;
        QElapsedTimer still;
        still.start();
        while (waited.elapsed() < 120000) {
            if (m_process.state() != QProcess::Running)
                return false;
            const qint64 ticks = cpuTicks();
            if (ticks != lastTicks) {
                lastTicks = ticks;
                still.restart();
            } else if (still.elapsed() >= 1500) {
                return true;
            }
            QTest::qWait(100);
        }
        return false;
    }

    // Milliseconds from SIGTERM to the program's end, -1 when it was still running 5 s later.
    qint64 terminate()
    {
        // The timer starts before the request to end, so the time measured includes delivering it.
        QElapsedTimer elapsed;
        elapsed.start();
        test::askToEnd(m_process);
        if (!m_process.waitForFinished(5000))
            return -1;
        return elapsed.elapsed();
    }

    // Only a normal exit makes `exitCode` meaningful; after a crash or a kill it is not.
    bool endedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    int exitCode() const { return m_process.exitCode(); }
    // Reading drains standard error, so each call returns only what was written since the previous
    // call.
    QString errorOutput() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    // Gives -1 when the stat file cannot be opened or has too few fields. The name in parentheses
    // may hold spaces or parentheses itself, so splitting starts after the last `)`. The +2 skips
    // `") "`. Index 0 is then the state, and indexes 11 and 12 hold the two times that are summed.
    qint64 cpuTicks() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        // After the name in parentheses: state, then utime and stime at 12 and 13.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 13 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
    }

    // Path of the copy inside the workspace.
    QString m_path;
    QProcess m_process;
};

// Writes three matching sets, ato1 to ato3, each an index in XML and a document in PDF with the
// same base name. Each document is a PDF header followed by 20000 filler bytes.
void dropSets(const QString &workspace)
{
    QDir(workspace).mkpath(QStringLiteral("XML"));
    QDir(workspace).mkpath(QStringLiteral("PDF"));
    for (int n = 1; n <= 3; ++n) {
        QFile index(workspace + QStringLiteral("/XML/ato%1.xml").arg(n));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write(test::IndexFixture::indexXml({QStringLiteral("NumeroAto=%1").arg(n)}).toUtf8());
        QFile document(workspace + QStringLiteral("/PDF/ato%1.pdf").arg(n));
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write(QByteArray("%PDF-1.4\n") + QByteArray(20000, 'x'));
    }
}

// The office 123456 as the program itself would find it on this computer.
void setUpOffice(const QString &workspace)
{
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    StartupSequence startup({workspace, NomeComputador(), [](const QString &) { return false; }},
                            messages, clock);
    test::startOffice(startup, workspace);
}

// Opens the store in-process the way the program would and reads the CNS it holds. An empty
// optional and an empty string are both treated as "nothing stored" by the first-start check.
std::optional<QString> storedCns(const QString &workspace)
{
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    DataModule store({workspace, NomeComputador()}, messages, clock);
    store.DataModuleCreate();
    return store.parametros().Cns;
}

// Reads the driver's output until the line comes; false when it does not within a minute.
// The driver's lines, as printed: a Windows console program ends them with CR LF.
void readLines(QProcess &driver, QByteArray &output)
{
    output += driver.readAllStandardOutput();
    output.replace("\r\n", "\n");
}

// Compares whole lines after splitting at LF. The last element is compared as well, so a line
// matches as soon as its bytes arrive, before its LF. Gives false if the driver did not start
// within 10 s, stopped running, or the line took more than 60 s.
bool waitForLine(QProcess &driver, QByteArray &output, const QByteArray &line)
{
    if (!driver.waitForStarted(10000))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (!output.split('\n').contains(line)) {
        if (waited.elapsed() > 60000 || driver.state() != QProcess::Running)
            return false;
        driver.waitForReadyRead(100);
        readLines(driver, output);
    }
    return true;
}

// Asked to end as at a logout, and the driver's end within 5 s.
bool terminatedInTime(QProcess &driver, QByteArray &output)
{
    test::askToEnd(driver);
    const bool ended = driver.waitForFinished(5000);
    readLines(driver, output);
    return ended && driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0;
}

// Sorted by name so lists from two folders compare in a fixed order. For example, "ato1.xml" sorts
// before "ato10.xml" just as "ato1.pdf" sorts before "ato10.pdf", because `.` sorts before `0`.
QStringList namesIn(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

// Lists the drop folders' files as "XML/name" and "PDF/name". A snapshot taken before the run is
// compared with one taken after, to show the ending moved or removed none of them.
QStringList dropFolders(const QString &workspace)
{
    QStringList files;
    for (const char *folder : {"XML", "PDF"}) {
        for (const QString &name :
             QDir(workspace + u'/' + QLatin1String(folder)).entryList(QDir::Files))
            files << QLatin1String(folder) + u'/' + name;
    }
    return files;
}

} // namespace

// Each case runs either the real program or the ending driver as a child process, ends it, and
// then checks its exit and what it left on disk.
class TerminationTest final : public QObject
{
    Q_OBJECT

private slots:
    void endsWithinFiveSecondsWhateverWaitsOnScreen_data();
    void endsWithinFiveSecondsWhateverWaitsOnScreen();
    void secondProgramEndsOnItsRefusalBox();
    void dialogClosedByTheEndingIsNoAnswer_data();
    void dialogClosedByTheEndingIsNoAnswer();
    void passFinishesItsSetAndEnds();
};

// One row for each screen the program can wait on at startup; the text in the `state` column
// selects how the workspace is prepared.
void TerminationTest::endsWithinFiveSecondsWhateverWaitsOnScreen_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("CNS prompt on a first start") << QStringLiteral("first start");
    QTest::newRow("box of a database that does not open") << QStringLiteral("database");
    QTest::newRow("box of a missing connection") << QStringLiteral("offline");
}

void TerminationTest::endsWithinFiveSecondsWhateverWaitsOnScreen()
{
    QFETCH(QString, state);
    QTemporaryDir folder;
    const QString workspace = folder.path();
    // Kept so the end of the test can show the file was left byte for byte as written.
    QByteArray unreadableStore;
    if (state == QLatin1String("database")) {
        QVERIFY(QDir(workspace).mkpath(DataModule::dataFolderName()));
        QFile store(workspace + u'/' + DataModule::dataFolderName() + u'/'
                    + DataModule::databaseFileName());
        QVERIFY(store.open(QIODevice::WriteOnly));
        // 8192 `z` bytes stand where the database should be, so the program fails to open it and
        // shows its box.
        unreadableStore = QByteArray(8192, 'z');
        store.write(unreadableStore);
    } else if (state == QLatin1String("offline")) {
        if (!networkCanBeCutOff())
            QSKIP("this machine does not let a test cut a program off the network");
        // With an office already set up and no network, the program's connection check fails and
        // it shows its box.
        setUpOffice(workspace);
    }
    dropSets(workspace);
    const QStringList dropped = dropFolders(workspace);

    Program program(workspace);
    QVERIFY(program.start());
    QVERIFY2(program.waitsForSomebody(), qPrintable(program.errorOutput()));
    const qint64 ms = program.terminate();
    QVERIFY2(ms >= 0, "still running 5 s after SIGTERM");
    QVERIFY2(program.endedNormally() && program.exitCode() == 0, qPrintable(program.errorOutput()));

    // In every row, the ending leaves the drop folders exactly as they were before the start.
    QCOMPARE(dropFolders(workspace), dropped);
    if (state == QLatin1String("first start")) {
        // The prompt closed by the ending is no answer: nothing was stored for the office.
        const std::optional<QString> cns = storedCns(workspace);
        QVERIFY(!cns || cns->isEmpty());
    } else if (state == QLatin1String("database")) {
        QFile store(workspace + u'/' + DataModule::dataFolderName() + u'/'
                    + DataModule::databaseFileName());
        QVERIFY(store.open(QIODevice::ReadOnly));
        QCOMPARE(store.readAll(), unreadableStore);
    } else {
        // Only the "offline" row reaches here; the office stored before the run is still there.
        QCOMPARE(storedCns(workspace), std::optional<QString>(QStringLiteral("123456")));
    }
}

// Both programs share one workspace. The second is built after the first has copied the program,
// so it runs the same copy.
void TerminationTest::secondProgramEndsOnItsRefusalBox()
{
    QTemporaryDir folder;
    const QString workspace = folder.path();
    dropSets(workspace);
    const QStringList dropped = dropFolders(workspace);
    // The first program holds the workspace, waiting for the CNS.
    Program first(workspace);
    QVERIFY(first.start());
    QVERIFY2(first.waitsForSomebody(), qPrintable(first.errorOutput()));

    Program second(workspace);
    QVERIFY(second.start());
    // Idle here means the second program's refusal box is up.
    QVERIFY2(second.waitsForSomebody(), qPrintable(second.errorOutput()));
    QVERIFY2(second.terminate() >= 0, "still running 5 s after SIGTERM");
    // Refused, as it would have been had the box been closed.
    QVERIFY2(second.endedNormally() && second.exitCode() == 1, qPrintable(second.errorOutput()));

    // The first program, still at its CNS prompt, ends normally with code 0 after the second one
    // has gone.
    QVERIFY2(first.terminate() >= 0, "still running 5 s after SIGTERM");
    QVERIFY2(first.endedNormally() && first.exitCode() == 0, qPrintable(first.errorOutput()));
    QCOMPARE(dropFolders(workspace), dropped);
}

// `answer` is what the driver prints for the dialog the ending closed; it must be the same when
// the dialog is asked for again.
void TerminationTest::dialogClosedByTheEndingIsNoAnswer_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("answer");
    QTest::newRow("folder dialog") << QStringLiteral("folder") << QStringLiteral("none");
    QTest::newRow("save dialog") << QStringLiteral("save") << QStringLiteral("none");
    QTest::newRow("CNS prompt") << QStringLiteral("cns") << QStringLiteral("none");
    QTest::newRow("confirmation box") << QStringLiteral("confirmation") << QStringLiteral("no");
    QTest::newRow("error box") << QStringLiteral("error") << QStringLiteral("closed");
    QTest::newRow("service message window")
        << QStringLiteral("message window") << QStringLiteral("closed");
}

void TerminationTest::dialogClosedByTheEndingIsNoAnswer()
{
    QFETCH(QString, dialog);
    QFETCH(QString, answer);
    QProcess driver;
    // Standard error goes to the test's own, so only standard output is parsed as the driver's
    // lines.
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    driver.setProcessEnvironment(environment);
    driver.start(QStringLiteral(ENDING_DRIVER), {dialog});
    QByteArray output;
    // The dialog named by the row is open once "waiting" appears.
    QVERIFY2(waitForLine(driver, output, "waiting"), output.constData());
    QVERIFY2(terminatedInTime(driver, output), output.constData());
    // Asked again once the program is ending, the dialog does not open: it would still be
    // waiting for somebody.
    QCOMPARE(QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("waiting"), QStringLiteral("answer: ") + answer,
                          QStringLiteral("asked again: ") + answer}));
}

// 40 sets with 200000-byte documents make a pass long enough to be ended midway. The driver prints
// "judging" once the pass is under way.
void TerminationTest::passFinishesItsSetAndEnds()
{
    constexpr int sets = 40;
    QTemporaryDir folder;
    const QString workspace = folder.path();
    QDir(workspace).mkpath(QStringLiteral("XML"));
    QDir(workspace).mkpath(QStringLiteral("PDF"));
    for (int n = 1; n <= sets; ++n) {
        QFile index(workspace + QStringLiteral("/XML/ato%1.xml").arg(n));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write(test::IndexFixture::indexXml({QStringLiteral("NumeroAto=%1").arg(n)}).toUtf8());
        QFile document(workspace + QStringLiteral("/PDF/ato%1.pdf").arg(n));
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write(QByteArray("%PDF-1.4\n") + QByteArray(200000, 'x'));
    }

    QProcess driver;
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    driver.setProcessEnvironment(environment);
    driver.start(QStringLiteral(ENDING_DRIVER), {QStringLiteral("pass"), workspace});
    QByteArray output;
    QVERIFY2(waitForLine(driver, output, "judging"), output.constData());
    QVERIFY2(terminatedInTime(driver, output), output.constData());

    // The pass ended after the set under way: the others wait whole in the drop folders, and
    // every set judged is a whole package with its marker.
    const QStringList indexes = namesIn(workspace + QStringLiteral("/XML"), QStringLiteral("*"));
    // More than 20 index files still waiting shows the pass stopped well before it would have
    // judged all 40 sets.
    QVERIFY2(indexes.size() > sets / 2, qPrintable(indexes.join(u' ')));
    QStringList documents;
    // Each remaining index must still have its document. For example, "ato7.xml" has base name
    // "ato7", so "ato7.pdf" is expected.
    for (const QString &index : indexes)
        documents << QFileInfo(index).completeBaseName() + QStringLiteral(".pdf");
    QCOMPARE(namesIn(workspace + QStringLiteral("/PDF"), QStringLiteral("*")), documents);
    // Nothing is left half-done in `Temp`, and no set was refused.
    QVERIFY(namesIn(workspace + QStringLiteral("/Temp"), QStringLiteral("*")).isEmpty());
    QVERIFY(namesIn(workspace + QStringLiteral("/Recusado"), QStringLiteral("*")).isEmpty());
    int packages = 0;
    // In both waiting folders, the number of zip packages must equal the number of txt markers.
    for (const char *waiting : {"/Preparados", "/Transmitir"}) {
        const QString where = workspace + QLatin1String(waiting);
        const QStringList zips = namesIn(where, QStringLiteral("*.zip"));
        QCOMPARE(namesIn(where, QStringLiteral("*.txt")).size(), zips.size());
        packages += int(zips.size());
    }
    // Every set is either still waiting whole or packaged. For example, 37 indexes left plus 3
    // packages gives 40.
    QCOMPARE(packages + indexes.size(), sets);
}

QTEST_MAIN(TerminationTest)
#include "tst_termination.moc"
