// The handler of the methods that stand for a script's external routines: it converts the
// script arguments by the declared parameter types, calls the native routine and writes
// by-reference arguments back.
#pragma once

class TwsRoutineInfo;
class TwsVirtualMachine;

// Calls `routine` (an external routine whose unit's scripter allows native calls) with the
// arguments of `machine`; the function result becomes the machine's output value.
void ExternalRoutineHandler(TwsRoutineInfo* routine, TwsVirtualMachine* machine);
