/*
 * Answers the process questions by calling ProcInfo and the runtime's memory counters, turning
 * handles into process ids and milliseconds into 100-nanosecond units.
 */
#include "ide/workbench/panels/processfacts.h"

#include "platform/os/procinfo.h"
#include "runtime/core/memory_info.h"

namespace {

// Milliseconds in 100-nanosecond units.
constexpr quint64 kTicksPerMs = 10000;

class TSystemProcessFacts final : public TIDEProcessFacts {
public:
  quint64 WorkingSetBytes(TIDEProcessHandle AProcess) override
  {
    // Zero and negative handles never reach ProcInfo.
    return AProcess > 0 ? ProcInfo::WorkingSetBytes(pid_t(AProcess)) : 0;
  }
  bool ProcessTimes(TIDEProcessHandle AProcess, quint64& AKernel, quint64& AUser) override
  {
    ProcInfo::TProcessTimes times;
    if (AProcess <= 0 || !ProcInfo::ProcessTimes(pid_t(AProcess), times))
      return false;
    // 1500 ms becomes 15,000,000 units. On failure the caller's variables are left unchanged.
    AKernel = times.kernelMs * kTicksPerMs;
    AUser = times.userMs * kTicksPerMs;
    return true;
  }
  quint64 TickMs() override { return ProcInfo::TickMs(); }
  // A count below 1 becomes 1, so callers can divide by it.
  int ProcessorCount() override { return qMax(1, ProcInfo::ProcessorCount()); }
  double OwnMemoryMB() override { return Qv::ProcessMemoryMB(); }
  double OwnHeapMB() override { return Qv::HeapMemoryMB(); }
};

} // namespace

std::unique_ptr<TIDEProcessFacts> CreateSystemProcessFacts() { return std::make_unique<TSystemProcessFacts>(); }
