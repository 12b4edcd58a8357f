// Start-up registration of the standard libraries.
#include "languages/libraries/standard_libraries.h"

#include "engine/debug/in_process.h"
#include "engine/scripter/dll_library.h"
#include "engine/scripter/library.h"
#include "languages/libraries/math_library.h"
#include "languages/libraries/system_library.h"

#include <mutex>

void wsRegisterStandardLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterScripterLibrary(&TwsSystemLibrary::Class(), false);
    RegisterScripterLibrary(&wsDLLLibraryClass(), true);
    RegisterScripterLibrary(&TwsMathLibrary::Class(), true);
    // One random sequence for the process: the math library draws from the system library's.
    wsSetMathRandomSource(&wsSystemRandom32);
    // Interpret and the scripter's InProcessExecute run text through the debug units.
    wsInstallInProcessExecution();
  });
}
