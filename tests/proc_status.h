// A field of a process's /proc/PID/status given in kB ("VmRSS", "VmHWM").
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace veltrano::testing_support {

// `process` is a process id or "self"; -1 when the field cannot be read.
inline qint64 statusKb(const QString &process, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = field + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').front().toLongLong();
    }
    return -1;
}

}  // namespace veltrano::testing_support
