// How the math library's groups describe and register their routines, and how the handlers
// read their arguments.
//
// Every argument is read raw (GetInputArg); a real argument becomes a double by the standard
// conversion, an Integer, Cardinal or Word argument a 32-bit integer by the script rule
// (halves to even, numeric text parsed, True is 1, Null is 0), a Boolean argument a Boolean
// by the standard conversion (a non-zero number is True).
#pragma once

#include "engine/registry/classes.h"
#include "engine/registry/members.h"
#include "engine/values/conversions.h"
#include "engine/values/type_kinds.h"
#include "engine/vm/machine.h"
#include "engine/vm/machine_proc.h"
#include "platform/rtl/variant.h"

#include <span>

namespace wsmath {

// One row of a routine table: name, argument count, result kind, number of optional trailing
// arguments, hint ("" for none), handler and up to two by-reference positions.
struct Routine {
  const char* Name;
  qint32 ArgCount;
  TwsTypeKind Kind;
  qint32 DefArgCount;
  const char* Hint;
  TMachineProc::Code Handler;
  quint8 ByRefCount = 0;
  quint8 ByRef[2] = {0, 0};
};

// Defines the routines on `cls` in table order, their handlers bound to `library`.
inline void DefineRoutines(TwsClass* cls, void* library, std::span<const Routine> routines) {
  for (const Routine& r : routines) {
    TwsMethod* m = cls->DefineMethod(QString::fromLatin1(r.Name), r.ArgCount, r.Kind, nullptr, {r.Handler, library},
                                     false, r.DefArgCount, QString::fromLatin1(r.Hint));
    if (r.ByRefCount == 2) m->SetVarArgs({r.ByRef[0], r.ByRef[1]});
  }
}

inline double FloatArg(TwsVirtualMachine* m, int index) { return VarToDouble(m->GetInputArg(index)); }
inline qint32 IntArg(TwsVirtualMachine* m, int index) { return VarToInt32(m->GetInputArg(index)); }
inline bool BoolArg(TwsVirtualMachine* m, int index) { return VarToBool(m->GetInputArg(index)); }
// Argument `index` when the script passed it, else `def`.
inline double OptionalFloatArg(TwsVirtualMachine* m, int index, double def) {
  return m->InputArgCount() > index ? FloatArg(m, index) : def;
}
inline qint32 OptionalIntArg(TwsVirtualMachine* m, int index, qint32 def) {
  return m->InputArgCount() > index ? IntArg(m, index) : def;
}

// A 64-bit integer result as a 32-bit integer when it fits, so ordinary values keep the
// usual integer type.
inline Variant IntegerResult(qint64 v) { return v == qint32(v) ? Variant(qint32(v)) : Variant(v); }

// Handlers of the common shapes, from the computation they wrap.
template <double (*F)(double)>
void RealOfReal(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(F(FloatArg(m, 0))));
}
template <double (*F)(double, double)>
void RealOfReals(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(F(FloatArg(m, 0), FloatArg(m, 1))));
}

}  // namespace wsmath
