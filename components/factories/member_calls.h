#pragma once
// What the member procs of the factories share: the current object checked against a class
// name, calls of a class's own methods by name through reflection (so a member works once its
// class provides the method), and the argument layout of indexed properties.

#include "platform/rtl/variant.h"

#include <QString>
#include <initializer_list>

class TObject;
class TwsVirtualMachine;

namespace qvfactory {

// The call's current object when its class is `className` or derives from it; else null.
TObject* CurrentOf(TwsVirtualMachine* m, const char* className);

// An argument of a reflected call: a value, or an object.
struct TCallArg {
  TCallArg(Variant v) : Value(std::move(v)) {}
  TCallArg(TObject* obj) : Object(obj) {}
  Variant Value;
  TObject* Object = nullptr;
};

// Calls the method `method` of `obj` with `args` through reflection, each argument converted
// to its parameter's type; returns the result (a scalar as a Variant, Empty for none). A class
// without such a method is a class that has not landed yet: EInvalidOperation
// "<member>: <class> is not available yet".
Variant CallByName(TObject* obj, const char* member, const char* className, const char* method,
                   std::initializer_list<TCallArg> args = {});
// The same for a method whose result is an object.
TObject* CallForObject(TObject* obj, const char* member, const char* className, const char* method,
                       std::initializer_list<TCallArg> args = {});

// Indexed properties: a getter reads its indices from the call's index list (position 0 on);
// a setter reads the assigned value from input position 0 and its indices from input
// position 2 on (the engine's layout of an assignment).
Variant GetterIndex(TwsVirtualMachine* m, int i);
Variant SetterValue(TwsVirtualMachine* m);
Variant SetterIndex(TwsVirtualMachine* m, int i);

// The argument at `index`, Empty when the call left it out.
Variant Arg(TwsVirtualMachine* m, int index);
int ArgCount(TwsVirtualMachine* m);

} // namespace qvfactory
