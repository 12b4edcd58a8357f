/*
 * Connects the script machine to the REST and MQTT objects where streams and string lists cross
 * over. A call from a script lands in a proc here, which finds its C++ object through Self, turns
 * the script arguments into C++ ones, calls the object's method and hands back any result as an
 * output argument. QvRegisterNetworkStreamMembers hangs these procs on classes the scripter
 * already has. QvUseScriptStreamsForRest makes the REST object build its streams and lists as
 * script objects, which the getters depend on. The received stream is the one value kept here, in
 * a list beside the channels.
 */
#include "services/network/factory/stream_members.h"

#include "components/legacy/stream_objects.h"
#include "components/legacy/string_list_object.h"
#include "engine/registry/classes.h"
#include "engine/scripter/scripter.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "platform/component/weakref.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/registry/member_catalog.h"
#include "services/mqtt/mqtt_channel.h"
#include "services/mqtt/mqtt_client.h"
#include "services/network/rest.h"

#include <vector>

namespace {

using B = TQuorvelRttiBridge;
using M = TwsVirtualMachine;

// Gives null when the current object is nil or of another class. The procs test for that and
// return without calling anything or setting a result.
template <class T>
T* Self(M* m) {
  return dynamic_cast<T*>(B::CurrentTObject(m));
}

// The script stream argument `index` (null for nil or an object that is no stream).
TStream* StreamArg(M* m, int index) {
  auto* s = dynamic_cast<TStreamObject*>(B::InputObject(m, index));
  return s ? &s->Stream() : nullptr;
}

// The cast goes sideways, from the stream to the TObject part of the same object, so it works only
// for a class that derives from both.
void ReturnStream(M* m, TStream* stream) {
  // The object's streams are script streams (QvUseScriptStreamsForRest); anything else is nil.
  m->ReturnOutputArg(HostObjectToVar(dynamic_cast<TObject*>(stream)));
}

// Reads an argument that a call may leave off. An index at or past the passed count gives the
// fallback, so the machine is not asked for an argument that was not passed.
bool ArgBool(M* m, int index, bool fallback) {
  return index < m->InputArgCount() ? m->GetInputArgAsBoolean(index) : fallback;
}
int ArgInt(M* m, int index, int fallback) {
  return index < m->InputArgCount() ? m->GetInputArgAsInteger(index) : fallback;
}

// ---- TQVRest ----
void RestStreamResponseGet(M* m) {
  if (auto* r = Self<TQVRest>(m)) ReturnStream(m, r->StreamResponse());
}
void RestStreamBodyGet(M* m) {
  if (auto* r = Self<TQVRest>(m)) ReturnStream(m, r->StreamBody());
}
void RestStreamBodySet(M* m) {
  // The bytes are copied: the script may free its stream at once. nil gives an empty body.
  if (auto* r = Self<TQVRest>(m)) r->SetStreamBody(StreamArg(m, 0));
}
void RestAddStreamBody(M* m) {
  if (auto* r = Self<TQVRest>(m)) r->AddStreamBody(StreamArg(m, 0), B::InputString(m, 1));
}

// The object's line list (a script string list, QvUseScriptStreamsForRest).
void ReturnList(M* m, TStringList* list) { m->ReturnOutputArg(HostObjectToVar(dynamic_cast<TObject*>(list))); }
// Serves both the ResponseHeaders property and the GetResponseHeaders method, so a change here
// alters both.
void RestResponseHeaders(M* m) {
  if (auto* r = Self<TQVRest>(m)) ReturnList(m, r->GetResponseHeaders());
}
void RestFormDataBodyGet(M* m) {
  if (auto* r = Self<TQVRest>(m)) ReturnList(m, r->FormDataBody());
}
void RestFormDataBodySet(M* m) {
  auto* r = Self<TQVRest>(m);
  if (!r) return;
  // nil gives a body without fields.
  const TStringList* lines = QvAsStringList(B::InputObject(m, 0));
  // The two operands differ in kind, so the expression makes a temporary list in either case. It
  // lives only to the end of this statement, and a pointer to it must not be kept.
  r->SetFormDataBody(lines ? *lines : TStringList());
}
void RestListHeaders(M* m) {
  if (auto* r = Self<TQVRest>(m)) ReturnList(m, r->ListHeaders());
}
void RestListQuery(M* m) {
  if (auto* r = Self<TQVRest>(m)) ReturnList(m, r->ListQuery());
}
void RestListUrlSegment(M* m) {
  if (auto* r = Self<TQVRest>(m)) ReturnList(m, r->ListUrlSegment());
}

// ---- TqvMQTTClient and TqvMQTT ----
void ClientSendStream(M* m) {
  // With only a stream passed the count is 1, so the call becomes SendStream(stream, true, 0,
  // false).
  if (auto* c = Self<TqvMQTTClient>(m)) c->SendStream(StreamArg(m, 0), ArgBool(m, 1, true), ArgInt(m, 2, 0), ArgBool(m, 3, false));
}
void ChannelSendStream(M* m) {
  if (auto* p = Self<TqvMQTT>(m)) p->SendStream(StreamArg(m, 0));
}

// ReceivedStream: a stream the script hands the channel (never filled by it). Held weakly: a
// stream the script frees reads nil afterwards.
struct TReceivedStream {
  // Weak as well, so the entry of a freed channel reads null and cannot be taken for a later
  // channel at the same address.
  TWeakRef<TqvMQTT> Channel;
  TWeakRef<TObject> Stream;
};
// One list for all channels, built on first use and used without a lock. The setter keeps it at
// one entry per channel at most.
std::vector<TReceivedStream>& ReceivedStreams() {
  static std::vector<TReceivedStream> list;
  return list;
}
void ChannelReceivedStreamGet(M* m) {
  auto* p = Self<TqvMQTT>(m);
  if (!p) return;
  // A channel without an entry reads nil, just as one whose stream has been freed.
  for (const TReceivedStream& e : ReceivedStreams())
    if (e.Channel.Get() == p) return m->ReturnOutputArg(HostObjectToVar(e.Stream.Get()));
  m->ReturnOutputArg(HostObjectToVar(nullptr));
}
void ChannelReceivedStreamSet(M* m) {
  auto* p = Self<TqvMQTT>(m);
  if (!p) return;
  auto& list = ReceivedStreams();
  // Drops the channel's earlier entry together with those of freed channels, so the list does not
  // grow with each assignment. Nil or an object that is no stream then adds nothing, and the
  // property reads nil.
  std::erase_if(list, [p](const TReceivedStream& e) { return !e.Channel.Get() || e.Channel.Get() == p; });
  if (auto* s = dynamic_cast<TStreamObject*>(B::InputObject(m, 0))) list.push_back({TWeakRef<TqvMQTT>(p), TWeakRef<TObject>(s)});
}

}  // namespace

// Both makers return a unique_ptr, so the REST object's side owns what they build and the getters
// pass scripts a borrowed pointer.
void QvUseScriptStreamsForRest() {
  TQVRest::SetStreamMaker([]() -> std::unique_ptr<TMemoryStream> { return std::make_unique<TMemoryStreamObject>(); });
  TQVRest::SetListMaker([]() -> std::unique_ptr<TStringList> { return std::make_unique<TStringListObject>(); });
}

// A class the scripter does not know is skipped without an error, so this has to run after the
// classes are registered or their members will be missing.
void QvRegisterNetworkStreamMembers(TwsCustomScripter& s) {
  const TwsHostClass* stream = wsHostClassOf(TStreamObject::StaticClass());
  const TwsHostClass* memory = wsHostClassOf(TMemoryStreamObject::StaticClass());
  if (TwsClass* rest = s.ClassByName(QStringLiteral("TQVRest"))) {
    // An empty setter proc makes the property read-only.
    rest->DefineObjectProp(QStringLiteral("StreamResponse"), QvProc<&RestStreamResponseGet>(), TMachineProc{}, memory);
    // Declared with the base stream class because the setter takes any script stream, while
    // StreamResponse is declared as a memory stream.
    rest->DefineObjectProp(QStringLiteral("StreamBody"), QvProc<&RestStreamBodyGet>(), QvProc<&RestStreamBodySet>(), stream);
    const TwsHostClass* list = wsHostClassOf(TStringListObject::StaticClass());
    rest->DefineObjectProp(QStringLiteral("ResponseHeaders"), QvProc<&RestResponseHeaders>(), TMachineProc{}, list);
    rest->DefineObjectProp(QStringLiteral("FormDataBody"), QvProc<&RestFormDataBodyGet>(), QvProc<&RestFormDataBodySet>(), list);
    rest->DefineMethod(QStringLiteral("GetResponseHeaders"), 0, tkClass, list, QvProc<&RestResponseHeaders>());
    rest->DefineMethod(QStringLiteral("ListHeaders"), 0, tkClass, list, QvProc<&RestListHeaders>());
    rest->DefineMethod(QStringLiteral("ListQuery"), 0, tkClass, list, QvProc<&RestListQuery>());
    rest->DefineMethod(QStringLiteral("ListUrlSegment"), 0, tkClass, list, QvProc<&RestListUrlSegment>());
    rest->DefineMethod(QStringLiteral("AddStreamBody"), 2, tkNone, nullptr, QvProc<&RestAddStreamBody>(), false, 2,
                       QStringLiteral("ABody:TStream; AContentType:String"));
  }
  if (TwsClass* client = s.ClassByName(QStringLiteral("TqvMQTTClient")))
    client->DefineMethod(QStringLiteral("SendStream"), 4, tkNone, nullptr, QvProc<&ClientSendStream>(), false, 3,
                         QStringLiteral("AStream:TStream; AAsBase64:Boolean; AQoS:Integer; ARetain:Boolean"));
  if (TwsClass* channel = s.ClassByName(QStringLiteral("TqvMQTT"))) {
    channel->DefineMethod(QStringLiteral("SendStream"), 1, tkNone, nullptr, QvProc<&ChannelSendStream>(), false, 1,
                          QStringLiteral("AStream:TStream"));
    channel->DefineObjectProp(QStringLiteral("ReceivedStream"), QvProc<&ChannelReceivedStreamGet>(),
                              QvProc<&ChannelReceivedStreamSet>(), stream);
  }
}
