#include "services/legacy/data_services.h"

#include "components/legacy/string_list_object.h"
#include "platform/typeinfo/classinfo.h"
#include "services/data/jsonquery/json_query.h"
#include "scriptapi/script_registry.h"
#include "services/legacy/component_setup.h"
#include "services/legacy/core/legacy_unit.h"
#include "services/crypto/crypto_registry.h"
#include "services/data/data_access.h"
#include "services/data/legacy_data_access_registry.h"
#include "services/json/legacy_json.h"
#include "services/legacy/field_panel.h"
#include "services/legacy/form_template_registration.h"
#include "services/legacy/image_chooser_member.h"
#include "scriptapi/system_globals.h"
#include "services/legacy/jsonquery_registration.h"
#include "services/legacy/sensors_registration.h"

void QvInitDataServices() {
  // The legacy core classes the system step looks up by name.
  RegisterClass(TqvUnit::StaticClass());
  TQvSystemGlobals::AddMemberProvider(&QvAddImageChooserMember);
  // A query's JSON lines are the scripts' string lists, so `Q.JSON.Text` works.
  TQvJsonQuery::SetJsonLinesFactory([]() -> TPersistent* { return new TStringListObject; });
  TQvScriptRegistry::SetStepBody(5, [](TwsCustomScripter& s) { RegisterLegacyJSONClasses(s); });
  TQvScriptRegistry::SetStepBody(6, [](TwsCustomScripter& s) { TQvLegacyCryptoRegistry::RegisterTo(s); });
  TQvScriptRegistry::SetStepBody(7, [](TwsCustomScripter& s) {
    TQvLegacySensorsRegistry::RegisterTo(s);
    // Before the system step (11) registers qvComponent's class, which keeps this member.
    QvDefineComponentSetupMethod(s);
  });
  // Step 9: the data-access registry; the form-template types, the JSON dataset and the
  // field-panel routines are its parts 1, 5, 6, 9, 11 and 12.
  QvInitDataAccess();
  TQvLegacyDataAccessRegistry::SetStepBody(1, [](TwsCustomScripter& s) { QvRegisterOpenFormParams(s); });
  TQvLegacyDataAccessRegistry::SetStepBody(5, [](TwsCustomScripter& s) { QvRegisterJsonQueryScriptClass(s); });
  TQvLegacyDataAccessRegistry::SetStepBody(6, [](TwsCustomScripter& s) { QvRegisterSelectedInfoClass(s); });
  TQvLegacyDataAccessRegistry::SetStepBody(9, [](TwsCustomScripter& s) { QvRegisterFieldPanelRoutines(s); });
  TQvLegacyDataAccessRegistry::SetStepBody(11, [](TwsCustomScripter& s) { QvRegisterFormTemplateConstants(s); });
  TQvLegacyDataAccessRegistry::SetStepBody(12, [](TwsCustomScripter& s) { QvRegisterTemplateValuesObject(s); });
}
