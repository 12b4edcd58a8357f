/*
 * Expands the list in network_procs.h twice: once into constant rows and once into the public
 * entry points, which pass their id to Dispatch. Dispatch checks form and parent as the row's kind
 * asks, then runs the function that SetProc stored under the same id.
 */
#include "components/factories/network_factory.h"

#include "components/factories/creation_protocol.h"

#include <array>

namespace {

// C1 has form and parent argument checked, C0 the form alone, M neither.
enum TKind { C1, C0, M };

struct TRow {
  const char* Proc;
  const char* Script;
  const char* Class;
  TKind Kind;
};

constexpr TRow kRows[] = {
#define QV_NETWORK_PROC(Proc, Script, Class, Kind) {#Proc, Script, Class, Kind},
#include "components/factories/network_procs.h"
#undef QV_NETWORK_PROC
};

constexpr size_t kCount = size_t(TQvNetworkFactory::TProcId::Count);
static_assert(std::size(kRows) == kCount);

// Built on first use, so a SetProc made during another file's static initialisation already finds
// the table.
std::array<TQvNetworkFactory::TProc, kCount>& Table() {
  static std::array<TQvNetworkFactory::TProc, kCount> table;
  return table;
}

void Dispatch(TQvNetworkFactory::TProcId id, TwsVirtualMachine* m) {
  const TRow& row = kRows[size_t(id)];
  if (row.Kind != M) {
    TQvCreation::FormOwner(m);
    if (row.Kind == C1) TQvCreation::ParentArgument(m, 0);
  }
  // A copy, so a proc that replaces or clears its own entry keeps running on a live function.
  const TQvNetworkFactory::TProc proc = Table()[size_t(id)];
  if (!proc) TQvCreation::RaiseNotAvailable(row.Script, QLatin1String(row.Class));
  proc(m);
}

} // namespace

void TQvNetworkFactory::SetProc(TProcId id, TProc proc) {
  // An id outside the table, such as Count, is ignored.
  if (size_t(id) < kCount) Table()[size_t(id)] = std::move(proc);
}

bool TQvNetworkFactory::HasProc(TProcId id) { return size_t(id) < kCount && bool(Table()[size_t(id)]); }

QString TQvNetworkFactory::ProcName(TProcId id) { return size_t(id) < kCount ? QLatin1String(kRows[size_t(id)].Proc) : QString(); }
QString TQvNetworkFactory::ScriptName(TProcId id) {
  return size_t(id) < kCount ? QLatin1String(kRows[size_t(id)].Script) : QString();
}
QString TQvNetworkFactory::ScriptClass(TProcId id) {
  return size_t(id) < kCount ? QLatin1String(kRows[size_t(id)].Class) : QString();
}

void TQvNetworkFactory::ClearProcs() {
  for (TProc& p : Table()) p = nullptr;
}

#define QV_NETWORK_PROC(Proc, Script, Class, Kind) \
  void TQvNetworkFactory::Proc(TwsVirtualMachine* m) { Dispatch(TProcId::Proc, m); }
#include "components/factories/network_procs.h"
#undef QV_NETWORK_PROC
