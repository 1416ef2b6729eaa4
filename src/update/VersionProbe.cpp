/*
 * Lets the program answer a version request and lets the update put that request to a downloaded
 * program. asksForVersion and printVersion serve the program's own start. printsVersion starts
 * another program with the same argument and compares what it prints, under a single deadline
 * covering start, run and reading.
 */
#include "update/VersionProbe.h"

#include "workspace/AppVersion.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstring>

namespace tramora {

namespace {

// More than any version text; what a wrong program prints beyond it is not kept.
constexpr qint64 maximumOutput = 4096;

} // namespace

const char *versionArgument()
{
    return "--version";
}

bool asksForVersion(int argc, const char *const *argv)
{
    // Exactly one argument is required, so "--version extra" is not a version request.
    return argc == 2 && std::strcmp(argv[1], versionArgument()) == 0;
}

int printVersion()
{
    const QByteArray text = applicationVersion().toUtf8() + '\n';
    const bool written = std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout)
        == static_cast<size_t>(text.size());
    // The exit code is 0 only when every byte was written and the flush succeeded.
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}

bool printsVersion(const QString &program, const QString &version, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QProcess process;
    process.setProgram(program);
    process.setArguments({QString::fromLatin1(versionArgument())});
    process.setWorkingDirectory(QFileInfo(program).path());
    // With standard input on the null device, a program that reads input meets end of file instead
    // of waiting out the deadline.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();

    QByteArray output;
    bool ended = false;
    if (process.waitForStarted(static_cast<int>(deadline.remainingTime()))) {
        // The loop polls in slices of at most 50 ms and drains standard output each turn. Once
        // more than 4096 bytes arrive it stops with ended false, so the program is killed and
        // rejected.
        while (!deadline.hasExpired() && output.size() <= maximumOutput) {
            if (process.waitForFinished(
                    static_cast<int>(qMin<qint64>(deadline.remainingTime(), 50)))) {
                ended = true;
                break;
            }
            output += process.readAllStandardOutput();
        }
    }
    if (!ended) {
        process.kill();
        // After kill, the wait of up to 5 s lets the process be reaped before the QProcess is
        // destroyed.
        process.waitForFinished(5000);
        return false;
    }
    output += process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
        && output.size() <= maximumOutput
        && QString::fromUtf8(output).trimmed() == version.trimmed();
}

} // namespace tramora
