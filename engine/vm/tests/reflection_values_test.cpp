// Reflection values through the host handler interface: the conversions of
// ReturnOutputArgValue and SetInputArgValue, and the record wrappers a run makes and frees.
#include "engine/registry/classes.h"
#include "engine/registry/record_wrapper.h"
#include "engine/registry/tests/reflection_fixtures.h"
#include "engine/values/engine_state.h"
#include "engine/values/errors.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/tests/program_builder.h"

#include <gtest/gtest.h>

namespace {

TValue Point(double x, double y) { return TTypeOf<TRvPoint>::Box(TRvPoint{x, y}); }

// The host methods get the fixture itself as their data, so a test sets Value or Numbered, runs
// the program in P and reads back Calls, MostWrappers or Error. Member order matters: Classes is
// handed the address of HostClass and P.Unit points at Classes, so each is declared before its
// user and destroyed after it.
struct Reflection : ::testing::Test {
  const TwsHostClass HostClass{"TRvHost"};
  TwsClasses Classes;
  TwsClass* Host = nullptr;
  TestProgram P;
  TValue Value;          // what Get returns and Put writes
  // Calls goes up only while this is set; reads of Value are not counted. The X of a numbered
  // record is therefore the count of numbered reads before it, starting at 0.
  bool Numbered = false;  // Get returns the record (number of the call, 2) instead
  int Calls = 0;
  int MostWrappers = 0;  // the most wrappers the machine owned when Get was called
  QString Error;

  Reflection() {
    P.Unit.Registry = &Classes;
    Host = Classes.Add("TRvHost", &HostClass);
    Host->DefineMethod("Get", 0, tkVariant, nullptr, TMachineProc{&Get, this}, true);
    Host->DefineMethod("Put", 1, tkNone, nullptr, TMachineProc{&Put, this}, true);
    Host->DefineMethod("X", 1, tkFloat, nullptr, TMachineProc{&FieldX, this}, true);
    Host->DefineMethod("Hold", 0, tkFloat, nullptr, TMachineProc{&Hold, this}, true);
  }

  static Reflection& Of(void* data) { return *static_cast<Reflection*>(data); }
  static void Get(void* data, TwsVirtualMachine* m) {
    Reflection& f = Of(data);
    // Sampled before the result is converted, so the wrapper made for this very call is not in the
    // number.
    f.MostWrappers = std::max(f.MostWrappers, m->RecordWrapperCount());
    m->ReturnOutputArgValue(f.Numbered ? Point(f.Calls++, 2) : f.Value);
  }
  static void Put(void* data, TwsVirtualMachine* m) {
    try {
      m->SetInputArgValue(0, Of(data).Value);
    } catch (const EwsScripterRuntime& e) {
      // The text is taken inside the host call, before the exception passes back through the run.
      // Rethrowing makes the run fail as well, so a test can check both.
      Of(data).Error = e.OriginalMessage();
      throw;
    }
  }
  // Field X of the record wrapper argument 0 refers to.
  static void FieldX(void*, TwsVirtualMachine* m) {
    // FromVar gives null for a value whose wrapper is gone. The field read below has no check of
    // its own and relies on RuntimeError not returning.
    TGenericRecordWrapper* w = TGenericRecordWrapper::FromVar(m->GetInputArg(0));
    if (!w) m->RuntimeError("no record wrapper");
    m->ReturnOutputArg(w->FieldValue("X").ToVariant());
  }

  // Keeps a wrapper of its own in a local while a nested execution of "Reads" runs, then
  // returns its field X.
  static void Hold(void*, TwsVirtualMachine* m) {
    // This reference exists only in a C++ local, not in a variable or on the stack of the program.
    // X is -1 because the numbered reads start at 0, so no record of theirs can pass for this one.
    const Variant mine = m->ReflectionValueToVar(Point(-1, 0));
    m->ExecuteSubroutine("Reads");
    TGenericRecordWrapper* w = TGenericRecordWrapper::FromVar(mine);
    // A lost wrapper comes back as the text "freed", which makes the comparison in the test fail
    // instead of dereferencing null.
    m->ReturnOutputArg(w ? w->FieldValue("X").ToVariant() : Variant("freed"));
  }

  // The class method `name` called with the `argCount` values on top of the stack; its
  // result is pushed unless `pushResult` is false.
  void Call(const QString& name, int argCount, bool pushResult = true) {
    // The arguments must already be pushed, and `name` must be one of the methods defined in the
    // constructor, since its index goes into the element reference. The result reaches the stack
    // only through inPushOutput, so a call without it can be repeated in a loop without the stack
    // growing.
    TSimplifiedCode& r = P.Op(inCallClassProc, Host->Index());
    r.vByte = quint8(argCount);
    r.vSmallInt = 1;
    r.vString = name;
    r.vString2 = "TRvHost";
    r.vSave2 = MakeElementRef(ekMethod, quint32(Host->Methods().IndexOf(name)), quint32(Host->Index()));
    if (pushResult) P.Op(inPushOutput, 0);
  }

  // for local `counter` := 0 to n - 1 do body
  template <class Body>
  void Loop(int counter, int n, Body body) {
    // Jump targets are record numbers counted from 0. With the counter reset at record 4 and a
    // body of three records, the test occupies 5 to 8, the body 9 to 11, the increment 12 to 15
    // and the jump back to 5 is 16, so the exit goes to 17. The body must leave the stack as it
    // found it.
    P.Op(inStoreVarConst, counter).vByte = kConstZero;
    const int top = P.Here();
    P.Op(inPushVar, counter);
    P.PushInt(n);
    P.Op(inOperLess);
    TSimplifiedCode& exit = P.Jump(inJumpIfFalse, 0);
    body();
    P.Op(inPushVar, counter);
    P.PushInt(1);
    P.Op(inOperAdd);
    P.Op(inStoreVar, counter);
    P.Jump(inJump, top);
    // The exit target is known only once the body has been appended. Writing it through `exit`
    // needs records to keep their address while the list grows, and the caller must append another
    // record for the jump to land on.
    exit.vInteger = P.Here();
  }
};

// Code is compared separately from Expected, so the right number in the wrong variant type still
// fails.
struct Conversion {
  const char* Name;
  TValue Value;
  quint16 Code;
  Variant Expected;
};

TEST_F(Reflection, ReturnOutputArgValueConvertsByTheValuesType) {
  const TTypeInfo* flag = RegisterAliasType("TRvFlag", BuiltinTypes::Boolean());
  // Ordinals widen to varInt64, while Boolean keeps its own type and a set becomes varInteger.
  // Text held as a character counts by its first character, so "Zz" gives 90. The set of rcRed and
  // rcBlue has bits 0 and 2, which is 5; of 0x1FF05 only the low byte 05 is read, again 5.
  const std::vector<Conversion> cases = {
      {"Boolean", TTypeOf<bool>::Box(true), varBoolean, Variant(true)},
      {"an alias of Boolean", TValue::Make(flag, Variant(false)), varBoolean, Variant(false)},
      {"Integer", TTypeOf<int>::Box(-7), varInt64, Variant(qint64(-7))},
      {"Cardinal beyond 31 bits", TTypeOf<quint32>::Box(4000000000u), varInt64, Variant(qint64(4000000000))},
      {"a character", TTypeOf<QChar>::Box(QChar(u'A')), varInt64, Variant(qint64(65))},
      {"a character held as text", TValue::Make(BuiltinTypes::WideChar(), Variant("Zz")), varInt64,
       Variant(qint64(90))},
      {"an enumeration", TTypeOf<TRvColor>::Box(rcBlue), varInt64, Variant(qint64(2))},
      {"Int64", TTypeOf<qint64>::Box(qint64(1) << 40), varInt64, Variant(qint64(1) << 40)},
      {"UInt64 keeps its bits", TTypeOf<quint64>::Box(~quint64(0)), varInt64, Variant(qint64(-1))},
      {"a set", TTypeOf<TRvColors>::Box({rcRed, rcBlue}), varInteger, Variant(qint32(5))},
      {"a one-byte set reads one byte", TValue::Make(TTypeOf<TRvColors>::Get(), Variant(qint64(0x1FF05))),
       varInteger, Variant(qint32(5))},
      {"Double", TTypeOf<double>::Box(2.5), varDouble, Variant(2.5)},
      {"a string", TTypeOf<QString>::Box("abc"), varUString, Variant("abc")},
      {"a wide string", TValue::Make(BuiltinTypes::WideString(), Variant("w")), varOleStr, Variant("w")},
      {"a variant", TTypeOf<Variant>::Box(Variant::Null()), varNull, Variant::Null()},
      {"an event", TValue::FromMethod(BuiltinTypes::NotifyEvent(), TMethod{}), varNull, Variant::Null()},
      {"nothing", TValue(), varEmpty, Variant()},
  };
  // One program serves every case, because Get reads Value at the time of the call.
  P.Prepare(0);
  Call("Get", 0);
  P.Ret();
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.Name);
    Value = c.Value;
    const Variant r = P.Run();
    EXPECT_EQ(r.VType(), c.Code);
    EXPECT_TRUE(VarSameValue(r, c.Expected)) << VarToStr(r).toStdString();
  }
}

TEST_F(Reflection, ObjectsBecomeObjectValuesOfTheirClassUntilTheyAreDestroyed) {
  P.Prepare(0);
  Call("Get", 0);
  P.Ret();
  Value = TTypeOf<TRvThing*>::Box(nullptr);
  const Variant none = P.Run();
  // A null object is the integer 0, not a Null variant.
  EXPECT_EQ(none.VType(), varInt64);
  EXPECT_EQ(none.VInt64(), 0);

  auto* thing = new TRvThing;
  Value = TTypeOf<TRvThing*>::Box(thing);
  const Variant r = P.Run();
  EXPECT_EQ(r.VType(), varInt64);
  // The value holds the address of the TObject part, so the pointer is cast to TObject before it
  // becomes void.
  EXPECT_EQ(VarToObject(r), static_cast<void*>(static_cast<TObject*>(thing)));
  EXPECT_EQ(VarToHostObject(r), thing);
  const TwsHostClass* cls = TwsLiveObjects::ClassOf(static_cast<TObject*>(thing));
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->ClassName(), "TRvThing");
  EXPECT_EQ(wsClassInfoOf(cls), TRvThing::StaticClass());
  EXPECT_EQ(cls->ClassParent()->ClassName(), "TObject");
  EXPECT_EQ(wsHostClassOf(TRvThing::StaticClass()), cls);  // one description per class

  TObject::Free(thing);
  // The variant still holds the old address as a plain number; the table of live objects is what
  // tells that nothing lives there, and VarToObject refuses it for that reason.
  EXPECT_FALSE(TwsLiveObjects::IsLive(reinterpret_cast<void*>(quintptr(r.VInt64()))));
  EXPECT_THROW(VarToObject(r), EwsRuntimeError);
}

TEST_F(Reflection, EachRecordResultIsANewWrapperWithItsOwnCopy) {
  Value = Point(1.5, 2);
  P.Prepare(0);
  Call("Get", 0);
  Call("Get", 0);
  P.Ret();
  const Variant r = P.Run();
  // Two values left on the stack come back as an array in the order they were pushed.
  const Variant a = VarArrayGet(r, {0}), b = VarArrayGet(r, {1});
  EXPECT_EQ(a.VType(), varInt64);
  EXPECT_NE(a.VInt64(), b.VInt64());
  TGenericRecordWrapper* wa = TGenericRecordWrapper::FromVar(a);
  TGenericRecordWrapper* wb = TGenericRecordWrapper::FromVar(b);
  ASSERT_TRUE(wa && wb);
  EXPECT_EQ(wa->RecordTypeName(), "TRvPoint");
  // A write through Rec reaches this wrapper's copy only: the second wrapper and the source Value
  // keep 1.5.
  static_cast<TRvPoint*>(wa->Rec())->X = 7;
  EXPECT_EQ(wb->FieldValue("X").AsFloat(), 1.5);
  EXPECT_EQ(TTypeOf<TRvPoint>::Unbox(Value).X, 1.5);
  // The execution's result keeps its wrappers; the next execution frees them.
  EXPECT_EQ(P.Machine->RecordWrapperCount(), 2);
  // Records may be appended after a run, since Op clears FSolvedAddressing each time.
  P.Prepare(0, "Nothing");
  P.Ret();
  P.Run("Nothing");
  // Holding `r` in C++ does not keep the wrappers alive.
  EXPECT_EQ(P.Machine->RecordWrapperCount(), 0);
  EXPECT_EQ(TGenericRecordWrapper::FromVar(a), nullptr);
}

TEST_F(Reflection, ReadingARecordInALoopKeepsTheWrappersBounded) {
  Numbered = true;
  const int liveBefore = TwsLiveObjects::Count();
  P.Prepare(3);  // 0: counter, 1: the last read, 2: the first read, kept to the end
  Call("Get", 0);
  P.Op(inStoreVar, 2);
  Loop(0, 10000, [&] {
    Call("Get", 0);
    P.Op(inStoreVar, 1);
  });
  P.Op(inPushVar, 2);
  Call("X", 1);
  P.Ret();
  EXPECT_EQ(VarToDouble(P.Run()), 0);  // the first wrapper, in a live variable, survived
  EXPECT_EQ(Calls, 10001);
  // The last Get would see 10000 wrappers if none were freed during the run.
  EXPECT_LE(MostWrappers, 2 * 1024);
  // The result is a number and refers to no wrapper, so nothing is kept for the caller.
  EXPECT_EQ(P.Machine->RecordWrapperCount(), 0);
  EXPECT_EQ(TwsLiveObjects::Count(), liveBefore);
}

TEST_F(Reflection, WrappersInGlobalsAndVariableArgumentsOutliveTheRun) {
  Value = Point(1.5, 2);
  // Makes the parameter of Fill a variable one, so what the routine stores in it arrives in
  // args[0].
  P.Unit.ByRefArgs = [](const QString& routine, int) { return routine == "Fill"; };
  P.Op(inGlobalPrepare, 1);
  P.Prepare(0);
  Call("Get", 0);
  P.Op(inStoreGlobalVar, 0);
  P.Ret();
  P.Prepare(0, "ReadGlobal");
  P.Op(inPushGlobalVar, 0);
  Call("X", 1);
  P.Ret();
  P.Prepare(1, "Fill");  // Fill(var A): A := Get, then enough reads for a collection
  Call("Get", 0);
  P.Op(inStoreVarRef, -1);
  Loop(0, 3000, [&] { Call("Get", 0, false); });
  P.Ret();

  P.Run();
  EXPECT_EQ(VarToDouble(P.Run("ReadGlobal")), 1.5);
  QList<Variant> args{Variant::Null()};
  // Switched on only now, so the global keeps the record with 1.5 and the first Get in Fill
  // returns X = 0, the value checked below.
  Numbered = true;
  P.Machine->ExecuteRoutineWithArgs("Fill", args);
  // The argument's own wrapper (a freed one's address may have been reused by a later one).
  TGenericRecordWrapper* filled = TGenericRecordWrapper::FromVar(args[0]);
  ASSERT_NE(filled, nullptr);
  EXPECT_EQ(filled->FieldValue("X").AsFloat(), 0);
  EXPECT_EQ(P.Machine->RecordWrapperCount(), 2);  // the global's and the argument's
  EXPECT_EQ(VarToDouble(P.Run("ReadGlobal")), 1.5);

  // Clearing the machine frees them all.
  P.Machine->Clear();
  EXPECT_EQ(P.Machine->RecordWrapperCount(), 0);
  EXPECT_EQ(TGenericRecordWrapper::FromVar(args[0]), nullptr);
}

TEST_F(Reflection, NoWrapperIsFreedWhileAHostCallIsInProgress) {
  Numbered = true;
  P.Prepare(0);
  Call("Hold", 0);
  P.Ret();
  P.Prepare(1, "Reads");
  Loop(0, 3000, [&] { Call("Get", 0, false); });
  P.Ret();
  // 3000 reads go beyond the 2 * 1024 wrappers allowed in the plain loop test, yet the one held by
  // Hold must still be there.
  EXPECT_EQ(VarToStr(P.Run()), "-1");
  EXPECT_EQ(Calls, 3000);
  EXPECT_EQ(P.Machine->RecordWrapperCount(), 0);
}

TEST_F(Reflection, FreeingAWrapperOrTheMachineEndsIt) {
  const int liveBefore = TwsLiveObjects::Count();
  {
    TestProgram q;
    const Variant a = q.Machine->ReflectionValueToVar(Point(1, 2));
    const Variant b = q.Machine->ReflectionValueToVar(Point(3, 4));
    EXPECT_EQ(q.Machine->RecordWrapperCount(), 2);
    // Freeing by hand also takes the wrapper off the machine's count; the other one ends with `q`
    // at the close of the block.
    TwsRecordWrapper::Free(TGenericRecordWrapper::FromVar(a));  // a script's Free
    EXPECT_EQ(q.Machine->RecordWrapperCount(), 1);
    EXPECT_EQ(TGenericRecordWrapper::FromVar(a), nullptr);
    EXPECT_NE(TGenericRecordWrapper::FromVar(b), nullptr);
  }
  EXPECT_EQ(TwsLiveObjects::Count(), liveBefore);
}

TEST_F(Reflection, SetInputArgValueWritesTheVariableByTheValuesType) {
  auto* thing = new TRvThing;
  // The types differ from those of a returned value: Integer and a character are stored as
  // varInteger, a set as varInt64. The set of rcGreen alone has bit 1, which is 2.
  const std::vector<Conversion> cases = {
      {"an object", TTypeOf<TRvThing*>::Box(thing), varInt64,
       Variant(qint64(reinterpret_cast<quintptr>(static_cast<TObject*>(thing))))},
      {"Boolean stays Boolean", TTypeOf<bool>::Box(true), varBoolean, Variant(true)},
      {"Integer", TTypeOf<int>::Box(-5), varInteger, Variant(qint32(-5))},
      {"Cardinal beyond 31 bits", TTypeOf<quint32>::Box(4000000000u), varInt64, Variant(qint64(4000000000))},
      {"a character", TTypeOf<QChar>::Box(QChar(u'A')), varInteger, Variant(qint32(65))},
      {"an enumeration", TTypeOf<TRvColor>::Box(rcGreen), varInt64, Variant(qint64(1))},
      {"Int64", TTypeOf<qint64>::Box(5), varInt64, Variant(qint64(5))},
      {"Double", TTypeOf<double>::Box(0.25), varDouble, Variant(0.25)},
      {"a string", TTypeOf<QString>::Box("abc"), varUString, Variant("abc")},
      {"a set", TTypeOf<TRvColors>::Box({rcGreen}), varInt64, Variant(qint64(2))},
  };
  P.Prepare(1);
  // Put writes through this reference into local 0, which is then pushed as the result of the run.
  P.Op(inPushVarByRef, 0);
  Call("Put", 1, false);
  P.Op(inPushVar, 0);
  P.Ret();
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.Name);
    Value = c.Value;
    const Variant r = P.Run();
    EXPECT_EQ(r.VType(), c.Code);
    EXPECT_TRUE(VarSameValue(r, c.Expected)) << VarToStr(r).toStdString();
  }
  EXPECT_EQ(wsClassInfoOf(TwsLiveObjects::ClassOf(static_cast<TObject*>(thing))), TRvThing::StaticClass());
  TObject::Free(thing);

  // A record variable receives a new wrapper holding the record.
  Value = Point(4, 5);
  const Variant r = P.Run();
  TGenericRecordWrapper* w = TGenericRecordWrapper::FromVar(r);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->FieldValue("X").AsFloat(), 4);
  // Put sets Error only on failure, so this covers all the runs above.
  EXPECT_EQ(Error, "");
}

TEST_F(Reflection, SetInputArgValueOnAValueArgumentIsARunTimeError) {
  Value = TTypeOf<int>::Box(1);
  P.Prepare(0);
  // A pushed constant is a plain value with no variable behind it, so there is nothing for Put to
  // write to.
  P.PushInt(3);
  Call("Put", 1, false);
  P.Ret();
  EXPECT_THROW(P.Run(), EwsScripterRuntime);
  EXPECT_EQ(Error, "Method expects argument 0 as variable reference");
}

}  // namespace
