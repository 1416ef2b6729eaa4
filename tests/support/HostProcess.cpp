#include "HostProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>

#include <utility>

namespace tramora::test {

// The calls mirror QProcess's of the same names, so HostProcess can forward each one unchanged.
class HostProcess::Runner
{
public:
    virtual ~Runner() = default;
    virtual void setWorkingDirectory(const QString &folder) = 0;
    virtual void start(const QString &program, const QStringList &arguments) = 0;
    virtual bool waitForStarted(int msecs) = 0;
    virtual bool waitForReadyRead(int msecs) = 0;
    virtual bool waitForFinished(int msecs) = 0;
    virtual QByteArray readAllStandardOutput() = 0;
    virtual QByteArray readAllStandardError() = 0;
    virtual qint64 write(const QByteArray &data) = 0;
    virtual void closeWriteChannel() = 0;
    virtual QProcess::ProcessState state() const = 0;
    virtual qint64 processId() const = 0;
    virtual void terminate() = 0;
    virtual void kill() = 0;
    virtual QProcess::ExitStatus exitStatus() const = 0;
    virtual int exitCode() const = 0;
    virtual QString errorString() const = 0;
};

namespace {

QByteArray bridgePort()
{
    // The bridge's port; empty when no bridge is set up.
    return qgetenv("TRAMORA_PROCESS_BRIDGE");
}

// The program as a child of the test.
class ChildRunner final : public HostProcess::Runner
{
public:
    void setWorkingDirectory(const QString &folder) override
    {
        m_process.setWorkingDirectory(folder);
    }
    void start(const QString &program, const QStringList &arguments) override
    {
        m_process.start(program, arguments);
    }
    bool waitForStarted(int msecs) override { return m_process.waitForStarted(msecs); }
    bool waitForReadyRead(int msecs) override { return m_process.waitForReadyRead(msecs); }
    bool waitForFinished(int msecs) override { return m_process.waitForFinished(msecs); }
    QByteArray readAllStandardOutput() override { return m_process.readAllStandardOutput(); }
    QByteArray readAllStandardError() override { return m_process.readAllStandardError(); }
    qint64 write(const QByteArray &data) override { return m_process.write(data); }
    void closeWriteChannel() override { m_process.closeWriteChannel(); }
    QProcess::ProcessState state() const override { return m_process.state(); }
    qint64 processId() const override { return m_process.processId(); }
    void terminate() override { m_process.terminate(); }
    void kill() override { m_process.kill(); }
    QProcess::ExitStatus exitStatus() const override { return m_process.exitStatus(); }
    int exitCode() const override { return m_process.exitCode(); }
    QString errorString() const override { return m_process.errorString(); }

private:
    QProcess m_process;
};

// One connection to the bridge, with one line of JSON per message each way.
class BridgeConnection
{
public:
    // Fills error and returns false when the variable is unset or nothing answers on that port
    // within 10 s.
    bool open(QString &error)
    {
        const QByteArray port = bridgePort();
        if (port.isEmpty()) {
            error = QStringLiteral("TRAMORA_PROCESS_BRIDGE is not set: run the test under "
                                   "scripts/windows/with-process-bridge.sh");
            return false;
        }
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port.toUShort());
        if (!m_socket.waitForConnected(10000)) {
            error = QStringLiteral("no process bridge on port %1: %2")
                        .arg(QString::fromLatin1(port), m_socket.errorString());
            return false;
        }
        return true;
    }

    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    void send(const QJsonObject &message)
    {
        // The compact form has no newlines inside, so the newline marks where the message ends.
        m_socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
        m_socket.flush();
    }

    // The next message, waiting until the deadline; an empty object when none came or the
    // connection ended (see isOpen()).
    QJsonObject receive(QDeadlineTimer deadline)
    {
        // Waits only until a whole line is buffered, using the time left on the deadline for each
        // wait.
        while (!m_socket.canReadLine()) {
            if (m_socket.state() != QAbstractSocket::ConnectedState
                || !m_socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                // A line can arrive together with the end of the connection, so a line already
                // buffered is still returned.
                if (m_socket.canReadLine())
                    break;
                return {};
            }
        }
        // A line that is not a JSON object gives an empty object, the same as nothing arriving.
        return QJsonDocument::fromJson(m_socket.readLine()).object();
    }

    void close() { m_socket.abort(); }

private:
    QTcpSocket m_socket;
};

// The program run by the bridge, on a connection of its own: the bridge kills it when the
// connection closes.
class BridgeRunner final : public HostProcess::Runner
{
public:
    ~BridgeRunner() override { m_bridge.close(); }

    void setWorkingDirectory(const QString &folder) override { m_folder = folder; }

    void start(const QString &program, const QStringList &arguments) override
    {
        // A start while Starting or Running is ignored.
        if (m_state != QProcess::NotRunning)
            return;
        // Started again (a server restarted on its port): a connection of its own, and nothing
        // of the last run's number, output or end taken for this one's.
        m_bridge.close();
        m_pid = 0;
        m_out.clear();
        m_err.clear();
        m_exitStatus = QProcess::NormalExit;
        m_exitCode = 0;
        m_error.clear();
        // On failure m_error holds the reason and the state stays NotRunning, so waitForStarted
        // returns false at once.
        if (!m_bridge.open(m_error))
            return;
        QJsonObject request{
            {QStringLiteral("op"), QStringLiteral("start")},
            {QStringLiteral("argv"), QJsonArray::fromStringList(QStringList{program} + arguments)}};
        if (!m_folder.isEmpty())
            request.insert(QStringLiteral("cwd"), hostPath(m_folder));
        m_bridge.send(request);
        // Stays Starting until a "started" or "error" event arrives.
        m_state = QProcess::Starting;
    }

    bool waitForStarted(int msecs) override
    {
        const QDeadlineTimer deadline(msecs);
        // Success is judged by the pid, so an "error" event while starting, which leaves the pid
        // at 0, gives false.
        while (m_state == QProcess::Starting && takeNext(deadline)) { }
        return m_pid > 0;
    }

    bool waitForReadyRead(int msecs) override
    {
        const QDeadlineTimer deadline(msecs);
        const qsizetype before = m_out.size();
        // Returns as soon as any new standard output arrives; output on standard error alone does
        // not end the wait.
        while (m_state != QProcess::NotRunning && m_out.size() == before && takeNext(deadline)) { }
        return m_out.size() > before;
    }

    bool waitForFinished(int msecs) override
    {
        // A process that has already ended gives false at once.
        if (m_state == QProcess::NotRunning)
            return false;
        const QDeadlineTimer deadline(msecs);
        while (m_state != QProcess::NotRunning && takeNext(deadline)) { }
        return m_state == QProcess::NotRunning;
    }

    QByteArray readAllStandardOutput() override
    {
        // Events already queued are taken first so that their output is included; the exchange
        // empties the buffer, so each byte is returned only once.
        takeArrived();
        return std::exchange(m_out, {});
    }

    QByteArray readAllStandardError() override
    {
        takeArrived();
        return std::exchange(m_err, {});
    }

    qint64 write(const QByteArray &data) override
    {
        // Bytes travel as base64 inside the JSON string. The size returned is that of the raw data
        // once the message is handed to the connection.
        if (m_state != QProcess::Running)
            return -1;
        m_bridge.send({{QStringLiteral("op"), QStringLiteral("write")},
                       {QStringLiteral("data"), QString::fromLatin1(data.toBase64())}});
        return data.size();
    }

    void closeWriteChannel() override
    {
        if (m_state == QProcess::Running)
            m_bridge.send({{QStringLiteral("op"), QStringLiteral("close-stdin")}});
    }

    QProcess::ProcessState state() const override
    {
        // The news of an end waits on the connection until somebody reads it.
        const_cast<BridgeRunner *>(this)->takeArrived();
        return m_state;
    }

    // The pid is reported only while the program runs, and 0 otherwise.
    qint64 processId() const override { return m_state == QProcess::Running ? m_pid : 0; }
    void terminate() override { signal(QStringLiteral("TERM")); }
    void kill() override { signal(QStringLiteral("KILL")); }
    QProcess::ExitStatus exitStatus() const override { return m_exitStatus; }
    int exitCode() const override { return m_exitCode; }
    QString errorString() const override { return m_error; }

private:
    // Sends the signal only while the program runs; at any other time the call does nothing.
    void signal(const QString &name)
    {
        if (m_state == QProcess::Running)
            m_bridge.send({{QStringLiteral("op"), QStringLiteral("signal")},
                           {QStringLiteral("signal"), name}});
    }

    // Takes what already came without waiting.
    void takeArrived()
    {
        // QDeadlineTimer(0) has already expired, so only lines that are already there are taken.
        while (m_state != QProcess::NotRunning && takeNext(QDeadlineTimer(0))) { }
    }

    // Takes one message; false when none came before the deadline.
    bool takeNext(QDeadlineTimer deadline)
    {
        if (m_state == QProcess::NotRunning)
            return false;
        const QJsonObject message = m_bridge.receive(deadline);
        if (message.isEmpty()) {
            // No message while the connection is still open is just a timeout. A closed connection
            // ends the run as a crash, so no wait goes on forever.
            if (!m_bridge.isOpen()) {
                m_error = QStringLiteral("the process bridge went away");
                m_state = QProcess::NotRunning;
                m_exitStatus = QProcess::CrashExit;
            }
            return false;
        }
        const QString event = message.value(QStringLiteral("event")).toString();
        if (event == QLatin1String("started")) {
            m_pid = message.value(QStringLiteral("pid")).toInteger();
            m_state = QProcess::Running;
        } else if (event == QLatin1String("stdout") || event == QLatin1String("stderr")) {
            (event == QLatin1String("stdout") ? m_out : m_err) += QByteArray::fromBase64(
                message.value(QStringLiteral("data")).toString().toLatin1());
        } else if (event == QLatin1String("finished")) {
            const QJsonValue signal = message.value(QStringLiteral("signal"));
            // A null signal means a normal exit with "code". Otherwise the exit counts as a crash
            // and the exit code is the signal number, so "signal": 9 gives CrashExit and exitCode
            // 9.
            m_exitStatus = signal.isNull() ? QProcess::NormalExit : QProcess::CrashExit;
            m_exitCode
                = signal.isNull() ? message.value(QStringLiteral("code")).toInt() : signal.toInt();
            m_state = QProcess::NotRunning;
        } else if (event == QLatin1String("error")) {
            m_error = message.value(QStringLiteral("message")).toString();
            // An error while starting ends the attempt. Later errors are only recorded and warned
            // about, and the state stays as it was.
            if (m_state == QProcess::Starting)
                m_state = QProcess::NotRunning;
            qWarning("process bridge: %s", qPrintable(m_error));
        }
        // Events of any other kind still count as taken, so the waiting loops go on.
        return true;
    }

    BridgeConnection m_bridge;
    QString m_folder;
    QProcess::ProcessState m_state = QProcess::NotRunning;
    qint64 m_pid = 0;
    QByteArray m_out;
    QByteArray m_err;
    QProcess::ExitStatus m_exitStatus = QProcess::NormalExit;
    int m_exitCode = 0;
    QString m_error;
};

// Where each Wine drive letter leads on the host, as the bridge reads it from the prefix.
QHash<QChar, QString> wineDrives()
{
    QHash<QChar, QString> drives;
    BridgeConnection bridge;
    QString error;
    if (!bridge.open(error)) {
        qWarning("%s", qPrintable(error));
        return drives;
    }
    bridge.send({{QStringLiteral("op"), QStringLiteral("drives")},
                 {QStringLiteral("prefix"), QString::fromLocal8Bit(qgetenv("WINEPREFIX"))}});
    const QJsonObject answer = bridge.receive(QDeadlineTimer(10000));
    const QJsonObject found = answer.value(QStringLiteral("drives")).toObject();
    for (auto it = found.begin(); it != found.end(); ++it)
        drives.insert(it.key().at(0).toLower(), it.value().toString());
    return drives;
}

} // namespace

// The choice is made once per object, from usesProcessBridge().
HostProcess::HostProcess()
{
    if (usesProcessBridge())
        m_runner = std::make_unique<BridgeRunner>();
    else
        m_runner = std::make_unique<ChildRunner>();
}

HostProcess::~HostProcess() = default;

void HostProcess::setWorkingDirectory(const QString &folder)
{
    m_runner->setWorkingDirectory(folder);
}

void HostProcess::start(const QString &program, const QStringList &arguments)
{
    m_runner->start(program, arguments);
}

bool HostProcess::waitForStarted(int msecs)
{
    return m_runner->waitForStarted(msecs);
}

bool HostProcess::waitForReadyRead(int msecs)
{
    return m_runner->waitForReadyRead(msecs);
}

bool HostProcess::waitForFinished(int msecs)
{
    return m_runner->waitForFinished(msecs);
}

QByteArray HostProcess::readAllStandardOutput()
{
    return m_runner->readAllStandardOutput();
}

QByteArray HostProcess::readAllStandardError()
{
    return m_runner->readAllStandardError();
}

qint64 HostProcess::write(const QByteArray &data)
{
    return m_runner->write(data);
}

void HostProcess::closeWriteChannel()
{
    m_runner->closeWriteChannel();
}

QProcess::ProcessState HostProcess::state() const
{
    return m_runner->state();
}

qint64 HostProcess::processId() const
{
    return m_runner->processId();
}

void HostProcess::terminate()
{
    m_runner->terminate();
}

void HostProcess::kill()
{
    m_runner->kill();
}

QProcess::ExitStatus HostProcess::exitStatus() const
{
    return m_runner->exitStatus();
}

int HostProcess::exitCode() const
{
    return m_runner->exitCode();
}

QString HostProcess::errorString() const
{
    return m_runner->errorString();
}

// On Windows the bridge is always used; elsewhere only when its port variable is set.
bool usesProcessBridge()
{
#ifdef Q_OS_WIN
    return true;
#else
    return !bridgePort().isEmpty();
#endif
}

QString hostPath(const QString &path)
{
    // Matches a drive letter, a colon and either slash at the start, as in "C:\" or "c:/".
    static const QRegularExpression drivePath(QStringLiteral("^([A-Za-z]):[/\\\\]"));
    const QRegularExpressionMatch match = drivePath.match(path);
    // Paths without a drive, and every path when there is no bridge, come back unchanged.
    if (!usesProcessBridge() || !match.hasMatch())
        return path;
    // Fetched once per process; an empty answer stays empty, and every drive path then comes back
    // as given.
    static const QHash<QChar, QString> drives = wineDrives();
    const QString root = drives.value(match.captured(1).at(0).toLower());
    if (root.isEmpty()) {
        qWarning("no Wine drive %s: for %s", qPrintable(match.captured(1)), qPrintable(path));
        return path;
    }
    // With drive c leading to "/p/drive_c", "C:\data\in.xml" gives "/p/drive_c/data/in.xml"; with
    // z leading to "/", "Z:\tmp\x" gives "/tmp/x".
    QString rest = path.mid(match.capturedLength());
    rest.replace(u'\\', u'/');
    // Not QDir::cleanPath(): on Windows it reads the "//" of drive Z:'s "/" as a share's.
    return root.endsWith(u'/') ? root + rest : root + u'/' + rest;
}

bool setHostPermissions(const QString &path, QFileDevice::Permissions permissions)
{
    if (!usesProcessBridge())
        return QFile::setPermissions(path, permissions);
    // Qt keeps the owner's, the group's and the others' bits in the low nibbles of its bytes.
    const auto bits = static_cast<unsigned>(permissions.toInt());
    // ReadOwner|WriteOwner|ReadGroup|ReadOther is 0x6044, giving owner 6, group 4 and other 4, so
    // mode 0644, passed to chmod as "644". Qt's separate user bits (0x0700) are not carried over.
    const unsigned mode = ((bits >> 12) & 7) << 6 | ((bits >> 4) & 7) << 3 | (bits & 7);
    HostProcess chmod;
    chmod.start(QStringLiteral("chmod"), {QString::number(mode, 8), hostPath(path)});
    // True only when chmod ends normally with code 0 within 10 s.
    return chmod.waitForFinished(10000) && chmod.exitStatus() == QProcess::NormalExit
        && chmod.exitCode() == 0;
}

} // namespace tramora::test
