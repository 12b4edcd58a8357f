#include "services/network/factory/init_services.h"

#include "platform/typeinfo/classinfo.h"
#include "services/mqtt/mqtt_channel.h"
#include "services/mqtt/mqtt_client.h"
#include "services/network/ai_engine.h"
#include "services/network/browser/qvwebbrowser.h"
#include "services/network/factory/inapp_browser.h"
#include "services/network/factory/member_procs.h"
#include "services/network/factory/stream_members.h"
#include "services/network/factory/network_factory.h"
#include "services/network/merkato_services.h"
#include "services/network/qvhttp.h"
#include "services/network/remote_service.h"
#include "services/network/rest.h"
#include "scriptapi/registry/component_library.h"
#include "scriptapi/script_registry.h"
#include "scriptapi/system_globals.h"
#include "services/legacy/data_services.h"

void QvInitServices() {
  // Naming each class links its description in and registers it for form texts (the
  // streaming step finds the classes it lists through this registry). No object is made.
  for (const TClassInfo* cls : {TIdHTTP::StaticClass(), TQvHttp::StaticClass(), TQVRest::StaticClass(),
                                TqvMQTTClient::StaticClass(), TqvMQTT::StaticClass(), TqvMerkatoServices::StaticClass(),
                                TqvOpenAIEngine::StaticClass(), TqvRemoteService::StaticClass(),
                                TQvWebBrowser::StaticClass(), TJSONValue::StaticClass(), TJSONObject::StaticClass(),
                                TJSONArray::StaticClass()})
    RegisterClass(cls);
  // The REST object's streams and line list are script objects.
  QvUseScriptStreamsForRest();
  // The bodies of the form's creation methods and of the classes' members.
  QvFillNetworkProcs();
  // Step 15 also defines what the component library leaves out (the HTTP object's base class),
  // so every scripter a host registers has it.
  TQvScriptRegistry::SetStepBody(15, [](TwsCustomScripter& s) {
    RegisterComponentLibrary(s);
    TQvNetworkServices::RegisterTo(s);
  });
  // Step 17 (the global objects) with the in-app browser's Open and Close.
  TQvScriptRegistry::SetStepBody(17, [](TwsCustomScripter& s) {
    TQvSystemGlobals::RegisterTo(s);
    TQvInAppBrowserService::RegisterTo(s);
  });
  // The data, JSON, crypto, device and legacy service objects: their registration steps.
  QvInitDataServices();
}
