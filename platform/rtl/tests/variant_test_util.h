// Small helpers shared by the Variant tests.
#pragma once

#include "platform/rtl/variant.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, so a failed assertion on a Variant
// prints its type name and, where there is one, its text.
inline void PrintTo(const Variant& v, std::ostream* os) {
  *os << VarTypeAsText(v.VType()).toStdString();
  // Arrays, references and interface slots show the type name alone.
  if (!(v.VType() & (varArray | varByRef)) && v.VType() != varDispatch && v.VType() != varUnknown) {
    // A conversion that raises must not replace the failure being reported, so the type name
    // already written then stands alone.
    try {
      *os << " " << VarToStr(v).toStdString();
    } catch (const Exception&) {
    }
  }
}

// Same code and same payload (exact, no conversion between codes).
inline ::testing::AssertionResult SameVariant(const Variant& got, const Variant& want) {
  // Codes are compared before payloads, so Integer 1 and Double 1.0 differ here although
  // VarCompare calls them equal. Past this point one switch on the code of `got` serves both
  // values.
  if (got.VType() != want.VType())
    return ::testing::AssertionFailure() << "type " << VarTypeAsText(got.VType()).toStdString() << " (0x"
                                         << std::hex << got.VType() << "), expected "
                                         << VarTypeAsText(want.VType()).toStdString();
  bool same = true;
  switch (got.VType()) {
    case varEmpty: case varNull: break;
    case varSingle: same = got.VSingle() == want.VSingle(); break;
    // This is plain floating-point equality: a NaN matches nothing, not even another NaN, and 0.0
    // matches -0.0.
    case varDouble: case varDate: same = got.VDouble() == want.VDouble(); break;
    case varCurrency: same = got.VCurrency() == want.VCurrency(); break;
    case varBoolean: same = got.VBoolean() == want.VBoolean(); break;
    case varOleStr: case varString: case varUString: same = got.VString() == want.VString(); break;
    // Values of 2^63 and above do not fit the Int64 path of the default case, so UInt64 is
    // compared raw.
    case varUInt64: same = got.VUInt64() == want.VUInt64(); break;
    case varDispatch: case varUnknown: same = got.VInterface() == want.VInterface(); break;
    default: same = VarToInt64(got) == VarToInt64(want); break;
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "value differs: got " << ::testing::PrintToString(got) << ", expected " << ::testing::PrintToString(want);
}

// The class name of the exception `f` raises, "" when it raises none.
inline std::string RaisedClass(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.ClassName().toStdString();
  }
  return std::string();
}

// The message of the exception `f` raises, "" when it raises none.
inline QString RaisedMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  // An exception with an empty message gives the same result as no exception; RaisedClass tells
  // the two apart.
  return QString();
}
