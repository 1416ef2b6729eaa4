#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace tramora::test {

// A program of the Linux machine the tests run on: a test server, openssl, vsftpd. A Linux
// test runs it as a child of its own. A Windows test under Wine cannot (Wine loses a Unix
// program's exit and cannot wait for it), so it asks the process bridge (process_bridge.py,
// whose port the runner puts in TRAMORA_PROCESS_BRIDGE) to run it; a Linux test does the
// same when that variable is set. The calls behave as QProcess's of the same names.
class HostProcess final
{
public:
    HostProcess();
    // Kills the program if it still runs, and through the bridge whatever it started too.
    ~HostProcess();
    HostProcess(const HostProcess &) = delete;
    HostProcess &operator=(const HostProcess &) = delete;

    // A folder of the test's; it is translated with hostPath().
    void setWorkingDirectory(const QString &folder);
    // Paths among the arguments are passed as they are: give them through hostPath().
    void start(const QString &program, const QStringList &arguments);
    bool waitForStarted(int msecs = 30000);
    // Waits for new standard output.
    bool waitForReadyRead(int msecs = 30000);
    bool waitForFinished(int msecs = 30000);
    QByteArray readAllStandardOutput();
    QByteArray readAllStandardError();
    qint64 write(const QByteArray &data);
    void closeWriteChannel();
    QProcess::ProcessState state() const;
    // The program's id on the host.
    qint64 processId() const;
    // SIGTERM and SIGKILL.
    void terminate();
    void kill();
    QProcess::ExitStatus exitStatus() const;
    // The signal's number when it crashed.
    int exitCode() const;
    QString errorString() const;

    class Runner;

private:
    std::unique_ptr<Runner> m_runner;
};

// Whether host programs run through the process bridge.
bool usesProcessBridge();

// A file or folder of the test, as the host's programs must name it: the same path on Linux,
// the Unix path that a Wine drive letter leads to under Wine ("C:/users/x" is
// "<prefix>/drive_c/users/x", "Z:\tmp\x" is "/tmp/x").
QString hostPath(const QString &path);

// Gives a file or folder of the test these permissions as the host's programs see them.
// Under Wine, whose programs' permission changes never reach the Unix modes, chmod on the
// host does it. True when it was done.
bool setHostPermissions(const QString &path, QFileDevice::Permissions permissions);

} // namespace tramora::test
