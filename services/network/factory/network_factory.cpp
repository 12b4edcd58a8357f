/*
 * Creates network components and the web browser for scripts and hands them back as script values.
 * A creation procedure takes the form from the call's object, reads its arguments by position,
 * constructs the component, names it, announces it through GComponentCreatedHook and returns it.
 * Finish holds the shared last steps; the browser repeats them itself because its parent is set in
 * between. RegisterTo adds script definitions that the component library does not supply.
 */
#include "services/network/factory/network_factory.h"

#include "services/network/factory/stream_members.h"

#include "components/factories/creation_protocol.h"
#include "engine/registry/classes.h"
#include "engine/scripter/scripter.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/form.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/registry/member_catalog.h"
#include "scriptapi/system_globals.h"
#include "services/mqtt/mqtt_channel.h"
#include "services/mqtt/mqtt_client.h"
#include "services/network/ai_engine.h"
#include "services/network/browser/qvwebbrowser.h"
#include "services/network/merkato_services.h"
#include "services/network/qvhttp.h"
#include "services/network/remote_service.h"
#include "services/network/rest.h"

namespace {

using B = TQuorvelRttiBridge;
using M = TwsVirtualMachine;

// Null when the call's object is not a component; what is created then gets a null owner.
TComponent* FormOf(M* m) { return dynamic_cast<TComponent*>(B::CurrentTObject(m)); }

template <class T>
void Finish(M* m, T* object, const QString& name) {
  // If naming throws, the new object is deleted and the error passed on, so a failed call leaves
  // no unnamed component on the form and the hook does not see it.
  try {
    B::SetComponentName(object, name);
  } catch (...) {
    delete object;
    throw;
  }
  // Runs after naming, so hook code can rely on the component's name.
  GComponentCreatedHook.Invoke(object);
  m->ReturnOutputArg(HostObjectToVar(object));
}

template <class T>
void CreateOwned(M* m, int nameIndex) {
  // Form and name are read before the object exists; an error while reading them leaves nothing to
  // clean up.
  TComponent* form = FormOf(m);
  const QString name = B::InputString(m, nameIndex);
  Finish(m, new T(form), name);
}

}  // namespace

// Replaces each character other than ASCII letters, digits and underscores by one underscore:
// "{1a-2B}" becomes "MQTT__1a_2B_". Ids that differ just in such characters get the same name, and
// an empty id gives "MQTT_".
QString QvMqttComponentName(const QString& clientGuid) {
  QString out = QStringLiteral("MQTT_");
  for (QChar c : clientGuid) {
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    out += ok ? c : u'_';
  }
  return out;
}

void TQvNetworkServices::AddNewWebBrowserProc(M* m) {
  TComponent* form = FormOf(m);
  TComponent* parent = TQvCreation::ParentArgument(m, 0);
  const QString name = B::InputString(m, 1);
  auto* browser = new TQvWebBrowser(form);
  try {
    B::SetComponentName(browser, name);
  } catch (...) {
    delete browser;
    throw;
  }
  // Done after naming has succeeded and before the hook, so a browser that fails to get its name
  // is not placed and the hook sees it with its parent set.
  TQvCreation::SetParentIfFmx(browser, parent);
  GComponentCreatedHook.Invoke(browser);
  m->ReturnOutputArg(HostObjectToVar(browser));
}

void TQvNetworkServices::AddNewHttpProc(M* m) { CreateOwned<TQvHttp>(m, 1); }  // the first argument is not used

void TQvNetworkServices::NewRestProc(M* m) {
  const QString name = B::InputString(m, 0);
  // Constructed without the form, unlike the other components made here.
  Finish(m, new TQVRest(), name);
}

void TQvNetworkServices::AddNewMqttClientProc(M* m) { CreateOwned<TqvMQTTClient>(m, 1); }

// Takes project and user ids from the running project and the name from the second argument; the
// first is not read.
void TQvNetworkServices::AddNewMQTTConnectionProc(M* m) {
  TComponent* form = FormOf(m);
  const QString name = B::InputString(m, 1);
  Finish(m, new TqvMQTT(form, TQvSystemGlobals::CurrentProjectGuid(), TQvSystemGlobals::CurrentUserGuid()), name);
}

void TQvNetworkServices::NewMQTTProc(M* m) {
  TComponent* form = FormOf(m);
  const QString project = B::InputString(m, 0);
  const QString client = B::InputString(m, 1);
  // The script passes no name here, so it is derived from the client id.
  Finish(m, new TqvMQTT(form, project, client), QvMqttComponentName(client));
}

void TQvNetworkServices::NewRemoteServiceProc(M* m) {
  TComponent* form = FormOf(m);
  const QString name = B::InputString(m, 0);
  auto* service = new TqvRemoteService(form);
  // Set before Finish, so the hook already sees the service name, which is also the component's
  // name.
  service->RemoteServiceName = name;
  Finish(m, service, name);
}

// The name is the first argument here, at index 0; the HTTP and MQTT client calls have it at index
// 1.
void TQvNetworkServices::NewMerkatoServicesProc(M* m) { CreateOwned<TqvMerkatoServices>(m, 0); }

void TQvNetworkServices::NewOpenAIEngineProc(M* m) { CreateOwned<TqvOpenAIEngine>(m, 0); }

// Start-up runs this in step 15 right after the component library's registration, whose classes it
// adds to.
void TQvNetworkServices::RegisterTo(TwsCustomScripter& s) {
  // The component library's registration defines the network classes and the form's creation
  // methods; the HTTP object's base class is not among its classes.
  s.DefineClassByRTTI(TIdHTTP::StaticClass(), QString(), kDefaultVisibilityFilter, false, roInclude);
  // Members that take or hand out script streams.
  QvRegisterNetworkStreamMembers(s);
}
