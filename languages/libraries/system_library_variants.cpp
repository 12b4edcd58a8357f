// The system library's routines on variants, variant arrays, ordinals and object references.
#include "languages/libraries/system_library_routines.h"

#include "engine/values/conversions.h"
#include "engine/values/errors.h"
#include "engine/values/object_ref.h"
#include "platform/rtl/exceptions.h"

#include <limits>
#include <vector>

namespace wssys {

namespace {

// A dimension of a variant array (1-based); the standard errors for a value that is not an
// array and for a dimension it does not have.
void CheckDimension(const Variant& a, qint32 dim) {
  // Comes first so that the number of dimensions is asked of arrays only.
  if (!VarIsArray(a)) throw EVariantInvalidArgError(QStringLiteral("Invalid argument"));
  if (dim < 1 || dim > VarArrayDimCount(a))
    throw EVariantBadIndexError(QStringLiteral("Variant or safe array index out of bounds"));
}

// X + delta as a 64-bit step; an ordinal that leaves the 64-bit range is an overflow, never
// a silent wrap.
Variant Step(const Variant& x, qint64 delta) {
  const qint64 v = VarToInt64Value(x);
  qint64 r = 0;
  // The builtin reports overflow without the undefined behaviour of a plain signed addition.
  if (__builtin_add_overflow(v, delta, &r)) throw EIntOverflow(QStringLiteral("Integer overflow"));
  // The result takes the narrowest fitting type: 2147483647 + 1 stays a 64-bit value, and stepping
  // back down gives a 32-bit one again.
  return r == qint32(r) ? Variant(qint32(r)) : Variant(r);
}

}  // namespace

void VarIsNull(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::VarIsNull(m->GetInputArg(0))); }
void VarToStr(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(VarToScriptStr(m->GetInputArg(0))); }
void Length(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(qint32(VarLength(m->GetInputArg(0)))); }

void High(void*, TwsVirtualMachine* m) {
  const Variant a = m->GetInputArg(0);
  // High and Low look at the first dimension only; the routines below take the dimension as an
  // argument.
  CheckDimension(a, 1);
  m->ReturnOutputArg(VarArrayHighBound(a, 1));
}

void Low(void*, TwsVirtualMachine* m) {
  const Variant a = m->GetInputArg(0);
  CheckDimension(a, 1);
  m->ReturnOutputArg(VarArrayLowBound(a, 1));
}

void VarArrayHighBound(void*, TwsVirtualMachine* m) {
  const Variant a = m->GetInputArg(0);
  const qint32 dim = m->GetInputArgAsInteger(1);
  CheckDimension(a, dim);
  m->ReturnOutputArg(::VarArrayHighBound(a, dim));
}

void VarArrayLowBound(void*, TwsVirtualMachine* m) {
  const Variant a = m->GetInputArg(0);
  const qint32 dim = m->GetInputArgAsInteger(1);
  CheckDimension(a, dim);
  m->ReturnOutputArg(::VarArrayLowBound(a, dim));
}

// The bounds come as a flat one-dimensional array of low and high pairs, so [0, 2, 1, 3] asks for
// two dimensions, 0..2 and 1..3.
void VarArrayCreate(void*, TwsVirtualMachine* m) {
  const Variant bounds = m->GetInputArg(0);
  const qint32 varType = m->GetInputArgAsInteger(1);
  if (!VarIsArray(bounds) || VarArrayDimCount(bounds) != 1)
    throw EwsRuntimeError(QStringLiteral("Invalid array dimension"));
  std::vector<qint32> values;
  const qint32 low = ::VarArrayLowBound(bounds, 1);
  const qint32 high = ::VarArrayHighBound(bounds, 1);
  // The 64-bit counter lets the loop end when high is 2147483647, where a 32-bit one would
  // overflow. It starts at the array's own low bound, which need not be 0.
  for (qint64 i = low; i <= high; ++i) values.push_back(VarToInt32(VarArrayGet(bounds, {qint32(i)})));
  // Refuses an empty list, an unpaired bound and more than 64 dimensions. The type must fit 16
  // bits, or the cast below would silently cut it to another type.
  if (values.empty() || values.size() % 2 != 0 || values.size() / 2 > 64 || varType < 0 || varType > 0xFFFF)
    throw EVariantArrayCreateError(QStringLiteral("Error creating variant or safe array"));
  m->ReturnOutputArg(::VarArrayCreate(std::span<const qint32>(values), quint16(varType)));
}

void SetOf(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(VarArrayToSet(m->GetInputArg(0), nullptr)); }

void Ord(void*, TwsVirtualMachine* m) {
  const Variant x = m->GetInputArg(0);
  // Ordinals give their value and strings their first code unit, so "A" gives 65. An empty string
  // or a value of another kind gives 0. Each branch returns 64 bits.
  if (VarIsOrdinalValue(x)) {
    m->ReturnOutputArg(VarAsInt64(x));
  } else if (VarIsString(x)) {
    const QString s = VarToScriptStr(x);
    m->ReturnOutputArg(qint64(s.isEmpty() ? 0 : s[0].unicode()));
  } else {
    m->ReturnOutputArg(qint64(0));
  }
}

void Inc(void*, TwsVirtualMachine* m) {
  // Step runs before the write, so an overflow leaves the variable as it was.
  m->SetInputArg(0, Step(m->GetInputArg(0), 1));
  ReturnNothing(m);
}

void Dec(void*, TwsVirtualMachine* m) {
  m->SetInputArg(0, Step(m->GetInputArg(0), -1));
  ReturnNothing(m);
}

// Tests the object pointer inside the variant, so a reference that holds null counts as not
// assigned.
void Assigned(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(VarToObject(m->GetInputArg(0)) != nullptr); }

}  // namespace wssys
