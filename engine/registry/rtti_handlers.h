// The generic handlers of members registered from type information.
//
// Every handler looks its member up again by name (the machine's current method or property
// name) in the type information of the current object's class, converts the script's
// arguments to typed host values (ScrPrepareValue), performs the access and returns the typed
// result (the machine's ReturnOutputArgValue). All but the published-property handlers are
// bound to the registry's scripter (their data pointer; may be null, then event properties
// read as Null and ignore writes). The published-property handlers are bound to the
// property they serve, whose FPropInfo is the host property description.
#pragma once

#include "engine/vm/machine_proc.h"

class TwsRegistryScripter;

namespace wsrtti {
TMachineProc RttiFieldGetter(TwsRegistryScripter* scripter);
TMachineProc RttiFieldSetter(TwsRegistryScripter* scripter);
TMachineProc RecordFieldGetter(TwsRegistryScripter* scripter);
TMachineProc RecordFieldSetter(TwsRegistryScripter* scripter);
TMachineProc RttiMethodInvoker(TwsRegistryScripter* scripter);
TMachineProc RttiPropertyGetter(TwsRegistryScripter* scripter);
TMachineProc RttiPropertySetter(TwsRegistryScripter* scripter);
TMachineProc RttiIndexedPropertyGetter(TwsRegistryScripter* scripter);
TMachineProc RttiIndexedPropertySetter(TwsRegistryScripter* scripter);
// The "Create" and "Free" of record entries and the handler of record methods.
TMachineProc CreateRecordInstance(TwsRegistryScripter* scripter);
TMachineProc FreeRecordInstance(TwsRegistryScripter* scripter);
TMachineProc InvokeRecordMethod(TwsRegistryScripter* scripter);
// Published properties (unbound: registration binds them to their property).
TMachineProc GetPublishedPropValue();
TMachineProc SetPublishedPropValue();
}  // namespace wsrtti
