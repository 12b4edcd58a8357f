/*
 * Starts and stops the script API, with the routine plug-ins taking part only when
 * QV_HAVE_ROUTINE_PLUGINS is defined. The link table is installed last, after the objects and
 * classes have been set up.
 */
#include "scriptapi/script_api.h"

#include "platform/ui/uiclasses.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/legacy/legacy_services.h"
#include "scriptapi/registry/plugins.h"
#include "scriptapi/script_registry.h"
#include "scriptapi/system_globals.h"
#include "services/legacy/forms/form_templates.h"

void QvInitScriptApi() {
  TQvSystemGlobals::Initialize();
  QvCreateSelectedInfo();
  QvCreateLegacyConsole();
  RegisterUiClasses();
#ifdef QV_HAVE_ROUTINE_PLUGINS
  QvInitRoutines();
#endif
  // Sets the once-only flag as well, so registration step 2 is skipped for scripters registered
  // later.
  TQvScriptRegistry::RegisterStreamingClasses();
  QvInstallScriptApiLink();
}

void QvShutdownScriptApi() {
#ifdef QV_HAVE_ROUTINE_PLUGINS
  QvShutdownRoutines();
#endif
  TQvSystemGlobals::Finalize();
  QvFreeSelectedInfo();
  QvFreeLegacyConsole();
  QvResetBridgeHooks();
  TQuorvelRttiBridge::FreeSharedNotifier();
}
