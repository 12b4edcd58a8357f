// The math library as scripts meet it: loaded by a uses clause only, its registrations (order,
// kinds, optional counts, by-reference positions, hints, constants), the argument conversions
// of its handlers, by-reference results, and the floating-point control routines acting on
// the thread's environment.
#include "languages/libraries/tests/math_test_support.h"

#include "engine/registry/classes.h"
#include "engine/registry/members.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

namespace {

using mathtest::Outcome;

// Runs `source` on a scripter made for this one call, so nothing a script loads or defines carries
// over to the next. The result is a std::string so that gtest prints both sides as readable text
// when they differ.
std::string Script(const QString& source) { return Outcome(source).toStdString(); }

// The library's entry after a unit named "Math" in its uses clause.
TwsClass* LoadedEntry(mathtest::Scripter& s) {
  // The body is empty, so the run leaves no result and the outcome is just "ok: ". A failed EXPECT
  // here does not stop the test, and a lookup that finds nothing gives null, so a caller has to
  // test the pointer before using it.
  const QString outcome = Outcome(s, QStringLiteral("uses Math;\nbegin\nend."));
  EXPECT_EQ(outcome.toStdString(), "ok: ");
  return s.ClassByName(QStringLiteral("TwsMathLibrary"));
}

// The scripter `s` names no library, so the class lookup, the library lookup and the call to Power
// must all fail on it.
TEST(MathLibrary, OnlyAUsesClauseNamingItLoadsIt) {
  EXPECT_EQ(TwsMathLibrary::Class().LibraryName(), "Math");
  mathtest::Scripter s;
  EXPECT_EQ(s.ClassByName(QStringLiteral("TwsMathLibrary")), nullptr);
  EXPECT_EQ(s.FindLibraryByClass(&TwsMathLibrary::Class()), nullptr);
  // The column is the one just past the call: in "  Result := Power(2, 10);" the name starts at
  // 13, the closing bracket is at 24 and the semicolon at 25.
  EXPECT_EQ(Outcome(s, QStringLiteral("begin\n  Result := Power(2, 10);\nend.")).toStdString(),
            "EwsCompileError: Unit Main: Unknown method or routine: 'Power'.\r\nSource position: 2,25");
  // The name in a uses clause matches in whatever case it is written. Each spelling gets its own
  // scripter, since a library loaded for one spelling would make the next pass without being
  // found.
  for (const char* spelling : {"Math", "math", "MATH"}) {
    mathtest::Scripter t;
    EXPECT_EQ(Outcome(t, QStringLiteral("uses %1;\nbegin\n  Result := Power(2, 10);\nend.").arg(QLatin1String(spelling)))
                  .toStdString(),
              "ok: 1024")
        << spelling;
    EXPECT_NE(t.FindLibraryByClass(&TwsMathLibrary::Class()), nullptr);
  }
  // The members are reached through the library's name too.
  EXPECT_EQ(Script("uses Math;\nbegin\n  Result := Math.Max(3, 4);\nend."), "ok: 4");
}

TEST(MathLibrary, RegistersTheRoutinesInTableOrderThenTheConstants) {
  mathtest::Scripter s;
  TwsClass* cls = LoadedEntry(s);
  ASSERT_NE(cls, nullptr);
  // Loading the library also registers this exception class, with no methods of its own. The
  // ASSERT has to come before the next line, which dereferences the entry.
  ASSERT_NE(s.ClassByName(QStringLiteral("EInvalidArgument")), nullptr);
  EXPECT_EQ(s.ClassByName(QStringLiteral("EInvalidArgument"))->Methods().Count(), 0);
  const TwsMethods& methods = cls->Methods();
  // An ASSERT, because the samples below index up to 96, the last valid position when the count is
  // 97. A routine inserted in the middle moves the ones behind it, so the count and the samples
  // after that place need changing together.
  ASSERT_EQ(methods.Count(), 97);
  EXPECT_EQ(methods[0]->Name(), "ArcCos");
  EXPECT_EQ(methods[15]->Name(), "RadToDeg");
  EXPECT_EQ(methods[28]->Name(), "Cosh");
  EXPECT_EQ(methods[48]->Name(), "Ceil");
  EXPECT_EQ(methods[65]->Name(), "RandG");
  EXPECT_EQ(methods[67]->Name(), "DoubleDecliningBalance");
  EXPECT_EQ(methods[77]->Name(), "GetFPURoundMode");
  EXPECT_EQ(methods[96]->Name(), "RaiseExceptions");

  const struct {
    const char* Name;
    // Args includes the optional arguments, which DefArgs counts from the end: CompareValue with 3
    // and 1 takes two or three values, and ClearExceptions with 2 and 2 can be called with none.
    qint32 Args, DefArgs;
    TwsTypeKind Kind;
    // Bit i stands for the argument at zero-based position i. For SinCos 0b110 marks positions 1
    // and 2, the two results after Theta; for DivMod 0b1100 marks positions 2 and 3, behind the
    // two inputs.
    qint32 ByRefMask;
    const char* FirstArg;
    const char* LastArg;
  } rows[] = {
      {"SinCos", 3, 0, tkNone, 0b110, "Theta", "Cos"},
      {"Frexp", 3, 0, tkNone, 0b110, "X", "Exponent"},
      {"DivMod", 4, 0, tkNone, 0b1100, "Dividend", "Remainder"},
      {"Ceil", 1, 0, tkInteger, 0, "X", "X"},
      {"Sign", 1, 0, tkEnumeration, 0, "AValue", "AValue"},
      {"CompareValue", 3, 1, tkVariant, 0, "A", "Epsilon"},
      {"IsZero", 2, 1, tkVariant, 0, "A", "Epsilon"},
      {"IfThen", 3, 1, tkInteger, 0, "AValue", "AFalse"},
      {"SimpleRoundTo", 2, 1, tkVariant, 0, "AValue", "ADigit"},
      {"InterestPayment", 6, 0, tkVariant, 0, "Rate", "PaymentTime"},
      {"ClearExceptions", 2, 2, tkNone, 0, "RaisePending", "ExceptionFlags"},
      {"GetExceptionMask", 0, 0, tkInteger, 0, nullptr, nullptr},
  };
  for (const auto& r : rows) {
    const TwsMethod* m = cls->MethodByName(QLatin1String(r.Name));
    ASSERT_NE(m, nullptr) << r.Name;
    EXPECT_EQ(m->ArgCount(), r.Args) << r.Name;
    EXPECT_EQ(m->DefArgCount(), r.DefArgs) << r.Name;
    EXPECT_EQ(m->ResultDataType(), r.Kind) << r.Name;
    EXPECT_EQ(m->ByRefArgMask(), r.ByRefMask) << r.Name;
    // A routine without arguments has null names in its row. Without this test GetItem(r.Args - 1)
    // would be asked for item -1.
    if (r.FirstArg) {
      ASSERT_EQ(m->ArgDefs().Count(), r.Args) << r.Name;
      EXPECT_EQ(m->ArgDefs().GetItem(0).Name(), QLatin1String(r.FirstArg)) << r.Name;
      EXPECT_EQ(m->ArgDefs().GetItem(r.Args - 1).Name(), QLatin1String(r.LastArg)) << r.Name;
    }
  }
  // The default is kept as text. It is what makes SimpleRoundTo(2.345) round to two decimals and
  // give 2.35 in the conversion test below.
  EXPECT_EQ(cls->MethodByName(QStringLiteral("SimpleRoundTo"))->ArgDefs().GetItem(1).DefaultValueText(), "-2");

  // Type is checked beside Value because the comparison goes through double and would not tell a
  // Smallint 1 from a Double 1. The two 80-bit limits lie outside the range of a double, so they
  // are held as 0 and infinity.
  const struct {
    const char* Name;
    quint16 Type;
    double Value;
  } constants[] = {
      {"ptStartOfPeriod", varSmallint, 1},      {"rmTruncate", varSmallint, 3},
      {"pmExtended", varSmallint, 3},           {"exPrecision", varSmallint, 5},
      {"MinSingle", varDouble, 1.1754943508222875E-38}, {"MaxDouble", varDouble, 1.7976931348623157E308},
      {"MinDoubleDenormal", varDouble, 4.9406564584124654E-324}, {"MinExtended80", varDouble, 0},
      {"MaxExtended80", varDouble, INFINITY},   {"NegInfinity", varDouble, -INFINITY},
      {"MaxComp", varInt64, 9223372036854775807.0}, {"NegativeValue", varSmallint, -1},
      {"exAllArithmeticExceptions", varInteger, 63}, {"DefaultExceptionFlags", varInteger, 0},
      {"sePCLMULQDQ", varSmallint, 256},
  };
  for (const auto& c : constants) {
    const TwsProperty* p = cls->PropertyByName(QLatin1String(c.Name));
    ASSERT_NE(p, nullptr) << c.Name;
    EXPECT_EQ(p->Value().VType(), c.Type) << c.Name;
    EXPECT_EQ(VarToDouble(p->Value()), c.Value) << c.Name;
  }
  // Compared as a 64-bit integer, since a double cannot hold it: -9223372036854775807 would round
  // to -9223372036854775808 and a value wrong by one would pass.
  EXPECT_EQ(VarToInt64Value(cls->PropertyByName(QStringLiteral("MinComp"))->Value()), -9223372036854775807LL);
  const double nan = VarToDouble(cls->PropertyByName(QStringLiteral("NaN"))->Value());
  // NaN is unequal even to itself, so the bits are compared. The sign bit is part of the
  // expectation: 0x7FF8000000000000 is a NaN too but would fail here.
  EXPECT_EQ(std::bit_cast<quint64>(nan), 0xFFF8000000000000ULL);
}

TEST(MathLibrary, HandlersConvertTheirArgumentsAsScriptsDo) {
  // Integer routines convert first and compute afterwards: Max(1.4, 1.2) compares 1 with 1, and
  // Min(2.5, 3.5) compares 2 with 4. SimpleRoundTo(-2.5, 0) takes the half away from zero instead
  // and gives -3. Floor(5000000000.5) is beyond 32 bits, so its result must not be narrowed. The
  // finance rows can be worked by hand: 10 payments of 100 without interest give 1000, 1000 * 2 /
  // 5 gives 400, and (1000 - 100) * 5 / 15 gives 300. RandomRange(5, 5) has one possible answer,
  // so it is repeatable.
  const struct {
    const char* Expression;
    const char* Expected;
  } cases[] = {
      {"Sign(0.3)", "0"},            // 0.3 is the integer 0 first
      {"Sign(-7)", "-1"},
      {"Max(1.4, 1.2)", "1"},
      {"Min(2.5, 3.5)", "2"},        // halves to even
      {"Max('12', 3)", "12"},        // numeric text
      {"Min(Null, 5)", "0"},
      {"IfThen(0.5, 1, 2)", "1"},    // a non-zero number is True
      {"IfThen(False, 5)", "0"},     // AFalse omitted
      {"InRange(5, 1, 5)", "True"},
      {"InRange(0, 1, 5)", "False"},
      {"EnsureRange(9, 1, 5)", "5"},
      {"EnsureRange(-9, 1, 5)", "1"},
      {"RoundTo(1234.5678, -2)", "1234.57"},
      {"SimpleRoundTo(2.345)", "2.35"},
      {"SimpleRoundTo(-2.5, 0)", "-3"},
      {"Ceil(-0.5)", "0"},
      {"Floor(-0.5)", "-1"},
      {"Ceil(2)", "2"},
      {"Floor(5000000000.5)", "5000000000"},
      {"SameValue(1, 1 + 1E-13)", "True"},
      {"SameValue(0, 1E-11)", "False"},
      {"IsZero(1E-13)", "True"},
      {"CompareValue(1, 2)", "-1"},
      {"CompareValue(2, 2)", "0"},
      {"IsNan(NaN)", "True"},
      {"IsInfinite(NegInfinity)", "True"},
      {"DegNormalize(-90)", "270"},
      {"IntPower(2, -2)", "0.25"},
      {"Power(0, 0)", "1"},
      {"FutureValue(0, 10, -100, 0, ptEndOfPeriod)", "1000"},
      {"DoubleDecliningBalance(1000, 100, 5, 1)", "400"},
      {"SYDDepreciation(1000, 100, 5, 1)", "300"},
      {"RandomRange(5, 5)", "5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Script(QStringLiteral("uses Math;\nbegin\n  Result := %1;\nend.").arg(QLatin1String(c.Expression))),
              std::string("ok: ") + c.Expected)
        << c.Expression;
}

TEST(MathLibrary, ByReferenceRoutinesStoreIntoTheScriptsVariables) {
  // 17 is 3 * 5 + 2, so the quotient goes to the third argument and the remainder to the fourth.
  EXPECT_EQ(Script("uses Math;\nvar q, r;\nbegin\n  DivMod(17, 5, q, r);\n  Result := [q, r];\nend."), "ok: 3,2");
  // The mantissa keeps the sign and has a magnitude from 0.5 up to but not including 1: -3 is
  // -0.75 * 2^2.
  EXPECT_EQ(Script("uses Math;\nvar m, e;\nbegin\n  Frexp(-3, m, e);\n  Result := [m, e];\nend."), "ok: -0.75,2");
  EXPECT_EQ(Script("uses Math;\nvar s, c;\nbegin\n  SinCos(0, s, c);\n  Result := [s, c];\nend."), "ok: 0,1");
  // A value where a variable is needed: the compiler already refuses it.
  EXPECT_EQ(Script("uses Math;\nvar q;\nbegin\n  DivMod(17, 5, q, 4);\nend."),
            "EwsCompileError: Unit Main: Method 'DivMod' expects variable reference.\r\nSource position: 4,20");
}

TEST(MathLibrary, FailuresReachTheScriptWithTheirClassAndMessage) {
  // Two similar classes must stay apart: RoundTo reports EArgumentException with a general text,
  // while the finance routines report EInvalidArgument with their own name as the message.
  // DivMod(700000, 2) fails because its quotient 350000 is too large for the routine, although it
  // would fit a 32-bit integer.
  const struct {
    const char* Statement;
    const char* Class;
    const char* Message;
  } cases[] = {
      {"RoundTo(1, 21)", "EArgumentException", "Invalid argument"},
      {"FutureValue(-1, 10, 1, 1, ptEndOfPeriod)", "EInvalidArgument", "FutureValue"},
      {"SLNDepreciation(100, 10, 0)", "EInvalidArgument", "SLNDepreciation"},
      {"InterestRate(0, -10, 100, 0, 0)", "EInvalidArgument", "InterestRate"},
      {"Power(-8, 1/3)", "EInvalidOp", "Invalid floating point operation"},
      {"Log10(0)", "EZeroDivide", "Floating point division by zero"},
      {"DivMod(17, 0, q, r)", "EDivByZero", "Division by zero"},
      {"DivMod(700000, 2, q, r)", "EIntOverflow", "Integer overflow"},
  };
  for (const auto& c : cases) {
    // The scripter is held here instead of using Script(), because the class and message of the
    // failure are read from it after the run.
    mathtest::Scripter s;
    const QString outcome =
        Outcome(s, QStringLiteral("uses Math;\nvar q, r;\nbegin\n  %1;\nend.").arg(QLatin1String(c.Statement)));
    // The runtime error wraps the one raised by the library, so its text is only searched for the
    // message. The class and the bare message are then compared exactly through the scripter.
    EXPECT_TRUE(outcome.startsWith(QStringLiteral("EwsScripterRuntime: "))) << outcome.toStdString();
    EXPECT_TRUE(outcome.contains(QLatin1String(c.Message))) << outcome.toStdString();
    EXPECT_EQ(s.LastExceptionClassName().toStdString(), c.Class) << c.Statement;
    EXPECT_EQ(s.LastExceptionMessage().toStdString(), c.Message) << c.Statement;
  }
}

// Setters return the previous value and getters the current one, so a vector literal reads from
// left to right as a history. In the first script SetRoundMode(rmUp) gives the old 0, GetRoundMode
// gives 2, IntPower(2, 2.5) takes the exponent up to 3 and gives 8, and SetSSERoundMode(1) gives
// back the 2. Outcome restores the environment after each script, so the next one starts from the
// same state.
TEST(MathLibrary, ControlRoutinesActOnTheThreadsFloatingPointEnvironment) {
  // The old values expected below, such as rounding mode 0 and mask 50, hold only from a known
  // start. The reset comes before the saver, so the saver keeps the reset state and not what an
  // earlier test left.
  ResetFpEnv();
  const FpEnvSaver saved;
  // Rounding: the script conversion of 2.5 to an integer follows the mode.
  EXPECT_EQ(Script("uses Math;\nbegin\n  Result := [SetRoundMode(rmUp), GetRoundMode, IntPower(2, 2.5), SetSSERoundMode(1),"
                " GetSSERoundMode];\nend."),
            "ok: 0,2,8,2,1");
  // Masks: a masked invalid operation gives NaN and leaves its sticky flag.
  EXPECT_EQ(Script("uses Math;\nvar old, r;\nbegin\n  old := SetExceptionMask(exAllArithmeticExceptions);\n"
                "  ClearExceptions;\n  r := Power(-8, 1/3);\n  Result := [old, GetExceptionMask, IsNan(r), GetExceptions,"
                " SetSSEExceptionMask(0), GetSSEExceptionMask];\nend."),
            "ok: 50,63,True,1,63,0");
  // The clearing routines only clear; RaiseExceptions never raises.
  for (const char* clear : {"RaiseExceptions(exAllArithmeticExceptions)", "ClearExceptions(True, 63)",
                            "ClearSSEExceptions", "RaiseExceptions"})
    EXPECT_EQ(Script(QStringLiteral("uses Math;\nvar before;\nbegin\n  SetExceptionMask(0);\n  before := SetExceptions(12);\n"
                                 "  before := GetExceptions;\n  %1;\n  Result := [before, GetExceptions];\nend.")
                      .arg(QLatin1String(clear))),
              "ok: 12,0")
        << clear;
  // ClearFPUExceptions has no flags to clear.
  EXPECT_EQ(Script("uses Math;\nbegin\n  SetExceptions(4);\n  ClearFPUExceptions(False);\n  Result := GetExceptions;\nend."),
            "ok: 4");
  // The "FPU" routines keep their own fields, which change no arithmetic.
  EXPECT_EQ(Script("uses Math;\nbegin\n  Result := [SetFPURoundMode(rmDown), GetFPURoundMode, GetRoundMode,"
                " SetPrecisionMode(pmSingle), GetPrecisionMode, SetFPUExceptionMask(63), GetFPUExceptionMask,"
                " IntPower(2, 2.5)];\nend."),
            "ok: 0,1,0,3,0,50,63,4");
  // A top-level run hands the host its environment back as it found it.
  mathtest::Scripter s;
  // The unit is filled and run directly, because Outcome saves and restores the environment itself
  // and would hide a change that the run left behind. ToCrLf is bypassed as well, so the text
  // carries its CR LF breaks already.
  s.CurrentScript()->SetSourceText(
      QStringLiteral("uses Math;\r\nbegin\r\n  SetRoundMode(rmUp);\r\n  SetExceptionMask(63);\r\n  SetExceptions(4);\r\n"
                     "  SetFPURoundMode(rmDown);\r\nend."));
  s.Compile();
  s.Execute();
  // The run started from the reset environment, so a default TFpEnv is what must be found again,
  // although the script changed rounding, mask and flags and did not put them back.
  EXPECT_TRUE(GetFpEnv() == TFpEnv());
}

}  // namespace
