// Method references: a (code, data) pair, as events and handlers are. A reference counts as
// assigned only when both parts are set.
#pragma once

#include "engine/vm/machine_proc.h"

template <class M>
  requires requires(const M& m) { m.Code; m.Data; }
bool MethodAssigned(const M& m) {
  return m.Code != nullptr && m.Data != nullptr;
}
inline bool MethodAssigned(const TMachineProc& m) { return m.FCode != nullptr && m.FData != nullptr; }

template <class M>
  requires requires(const M& m) { m.Code; m.Data; }
bool SameMethod(const M& a, const M& b) {
  return a.Code == b.Code && a.Data == b.Data;
}
inline bool SameMethod(const TMachineProc& a, const TMachineProc& b) { return a == b; }
