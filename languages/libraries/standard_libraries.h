// The standard libraries of the script engine, registered once per process.
#pragma once

// Lists, in this order, the system library "General" (every scripter loads it), the
// pseudo-library "_DLL_" and the math library "Math" (both loaded by name). Calling it again
// changes nothing. Call it before the first scripter is created.
void wsRegisterStandardLibraries();
