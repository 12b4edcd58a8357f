#include "services/legacy/data_services.h"

#include "scriptapi/script_registry.h"
#include "services/crypto/crypto_registry.h"
#include "services/json/legacy_json.h"

void QvInitDataServices() {
  TQvScriptRegistry::SetStepBody(5, [](TwsCustomScripter& s) { RegisterLegacyJSONClasses(s); });
  TQvScriptRegistry::SetStepBody(6, [](TwsCustomScripter& s) { TQvLegacyCryptoRegistry::RegisterTo(s); });
}
