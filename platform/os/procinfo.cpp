/*
 * Takes process figures from text files under /proc, and processor, heap and clock figures from
 * the system libraries. ReadProcFile returns empty text on failure, FieldKb turns a missing field
 * into -1, and the public memory functions turn that into 0, so a caller cannot tell an unreadable
 * process from a zero figure.
 */
#include "platform/os/procinfo.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <chrono>
#include <malloc.h>
#include <unistd.h>

namespace ProcInfo {
namespace {

QByteArray ReadProcFile(pid_t pid, const char* name)
{
    // Process id 0 stands for the calling process.
    const QString path = pid == 0 ? QStringLiteral("/proc/self/%1").arg(QLatin1String(name))
                                  : QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Value in kB of a "Name:   1234 kB" line; -1 when absent.
qint64 FieldKb(const QByteArray& text, const QByteArray& name)
{
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& line : lines) {
        // The colon must follow the name directly, so a longer field name with the same beginning
        // does not match.
        if (line.startsWith(name) && line.size() > name.size() && line.at(name.size()) == ':') {
            // For "VmRSS:   1234 kB" this leaves "1234" and "kB", and the first part is the value.
            const QList<QByteArray> parts = line.mid(name.size() + 1).simplified().split(' ');
            bool ok = false;
            const qint64 v = parts.value(0).toLongLong(&ok);
            return ok ? v : -1;
        }
    }
    return -1;
}

} // namespace

quint64 PrivateMemoryBytes(pid_t pid)
{
    const QByteArray rollup = ReadProcFile(pid, "smaps_rollup");
    const qint64 clean = FieldKb(rollup, "Private_Clean");
    const qint64 dirty = FieldKb(rollup, "Private_Dirty");
    // Both fields are needed; 100 kB clean and 400 kB dirty give 512000 bytes.
    if (clean >= 0 && dirty >= 0)
        return quint64(clean + dirty) * 1024;
    // Older kernels: anonymous resident memory is the closest figure.
    const qint64 anon = FieldKb(ReadProcFile(pid, "status"), "RssAnon");
    return anon >= 0 ? quint64(anon) * 1024 : 0;
}

double PrivateMemoryMB(pid_t pid)
{
    return double(PrivateMemoryBytes(pid)) / 1048576.0;
}

quint64 WorkingSetBytes(pid_t pid)
{
    // Resident memory includes pages shared with other processes, unlike the private figure.
    const qint64 rss = FieldKb(ReadProcFile(pid, "status"), "VmRSS");
    return rss >= 0 ? quint64(rss) * 1024 : 0;
}

bool ProcessTimes(pid_t pid, TProcessTimes& times)
{
    // Cleared first, so a failed call leaves zeros and not an earlier reading.
    times = TProcessTimes{};
    const QByteArray stat = ReadProcFile(pid, "stat");
    // The command name (field 2) is in parentheses and may contain spaces: fields follow the last ')'.
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    // Skips the parenthesis and the space after it, so index 0 is the state.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // After ')': state is field 3, so utime (14) and stime (15) are at indexes 11 and 12.
    if (fields.size() < 13)
        return false;
    bool ok1 = false, ok2 = false;
    const quint64 utime = fields.at(11).toULongLong(&ok1);
    const quint64 stime = fields.at(12).toULongLong(&ok2);
    const long ticks = sysconf(_SC_CLK_TCK);
    if (!ok1 || !ok2 || ticks <= 0)
        return false;
    // Multiplying before dividing keeps fractions of a second: 250 ticks at 100 per second give
    // 2500 ms.
    times.userMs = utime * 1000 / quint64(ticks);
    times.kernelMs = stime * 1000 / quint64(ticks);
    return true;
}

int ProcessorCount()
{
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

THeapTotals HeapTotals()
{
    const struct mallinfo2 mi = mallinfo2();
    THeapTotals t;
    t.arenaBytes = mi.arena;
    t.inUseBytes = mi.uordblks;
    t.freeBytes = mi.fordblks;
    // Blocks that malloc maps individually are counted here and not in arena.
    t.mappedBytes = mi.hblkhd;
    return t;
}

quint64 TickMs()
{
    // The steady clock does not follow changes to the system time; its starting point is
    // arbitrary, so only differences between readings mean anything.
    return quint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
}

} // namespace ProcInfo
