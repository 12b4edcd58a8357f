/*
 * Installs two process-wide function pointers; calling it again just sets the same ones.
 */
#include "languages/native/native_calls.h"

#include "engine/scripter/dll_library.h"
#include "engine/vm/member_access.h"
#include "languages/native/automation.h"
#include "languages/native/external_routines.h"

void wsRegisterNativeCalls() {
  wsSetExternalCallHandler(&ExternalRoutineHandler);
  SetDispatchInvoke(&wsDispatchInvokeVariant);
}
