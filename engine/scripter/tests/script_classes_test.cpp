// The scripter's compiled code (a unit's image loaded into a fresh scripter, the streamed code
// buffer) and script classes: instances of a //{$CLASS} unit run in private copies of it, so
// each keeps its own globals.
#include "engine/scripter/script_objects.h"
#include "engine/scripter/scripter.h"
#include "engine/scripter/tests/scripter_test_support.h"
#include "engine/values/conversions.h"
#include "engine/values/errors.h"
#include "engine/values/object_ref.h"
#include "engine/vm/headless_machine.h"
#include "languages/wyxpascal/wyxpascal_unit.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <string>

namespace {

using scriptertest::Pascal;
using scriptertest::Thrown;

// Compiled units are saved as images and run again in scripters that never saw the source, first
// through streams and files, then through the code buffer with its length prefix. The later tests
// compile units that declare a script class, create instances from a main script and look at the
// extra units this leaves in the scripter. Those tests note the unit count before running, because
// that count is also the index of the first instance's unit. Object and unit are tied together, so
// freeing one invalidates pointers to both.
const char kProgram[] =
    "var Items;\n"
    "function Sum(a, b);\nbegin\n  Result := a + b;\nend;\n"
    "var i;\nbegin\n  Items := 0;\n  for i := 1 to 5 do Items := Sum(Items, i);\n  Result := Items;\nend.";

// ---- compiled code ----

TEST(ScripterCompiledCode, AnImageRunsTheSameInAFreshScripter) {
  // Declared outside the block so that the image outlives the scripter that made it; nothing of
  // that scripter is left when the code is loaded.
  QByteArray image;
  {
    Pascal s;
    EXPECT_EQ(VarToInt(s.Run(kProgram)), 15);
    image = s.SaveCodeToStream();
  }
  Pascal fresh;
  fresh.LoadCodeFromStream(image);
  EXPECT_TRUE(fresh.Compiled());
  EXPECT_EQ(VarToInt(fresh.Execute()), 15);
  // Calls one routine of the loaded code by name, its arguments packed in an array: 20 + 22.
  EXPECT_EQ(VarToInt(fresh.ExecuteSubroutine("Sum", Variant(VarArrayOf({Variant(20), Variant(22)})))), 42);
  // Through a file, the same.
  QTemporaryDir dir;
  const QString file = dir.filePath("main.wxc");
  // This scripter was never given source text, so what it saves stems from the image it loaded.
  fresh.SaveCodeToFile(file);
  Pascal third;
  third.LoadCodeFromFile(file);
  EXPECT_EQ(VarToInt(third.Execute()), 15);
}

TEST(ScripterCompiledCode, SavingCompilesTheCurrentUnitFirstAndTellsTheHostBeforeLoading) {
  struct Counting : Pascal {
    int Compiles = 0, Loads = 0;
    // Counts and then forwards, so the unit is still really compiled.
    void Compile() override {
      ++Compiles;
      Pascal::Compile();
    }
    void BeforeLoadCode() override { ++Loads; }
  } s;
  s.Main()->SetSourceText(kProgram);
  s.SilentCompile();
  const QByteArray image = s.SaveCodeToStream();
  // SilentCompile and the save together reach Compile once; a second count would mean the save
  // compiled again.
  EXPECT_EQ(s.Compiles, 1);
  EXPECT_FALSE(image.isEmpty());
  s.LoadCodeFromStream(image);
  EXPECT_EQ(s.Loads, 1);
  // Sixty bytes end before the header does, so the load must fail with this error and not run on
  // partial code.
  EXPECT_EQ(Thrown([&] { s.LoadCodeFromStream(image.left(60)); }),
            "EwsInternalError: INTERNAL ERROR\r\nUnable to read stream (the image ends inside the header)");
}

TEST(ScripterCompiledCode, TheStreamedCodeBuffer) {
  Pascal s;
  s.Main()->SetSourceText(kProgram);
  EXPECT_FALSE(s.StoresPCode());  // not switched on
  s.SetSaveCompiledCode(true);
  EXPECT_FALSE(s.StoresPCode());  // not compiled
  // The source was set but not compiled, so writing has to produce the code first; afterwards
  // there is something to store.
  const QByteArray data = s.WritePCode();
  EXPECT_TRUE(s.StoresPCode());
  ASSERT_GT(data.size(), 4);
  // The first four bytes hold the length of the rest, lowest byte first: 104 bytes in all would
  // start with 100. The quint8 casts keep a byte of 128 or more from turning negative and spoiling
  // the higher bits.
  EXPECT_EQ(qint32(quint8(data[0]) | quint8(data[1]) << 8 | quint8(data[2]) << 16 | quint8(data[3]) << 24),
            data.size() - 4);
  EXPECT_EQ(s.pcode(), data.mid(4));
  QByteArray same = s.pcode();
  EXPECT_FALSE(s.StoresPCode(&same));  // the ancestor holds the same code

  Pascal reader;
  reader.ReadPCode(data);
  EXPECT_EQ(VarToInt(reader.Execute()), 15);
  EXPECT_EQ(reader.pcode(), data.mid(4));
  // Six bytes remain after the prefix, fewer than it announces. Comparing rfind at position 0 with
  // 0 checks just the start of the message, leaving the detail in brackets open.
  EXPECT_EQ(Thrown([&] { reader.ReadPCode(data.left(10)); }).rfind("EwsInternalError: INTERNAL ERROR\r\nUnable to read stream (", 0),
            0u);
}

// ---- script classes ----

const char kCounterClass[] =
    "//{$CLASS TCounter}\n"
    "var Count;\n"
    "procedure Inc;\nbegin\n  Count := Count + 1;\nend;\n"
    "function Value;\nbegin\n  Result := Count;\nend;\n"
    "function Add(var Total);\nbegin\n  Total := Total + Count;\nend;\n"
    "begin\n  Count := 100;\nend.";

TEST(ScriptClasses, TwoInstancesKeepTheirOwnGlobals) {
  Pascal s;
  TwsScript* counter = s.Unit("CounterUnit", kCounterClass);
  const int units = s.Scripts().Count();
  // Both counters start at 100; a reaches 102 and b 101. b.Add(t) writes 101 back through the var
  // parameter, so the result is 2 * 10 + 1 + 101 * 1000.
  EXPECT_EQ(VarToInt(s.Run("uses CounterUnit;\n"
                           "var a, b, t;\nbegin\n"
                           "  a := TCounter.Create;\n  b := TCounter.Create;\n"
                           "  a.Inc;\n  a.Inc;\n  b.Inc;\n"
                           "  t := 0;\n  b.Add(t);\n"
                           "  Result := (a.Value - 100) * 10 + (b.Value - 100) + t * 1000;\nend.")),
            101021);
  EXPECT_EQ(counter->ScriptInfo().Behavior(), sbClass);
  TwsClass* cls = s.ClassByName("TCounter");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->BaseScript(), counter);
  // Each instance got a unit of its own, derived from the class unit.
  ASSERT_EQ(s.Scripts().Count(), units + 2);
  // The instance units outlive the run and stand in creation order, a before b, so their globals
  // can still be read here.
  TwsScript* runA = s.Scripts().GetItem(units);
  TwsScript* runB = s.Scripts().GetItem(units + 1);
  EXPECT_EQ(runA->OriginalScript(), counter);
  EXPECT_EQ(runA->ScriptInfo().Behavior(), sbClass);
  EXPECT_EQ(VarToInt(runA->ScriptInfo().Globals().FindByName("Count")->Value()), 102);
  EXPECT_EQ(VarToInt(runB->ScriptInfo().Globals().FindByName("Count")->Value()), 101);
  // The declaring unit's own globals are untouched.
  EXPECT_NE(VarToStr(counter->ScriptInfo().Globals().FindByName("Count")->Value()), "102");
  // Globals are properties of the instances.
  EXPECT_EQ(VarToInt(s.Run("uses CounterUnit;\nvar a, b;\nbegin\n  a := TCounter.Create;\n  b := TCounter.Create;\n"
                           "  a.Count := 7;\n  Result := a.Count * 1000 + b.Count;\nend.")),
            7100);
}

TEST(ScriptClasses, AClassUnitLoadedFromItsImageDeclaresItsClassAgain) {
  QByteArray image;
  {
    Pascal s;
    image = s.Unit("CounterUnit", kCounterClass)->SaveCodeToStream();
  }
  Pascal s;
  // The unit starts with empty source, so the class found below can come from nothing but the
  // image.
  TwsScript* counter = s.Unit("CounterUnit", QString());
  counter->LoadCodeFromStream(image);
  ASSERT_NE(s.ClassByName("TCounter"), nullptr);
  EXPECT_EQ(s.ClassByName("TCounter")->BaseScript(), counter);
  EXPECT_EQ(VarToInt(s.Run("uses CounterUnit;\nvar a;\nbegin\n  a := TCounter.Create;\n  a.Inc;\n  Result := a.Value;\nend.")),
            101);
}

TEST(ScriptClasses, SelfIsTheInstanceAndFreeingEitherSideFreesTheOther) {
  Pascal s;
  s.Unit("Thing", "//{$CLASS TThing}\nvar Tag;\nfunction Me;\nbegin\n  Result := Self;\nend;\nbegin\n  Tag := 1;\nend.");
  const int units = s.Scripts().Count();
  const Variant v = s.Run("uses Thing;\nvar t;\nbegin\n  t := TThing.Create;\n  Result := t.Me = t;\nend.");
  EXPECT_TRUE(VarToBool(v));
  ASSERT_EQ(s.Scripts().Count(), units + 1);
  TwsScript* run = s.Scripts().GetItem(units);
  // The script never frees t, so its object is still alive and reachable through the unit that
  // runs it.
  auto* object = static_cast<TScriptBaseObject*>(run->OriginalObject());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetRunScript(), run);
  EXPECT_TRUE(TwsLiveObjects::IsLive(object));
  EXPECT_EQ(TwsLiveObjects::ClassOf(object)->ClassName(), "TThing");
  EXPECT_TRUE(TwsLiveObjects::ClassOf(object)->InheritsFrom(TScriptBaseObject::HostClass()));
  // Freeing the object frees its run unit.
  delete object;
  EXPECT_EQ(s.Scripts().Count(), units);
  // Freeing a run unit frees its object.
  s.Run("uses Thing;\nvar t;\nbegin\n  t := TThing.Create;\nend.");
  ASSERT_EQ(s.Scripts().Count(), units + 1);
  object = static_cast<TScriptBaseObject*>(s.Scripts().GetItem(units)->OriginalObject());
  // Removing the unit also destroys the object, so deleting it here as well would free it twice.
  // The pointer serves below as a mere address to look up.
  s.RemoveScript(s.Scripts().GetItem(units));
  EXPECT_FALSE(TwsLiveObjects::IsLive(object));
}

TEST(ScriptClasses, AClassWhoseUnitWasClearedCannotCreateInstances) {
  Pascal s;
  TwsScript* thing = s.Unit("Thing", "//{$CLASS TThing}\nfunction One;\nbegin\n  Result := 1;\nend;\nbegin\nend.");
  EXPECT_EQ(VarToInt(s.Run("uses Thing;\nvar t;\nbegin\n  t := TThing.Create;\n  Result := t.One;\nend.")), 1);
  // The class forgets its unit when the unit is cleared: creating then fails as the machine's
  // run-time error.
  thing->Clear();
  // The registry entry survives the clearing, so a script can still name TThing and compile; what
  // it lost is the unit to copy.
  TwsClass* cls = s.ClassByName("TThing");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->BaseScript(), nullptr);
  const std::string noBase = Thrown([&] {
    s.SetCurrentScript(s.Main());
    // No uses clause this time: the type is found through the class entry alone, and the failure
    // is left to Create.
    s.Main()->SetSourceText("var t: TThing;\nbegin\n  t := TThing.Create;\nend.");
    s.Compile();
    s.Execute();
  });
  EXPECT_NE(noBase.find("Cannot create script-based object: BaseScript not assigned."), std::string::npos) << noBase;
}

TEST(ScriptClasses, AScriptClassNeedsAHostThatHasThem) {
  // A bare unit host offers no script classes: the declaration is refused clearly.
  TwsScripts units;
  TwsScript* u = units.Add();
  // Called directly, without source or compilation, so the refusal comes from the declaration
  // itself.
  EXPECT_EQ(Thrown([&] { u->DeclareScriptClass("TFoo"); }),
            "EwsInternalError: INTERNAL ERROR\r\nScript class 'TFoo' cannot be declared: the host has no script classes");
}

}  // namespace
