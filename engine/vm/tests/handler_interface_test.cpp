// The host handler interface seen from a handler: arguments by position, variable
// parameters, array indexes, the result, the member's name and class, and nested runs.
#include "engine/registry/classes.h"
#include "engine/values/errors.h"
#include "engine/vm/tests/program_builder.h"

#include <gtest/gtest.h>

namespace {

// What a handler saw during its call.
struct Seen {
  // The value -1 tells a handler that did not run from one that was called with no arguments,
  // which gives 0.
  int ArgCount = -1;
  QList<Variant> Args;
  QString Method, Property;
  TwsClass* Class = nullptr;
  QString Error;
  // Reentrant stores the nested run's result here, and ClassArg stores the name of the class it
  // received.
  Variant Nested;
};

struct HostFixture : ::testing::Test {
  // HostClass and Classes come before P, so the registry and the host class it points to outlive
  // the program that refers to them.
  const TwsHostClass HostClass{"THost"};
  TwsClasses Classes;
  TwsClass* Host = nullptr;
  TestProgram P;
  Seen S;

  HostFixture() {
    P.Unit.Registry = &Classes;
    Host = Classes.Add("THost", &HostClass);
  }

  // inCallClassProc of member `index` of THost, then inPushOutput 0.
  TSimplifiedCode& ClassCall(TwsElementKind kind, int index, const QString& name, int argCount, int indexCount,
                             bool asMethod) {
    // The caller must already have pushed the arguments or indexes; this record carries just their
    // counts. The reference returned is to the call record, not to the inPushOutput added after
    // it.
    TSimplifiedCode& r = P.Op(inCallClassProc, Host->Index());
    r.vByte = quint8(argCount);
    r.vInteger1 = indexCount;
    r.vSmallInt = asMethod ? 1 : 0;
    r.vString = name;
    r.vString2 = "THost";
    // Holds the saved element reference that fast binding uses, while vString and vString2 above
    // hold the names for binding by name.
    r.vSave2 = MakeElementRef(kind, quint32(index), quint32(Host->Index()));
    P.Op(inPushOutput, 0);
    return r;
  }

  static void Record(Seen& s, TwsVirtualMachine& m) {
    s.ArgCount = m.InputArgCount();
    // At most eight arguments are copied, while ArgCount keeps the full number.
    for (int i = 0; i < std::min(s.ArgCount, 8); ++i) s.Args.append(m.GetInputArg(i));
    s.Method = m.CurrentMethodName();
    s.Property = m.CurrentPropertyName();
    s.Class = m.CurrentClass();
  }
};

// Sum(A, var B, C = 10): B := B * 2, result A + B + C.
void SumHandler(void* data, TwsVirtualMachine* m) {
  Seen& s = *static_cast<Seen*>(data);
  HostFixture::Record(s, *m);
  // The machine reports the number of arguments really passed, so the handler itself supplies the
  // default. A call with two arguments gets C = 10.
  const int c = m->InputArgCount() > 2 ? m->GetInputArgAsInteger(2) : 10;
  // B is read before SetInputArg doubles it. Read afterwards, 5 would already be 10 and the sum 7
  // + 5 + 10 = 22 would become 27.
  const int b = m->GetInputArgAsInteger(1);
  m->SetInputArg(1, Variant(qint32(b * 2)));
  m->SetInputArgIfByRef(0, Variant("never"));  // passed by value: nothing happens
  m->ReturnOutputArg(Variant(qint32(m->GetInputArgAsInteger(0) + b + c)));
}

TEST_F(HostFixture, ClassMethodReadsArgumentsByPositionAndWritesVariables) {
  // Three parameters are declared but the call below passes two, which leaves C to its default.
  Host->DefineMethod("Sum", 3, tkInteger, nullptr, TMachineProc{&SumHandler, &S}, true, 1);
  P.Prepare(1);
  TSimplifiedCode& init = P.Op(inStoreVarInteger, 0);
  init.valueInt64 = 5;
  P.PushString("7");               // A: text reads as a number
  P.Op(inPushVarByRef, 0);         // var B
  ClassCall(ekMethod, 0, "Sum", 2, 0, true);
  // Pushed after the call's result, so Run returns two values: the result at index 0 and the
  // changed variable at index 1.
  P.Op(inPushVar, 0);
  P.Ret();
  const Variant r = P.Run();
  EXPECT_EQ(S.ArgCount, 2);
  EXPECT_EQ(VarToStr(S.Args.value(0)), "7");
  EXPECT_EQ(VarToInt(S.Args.value(1)), 5);  // the variable's value, not the reference
  EXPECT_EQ(S.Method, "Sum");
  EXPECT_EQ(S.Property, "");
  EXPECT_EQ(S.Class, Host);
  EXPECT_EQ(VarToInt(VarArrayGet(r, {0})), 22);  // 7 + 5 + 10
  EXPECT_EQ(VarToInt(VarArrayGet(r, {1})), 10);  // B doubled
}

void WriteByValue(void* data, TwsVirtualMachine* m) {
  Seen& s = *static_cast<Seen*>(data);
  try {
    m->SetInputArg(0, Variant(1));
  } catch (const EwsScripterRuntime& e) {
    // The text is kept as the handler sees it, before the exception leaves the call. Throwing it
    // again lets the test also check that the run fails.
    s.Error = e.OriginalMessage();
    throw;
  }
}

TEST_F(HostFixture, SetInputArgOnAValueArgumentIsARunTimeError) {
  Host->DefineMethod("Put", 1, tkNone, nullptr, TMachineProc{&WriteByValue, &S}, true);
  P.Prepare(0);
  P.PushInt(3);
  ClassCall(ekMethod, 0, "Put", 1, 0, true);
  P.Ret();
  EXPECT_THROW(P.Run(), EwsScripterRuntime);
  EXPECT_EQ(S.Error, "Method expects argument 0 as variable reference");
}

void ItemsGetter(void* data, TwsVirtualMachine* m) {
  Seen& s = *static_cast<Seen*>(data);
  HostFixture::Record(s, *m);
  // Indexes are read through their own calls and are not counted as arguments, which is why the
  // test expects ArgCount 0 with two indexes pushed.
  m->ReturnOutputArg(Variant(QStringLiteral("%1/%2").arg(m->GetArrayIndexAsInteger(0)).arg(m->GetArrayIndexAsString(1))));
}

TEST_F(HostFixture, IndexedPropertyGetterReadsItsIndexes) {
  Host->AddProp("Items", tkVariant, TGenericProc{&ItemsGetter, &S}, TGenericProc{}, nullptr, true, 2);
  P.Prepare(0);
  P.PushDouble(2.4);  // standard conversion: 2
  P.PushString("x");
  ClassCall(ekGetter, 0, "Items", 0, 2, false);
  P.Ret();
  EXPECT_EQ(VarToStr(P.Run()), "2/x");
  EXPECT_EQ(S.Property, "Items");
  EXPECT_EQ(S.Method, "");
  EXPECT_EQ(S.ArgCount, 0);
}

void ClassArg(void* data, TwsVirtualMachine* m) {
  Seen& s = *static_cast<Seen*>(data);
  try {
    s.Nested = Variant(m->GetInputArgAsClass(0)->ClassName());
  } catch (const EwsScripterRuntime& e) {
    s.Error = e.OriginalMessage();
    throw;
  }
}

TEST_F(HostFixture, ClassArgumentsGiveTheirHostClass) {
  Host->DefineMethod("Name", 1, tkString, nullptr, TMachineProc{&ClassArg, &S}, true);
  P.Prepare(0);
  TSimplifiedCode& cls = P.Op(inPushClass, -1);
  // The lower-case name still finds the class, and the handler gets back the registered spelling
  // THost.
  cls.vString = "thost";  // unbound: found by name at the first execution
  ClassCall(ekMethod, 0, "Name", 1, 0, true);
  P.Ret();
  P.Prepare(0, "Bad");
  // An integer where the handler asks for a class: the request fails inside the handler, which
  // records the text and throws again.
  P.PushInt(12);
  ClassCall(ekMethod, 0, "Name", 1, 0, true);
  P.Ret();
  P.Run();
  EXPECT_EQ(VarToStr(S.Nested), "THost");
  EXPECT_THROW(P.Run("Bad"), EwsScripterRuntime);
  EXPECT_EQ(S.Error, "Method expects argument 0 as class reference");
}

TEST_F(HostFixture, UnknownClassReferenceIsARunTimeError) {
  P.Prepare(0);
  // A missing class does not stop binding. The error comes when the record runs, and its position
  // 2,1 names the second record of the list.
  P.Op(inPushClass, -1).vString = "TMissing";
  P.Ret();
  try {
    P.Run();
    FAIL();
  } catch (const EwsScripterRuntime& e) {
    EXPECT_EQ(e.OriginalMessage(), "Invalid class reference 'TMissing'.\r\nSource position: 2,1");
  }
}

// A handler that runs a script routine while its own call is in progress, then reads its
// arguments again: the nested run must not have touched them or the output slot.
void Reentrant(void* data, TwsVirtualMachine* m) {
  Seen& s = *static_cast<Seen*>(data);
  // A copy taken before the nested run, to compare with the same argument read again after it.
  const Variant before = m->GetInputArg(1);
  s.Nested = m->ExecuteSubroutine("Inner", VarArrayOf({Variant(100), Variant(200)}));
  // Recorded after the nested run on purpose: the count, method name and class must again be those
  // of the outer call, not of Inner.
  HostFixture::Record(s, *m);
  EXPECT_TRUE(VarSameValue(before, m->GetInputArg(1)));
  m->ReturnOutputArg(Variant(m->GetInputArgAsInteger(0) * 10 + m->GetInputArgAsInteger(1)));
}

TEST_F(HostFixture, NestedExecutionStartsAboveTheHostCall) {
  Host->DefineMethod("Call", 2, tkInteger, nullptr, TMachineProc{&Reentrant, &S}, true);
  P.Prepare(0);
  P.PushInt(4);
  P.PushInt(2);
  ClassCall(ekMethod, 0, "Call", 2, 0, true);
  P.Ret();
  P.Prepare(1, "Inner");
  // Arguments sit below the frame, with the last one at -1. For Inner, -2 is 100 and -1 is 200, so
  // it returns 300 while the outer call still computes 4 * 10 + 2 = 42.
  P.Op(inPushVar, -2);
  P.Op(inPushVar, -1);
  P.Op(inOperAdd);
  P.Ret();
  EXPECT_EQ(VarToInt(P.Run()), 42);
  EXPECT_EQ(VarToInt(S.Nested), 300);
  EXPECT_EQ(S.ArgCount, 2);
  EXPECT_EQ(S.Method, "Call");
  EXPECT_EQ(S.Class, Host);
}

TEST_F(HostFixture, BindingByNameFindsMovedMembersAndReportsMissingOnes) {
  // A takes method index 0, which puts B at 1. Neither the saved method index 5 nor the saved
  // class index 3 exists in this registry, so the names alone can lead to B.
  Host->DefineMethod("A", 0, tkInteger, nullptr, TMachineProc{&SumHandler, &S}, true);
  // A compiled reference to method 5 of class 3 named THost.B: rebound by name when not fast.
  TwsMethod* b = Host->DefineMethod("B", 3, tkInteger, nullptr, TMachineProc{&SumHandler, &S}, true);
  P.Prepare(1);
  P.PushInt(1);
  // The local has not been assigned, so it is Null and reads as 0. C is passed as 2 here, so the
  // handler's default of 10 plays no part.
  P.Op(inPushVarByRef, 0);
  P.PushInt(2);
  TSimplifiedCode& call = P.Op(inCallClassProc, 3);
  call.vByte = 3;
  call.vSmallInt = 1;
  call.vString = "B";
  call.vString2 = "THost";
  call.vSave2 = MakeElementRef(ekMethod, 5, 3);
  P.Op(inPushOutput, 0);
  P.Ret();
  P.Machine->FFastSolving = false;
  EXPECT_EQ(VarToInt(P.Run()), 3);  // 1 + Null(0) + 2
  EXPECT_EQ(call.vPointer, Host);
  EXPECT_EQ(call.vProc, b->Proc());

  TestProgram q;
  q.Unit.Registry = &Classes;
  q.Prepare(0);
  // The class index and the class name are both right this time, so the error must come from the
  // missing method alone.
  TSimplifiedCode& bad = q.Op(inCallClassProc, 0);
  bad.vString = "Gone";
  bad.vString2 = "THost";
  bad.vSave2 = MakeElementRef(ekMethod, 9, 0);
  q.Machine->FFastSolving = false;
  try {
    q.Run();
    FAIL();
  } catch (const EwsScripterRuntime& e) {
    EXPECT_EQ(e.OriginalMessage(), "Error in loaded compiled code: Method \"THost.Gone\" not registered");
  }
  EXPECT_FALSE(q.Unit.FSolvedAddressing);
}

}  // namespace
