// The routine families' plug-in points for the registration and the start-up of the script
// API.
#include "scriptapi/registry/plugins.h"

#include "components/legacy/legacy_compatibility.h"
#include "components/legacy/open_form_params.h"
#include "components/legacy/stream_objects.h"
#include "components/legacy/string_list_object.h"
#include "components/legacy/typed_arrays.h"
#include "components/pro/pro_settings.h"
#include "platform/typeinfo/classinfo.h"
#include "scriptapi/registry/member_catalog.h"
#include "scriptapi/routines/colours.h"
#include "scriptapi/routines/delayed_calls.h"
#include "scriptapi/routines/member_support.h"
#include "scriptapi/routines/scrambler.h"

void QvAddRoutineMembers(TQvMemberCatalog& catalog) {
  // Each pair of name and value becomes one script constant in the same catalog the families add
  // their members to.
  for (const auto& [name, value] : QvColourConstants()) catalog.AddConstant(name, value);
  QvAddUtilityMembers(catalog);
  QvAddFlowMembers(catalog);
  QvAddLegacyMembers(catalog);
  QvAddCloudMembers(catalog);
}

void QvRegisterLegacyCompatibility(TwsCustomScripter& scripter) { TQvLegacyCompatibility::RegisterTo(scripter); }

// Must run before a form text or a lookup by name needs one of these classes.
void QvInitRoutines() {
  // The classes form texts and by-name lookups find; no class registers itself.
  RegisterClasses({TStringsObject::StaticClass(), TStringListObject::StaticClass(), TQvStringList::StaticClass(),
                   TOpenFormParams::StaticClass(), TQvProSettings::StaticClass(),
                   TQvProButtonSettings::StaticClass(), TQvProListViewSettings::StaticClass(),
                   TQvTextSettings::StaticClass(), TQvFontSettings::StaticClass()});
  QvRegisterStreamObjectClasses();
  // The array classes come from a table, so a class added there is registered without a change
  // here.
  for (const TQvTypedArrayClass& c : QvTypedArrayClasses()) RegisterClass(c.Class);
  // Until this runs the built-in phrase is in use, so texts scrambled before and after it can
  // differ when the environment sets another.
  QvLoadScramblerPassPhrase();
}

// Stops the delayed calls; class registrations and the pass phrase stay as QvInitRoutines left
// them.
void QvShutdownRoutines() { QvStopDelayedCalls(); }
