/*
 * Connects script calls on network objects to the C++ methods that carry them out.
 * QvFillNetworkProcs stores one procedure per id in TQvNetworkFactory's table: creation procedures
 * come from TQvNetworkServices, and member procedures are small lambdas wrapped by Returning or
 * Calling. When a script calls a member, the wrapper finds the call's object, checks its class and
 * passes it with the machine to the lambda, which reads the arguments by position. The table has
 * to be filled before scripts use these members.
 */
#include "services/network/factory/member_procs.h"

#include "components/factories/member_calls.h"
#include "components/factories/network_factory.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "services/mqtt/mqtt_channel.h"
#include "services/mqtt/mqtt_client.h"
#include "services/network/ai_engine.h"
#include "services/network/browser/qvwebbrowser.h"
#include "services/network/factory/network_factory.h"
#include "services/network/merkato_services.h"
#include "services/network/qvhttp.h"
#include "services/network/remote_service.h"
#include "services/network/rest.h"

namespace {

using B = TQuorvelRttiBridge;
using M = TwsVirtualMachine;
using Id = TQvNetworkFactory::TProcId;

// The call's own object, typed; null when the call is not on an object of that class.
template <class T>
T* Self(M* m) {
  // A missing object gives null as well, so the wrappers need just one test for both cases.
  return dynamic_cast<T*>(B::CurrentTObject(m));
}

// Positions count from zero and leave out the object itself: in Publish, 0 is the first argument
// written in the script.
QString Str(M* m, int i) { return B::InputString(m, i); }
// Goes through the argument's variant, so the conversion rules are those of VarToInt.
int Int(M* m, int i) { return VarToInt(qvfactory::Arg(m, i)); }

// A member with a result: the method's value; without one: only the call.
template <class T, class F>
TQvNetworkFactory::TProc Returning(F call) {
  // The callable is captured by value because the procedure is stored in the table and outlives
  // this function. Its result must convert to Variant. On an object of another class the method is
  // not called and no result is set.
  return [call](M* m) {
    if (T* self = Self<T>(m)) m->ReturnOutputArg(Variant(call(self, m)));
  };
}
// For methods without a result. Using it for a method that returns something would compile but
// drop the value, so such members go through Returning.
template <class T, class F>
TQvNetworkFactory::TProc Calling(F call) {
  return [call](M* m) {
    // Arguments are read inside the callable, so on an object of the wrong class they are not read
    // at all.
    if (T* self = Self<T>(m)) call(self, m);
  };
}

// The script's own constructor call, so there is no existing object to look up and no Self check.
void CreateMerkatoServices(M* m) {
  // Created with a null owner: no form frees it. The form's method NewMerkatoServicesProc differs
  // here, as it passes the form as owner.
  m->ReturnOutputArg(HostObjectToVar(new TqvMerkatoServices(nullptr)));
}

}  // namespace

// A new member needs its id in TProcId and a line here with the matching wrapper. The lambda's
// argument positions must agree with the order in which the script passes them. Entries do not
// depend on each other, so their order is free.
void QvFillNetworkProcs() {
  // Takes the procedure by value and moves it on, which lets plain function pointers and wrapped
  // lambdas go through the same call.
  auto set = [](Id id, TQvNetworkFactory::TProc proc) { TQvNetworkFactory::SetProc(id, std::move(proc)); };
  using S = TQvNetworkServices;
  // The creation methods of the script form.
  set(Id::AddNewHttpProc, &S::AddNewHttpProc);
  set(Id::NewRestProc, &S::NewRestProc);
  set(Id::AddNewMqttClientProc, &S::AddNewMqttClientProc);
  set(Id::NewMQTTProc, &S::NewMQTTProc);
  set(Id::NewRemoteServiceProc, &S::NewRemoteServiceProc);
  set(Id::NewMerkatoServicesProc, &S::NewMerkatoServicesProc);
  set(Id::NewOpenAIEngineProc, &S::NewOpenAIEngineProc);
  set(Id::AddNewMQTTConnectionProc, &S::AddNewMQTTConnectionProc);
  set(Id::AddNewWebBrowserProc, &S::AddNewWebBrowserProc);

  // TQvWebBrowser
  set(Id::WebBrowserNavigateProc,
      Calling<TQvWebBrowser>([](TQvWebBrowser* b, M* m) { b->ScriptNavigate(Str(m, 0)); }));

  // TQvHttp
  set(Id::HttpGetRequestProc, Returning<TQvHttp>([](TQvHttp* h, M* m) { return h->GetRequest(Str(m, 0)); }));
  set(Id::HttpPostRequestProc,
      Returning<TQvHttp>([](TQvHttp* h, M* m) { return h->PostRequest(Str(m, 0), Str(m, 1)); }));

  // TQVRest
  set(Id::RestAddHeaderProc, Calling<TQVRest>([](TQVRest* r, M* m) { r->AddHeader(Str(m, 0), Str(m, 1)); }));
  set(Id::RestAddQueryProc, Calling<TQVRest>([](TQVRest* r, M* m) { r->AddQuery(Str(m, 0), Str(m, 1)); }));
  set(Id::RestAddBodyProc, Calling<TQVRest>([](TQVRest* r, M* m) { r->AddBody(Str(m, 0), Str(m, 1)); }));
  set(Id::RestExecuteProc, Calling<TQVRest>([](TQVRest* r, M*) { r->Execute(); }));
  set(Id::RestExecuteAsyncProc, Calling<TQVRest>([](TQVRest* r, M*) { r->ExecuteAsync(); }));

  // TqvMQTTClient
  using C = TqvMQTTClient;
  set(Id::MqttConnectProc, Calling<C>([](C* c, M*) { c->Connect(); }));
  set(Id::MqttDisconnectProc, Calling<C>([](C* c, M*) { c->Disconnect(); }));
  set(Id::MqttSubscribeProc, Calling<C>([](C* c, M* m) { c->Subscribe(Str(m, 0), Int(m, 1)); }));
  set(Id::MqttUnsubscribeProc, Calling<C>([](C* c, M* m) { c->Unsubscribe(Str(m, 0)); }));
  set(Id::MqttPublishProc, Calling<C>([](C* c, M* m) { c->Publish(Str(m, 0), Str(m, 1), Int(m, 2)); }));
  set(Id::MqttSendProc, Calling<C>([](C* c, M* m) {
        // The second and third arguments are optional, so the count is taken first and a position
        // beyond it is not read. One argument gives Send(text, 0, false); two arguments with 1 as
        // the second give Send(text, 1, false).
        const int n = qvfactory::ArgCount(m);
        c->Send(Str(m, 0), n > 1 ? Int(m, 1) : 0, n > 2 && VarToBool(qvfactory::Arg(m, 2)));
      }));

  // TqvMQTT (the project channel)
  using P = TqvMQTT;
  set(Id::OldMqttConnectProc, Calling<P>([](P* p, M*) { p->Connect(); }));
  set(Id::OldMqttDisconnectProc, Calling<P>([](P* p, M*) { p->Disconnect(); }));
  set(Id::OldMqttPublishProc, Calling<P>([](P* p, M* m) { p->Publish(Str(m, 0), Str(m, 1)); }));
  set(Id::OldMqttSendProc, Calling<P>([](P* p, M* m) { p->Send(Str(m, 0)); }));

  // TqvRemoteService
  using R = TqvRemoteService;
  set(Id::RemoteServiceConnectProc, Calling<R>([](R* r, M*) { r->Connect(); }));
  set(Id::RemoteServiceRemoteExecProc, Calling<R>([](R* r, M* m) { r->RemoteExec(Str(m, 0), Str(m, 1)); }));
  set(Id::RemoteServiceQueryProc, Returning<R>([](R* r, M* m) { return r->Query(Str(m, 0)); }));
  set(Id::RemoteServiceExecProcProc, Returning<R>([](R* r, M* m) { return r->ExecProc(Str(m, 0), Str(m, 1)); }));
  set(Id::RemoteServiceRefreshSessionProc, Calling<R>([](R* r, M*) { r->RefreshSession(); }));
  set(Id::RemoteServiceHealthProc, Returning<R>([](R* r, M*) { return r->Health(); }));

  // TqvMerkatoServices
  using K = TqvMerkatoServices;
  set(Id::MerkatoServicesCreateProc, &CreateMerkatoServices);
  set(Id::MerkatoServicesDoOperationProc, Returning<K>([](K* k, M* m) { return k->DoOperation(Str(m, 0)); }));
  set(Id::MerkatoServicesDoOperationThreadProc,
      Calling<K>([](K* k, M* m) { k->DoOperationThread(Str(m, 0), Str(m, 1), Str(m, 2)); }));

  // TqvOpenAIEngine
  using A = TqvOpenAIEngine;
  set(Id::OpenAISetTokenProc, Calling<A>([](A* a, M* m) { a->SetToken(Str(m, 0)); }));
  set(Id::OpenAISetTemperatureProc,
      Calling<A>([](A* a, M* m) { a->SetTemperature(float(VarToDouble(qvfactory::Arg(m, 0)))); }));
  set(Id::OpenAISetModelProc, Calling<A>([](A* a, M* m) { a->SetModel(Str(m, 0)); }));
  set(Id::OpenAISendAIMessageProc, Calling<A>([](A* a, M* m) { a->SendAIMessage(Str(m, 0)); }));
}
