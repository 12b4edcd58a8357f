/*
 * Formats process and C heap memory for log lines, reading fresh figures on each call.
 */
#include "runtime/core/memory_info.h"

#include "platform/os/procinfo.h"

namespace Qv {

double ProcessMemoryMB() { return ProcInfo::PrivateMemoryMB(); }

double HeapMemoryMB() {
  const ProcInfo::THeapTotals t = ProcInfo::HeapTotals();
  // 1048576 is 1024 * 1024, so 3145728 bytes give 3.0.
  return double(t.inUseBytes + t.mappedBytes) / 1048576.0;
}

QString HeapLabel() { return QStringLiteral("glibc heap"); }

QString MemoryLine() {
  return QStringLiteral("Bellek: %1 MB (%2: %3 MB)")
      .arg(ProcessMemoryMB(), 0, 'f', 1)
      .arg(HeapLabel())
      .arg(HeapMemoryMB(), 0, 'f', 1);
}

} // namespace Qv
