#pragma once

// The process's peak resident size, for benchmarks that must keep memory
// flat; needs nothing but Qt Core.

#include <QByteArray>
#include <QFile>

namespace bench {

// The process's peak resident size so far (VmHWM), in kilobytes; 0 when
// it cannot be read.
inline long PeakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

} // namespace bench
