#pragma once
// Memory figures of the session's log lines.

#include <QString>

namespace Qv {

// Private memory of this process in MiB; 0 when it cannot be read.
double ProcessMemoryMB();
// Bytes in allocated blocks of the C heap (small and mapped) in MiB.
double HeapMemoryMB();
// The name of the heap the figure above counts.
QString HeapLabel();
// "Bellek: %.1f MB (%s: %.1f MB)".
QString MemoryLine();

} // namespace Qv
