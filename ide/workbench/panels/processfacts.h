#pragma once
// What the Session panel reads about processes, behind a seam so that tests can feed it figures.
// The default reads /proc through ProcInfo. A process handle is a process id here; 0 or less is
// no process or the all-ones pseudo-handle.

#include <QtGlobal>

#include <memory>

using TIDEProcessHandle = qint64;

class TIDEProcessFacts {
public:
  virtual ~TIDEProcessFacts() = default;
  // The whole working set of the process in bytes; 0 when it cannot be read.
  virtual quint64 WorkingSetBytes(TIDEProcessHandle AProcess) = 0;
  // Kernel and user processor time in 100-nanosecond units; false when they cannot be read.
  virtual bool ProcessTimes(TIDEProcessHandle AProcess, quint64& AKernel, quint64& AUser) = 0;
  // A monotonic millisecond tick.
  virtual quint64 TickMs() = 0;
  // Processors online, at least 1.
  virtual int ProcessorCount() = 0;
  // The IDE's own private memory and its heap in use, in MB.
  virtual double OwnMemoryMB() = 0;
  virtual double OwnHeapMB() = 0;
};

// The facts of this machine.
std::unique_ptr<TIDEProcessFacts> CreateSystemProcessFacts();
