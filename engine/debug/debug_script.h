// Debug units: a small unit compiled as if its main block were the routine where a machine
// stands paused, so that the routine's arguments, locals and pending stack values and the
// unit's globals are visible to it, and run on that machine's own stack with the machine's
// state saved and restored around it.
#pragma once

#include "platform/rtl/variant.h"

#include <QString>

class TwsScript;
class TwsVirtualMachine;

// The variable a watch's debug unit assigns its expression to.
inline constexpr char kDebugWatchVariable[] = "_TwsDebugWatch_expression_";

// Compiles `debugUnit` in the scope of the routine `machine` is running. False, with nothing
// compiled, when the machine is inside no routine; compile errors are raised.
bool wsCompileDebugScript(TwsScript& debugUnit, TwsVirtualMachine& machine);

// Runs the compiled `debugUnit` on `machine` without debug checks, pauses or hooks and gives
// every register and the touched stack slot back afterwards, also after a failure. When
// `result` is given, it receives the value of the watch variable; false when the unit has no
// such variable. A unit that was never compiled raises "Debugger script not compiled".
bool wsRunDebugScript(TwsScript& debugUnit, TwsVirtualMachine& machine, Variant* result);
