// In-process execution: a piece of script text compiled as a temporary debug unit in the
// frame of the routine a machine is running, and run on that machine's own stack (the
// library routine Interpret and the scripter's InProcessExecute use it).
#pragma once

#include <QString>

class TwsVirtualMachine;

// Compiles and runs `text` in the context of the routine `machine` is running, in the language
// of that routine's unit; the temporary unit is freed in every case. Not running:
// EwsInternalError "Script is not running for debug". Compile and run-time errors of the text
// propagate.
void wsInProcessExecute(TwsVirtualMachine& machine, const QString& text);

// Makes the scripter's InProcessExecute use wsInProcessExecute (once per process is enough).
void wsInstallInProcessExecution();
