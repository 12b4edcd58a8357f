#pragma once
// Facts about processes and the machine, read from /proc and the C library.

#include <QtGlobal>

#include <sys/types.h>

namespace ProcInfo {

// Private memory (resident pages not shared with other processes) in bytes; 0 when it cannot be
// read. pid 0 means this process.
quint64 PrivateMemoryBytes(pid_t pid = 0);
// Private memory in MB (bytes / 1048576); 0 when it cannot be read.
double PrivateMemoryMB(pid_t pid = 0);

// Resident memory (the whole working set, shared pages included) in bytes; 0 when it cannot be read.
quint64 WorkingSetBytes(pid_t pid = 0);

struct TProcessTimes {
    quint64 userMs = 0;
    quint64 kernelMs = 0;
};
// User and kernel processor time of a process (pid 0: this process); false when it cannot be read.
bool ProcessTimes(pid_t pid, TProcessTimes& times);

// Number of processors online (at least 1).
int ProcessorCount();

struct THeapTotals {
    quint64 arenaBytes = 0;    // bytes obtained from the system for the main heap
    quint64 inUseBytes = 0;    // bytes in allocated blocks
    quint64 freeBytes = 0;     // bytes in free blocks
    quint64 mappedBytes = 0;   // bytes in blocks mapped on their own
};
// Totals of the C heap (mallinfo2).
THeapTotals HeapTotals();

// A monotonic millisecond counter (not the time of day).
quint64 TickMs();

} // namespace ProcInfo
