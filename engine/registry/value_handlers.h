// The handlers the registry supplies for constants, objects, host variables and owned
// components. Each is bound to the property it serves (its data pointer is the TwsProperty);
// the value store is the property's FValue (the constant, the object, or the variable's
// address).
#pragma once

#include "engine/vm/machine_proc.h"

class TwsRegistryScripter;

namespace wsvalue {
TMachineProc GetConstantValue();
TMachineProc GetObjectValue();
TMachineProc GetVariantVar();
TMachineProc SetVariantVar();
TMachineProc GetIntegerVar();
TMachineProc SetIntegerVar();
TMachineProc GetStringVar();
TMachineProc SetStringVar();
TMachineProc GetShortStringVar();
TMachineProc SetShortStringVar();
TMachineProc GetWideStringVar();
TMachineProc SetWideStringVar();
TMachineProc GetBooleanVar();
TMachineProc SetBooleanVar();
TMachineProc GetDoubleVar();
TMachineProc SetDoubleVar();
TMachineProc GetSingleVar();
TMachineProc SetSingleVar();
TMachineProc GetExtendedVar();
TMachineProc SetExtendedVar();
// Bound to the scripter: the current object's owned component named like the current
// property, as object value (0 when the current object is no component).
TMachineProc GetOwnedComponent(TwsRegistryScripter* scripter);
// The data pointers above are unbound (null); binding sets them to the property.
inline TMachineProc Bound(TMachineProc p, void* data) {
  p.FData = data;
  return p;
}
}  // namespace wsvalue
