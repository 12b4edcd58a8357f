#include "services/legacy/data_services.h"

#include "scriptapi/script_registry.h"
#include "services/crypto/crypto_registry.h"
#include "services/data/data_access.h"
#include "services/data/legacy_data_access_registry.h"
#include "services/json/legacy_json.h"
#include "services/legacy/jsonquery_registration.h"

void QvInitDataServices() {
  TQvScriptRegistry::SetStepBody(5, [](TwsCustomScripter& s) { RegisterLegacyJSONClasses(s); });
  TQvScriptRegistry::SetStepBody(6, [](TwsCustomScripter& s) { TQvLegacyCryptoRegistry::RegisterTo(s); });
  // Step 9: the data-access registry, with the JSON dataset as its part 5.
  QvInitDataAccess();
  TQvLegacyDataAccessRegistry::SetStepBody(5, [](TwsCustomScripter& s) { QvRegisterJsonQueryScriptClass(s); });
}
