#include "services/network/factory/init_services.h"

#include "platform/typeinfo/classinfo.h"
#include "services/mqtt/mqtt_channel.h"
#include "services/mqtt/mqtt_client.h"
#include "services/network/ai_engine.h"
#include "services/network/factory/network_factory.h"
#include "services/network/merkato_services.h"
#include "services/network/qvhttp.h"
#include "services/network/remote_service.h"
#include "services/network/rest.h"

void QvInitServices() {
  // Naming each class links its description in and registers it for form texts (the
  // streaming step finds the classes it lists through this registry). No object is made.
  for (const TClassInfo* cls : {TIdHTTP::StaticClass(), TQvHttp::StaticClass(), TQVRest::StaticClass(),
                                TqvMQTTClient::StaticClass(), TqvMQTT::StaticClass(), TqvMerkatoServices::StaticClass(),
                                TqvOpenAIEngine::StaticClass(), TqvRemoteService::StaticClass()})
    RegisterClass(cls);
  // The data and device services start here as well:
  // QvInitDataServices();
}

void QvRegisterServices(TwsCustomScripter& scripter) {
  // The network entries of the component library's registration (step 15). The step is not
  // built yet; once it is, it calls this in place of the host.
  TQvNetworkServices::RegisterTo(scripter);
}
