/*
 * Hands three callbacks to the script registries: one registers the legacy classes, one adds
 * global members, one resets the local databases.
 */
#include "services/data/data_access.h"

#include "scriptapi/script_registry.h"
#include "scriptapi/system_globals.h"
#include "services/data/legacy_data_access_registry.h"
#include "services/data/local_databases.h"

void QvInitDataAccess() {
  TQvScriptRegistry::SetStepBody(9, [](TwsCustomScripter& s) { TQvLegacyDataAccessRegistry::RegisterTo(s); });
  TQvSystemGlobals::AddMemberProvider(&QvLocalDatabases::AddMembers);
  TQvSystemGlobals::AddResetHandler(&QvLocalDatabases::Reset);
}
