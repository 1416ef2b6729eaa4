/*
 * Tests two functions of the executable-file module: isExecutableOfThisPlatform, against the test
 * program itself and against copies of it cut short, and swapInExecutable, called while a copy of
 * the swap subject runs from the target path. RunningProgram starts that copy and talks to it over
 * its standard input and output. contentsOf takes a snapshot of the installation folder, so a
 * refused swap can be shown to leave every entry as it was, and a successful one to leave exactly
 * the new program and the old one renamed aside.
 */
#include "platform/ExecutableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tramora;

namespace {

// Gives an empty array when the file cannot be opened; callers that need content check for that.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every file and folder below root by its relative name, with the files' contents.
QMap<QString, QByteArray> contentsOf(const QString &root)
{
    QMap<QString, QByteArray> entries;
    const QDir base(root);
    // Hidden and System entries are included and subfolders walked, so that nothing left in the
    // folder, such as the kept folder inside a previous folder, escapes the comparison.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        entries.insert(base.relativeFilePath(entry.filePath()),
                       entry.isDir() ? QByteArray("<folder>") : readAll(entry.filePath()));
    }
    return entries;
}

#ifdef Q_OS_WIN
const QString programName = QStringLiteral("tramora.exe");
#else
const QString programName = QStringLiteral("tramora");
#endif
const QString downloadedName = QStringLiteral("tramora.new");
const QString previousName = QStringLiteral("tramora.old");

// A copy of the subject program running from the installation folder.
class RunningProgram
{
public:
    explicit RunningProgram(const QString &executable) { m_process.start(executable, {}); }

    // Killing and waiting here ends the copy before the temporary folder holding its file is
    // removed, since it is declared after that folder.
    ~RunningProgram()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // Sends one line and waits up to 30 seconds for each chunk of output until a whole line
    // arrives, failing on timeout.
    bool answers()
    {
        m_process.write("still there?\n");
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(30000))
                return false;
        return m_process.readLine().trimmed() == "alive";
    }

    // Ends as it would on its own, its input closed.
    bool endsWell()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(30000) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

} // namespace

class TestExecutableFile final : public QObject
{
    Q_OBJECT

private slots:
    void thisProgramIsAnExecutable();
    void copyOfThisProgramCutShortIsRefused_data();
    void copyOfThisProgramCutShortIsRefused();
    void swapLeavesTheRunningProgramAside_data();
    void swapLeavesTheRunningProgramAside();
};

void TestExecutableFile::thisProgramIsAnExecutable()
{
    QVERIFY(isExecutableOfThisPlatform(QCoreApplication::applicationFilePath()));
}

void TestExecutableFile::copyOfThisProgramCutShortIsRefused_data()
{
    QTest::addColumn<double>("kept"); // of the program's length
    QTest::addColumn<qint64>("less"); // bytes then taken off
    QTest::newRow("nothing") << 0.0 << qint64(0);
    // With kept 0 a negative less keeps that many bytes from the start: 20 here, 1024 in the next
    // row.
    QTest::newRow("inside the first header") << 0.0 << qint64(-20);
    QTest::newRow("after the first kilobyte") << 0.0 << qint64(-1024);
    QTest::newRow("half") << 0.5 << qint64(0);
    QTest::newRow("all but the last kilobyte") << 1.0 << qint64(1024);
    QTest::newRow("all but the last byte") << 1.0 << qint64(1);
}

void TestExecutableFile::copyOfThisProgramCutShortIsRefused()
{
    QFETCH(double, kept);
    QFETCH(qint64, less);

    const QByteArray program = readAll(QCoreApplication::applicationFilePath());
    // The program must exceed 4096 bytes, so that cuts of one kilobyte from either end still leave
    // it short of whole.
    QVERIFY(program.size() > 4096);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString copy = folder.filePath(programName);
    // Kept length is size times kept minus less; for a 10000-byte program, kept 1.0 and less 1
    // keep 9999 bytes.
    QVERIFY(writeFile(copy, program.left(qsizetype(double(program.size()) * kept) - less)));
    QVERIFY(!isExecutableOfThisPlatform(copy));
}

void TestExecutableFile::swapLeavesTheRunningProgramAside_data()
{
    QTest::addColumn<QString>("previous"); // what is there before: nothing, file or folder
    QTest::addColumn<bool>("downloaded");
    QTest::addColumn<bool>("downloadedHeldOpen");
    QTest::addColumn<bool>("swapped");

    QTest::newRow("first swap") << QString() << true << false << true;
    QTest::newRow("older previous replaced") << QStringLiteral("file") << true << false << true;
    QTest::newRow("older previous cannot go") << QStringLiteral("folder") << true << false << false;
    QTest::newRow("nothing downloaded") << QString() << false << false << false;
#ifdef Q_OS_WIN
    // The last rename fails after the program was renamed aside: it has to come back.
    QTest::newRow("downloaded file held open elsewhere") << QString() << true << true << false;
#endif
}

void TestExecutableFile::swapLeavesTheRunningProgramAside()
{
    QFETCH(QString, previous);
    QFETCH(bool, downloaded);
    QFETCH(bool, downloadedHeldOpen);
    QFETCH(bool, swapped);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // A name outside any single-byte code page, as an office may give its folder.
    const QDir folder(scratch.filePath(QStringLiteral("Cartório Łódź 公証")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    const QString executable = folder.filePath(programName);
    const QString downloadedPath = folder.filePath(downloadedName);
    const QString previousPath = folder.filePath(previousName);
    const QString subject = QStringLiteral(TRAMORA_SWAP_SUBJECT);
    const QByteArray running = readAll(subject);
    QVERIFY(!running.isEmpty());
    // Bytes past a program's end change nothing in how it runs, and tell the copies apart.
    const QByteArray fresh = running + QByteArray("\0the new version", 16);
    QVERIFY(writeFile(executable, running));
    // The copy gets the subject's permissions, so it can be started on platforms that need an
    // execute bit.
    QVERIFY(QFile::setPermissions(executable, QFile::permissions(subject)));
    if (downloaded)
        QVERIFY(writeFile(downloadedPath, fresh));
    if (previous == QLatin1String("file"))
        QVERIFY(writeFile(previousPath, "an older program"));
    else if (previous == QLatin1String("folder"))
        QVERIFY(folder.mkpath(previousName + QStringLiteral("/kept")));

    RunningProgram program(executable);
    QVERIFY(program.answers());
    const QMap<QString, QByteArray> before = contentsOf(folder.path());
    // The QFile exists in every row but is opened only when the row holds the download open; reset
    // closes it before the folder is inspected.
    auto holder = std::make_unique<QFile>(downloadedPath);
    if (downloadedHeldOpen)
        QVERIFY(holder->open(QIODevice::ReadOnly));

    QCOMPARE(swapInExecutable(downloadedPath, executable, previousPath), swapped);
    holder.reset();

    // The program started before the swap must still answer, showing its running file was moved
    // aside without disturbing it.
    QVERIFY(program.answers());
    QVERIFY(program.endsWell());
    if (!swapped) {
        // A refused swap must leave the folder exactly as before, the download and any earlier
        // previous file or folder included.
        QCOMPARE(contentsOf(folder.path()), before);
        return;
    }
    // Exactly two entries may remain: the downloaded bytes under the program's name and the
    // running bytes under the previous name; the download name is gone and an older previous file
    // replaced.
    QCOMPARE(contentsOf(folder.path()),
             (QMap<QString, QByteArray>{{programName, fresh}, {previousName, running}}));
    // A new start from the swapped path proves the file put in place actually runs.
    RunningProgram next(executable);
    QVERIFY(next.answers());
    QVERIFY(next.endsWell());
}

QTEST_GUILESS_MAIN(TestExecutableFile)
#include "tst_executablefile.moc"
