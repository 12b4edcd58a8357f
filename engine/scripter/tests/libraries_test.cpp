// Libraries of the scripter: library classes of the process list, units serving as libraries of
// other units (uses clause, qualified and unqualified calls, by-reference arguments, globals as
// properties, removal and re-registration, circular references, other scripters), library
// files on the search path, the "_DLL_" pseudo-library, and the host's registrations.
#include "engine/registry/host_bases.h"
#include "engine/registry/members.h"
#include "engine/scripter/dll_library.h"
#include "engine/scripter/script_based_library.h"
#include "engine/scripter/scripter.h"
#include "engine/scripter/tests/scripter_test_support.h"
#include "engine/values/conversions.h"
#include "engine/values/errors.h"
#include "engine/values/object_ref.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/headless_machine.h"
#include "languages/wyxpascal/wyxpascal_unit.h"
#include "platform/component/component.h"
#include "platform/typeinfo/typeinfo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <string>

namespace {

using scriptertest::Pascal;
using scriptertest::Thrown;

// One log shared by all tests of the process, so a test that compares it has to clear it first.
std::vector<QString>& Events() {
  static std::vector<QString> events;
  return events;
}

// Test libraries: TestLib<N> registers "TimesN(X)" (X * N) on its own entry.
const char* HostNameOf(int n) {
  // The names cover both naming cases: "TwsFooLibrary" gives the library name "wsFooLibrary",
  // without the leading T, while "XMyLib" stays as it is.
  switch (n) {
    case 3: return "TwsFooLibrary";
    case 5: return "XMyLib";
    default: return "TwsBarLibrary";
  }
}

// Each N makes a separate class with its own host class, library class and InitCount, so several
// libraries can be told apart in one scripter.
template <int N>
class TestLib : public TwsScripterLibrary {
public:
  explicit TestLib(TwsCustomScripter* scripter) : TwsScripterLibrary(scripter) {}
  // Logged in the destructor body of this class, where virtual calls still reach the overrides
  // above.
  ~TestLib() override { Events().push_back("free " + LibraryName()); }
  const TwsLibraryClass& LibraryClass() const override { return Class(); }
  // Defines the method on the entry of the library's own host class, which is what makes both
  // Times7(2) and wsBarLibrary.Times7(1) resolve.
  void Init() override {
    ++InitCount;
    FScripter->DefineClass(HostClass())->DefineMethod(QStringLiteral("Times%1").arg(N), 1, tkVariant, nullptr,
                                                      TMachineProc{&Times, nullptr});
  }
  // Logs a different word than the destructor, so a test can show that freeing a library does not
  // finalize it.
  void Finalize() override { Events().push_back("finalize " + LibraryName()); }
  // Uses nothing but argument 0 and N, never the data pointer. That lets other tests register it
  // as a stand-alone routine under names of their own.
  static void Times(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(m->GetInputArgAsInteger(0) * N)); }
  static std::unique_ptr<TwsScripterLibrary> Make(TwsCustomScripter* s) { return std::make_unique<TestLib>(s); }
  // The host class is built before the library class that points to it, and both last until the
  // process ends. The address of cls identifies the library in the list and in comparisons.
  static const TwsLibraryClass& Class() {
    static const TwsHostClass host(QString::fromLatin1(HostNameOf(N)), wsScripterLibraryHostClass());
    static const TwsLibraryClass cls(&host, &Make);
    return cls;
  }
  // Counts over all scripters of the process, so tests compare it with an earlier reading instead
  // of a fixed number.
  static inline int InitCount = 0;
};
using Foo = TestLib<3>;    // "wsFooLibrary", loaded by name
using MyLib = TestLib<5>;  // "XMyLib", loaded by name
using Bar = TestLib<7>;    // "wsBarLibrary", every scripter's

// Lists a library class for the lifetime of the guard.
struct Listed {
  // The library list belongs to the process. Without the removal in the destructor, a class listed
  // by one test would turn up in the scripters of the next. With explicitLoad false every new
  // scripter receives the library; with true it waits to be loaded by name.
  const TwsLibraryClass* Class;
  Listed(const TwsLibraryClass& c, bool explicitLoad) : Class(&c) { RegisterScripterLibrary(&c, explicitLoad); }
  ~Listed() { wsLibraryList().Remove(Class); }
};

TEST(Libraries, LibraryClassesAreNamedAndLoadedOnceByName) {
  EXPECT_EQ(Foo::Class().LibraryName(), "wsFooLibrary");
  EXPECT_EQ(MyLib::Class().LibraryName(), "XMyLib");
  EXPECT_EQ(wsDLLLibraryClass().LibraryName(), "_DLL_");
  // Declared outside the inner block, so the classes stay listed until the scripter in it has been
  // destroyed.
  Listed bar(Bar::Class(), false), foo(Foo::Class(), true), my(MyLib::Class(), true);
  // The whole log is compared at the end, so entries from earlier tests have to go.
  Events().clear();
  {
    Pascal s;
    // Only the library every scripter receives is there from the start.
    ASSERT_EQ(s.LibraryCount(), 1);
    EXPECT_EQ(&s.Libraries(0)->LibraryClass(), &Bar::Class());
    // Times7(2) is 14 and Times7(1) is 7, so both ways of calling have to work to give 21.
    EXPECT_EQ(VarToInt(s.Run("Result := Times7(2) + wsBarLibrary.Times7(1);")), 21);
    // By name, ignoring case; a second load and AddLibrary give the same object, one Init.
    const int inits = Foo::InitCount;
    TwsScripterLibrary* first = s.LoadLibrary("WSFOOLIBRARY", true, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(s.LoadLibrary("wsFooLibrary", true, false), first);
    // Loading by class finds the instance that was loaded by name, so the two ways share one list
    // of libraries.
    EXPECT_EQ(s.AddLibrary(&Foo::Class(), true), first);
    EXPECT_EQ(Foo::InitCount, inits + 1);
    EXPECT_EQ(s.FindLibraryByClass(&Foo::Class()), first);
    EXPECT_EQ(s.FindLibraryByClass(&MyLib::Class()), nullptr);
    // A uses clause loads by name; members work qualified and unqualified.
    EXPECT_EQ(VarToInt(s.Run("uses XMyLib;\nResult := XMyLib.Times5(2) + Times5(1) + Times3(1);")), 18);
    // Bar was there from the start, Foo came through LoadLibrary and MyLib through the uses
    // clause.
    EXPECT_EQ(s.LibraryCount(), 3);
    // Counts only what the uses clause names. Times3 from Foo was called in the same source
    // without becoming a used unit.
    EXPECT_EQ(s.Main()->UsedUnits().Count(), 1);
    EXPECT_FALSE(s.Main()->UsedUnits().GetItem(0)->IsScript());
  }
  // Freed last added first, without Finalize.
  EXPECT_EQ(Events(), (std::vector<QString>{"free XMyLib", "free wsFooLibrary", "free wsBarLibrary"}));
}

// A host handler as a plain function plus data pointer: the event stores both, and Call gets its
// LoadHandler back through data.
struct LoadHandler {
  int Calls = 0;
  static void Call(void* data, TwsCustomScripter* s, const QString& name, bool isDefault, TwsScripterLibrary*& lib,
                   bool& handled) {
    auto* h = static_cast<LoadHandler*>(data);
    // Counts before the name is looked at, so requests the handler turns down are counted too.
    ++h->Calls;
    if (name.compare("Provided", Qt::CaseInsensitive) != 0) return;
    // An answer needs both outputs, the library and handled. For other names the early return
    // leaves both untouched.
    lib = s->AddLibrary(&Foo::Class(), isDefault);
    handled = true;
  }
};

TEST(Libraries, NamesNothingProvidesFailOrGiveNullWhenSilent) {
  Pascal s;
  // Taken before the failing loads, to show that they leave neither a script nor a library behind.
  const int scripts = s.Scripts().Count(), libraries = s.LibraryCount();
  EXPECT_EQ(Thrown([&] { s.LoadLibrary("x", false, false); }), "EwsInternalError: INTERNAL ERROR\r\nLibrary 'x' not found");
  // The last argument asks for silence, which turns the error into a null result.
  EXPECT_EQ(s.LoadLibrary("x", false, true), nullptr);
  EXPECT_EQ(Thrown([&] { s.LoadLibrary2("", false); }), "EwsInternalError: INTERNAL ERROR\r\nLibrary '' not found");
  EXPECT_EQ(s.Scripts().Count(), scripts);
  EXPECT_EQ(s.LibraryCount(), libraries);
  // The uses clause reports it at the name, with the unit's name in front.
  EXPECT_EQ(Thrown([&] { s.Run("uses Nowhere;\nResult := 1;"); }),
            "EwsCompileError: Unit Main: INTERNAL ERROR\r\nLibrary 'Nowhere' not found.\r\nSource position: 1,7");
  // The host's handler comes last.
  LoadHandler h;
  s.OnLoadLibrary = TLoadLibraryEvent{&LoadHandler::Call, &h};
  // The handler supplies Foo under the name "Provided", so Times3(14) gives 42. Compiling the uses
  // clause asks the handler once.
  EXPECT_EQ(VarToInt(s.Run("uses Provided;\nResult := Times3(14);")), 42);
  EXPECT_EQ(h.Calls, 1);
  // The handler is asked here as well but leaves the name alone, so the silent load ends in null
  // and the count goes to 2.
  EXPECT_EQ(s.LoadLibrary("Other", false, true), nullptr);
  EXPECT_EQ(h.Calls, 2);
}

// A unit with one global, a routine with a var parameter, and Hidden, which is public like the
// others until a test changes its visibility.
const char kUtils[] =
    "var Counter;\n"
    "function Twice(N);\nbegin\n  Result := N * 2;\nend;\n"
    "function Sum(A; var B);\nbegin\n  B := B + A;\n  Result := B;\nend;\n"
    "function Hidden;\nbegin\n  Result := 1;\nend;\n";

TEST(Libraries, AUnitServesAsLibraryQualifiedAndUnqualified) {
  Pascal s;
  // The test never registers the unit itself; naming it in the uses clause below is enough.
  TwsScript* utils = s.Unit("Utils", kUtils);
  // Twice(1) is 2 and Twice(20) is 40, one call with and one without the unit's name.
  EXPECT_EQ(VarToInt(s.Run("uses Utils;\nResult := Utils.Twice(1) + Twice(20);")), 42);
  EXPECT_TRUE(utils->IsRegisteredAsLibrary());
  EXPECT_TRUE(s.Main()->UsedUnits().GetItem(0)->IsScript());
  // The class entry is named after the unit: "TwsScriptBasedLibrary" followed by "Utils".
  TwsClass* cls = s.ClassByName("TwsScriptBasedLibraryUtils");
  ASSERT_NE(cls, nullptr);
  TwsMethod* twice = cls->MethodByName("Twice");
  ASSERT_NE(twice, nullptr);
  // Twice declares no result type, so its method returns a Variant.
  EXPECT_EQ(twice->ResultDataType(), tkVariant);
  EXPECT_EQ(twice->ArgDefs().GetItem(0).Name(), "N");
  // The var parameter B (argument 1) is passed by reference: the caller's variable changes.
  TwsMethod* sum = cls->MethodByName("Sum");
  ASSERT_NE(sum, nullptr);
  EXPECT_FALSE(sum->IsByRefArg(0));
  EXPECT_TRUE(sum->IsByRefArg(1));
  // Sum sets B to 5 + 2, and the 7 has to arrive in the caller's X.
  EXPECT_EQ(VarToInt(s.Run("uses Utils;\nvar X;\nbegin\n  X := 5;\n  Sum(2, X);\n  Result := X;\nend.")), 7);
  // A public global is a property of the library, read and written in the unit itself.
  EXPECT_EQ(VarToInt(s.Run("uses Utils;\nUtils.Counter := 40;\nResult := Counter + 2;")), 42);
  // Reads the unit's own global, where the 40 must have arrived. A copy kept by the library would
  // satisfy the script but not this check.
  EXPECT_EQ(VarToInt(utils->ScriptInfo().Globals().FindByName("Counter")->Value()), 40);
  // Loading the unit again gives the same object.
  auto* lib = static_cast<TwsScriptBasedLibrary*>(utils->FindLibraryFor(&s));
  // The name is matched without regard to case.
  EXPECT_EQ(s.LoadLibrary("UTILS", true, false), lib);
  EXPECT_EQ(lib->InternalScript(), utils);
  EXPECT_EQ(lib->Name(), "Utils");
}

TEST(Libraries, OnlyPublicRoutinesBecomeMethodsAndRemovalFreesExactlyThem) {
  Pascal s;
  TwsScript* utils = s.Unit("Utils", kUtils);
  // The order matters: compiling makes the routine known, and its visibility has to change before
  // the registration below turns the public routines into methods.
  utils->Compile();
  utils->ScriptInfo().RoutineByName("Hidden")->SetVisibility(rvPrivate);
  auto* lib = static_cast<TwsScriptBasedLibrary*>(utils->SelfRegisterAsLibrary("Utils"));
  TwsClass* cls = lib->NewClass();
  ASSERT_EQ(cls, s.ClassByName("TwsScriptBasedLibraryUtils"));
  EXPECT_EQ(cls->MethodByName("Hidden"), nullptr);
  // Twice and Sum as methods and Counter as the one property; Hidden is left out.
  EXPECT_EQ(lib->MethodList().size(), 2u);
  EXPECT_EQ(lib->PropList().size(), 1u);
  // Members of other origin on the same entry stay.
  cls->DefineMethod("Extra", 0, tkVariant, nullptr, TMachineProc{&Foo::Times, nullptr});
  EXPECT_EQ(VarToInt(s.Run("Result := Utils.Twice(3);")), 6);
  // Without a compiled main unit here, the later check that it has to compile again would prove
  // nothing.
  ASSERT_TRUE(s.Main()->Compiled());

  utils->SelfUnregisterAsLibrary("");
  EXPECT_FALSE(utils->IsRegisteredAsLibrary());
  EXPECT_EQ(cls->MethodByName("Twice"), nullptr);
  EXPECT_EQ(cls->MethodByName("Sum"), nullptr);
  EXPECT_EQ(cls->PropertyByName("Counter"), nullptr);
  EXPECT_NE(cls->MethodByName("Extra"), nullptr);
  // The registration had also put the library's name on the internal class and an entry among the
  // default instances. Both have to go, or scripts could still reach the library with or without
  // its name.
  EXPECT_EQ(s.InternalClass()->MethodByName("Utils"), nullptr);
  EXPECT_EQ(s.DefaultInstances()->IndexOf("TwsScriptBasedLibraryUtils"), -1);
  EXPECT_NE(s.InternalClass(), nullptr);
  // The other units compile again, and a new registration serves them.
  EXPECT_FALSE(s.Main()->Compiled());
  EXPECT_EQ(VarToInt(s.Run("uses Utils;\nResult := Twice(4);")), 8);
  // Changing the library's source takes the registration away again.
  utils->SetSourceText("function Twice(N);\nbegin\n  Result := N * 3;\nend;");
  EXPECT_FALSE(utils->IsRegisteredAsLibrary());
  // The main unit was compiled against the old routine, so the source change has to discard that
  // result too.
  EXPECT_FALSE(s.Main()->Compiled());
  // The new body gives 4 * 3 = 12; the old one would still give 8.
  EXPECT_EQ(VarToInt(s.Run("uses Utils;\nResult := Twice(4);")), 12);
}

// Covers a unit that names itself and a loop over two units. In the second case A uses B and B
// uses A, so the error names A, the unit met again while it is still being loaded.
TEST(Libraries, UnitsUsingThemselvesAreCircularReferences) {
  Pascal s;
  EXPECT_NE(Thrown([&] { s.Run("uses Main;\nResult := 1;"); }).find("Circular reference for unit Main."),
            std::string::npos);
  s.Unit("A", "uses B;\nfunction FromA;\nbegin\n  Result := 1;\nend;");
  s.Unit("B", "uses A;\nfunction FromB;\nbegin\n  Result := 2;\nend;");
  const std::string error = Thrown([&] { s.Run("uses A;\nResult := FromA;"); });
  EXPECT_NE(error.find("Circular reference for unit A."), std::string::npos) << error;
}

TEST(Libraries, AUnitCanServeAnotherScripter) {
  // Held by pointer so the test can destroy the owning scripter while another one still uses its
  // unit.
  auto owner = std::make_unique<Pascal>();
  TwsScript* utils = owner->Unit("Utils", kUtils);
  {
    Pascal other;
    utils->SelfRegisterAsLibrary(&other, "Utils");
    EXPECT_TRUE(utils->IsRegisteredAsLibrary(&other));
    // Without an argument the question concerns the unit's own scripter, where it was not
    // registered.
    EXPECT_FALSE(utils->IsRegisteredAsLibrary());
    // No uses clause is needed once the unit is registered: 10 + 2 = 12.
    EXPECT_EQ(VarToInt(other.Run("Result := Utils.Twice(5) + Twice(1);")), 12);
  }
  // The other scripter is gone, and so is the registration.
  EXPECT_EQ(utils->LibraryRegistrationCount(), 0);
  Pascal third;
  // Read before registering, because a new scripter may already hold libraries of its own.
  const int libraries = third.LibraryCount();
  utils->SelfRegisterAsLibrary(&third, "Utils");
  EXPECT_EQ(third.LibraryCount(), libraries + 1);
  // The unit goes first: the third scripter forgets the library and its routine.
  owner.reset();
  // Destroying the unit has to undo its registration in a scripter that lives on, or that scripter
  // would keep a library whose script is gone.
  EXPECT_EQ(third.LibraryCount(), libraries);
  EXPECT_EQ(third.InternalClass()->MethodByName("Utils"), nullptr);
  EXPECT_NE(Thrown([&] { third.Run("Result := Twice(1);"); }).find("Twice"), std::string::npos);
}

TEST(Libraries, CallsWithoutAnInstanceNeedAPlainUnit) {
  Pascal s;
  TwsScript* utils = s.Unit("Utils", kUtils);
  auto* lib = static_cast<TwsScriptBasedLibrary*>(utils->SelfRegisterAsLibrary("Utils"));
  TwsVirtualMachine* m = s.Main()->CurrentMachine();
  // With no current object, a plain unit runs as itself, since it has just one set of globals.
  m->FCurrentObject = nullptr;
  EXPECT_EQ(lib->ResolveTargetScript(m), utils);
  // The library object as current object leads to the same unit.
  m->FCurrentObject = lib;
  EXPECT_EQ(lib->ResolveTargetScript(m), utils);
  // For a class unit the missing instance counts as an error, so the same call that worked above
  // now raises an access violation.
  utils->ScriptInfo().SetBehavior(sbClass);
  m->FCurrentObject = nullptr;
  EXPECT_EQ(Thrown([&] { lib->ResolveTargetScript(m); }), "EAccessViolation: Access Violation: Object reference in null");
  // Restores the plain unit before the scripter is destroyed.
  utils->ScriptInfo().SetBehavior(sbNormal);
}

TEST(Libraries, SearchPathMarkersAndLibraryFiles) {
  Pascal s;
  // The markers are stored as written; SearchDirectories replaces them when it is called.
  EXPECT_EQ(s.LibOptions().SearchPath, (QStringList{"$(APPDIR)", "$(CURDIR)"}));
  // The link /proc/self/exe leads to the running program on Linux, so the expected directory is
  // found independently of the scripter.
  const QString appDir = QFileInfo(QFileInfo("/proc/self/exe").canonicalFilePath()).absolutePath();
  // Markers match in any case, blank entries disappear, and one entry may hold several
  // directories: "a;;b" gives "a" and "b". The backslash after a marker is kept.
  s.LibOptions().SearchPath = {"$(appdir)\\lib", "", "   ", "$(CurDir)/x", "a;;b"};
  EXPECT_EQ(s.SearchDirectories(), (QStringList{appDir + "\\lib", "./x", "a", "b"}));

  // The empty directory comes first on the search path, so a hit shows that the search moves on to
  // the next one.
  QTemporaryDir dir, empty;
  {
    // The inner block closes both files at its end, so the text is on disk before the scripter
    // reads it.
    QFile f(dir.filePath("FileLib.pas"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("function Half(N);\nbegin\n  Result := N div 2;\nend;\n");
    // Opening it for writing creates the file; it stays empty because the test only looks up its
    // path.
    QFile form(dir.filePath("Main.fmx"));
    ASSERT_TRUE(form.open(QIODevice::WriteOnly));
  }
  s.LibOptions().SearchPath = {empty.path(), dir.path()};
  s.LibOptions().SourceFileExt = ".pas";
  s.LibOptions().FormFileExt = ".fmx";
  EXPECT_EQ(s.FindLibraryFile("FileLib"), QFileInfo(dir.filePath("FileLib.pas")).absoluteFilePath());
  EXPECT_EQ(s.FindLibraryFile("Missing"), "");
  // The extension asked for is replaced by FormFileExt, so "Main.dfm" finds Main.fmx.
  EXPECT_EQ(s.FindFormFile("Main.dfm"), QFileInfo(dir.filePath("Main.fmx")).absoluteFilePath());
  // Library files are only read when script files are switched on.
  EXPECT_NE(Thrown([&] { s.Run("uses FileLib;\nResult := Half(84);"); }).find("Library 'FileLib' not found"),
            std::string::npos);
  s.LibOptions().UseScriptFiles = true;
  // The source that failed above now compiles, and 84 div 2 gives 42.
  EXPECT_EQ(VarToInt(s.Run("uses FileLib;\nResult := Half(84);")), 42);
  ASSERT_EQ(s.LoadedScripts().size(), 1u);
  TwsScript* loaded = s.LoadedScripts()[0];
  EXPECT_EQ(loaded->UnitName(), "FileLib");
  EXPECT_EQ(loaded->FileName(), QFileInfo(dir.filePath("FileLib.pas")).absoluteFilePath());
  // The main unit and the one loaded from the file.
  EXPECT_EQ(s.Scripts().Count(), 2);
  // A later load finds the unit already there instead of reading the file again.
  EXPECT_EQ(s.LoadLibrary("FileLib", true, false), loaded->FindLibraryFor(&s));
  // Removing the script also takes it off the list of loaded scripts; the pointer is not used
  // after this.
  s.RemoveScript(loaded);
  EXPECT_TRUE(s.LoadedScripts().empty());
}

TEST(Libraries, TheDllPseudoLibraryForgetsTheRoutinesOfItsLastNativeLibrary) {
  Pascal s;
  auto* dll = static_cast<TwsDLL*>(s.AddLibrary(&wsDLLLibraryClass(), true));
  ASSERT_NE(dll, nullptr);
  ASSERT_EQ(dll->wsClass(), s.ClassByName("TwsDLL"));
  TwsScript* unit = s.Main();
  // Two routines come from different native libraries and Local from none, so the removal has
  // something to take and something to spare.
  unit->ScriptInfo().DeclareRoutine("@Beep", nullptr, true)->SetExternalDll("libsound.so");
  unit->ScriptInfo().DeclareRoutine("@Open", nullptr, true)->SetExternalDll("libfile.so");
  unit->ScriptInfo().DeclareRoutine("Local", nullptr, true);
  // The methods carry the routine names without the leading "@", so removal has to match "@Beep"
  // with "Beep".
  for (const char* name : {"Beep", "Open", "Local"})
    dll->wsClass()->DefineMethod(name, 0, tkVariant, nullptr, TMachineProc{&Foo::Times, nullptr});
  // The script and file name held by the library select the routines to forget. The file name
  // differs in case from the declared "libsound.so" and still has to match.
  dll->FScript = unit;
  dll->FFileName = "LIBSOUND.so";
  s.RemoveLibraryInstance(dll, "_DLL_");
  EXPECT_EQ(dll->wsClass()->MethodByName("Beep"), nullptr);
  // Open belongs to another native library and Local to none, so both stay.
  EXPECT_NE(dll->wsClass()->MethodByName("Open"), nullptr);
  EXPECT_NE(dll->wsClass()->MethodByName("Local"), nullptr);
  EXPECT_EQ(s.InternalClass()->MethodByName("_DLL_"), nullptr);
  // RemoveLibraryInstance detaches the library without freeing it, which leaves that to the test.
  delete dll;
}

// ---- registrations ----

void Describe(void*, TwsVirtualMachine* m) {
  // Goes through TObject, as object addresses do elsewhere. A nil argument gives a null pointer,
  // reported as "nil" below.
  auto* c = static_cast<TComponent*>(static_cast<TObject*>(VarToObject(m->GetInputArg(0))));
  m->ReturnOutputArg(Variant(c ? c->Name() : QStringLiteral("nil")));
}

TEST(Registration, GlobalRoutinesPropertiesVariablesAndConstants) {
  Pascal s;
  // The routine is Times of Foo, so despite its name Add3 multiplies: Add3(1) is 3.
  s.DefineMethod("Add3", 1, tkVariant, nullptr, TMachineProc{&Foo::Times, nullptr});
  Variant v = Variant(1);
  // This start value and that of F are exact in binary, so the results 2.0 and 1.0 can be compared
  // without a tolerance.
  double d = 0.5;
  float f = 0.25f;
  QString text = "a";
  qint32 i = 2;
  bool b = false;
  TwsShortString shortText;
  s.AddVariable("V", v);
  s.AddVariable("D", d);
  s.AddVariable("F", f);
  s.AddVariable("T", text);
  s.AddVariable("I", i);
  s.AddVariable("B", b);
  s.AddVariable("S", shortText);
  EXPECT_EQ(VarToInt(s.Run("V := V + Add3(1); D := D * 4; F := F * 4; T := T + 'b'; I := I * 10; B := not B; "
                           "S := 'xy'; Result := I;")),
            20);
  // 1 + Add3(1) gives 4, read from the host's variable and not from the script's result.
  EXPECT_EQ(VarToInt(v), 4);
  EXPECT_EQ(d, 2.0);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(i, 20);
  EXPECT_TRUE(b);
  EXPECT_EQ(shortText.Length, 2);
  EXPECT_TRUE(s.PropertyExists("t"));
  s.RemoveProperty("T");
  EXPECT_FALSE(s.PropertyExists("T"));
  // No class of that name yet, then the entry a host made.
  EXPECT_EQ(s.SystemLibrary(), nullptr);
  const TwsHostClass systemLibrary("TwsSystemLibrary", wsScripterLibraryHostClass());
  TwsClass* entry = s.AddHostClass(&systemLibrary);
  EXPECT_EQ(s.SystemLibrary(), entry);
  EXPECT_EQ(s.ClassByName("twssystemlibrary"), entry);
}

TEST(Registration, EnumerationsSkipTrueAndFalse) {
  Pascal s;
  // The ordinals run from 0 to 3. The skipped "True" still takes up 1, so clBlue stays 2.
  const TEnumTypeInfo colours("TColourish", {"clRed", "True", "clBlue", "False"});
  s.AddEnumeration(&colours);
  EXPECT_EQ(VarToInt(s.Run("Result := clBlue;")), 2);
  // True must keep its Boolean meaning and not become a constant of this enumeration.
  EXPECT_TRUE(VarToBool(s.Run("Result := True;")));
  EXPECT_NE(s.InternalClass()->PropertyByName("clRed"), nullptr);
  const int before = s.InternalClass()->Properties().Count();
  // The last argument marks the type as Boolean, which AddEnumeration passes over, so the property
  // count stays the same.
  const TEnumTypeInfo boolean("Boolean", {"False", "True"}, true);
  s.AddEnumeration(&boolean);
  EXPECT_EQ(s.InternalClass()->Properties().Count(), before);
  // An ordinal type that is no enumeration, so the cast inside AddEnumeration yields null.
  const TOrdinalTypeInfo integer(TTypeKind::tkInteger, "Integer", TOrdType::otSLong, 0, 9);
  EXPECT_EQ(Thrown([&] { s.AddEnumeration(&integer); }),
            "EwsInternalError: INTERNAL ERROR\r\nInvalid type information on call to AddEnumeration");
  // The cast picks the TwsEnumTypeInfo overload, since a bare nullptr would fit both.
  EXPECT_EQ(Thrown([&] { s.AddEnumeration(static_cast<const TwsEnumTypeInfo*>(nullptr)); }),
            "EwsInternalError: INTERNAL ERROR\r\nInvalid type information on call to AddEnumeration");
}

TEST(Registration, ComponentsFormsAndDefaultInstances) {
  Pascal s;
  s.DefineMethod("Describe", 1, tkVariant, nullptr, TMachineProc{&Describe, nullptr});
  TComponent form;
  // The unnamed child has to be passed over when the form class is defined. Like the button, it is
  // owned by form, which frees it.
  TComponent* panel = new TComponent(&form);  // no name
  (void)panel;
  auto* button = new TComponent(&form);
  button->SetName("Button1");
  // At this point the form has no name, so both calls must refuse it.
  EXPECT_EQ(Thrown([&] { s.AddForm(&form); }), "EwsDefinitionError: Definition ERROR\r\nCannot add form without a name");
  EXPECT_EQ(Thrown([&] { s.AddDataModule(&form); }),
            "EwsDefinitionError: Definition ERROR\r\nCannot add data module without a name");
  form.SetName("Form1");
  s.AddForm(&form, "TForm1");
  TwsClass* cls = s.ClassByName("TForm1");
  ASSERT_NE(cls, nullptr);
  EXPECT_NE(cls->PropertyByName("Button1"), nullptr);
  EXPECT_EQ(cls->PropertyByName("Button1")->DataType(), tkClass);
  // The property was defined without a setter, so a script cannot replace the button.
  EXPECT_FALSE(cls->PropertyByName("Button1")->Writeable());
  EXPECT_EQ(VarToScriptStr(s.Run("Result := Describe(Form1) + '.' + Describe(Form1.Button1);")), "Form1.Button1");
  s.AddComponents(&form);
  // Until AddComponents, the button could be reached only through Form1; now it is a global of its
  // own.
  EXPECT_TRUE(s.PropertyExists("Button1"));
  EXPECT_EQ(VarToScriptStr(s.Run("Result := Describe(Button1);")), "Button1");
  // An object as default instance: its members without qualifier.
  TComponent module;
  module.SetName("Module1");
  // Records the object as live before its address is handed over as a plain pointer.
  HostObjectToVar(&module);
  TwsClass* moduleClass = s.UsesObject(&module, "Module1", "TComponent");
  ASSERT_NE(moduleClass, nullptr);
  // Added after the instance was registered and still found without a qualifier: Times9(2) is 18.
  moduleClass->DefineMethod("Times9", 1, tkVariant, nullptr, TMachineProc{&TestLib<9>::Times, nullptr});
  EXPECT_EQ(VarToInt(s.Run("Result := Times9(2);")), 18);
}

}  // namespace
