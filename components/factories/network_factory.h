#pragma once
// TQvNetworkFactory: the procs behind the network and service creation methods of the script
// form and the members of the service classes. Their bodies live with the services, which fill
// this table at start-up (SetProc); a proc whose entry is empty raises EInvalidOperation
// "<script name>: <class> is not available yet" (a creation method after checking its form
// and, where it takes one, its parent argument, so nothing is created).

#include <QString>
#include <functional>

class TwsVirtualMachine;

class TQvNetworkFactory {
public:
  TQvNetworkFactory() = delete;

  using TProc = std::function<void(TwsVirtualMachine* m)>;
  enum class TProcId {
#define QV_NETWORK_PROC(Proc, Script, Class, Kind) Proc,
#include "components/factories/network_procs.h"
#undef QV_NETWORK_PROC
    Count
  };

  // Fills (or, with an empty function, empties) an entry.
  static void SetProc(TProcId id, TProc proc);
  static bool HasProc(TProcId id);
  // The entry's proc name, script name and class.
  static QString ProcName(TProcId id);
  static QString ScriptName(TProcId id);
  static QString ScriptClass(TProcId id);
  // Empties every entry (program end, tests).
  static void ClearProcs();

#define QV_NETWORK_PROC(Proc, Script, Class, Kind) static void Proc(TwsVirtualMachine* m);
#include "components/factories/network_procs.h"
#undef QV_NETWORK_PROC
};
