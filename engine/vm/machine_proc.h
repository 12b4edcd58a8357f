// The host handler type: a procedure bound to an object, called with the running machine.
//
// A handler is a plain (code, data) pair rather than an opaque std::function, because the
// class registry must see the data pointer and replace it when members are copied to
// another object (copying members rebinds their handlers to the copy).
#pragma once

class TwsVirtualMachine;

struct TMachineProc {
  using Code = void (*)(void* data, TwsVirtualMachine* machine);
  Code FCode = nullptr;
  void* FData = nullptr;

  bool Assigned() const { return FCode != nullptr; }
  void operator()(TwsVirtualMachine* machine) const { FCode(FData, machine); }
  friend bool operator==(const TMachineProc& a, const TMachineProc& b) {
    return a.FCode == b.FCode && a.FData == b.FData;
  }
};

// A handler as stored in a registry entry (getter, setter, method): the same pair.
using TGenericProc = TMachineProc;
