// The math library "Math": trigonometry, angle conversions, hyperbolic functions, logarithms
// and powers, rounding and range routines, comparisons with tolerance, random numbers with a
// normal distribution, time-value-of-money and depreciation functions, control of the
// floating-point rounding mode, precision and exceptions, and the constants these take.
//
// It is loaded on demand: a scripter creates it and runs Init when a unit names "Math" in its
// uses clause. Init registers the class entry "EInvalidArgument" (so scripts can name it in
// an exception handler) and, on the library's own entry "TwsMathLibrary", the routines and
// then the constants. The library object keeps no state; the floating-point control state
// the routines change is the executing thread's (platform/rtl/fpenv.h).
#pragma once

#include "engine/scripter/library.h"

#include <QtGlobal>

class TwsClass;

class TwsMathLibrary : public TwsScripterLibrary {
public:
  explicit TwsMathLibrary(TwsCustomScripter* scripter);

  // Host class "TwsMathLibrary", library name "Math".
  static const TwsLibraryClass& Class();
  const TwsLibraryClass& LibraryClass() const override { return Class(); }
  void Init() override;

  // The registration groups, in the order Init runs them, on the library's class entry.
  void RegisterArithmetic(TwsClass* cls);
  void RegisterRandom(TwsClass* cls);
  void RegisterFinance(TwsClass* cls);
  void RegisterFloatingPointControl(TwsClass* cls);
  void RegisterConstants(TwsClass* cls);
};

// The host class of the exception entry that Init registers ("EInvalidArgument").
const TwsHostClass* wsMathInvalidArgumentHostClass();

// The process-wide 32-bit pseudo-random sequence that RandG and RandomRange draw from. It is
// the system library's Random sequence once that library connects its generator here;
// until then a generator of this library, seeded once per process. Not cryptographic.
using TwsRandom32Source = quint32 (*)();
void wsSetMathRandomSource(TwsRandom32Source source);
quint32 wsMathRandom32();
