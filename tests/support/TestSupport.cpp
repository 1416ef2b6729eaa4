/*
 * Lists a folder tree, measures how long the event loop is held, runs a program to its end with
 * its output captured, asks a running program to end as a session shutdown would, and starts the
 * office workspace with fixed parameters. Each helper stands on its own, with no state shared
 * between them.
 */
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>
#else
#include <csignal>
#endif

namespace tramora::test {

QStringList RecordingMessageBoxes::texts() const
{
    QStringList texts;
    for (const Shown &entry : m_shown)
        texts << entry.text;
    return texts;
}

QStringList treeOf(const QString &root)
{
    QStringList entries;
    const QDir base(root);
    // Hidden entries are included. QDirIterator yields full paths, which are turned into paths
    // relative to root before sorting.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        QString relative = base.relativeFilePath(it.filePath());
        if (it.fileInfo().isDir())
            relative += QLatin1Char('/');
        entries << relative;
    }
    entries.sort();
    return entries;
}

LongestStall::LongestStall()
{
    m_sinceBeat.start();
    QObject::connect(&m_beat, &QTimer::timeout,
                     [this] { m_longest = qMax(m_longest, m_sinceBeat.restart()); });
    m_beat.start(5);
}

ProgramRun runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    ProgramRun run;
    // After a minute the program is killed and reaped, and run keeps its default exitCode of -1
    // with empty output.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
#ifdef Q_OS_WIN
    // A console program's text lines end in CR LF there; the tests compare lines.
    run.out.replace("\r\n", "\n");
    run.err.replace("\r\n", "\n");
#endif
    return run;
}

bool askToEnd(QProcess &program)
{
#ifdef Q_OS_WIN
    // As the system at a logoff: the question, then the end of the session, to the program's
    // threads; only the one with a message queue takes them.
    const DWORD process = DWORD(program.processId());
    const HANDLE threads = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (threads == INVALID_HANDLE_VALUE)
        return false;
    bool posted = false;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    // Posts to every thread of the process. PostThreadMessageW fails on threads without a message
    // queue, and only a success counts as posted.
    for (BOOL more = Thread32First(threads, &entry); more; more = Thread32Next(threads, &entry)) {
        if (entry.th32OwnerProcessID != process)
            continue;
        if (PostThreadMessageW(entry.th32ThreadID, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF)) {
            PostThreadMessageW(entry.th32ThreadID, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
            posted = true;
        }
    }
    CloseHandle(threads);
    return posted;
#else
    // True when the signal was delivered, not when the program has ended.
    return ::kill(static_cast<pid_t>(program.processId()), SIGTERM) == 0;
#endif
}

DataModule &startOffice(StartupSequence &startup, const QString &folder,
                        const std::function<void(Parametros &)> &edit)
{
    DataModule &store = startup.createDataModule();
    startup.prepareWorkspace();
    startup.values().appVersion = QStringLiteral("3.0.0.1");
    Parametros parametros = store.parametros();
    parametros.Cns = QStringLiteral("123456");
    parametros.CaminhoXml = folder + QStringLiteral("/XML");
    parametros.CaminhoPdf = folder + QStringLiteral("/PDF");
    // edit runs after the defaults are set, so it can override any of them before the single post.
    if (edit)
        edit(parametros);
    store.postParametros(parametros);
    return store;
}

} // namespace tramora::test
