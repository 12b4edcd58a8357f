// External routines of WyxPascal units called natively through the scripter, against a
// shared library of our own.
#include "engine/scripter/scripter.h"
#include "engine/values/conversions.h"
#include "engine/vm/headless_machine.h"
#include "languages/native/call_library.h"
#include "languages/libraries/standard_libraries.h"
#include "languages/native/native_calls.h"
#include "languages/wyxpascal/wyxpascal_unit.h"

#include <gtest/gtest.h>

namespace {

// Compiles and runs small scripts that declare external routines, then compares the result or the
// error text with what is expected. Most tests go through RunScript, which wraps declarations and
// a body into one source, uses a new scripter for each call and turns a raised Exception into
// text, so values and failures are checked as strings. Tests that need several compiles, a saved
// image or a direct library call build their own objects. Wherever a script is compiled, the
// standard libraries and native calls are registered before the scripter is constructed.
TwsVirtualMachine* NewMachine(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

// The build supplies this path as a macro. The same text goes into the script source and into the
// expected "not found" message, so both sides agree on its spelling.
const QString kLib = QString::fromUtf8(QV_NATIVE_TESTLIB);

// `decls` may name the test library as %LIB%.
QString Source(const QString& decls, const QString& body) {
  // QString::replace edits in place, so the const argument is copied first. The path lands inside
  // a Pascal string literal without its quotes being doubled, so it must not contain an
  // apostrophe.
  QString d = decls;
  d.replace(QStringLiteral("%LIB%"), kLib);
  return d + QStringLiteral("\r\nbegin\r\n") + body + QStringLiteral("\r\nend.");
}

// The script's result as text, or the message of the error the run raised.
std::string RunScript(const QString& decls, const QString& body, bool allow = true) {
  // Registration is repeated on every call because a test may run alone or after others in the
  // same process, so both functions have to tolerate repeats.
  wsRegisterStandardLibraries();
  wsRegisterNativeCalls();
  TwsScripter s(&TwsWyxPascalScript::Create, &NewMachine);
  s.SetAllowDLLCalls(allow);
  s.CurrentScript()->SetSourceText(Source(decls, body));
  // Compile and Execute share one try block, so an error from either stage comes back in the same
  // form. The "error: " prefix keeps a failure from matching an expected value by accident. Only
  // Exception is caught; other exception types escape to the test framework.
  try {
    s.Compile();
    return VarToStr(s.Execute()).toStdString();
  } catch (const Exception& e) {
    return "error: " + e.Message().toStdString();
  }
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(NativeCalls, LibcRoutineByAlias) {
  // The name clause separates the script's name, CAbs, from the exported one, abs. Without it the
  // lookup would use CAbs, which the C library does not export.
  const QString decl = QStringLiteral("function CAbs(x: Integer): Integer; cdecl; external 'libc.so.6' name 'abs';");
  EXPECT_EQ(RunScript(decl, QStringLiteral("Result := CAbs(-42);")), "42");
}

TEST(NativeCalls, RefusedUnlessTheHostAllowsThem) {
  // Refused before any library is opened: the library does not even exist.
  const std::string r = RunScript(QStringLiteral("function F(x: Integer): Integer; external 'no-such-library.so';"),
                            QStringLiteral("Result := F(1);"), false);
  // The message shows "@F" because code generation puts an @ before the name of an external
  // routine.
  EXPECT_TRUE(Contains(r, "Cannot call external function \"@F\". DLL calls not allowed in scripter.")) << r;
  // The scripter's default is off.
  TwsScripter s(&TwsWyxPascalScript::Create, &NewMachine);
  EXPECT_FALSE(s.AllowDLLCalls());
}

TEST(NativeCalls, MissingLibraryOrEntryNamesIt) {
  std::string r = RunScript(QStringLiteral("procedure P; external 'libquorvel-missing.so';"), QStringLiteral("P;"));
  EXPECT_TRUE(Contains(r, "Cannot load library libquorvel-missing.so")) << r;
  // There is no name clause here, so the routine's own name is the entry that gets looked up. The
  // library itself exists, which separates this failure from the previous one.
  r = RunScript(QStringLiteral("procedure NoSuchEntry; cdecl; external '%LIB%';"), QStringLiteral("NoSuchEntry;"));
  EXPECT_TRUE(Contains(r, "Function NoSuchEntry not found in library " + kLib.toStdString())) << r;
  // A library name is opened as given: the empty name is not the program itself.
  r = RunScript(QStringLiteral("function F: Integer; cdecl; external '' name 'nt_add';"), QStringLiteral("Result := F;"));
  EXPECT_TRUE(Contains(r, "Cannot load library ")) << r;
}

// By-value arguments and results across the marshalling table.
TEST(NativeCalls, ValuesAndResultsByType) {
  // Each row has its own declaration, so one exported routine can be seen through several types.
  // nt_all_bits returns 32 set bits, which read as 4294967295 through Cardinal and as -1 through
  // Integer.
  struct Case {
    // Currency travels as an integer scaled by 10000, which the nt_units rows expose: 1.23456
    // becomes 12345.6 and rounds to 12346, while 0.00005 becomes 0.5 and gives 0, a half rounded
    // to even. Declared with a Currency result, 2.5 goes out as 25000 and comes back as 2.5.
    const char* Decl;
    // The arguments are chosen so that a misplaced one changes the answer. nt_sum8 weights its
    // arguments 1 to 8, so seven ones and a ten give 28 + 80 = 108. nt_mix gives 1000 + 200 + 30 +
    // 0.5 = 1230.5. nt_two_texts needs two distinct pointers and gives 97 * 256 + 98 = 24930.
    const char* Body;
    // Results are compared as UTF-8 text, so the last row ends in the two bytes of U+011F. nt_len8
    // and nt_len16 answer -1 only for a null pointer, so a row expecting -1 proves that null was
    // passed rather than a zero-length buffer, which would give 0.
    const char* Expected;
  } cases[] = {
      {"function nt_add(a, b: Integer): Integer; cdecl; external '%LIB%';", "Result := nt_add(40, 2);", "42"},
      {"function nt_add(a, b): Integer; cdecl; external '%LIB%';", "Result := nt_add(-50, 8);", "-42"},
      {"function nt_all_bits: Cardinal; cdecl; external '%LIB%';", "Result := nt_all_bits;", "4294967295"},
      {"function nt_all_bits: Integer; cdecl; external '%LIB%';", "Result := nt_all_bits;", "-1"},
      {"function nt_sum8(a, b, c, d, e, f, g, h: Integer): Integer; cdecl; external '%LIB%';",
       "Result := nt_sum8(1, 1, 1, 1, 1, 1, 1, 10);", "108"},
      {"function nt_mix(a: Integer; b: Double; c: Integer; d: Single): Double; cdecl; external '%LIB%';",
       "Result := nt_mix(1, 2, 3, 0.5);", "1230.5"},
      {"function nt_half(x: Single): Single; cdecl; external '%LIB%';", "Result := nt_half(5);", "2.5"},
      {"function nt_twice64(x: Int64): Int64; cdecl; external '%LIB%';", "Result := nt_twice64(4000000000);",
       "8000000000"},
      {"function nt_units(c: Currency): Int64; cdecl; external '%LIB%';", "Result := nt_units(1.23456);", "12346"},
      {"function nt_units(c: Currency): Int64; cdecl; external '%LIB%';", "Result := nt_units(0.00005);", "0"},
      {"function nt_units(c: Currency): Currency; cdecl; external '%LIB%';", "Result := nt_units(2.5);", "2.5"},
      {"function nt_is_true(b: Boolean): Integer; cdecl; external '%LIB%';", "Result := nt_is_true(True);", "1"},
      {"function nt_char_code(c: Char): Integer; cdecl; external '%LIB%';", "Result := nt_char_code('A');", "65"},
      {"function nt_wchar_code(c: WideChar): Integer; cdecl; external '%LIB%';", "Result := nt_wchar_code('B');",
       "66"},
      {"function nt_byte_result: Byte; cdecl; external '%LIB%';", "Result := nt_byte_result;", "200"},
      {"function nt_small_result: SmallInt; cdecl; external '%LIB%';", "Result := nt_small_result;", "-3"},
      {"function nt_len8(s: PAnsiChar): Integer; cdecl; external '%LIB%';", "Result := nt_len8('abcd');", "4"},
      {"function nt_len8(s: AnsiString): Integer; cdecl; external '%LIB%';", "Result := nt_len8('');", "-1"},
      {"function nt_len16(s: PWideChar): Integer; cdecl; external '%LIB%';", "Result := nt_len16('abc');", "3"},
      {"function nt_len16(s: string): Integer; cdecl; external '%LIB%';", "Result := nt_len16('abcde');", "5"},
      {"function nt_len16(s: string): Integer; cdecl; external '%LIB%';", "Result := nt_len16('');", "-1"},
      {"function nt_two_texts(a, b: PAnsiChar): Integer; cdecl; external '%LIB%';",
       "Result := nt_two_texts('a', 'b');", "24930"},
      {"function nt_greeting: PAnsiChar; cdecl; external '%LIB%';", "Result := nt_greeting;", "hello"},
      {"function nt_wide_greeting: PWideChar; cdecl; external '%LIB%';", "Result := nt_wide_greeting;",
       "wide\xc4\x9f"},
  };
  // EXPECT lets the loop go on after a mismatch, and the streamed declaration and body tell which
  // row failed.
  for (const Case& c : cases)
    EXPECT_EQ(RunScript(QString::fromUtf8(c.Decl), QString::fromUtf8(c.Body)), c.Expected) << c.Decl << " / " << c.Body;
}

// By-reference parameters are written back; by-value ones leave the variable alone.
TEST(NativeCalls, ByReferenceWriteBack) {
  // Several rows check both directions of the copy. nt_set_ansi writes "out" only when it receives
  // "in", and otherwise "?". nt_append_short reads the length byte 2 of "hi", raises it to 3 and
  // stores "!" at index 3. In the nt_set_byte row the variable must still be a character
  // afterwards: "Z" joined to its code 90 gives "Z90".
  struct Case {
    const char* Decl;
    const char* Body;
    const char* Expected;
  } cases[] = {
      {"procedure nt_set5(var p: Integer); cdecl; external '%LIB%';", "x := 1; nt_set5(x); Result := x;", "5"},
      {"procedure nt_set_byte(var p: Byte); cdecl; external '%LIB%';",
       "x := 'a'; nt_set_byte(x); Result := x + IntToStr(Ord(x));", "Z90"},
      {"procedure nt_double_it(var p: Double); cdecl; external '%LIB%';", "x := 1.25; nt_double_it(x); Result := x;",
       "2.5"},
      {"procedure nt_flip(var b: Boolean); cdecl; external '%LIB%';", "x := True; nt_flip(x); Result := x;", "False"},
      {"procedure nt_set_ansi(var s: AnsiString); cdecl; external '%LIB%';",
       "x := 'in'; nt_set_ansi(x); Result := x;", "out"},
      {"procedure nt_set_int64(var p: Int64); cdecl; external '%LIB%';",
       "x := 9000000000; nt_set_int64(x); Result := x;", "9000000001"},
      {"procedure nt_append_short(var s: ShortString); cdecl; external '%LIB%';",
       "x := 'hi'; nt_append_short(x); Result := x;", "hi!"},
      // A variable passed by value keeps its value.
      {"function nt_add(a, b: Integer): Integer; cdecl; external '%LIB%';",
       "x := 7; Result := IntToStr(nt_add(x, 1)) + '/' + IntToStr(x);", "8/7"},
  };
  // The variable is declared without a type, so one declaration serves every row and the value's
  // type comes from the assignment in the body.
  for (const Case& c : cases)
    EXPECT_EQ(RunScript(QString::fromUtf8(c.Decl) + QStringLiteral("\r\nvar x;"), QString::fromUtf8(c.Body)), c.Expected)
        << c.Decl << " / " << c.Body;
}

}  // namespace

namespace {

// Types without a native form on this platform are refused with the argument's position.
TEST(NativeCalls, UnsupportedTypesAreRefused) {
  // The rows name nt_add, which the library does export, so a failed lookup cannot be what stops
  // the call. Positions count from zero: the unknown type TFooBar is the second parameter and is
  // reported as #1.
  struct Case {
    const char* Decl;
    const char* Expected;
  } cases[] = {
      {"procedure P(i: Interface); cdecl; external '%LIB%' name 'nt_add';", "Argument #0 value (vtInterface) not supported"},
      {"procedure P(a: Integer; t: TFooBar); cdecl; external '%LIB%' name 'nt_add';", "Argument #1 value (-1) not supported"},
      {"procedure P(w: WideString); cdecl; external '%LIB%' name 'nt_add';", "Argument #0 value (vtWideString) not supported"},
      {"procedure P(v: Variant); cdecl; external '%LIB%' name 'nt_add';", "Argument #0 value (vtVariant) not supported"},
      {"procedure P(s: ShortString); cdecl; external '%LIB%' name 'nt_add';", "Argument #0 value (vtString) not supported"},
      {"function P: Variant; cdecl; external '%LIB%' name 'nt_add';", "Result value (vtVariant) not supported"},
  };
  for (const Case& c : cases) {
    const QString decl = QString::fromUtf8(c.Decl);
    // The number of arguments is read from the declaration. A semicolon before the closing
    // parenthesis means two parameters, a parenthesis alone means one, and otherwise there are
    // none. For "function P: Variant;" the search for ")" gives -1, so the first test fails and
    // the call is a plain P. The text still holds %LIB% here, so the library path cannot affect
    // the choice.
    const std::string r = RunScript(decl, decl.contains(u';') && decl.indexOf(u';') < decl.indexOf(u')')
                                              ? QStringLiteral("P(1, 2);")
                                              : decl.contains(u'(') ? QStringLiteral("P(1);") : QStringLiteral("P;"));
    EXPECT_TRUE(Contains(r, c.Expected)) << c.Decl << "\n" << r;
  }
}

TEST(NativeCalls, TypeNames) {
  EXPECT_EQ(VarRecTypeName(0), "vtInteger");
  EXPECT_EQ(VarRecTypeName(17), "vtUnicodeString");
  // A code with no name comes back as its number in text, the same form that the TFooBar row above
  // expects for -1.
  EXPECT_EQ(VarRecTypeName(18), "18");
  EXPECT_EQ(VarRecTypeName(-1), "-1");
}

TEST(NativeCalls, DescriptorArraysMustAgree) {
  // Two values with a single type code: the mismatch has to be refused before the arrays are
  // walked in step.
  TwsNativeArgs args;
  args.Values = {1, 2};
  args.Types = {0};
  Variant result;
  try {
    CallLibraryFunction(result, kLib, QStringLiteral("nt_add"), args, 0, ccCDecl);
    // Reached only when nothing was raised. Without it the test would pass silently, since its one
    // comparison sits in the catch block.
    ADD_FAILURE() << "called";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().toStdString(), "2 argument values but 1 types");
  }
}

}  // namespace

namespace {

// A unit compiled anew without its external declaration leaves no call to a routine that is
// gone: the old method refuses cleanly.
TEST(NativeCalls, RecompiledUnitDropsItsRoutine) {
  wsRegisterStandardLibraries();
  wsRegisterNativeCalls();
  TwsScripter s(&TwsWyxPascalScript::Create, &NewMachine);
  s.SetAllowDLLCalls(true);
  s.CurrentScript()->SetSourceText(
      Source(QStringLiteral("function nt_add(a, b: Integer): Integer; cdecl; external '%LIB%';"),
             QStringLiteral("Result := nt_add(1, 2);")));
  s.Compile();
  EXPECT_EQ(VarToStr(s.Execute()), "3");
  s.Compile();  // the same declaration again
  EXPECT_EQ(VarToStr(s.Execute()), "3");
  // The body still calls nt_add, but its declaration is gone from the source.
  s.CurrentScript()->SetSourceText(QStringLiteral("begin\r\n  Result := nt_add(1, 2);\r\nend."));
  std::string r;
  // The refusal may come from Compile or from Execute, so both stages are inside the try. If
  // neither raises, the script's result lands in r and the check below fails.
  try {
    s.Compile();
    r = VarToStr(s.Execute()).toStdString();
  } catch (const Exception& e) {
    r = e.Message().toStdString();
  }
  EXPECT_TRUE(Contains(r, "External function \"@nt_add\" is no longer declared")) << r;
}

}  // namespace

namespace {

// A compiled image keeps its native routines: loaded into a fresh scripter, the call works.
TEST(NativeCalls, CompiledImageKeepsItsNativeRoutines) {
  wsRegisterStandardLibraries();
  wsRegisterNativeCalls();
  // Declared outside the inner block so that it outlives the first scripter. That one is destroyed
  // before the image is loaded, so the call cannot lean on its state.
  QByteArray image;
  {
    TwsScripter s(&TwsWyxPascalScript::Create, &NewMachine);
    s.CurrentScript()->SetSourceText(
        Source(QStringLiteral("function CAbs(x: Integer): Integer; cdecl; external 'libc.so.6' name 'abs';"),
               QStringLiteral("Result := CAbs(-7) * 6;")));
    s.Compile();
    image = s.SaveCodeToStream();
  }
  TwsScripter fresh(&TwsWyxPascalScript::Create, &NewMachine);
  // Only the loading scripter allows DLL calls. The first one just compiles and saves, which must
  // work without the permission.
  fresh.SetAllowDLLCalls(true);
  fresh.LoadCodeFromStream(image);
  // abs(-7) * 6 is 42, so both the native call and the script code around it have to survive the
  // round trip.
  EXPECT_EQ(VarToStr(fresh.Execute()).toStdString(), "42");
}

}  // namespace
