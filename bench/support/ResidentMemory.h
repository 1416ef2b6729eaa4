#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

namespace tramora::bench {

// The process's resident high-water mark in bytes (Linux), restarted from what is resident
// now by resetResidentPeak(); -1 where the system does not tell.
inline qint64 residentPeakBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

inline void resetResidentPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace tramora::bench
