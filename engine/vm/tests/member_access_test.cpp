// Member access through the machine: a test host registers classes, properties (plain and
// indexed), methods, class methods, constants, variables and default instances; hand-built
// instruction lists read, write and call them, bound and late-bound, and the failures come
// back as run-time errors with their exact texts.
#include "engine/registry/classes.h"
#include "engine/registry/default_instances.h"
#include "engine/registry/host_bases.h"
#include "engine/registry/registry_scripter.h"
#include "engine/registry/value_handlers.h"
#include "engine/values/conversions.h"
#include "engine/values/engine_state.h"
#include "engine/values/errors.h"
#include "engine/values/object_ref.h"
#include "engine/vm/headless_machine.h"
#include "engine/vm/member_access.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

#include <functional>

namespace {

// kWidget names kControl as its parent, so a TWidget object also passes where a TControl is asked
// for. The other three descriptors have no parent, which lets the tests hand over objects that are
// live but of an unrelated class.
const TwsHostClass kControl(QStringLiteral("TControl"));
const TwsHostClass kWidget(QStringLiteral("TWidget"), &kControl);
const TwsHostClass kPublished(QStringLiteral("TPublished"));
const TwsHostClass kOther(QStringLiteral("TOther"));
const TwsHostClass kForm(QStringLiteral("TScriptForm"));

// Every host object in these tests is this one struct, and only the class it registers itself
// under differs. The constructor enters the address in the live-object table and the destructor
// takes it out, so a reference kept after the delete no longer matches a live object.
struct Widget {
  explicit Widget(const TwsHostClass* cls = &kWidget) { TwsLiveObjects::Register(this, cls); }
  ~Widget() { TwsLiveObjects::Unregister(this); }
  qint32 Width = 0;
  // Handlers append to this text, so a test can tell whether a handler ran and with which values,
  // even when the call returns nothing.
  QString Log;
};

// The cast has no check of its own. It holds because the machine supplies the current object and
// each object the tests register is a Widget, whatever its class name. In a class method there is
// no current object, so handlers such as Create must not use it.
Widget* Self(TwsVirtualMachine* m) { return static_cast<Widget*>(m->CurrentObject()); }

// ---- handlers of the test host ----
int gLastArgCount = -1;
QString gLastClass;

void GetWidth(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(Self(m)->Width)); }
void SetWidth(void*, TwsVirtualMachine* m) {
  // A property write arrives with the marker 255 as its argument count, not 1, yet the value is
  // still read as argument 0. The count is kept so that a test can check the marker reaches the
  // handler.
  gLastArgCount = m->InputArgCount();
  Self(m)->Width = m->GetInputArgAsInteger(0);
}
// Cells[i, s]: "<i>:<s>"
void GetCell(void*, TwsVirtualMachine* m) {
  // Indexes are read through calls of their own, apart from the input arguments. Pushing 2 and
  // then "x" gives index 0 = 2 and index 1 = "x", so the result is "2:x".
  m->ReturnOutputArg(Variant(QStringLiteral("%1:%2").arg(m->GetArrayIndexAsInteger(0)).arg(m->GetArrayIndexAsString(1))));
}
// Sum(A, B, C = 100)
void Sum(void*, TwsVirtualMachine* m) {
  gLastArgCount = m->InputArgCount();
  qint32 s = m->GetInputArgAsInteger(0) + m->GetInputArgAsInteger(1);
  // The default is applied here and not by the machine: the handler sees the real count and adds
  // 100 itself when C was left out. Sum(2, 3) gives 105 and Sum(2, 3, 4) gives 9.
  s += m->InputArgCount() > 2 ? m->GetInputArgAsInteger(2) : 100;
  m->ReturnOutputArg(Variant(s));
}
// Inc(var X)
void Inc(void*, TwsVirtualMachine* m) { m->SetInputArg(0, Variant(m->GetInputArgAsInteger(0) + 1)); }
// Unlike Inc, which fails when its argument was passed by value, this one quietly leaves such an
// argument alone. The value 99 would show up in the variable if the write went through.
void IncIfByRef(void*, TwsVirtualMachine* m) { m->SetInputArgIfByRef(0, Variant(qint32(99))); }
void WhoAmI(void*, TwsVirtualMachine* m) {
  TwsClass* c = m->CurrentClass();
  gLastClass = c ? c->Name() : QStringLiteral("<none>");
  // The name comes from the current class of the call, so for a method registered on an ancestor
  // it shows whether the machine reports the object's class or the registering one.
  m->ReturnOutputArg(Variant(gLastClass));
}
QString gCreateClass;
void Create(void*, TwsVirtualMachine* m) {
  gCreateClass = m->CurrentClass() ? m->CurrentClass()->Name() : QStringLiteral("<none>");
  // A constructor is called on a class, so there must be no object yet; the class is all the
  // handler has to go by.
  EXPECT_EQ(m->CurrentObject(), nullptr);
  auto* w = new Widget;
  w->Width = 5;
  // The caller receives the only pointer to the new object. The test that calls Create puts it in
  // Created, and the fixture's destructor deletes it.
  m->ReturnOutputArg(ObjectToVar(w, &kWidget));
}
void Refresh(void*, TwsVirtualMachine* m) {
  // The handler is registered under several member names and also runs on the form object, which
  // works because the form is a Widget too.
  Self(m)->Log += QStringLiteral("refresh;");
  m->ReturnOutputArg(Variant(QStringLiteral("refreshed")));
}
void NameOfMember(void*, TwsVirtualMachine* m) {
  // Both names are joined around a bar so that the unused side shows as empty: a method call gives
  // "NameOf|" and a property read gives "|NameOfProp".
  m->ReturnOutputArg(Variant(m->CurrentMethodName() + u'|' + m->CurrentPropertyName()));
}

// Pairs the function with a non-null data pointer. The tag is static so that its address stays
// valid after the return; the handlers ignore that first parameter, so all of them can share it.
TMachineProc H(TMachineProc::Code code) {
  static int tag;
  return TMachineProc{code, &tag};
}

// The registry is built on this scripter, and its overrides supply what late binding cannot find
// in the registry alone: classes made on demand, the script class of a form, and components a form
// owns.
class HostScripter : public TwsRegistryScripter {
public:
  TwsObjects* Instances = nullptr;
  void* FormObject = nullptr;
  void* OwnedChild = nullptr;
  TwsObjects* DefaultInstances() const override { return Instances; }
  // Type information for the one class the host describes: TPublished has Width.
  TwsClass* DefineClassFromTypeInfo(TwsClasses& classes, const TwsHostClass* cls, const QString& name,
                                    bool) override {
    // Null tells the caller that the host has no type information for the class. Only TPublished
    // is described here, and it stays unregistered until a late-bound access asks for it.
    if (cls != &kPublished) return nullptr;
    TwsClass* e = classes.Add(name, cls);
    e->DefineIntegerProp(QStringLiteral("Width"), H(&GetWidth), H(&SetWidth));
    return e;
  }
  // Gives the form object a script class name that differs from its host class, TScriptForm. For
  // other objects the empty text means there is no such name.
  QString ScriptClassNameOf(void* object) const override {
    return object == FormObject ? QStringLiteral("TMyForm") : QString();
  }
  // The result says whether the owner is one this host answers for, and the found pointer says
  // whether the component exists. For the form with an unknown name the call therefore returns
  // true and sets found to null.
  bool FindOwnedComponent(void* owner, const QString& name, void*& found) const override {
    if (owner != FormObject) return false;
    found = name.compare(QLatin1String("Button1"), Qt::CaseInsensitive) == 0 ? OwnedChild : nullptr;
    return true;
  }
};

class HostUnit : public TwsMachineUnit {
public:
  TwsClasses* Registry = nullptr;
  TwsObjects* Instances = nullptr;
  TwsClasses* Classes() const override { return Registry; }
  // Turns the instance number in an instruction into an object. Number 0 is the first entry of the
  // list, here App; a missing list or a number out of range returns false and leaves the object
  // untouched.
  bool ScripterDefaultInstance(int index, void*& object) const override {
    if (!Instances || index < 0 || index >= Instances->Count()) return false;
    object = Instances->GetItem(index)->Instance();
    return true;
  }
};

// The host: its registry, one default instance ("App", a TWidget) and a unit to run lists in.
class MemberAccess : public ::testing::Test {
protected:
  // Registry takes the address of Scripter, and Instances that of Registry, so the three must stay
  // declared in this order. Scripter gets its pointer back to Instances in the body, once the list
  // exists.
  MemberAccess() : Registry(&Scripter), Instances(&Registry) {
    Scripter.Instances = &Instances;
    Control = Registry.Add(QStringLiteral("TControl"), &kControl);
    Control->DefineMethod(QStringLiteral("WhoAmI"), 0, tkLString, nullptr, H(&WhoAmI));
    WidgetClass = Registry.Add(QStringLiteral("TWidget"), &kWidget);
    WidthProp = WidgetClass->DefineIntegerProp(QStringLiteral("Width"), H(&GetWidth), H(&SetWidth));
    // The last argument is the number of indexes, here two, and the empty handler leaves the
    // property without a setter.
    CellsProp = WidgetClass->DefineProp(QStringLiteral("Cells"), tkLString, H(&GetCell), TMachineProc(), nullptr, false, 2);
    // This property and the next each lack one direction, which the failure tests rely on: a write
    // to the first and a read of the second must be refused.
    WidgetClass->DefineStringProp(QStringLiteral("ReadOnly"), H(&GetWidth), TMachineProc());
    WidgetClass->DefineStringProp(QStringLiteral("WriteOnly"), TMachineProc(), H(&SetWidth));
    // Three parameters with one default make two the smallest valid count, so the failure texts
    // speak of "2 to 3 parameters" for one argument and of 3 for four.
    SumMethod = WidgetClass->DefineMethod(QStringLiteral("Sum"), 3, tkInteger, nullptr, H(&Sum), false, 1,
                                          QStringLiteral("A: Integer; B: Integer; C: Integer = 100"));
    IncMethod = WidgetClass->DefineMethod(QStringLiteral("Inc"), 1, tkNone, nullptr, H(&Inc));
    // Marks parameter 0 as a variable parameter. The handler's write to argument 0 depends on the
    // call passing a reference there.
    IncMethod->SetVarArgs({0});
    WidgetClass->DefineMethod(QStringLiteral("IncIfByRef"), 1, tkNone, nullptr, H(&IncIfByRef));
    WidgetClass->DefineMethod(QStringLiteral("Refresh"), 0, tkLString, nullptr, H(&Refresh));
    // Has no defaults, so the error text for a short call names the single number 2 and not a
    // range.
    WidgetClass->DefineMethod(QStringLiteral("Pair"), 2, tkNone, nullptr, H(&Refresh));
    // Registered without a handler, so that the lookup succeeds and the failure comes from the
    // missing code.
    WidgetClass->DefineMethod(QStringLiteral("Hollow"), 0, tkNone, nullptr, TMachineProc());
    WidgetClass->DefineMethod(QStringLiteral("NameOf"), 0, tkLString, nullptr, H(&NameOfMember));
    WidgetClass->DefineProp(QStringLiteral("NameOfProp"), tkLString, H(&NameOfMember), TMachineProc());
    // The final true makes this a class method; the tests call it through inCallClassProc, with no
    // object on the stack.
    CreateMethod = WidgetClass->DefineMethod(QStringLiteral("Create"), 0, tkClass, &kWidget, H(&Create), true);
    Instances.Add(&App, QStringLiteral("App"));
    Unit.Registry = &Registry;
    Unit.Instances = &Instances;
    Machine = Unit.Machines().Add<TwsHeadlessMachine>();
  }
  // Only objects made by the script's Create are listed here. Widgets that are locals of a test
  // must not be added, or they would be destroyed twice.
  ~MemberAccess() override {
    for (Widget* w : Created) delete w;
  }

  // A new, empty list (the machine forgets what it knew of the old one).
  void Reset() { Unit.ClearCode(); }
  // Appends a record; record n sits at row n + 1, column 1.
  TSimplifiedCode& Op(TInstruction op, qint32 vInteger = 0) {
    TSimplifiedCode* r = Unit.Code().Add(op);
    r->vInteger = vInteger;
    // The count is read after the append, so the first record gets (1 << 20) + 1, which is column
    // 1 in the high bits and row 1 in the low ones. Each record thus has its own position to look
    // for in an error text.
    r->vDebugInfo = (1 << 20) + Unit.Code().Count();
    // A changed list must be bound again before it runs, so each append drops the solved state.
    Unit.FSolvedAddressing = false;
    return *r;
  }
  TSimplifiedCode& PushInt(qint64 v) {
    TSimplifiedCode& r = Op(inPushInteger);
    r.valueInt64 = v;
    return r;
  }
  TSimplifiedCode& PushString(const QString& s) {
    TSimplifiedCode& r = Op(inPushString);
    r.vString = s;
    return r;
  }
  // A member access of a registered member (cls set) or a late-bound one (cls null).
  // `instance`: -1 object on the stack, n >= 0 the scripter's default instance n.
  TSimplifiedCode& Member(TInstruction op, TwsElementKind kind, const QString& name, int args, int indexes = 0,
                          TwsClass* cls = nullptr, int memberIndex = 0, int instance = -1, bool asMethod = false) {
    // The meaning of vInteger depends on the instruction: a class call carries the index of the
    // class, with -1 for none, and other calls carry the instance number.
    TSimplifiedCode& r = Op(op, op == inCallClassProc ? (cls ? cls->Index() : -1) : instance);
    // A bound access packs kind, member index and class index into one reference. A late-bound one
    // stores the bare kind, and the member is then looked up by its name at run time.
    r.vSave2 = cls ? MakeElementRef(kind, quint32(memberIndex), quint32(cls->Index())) : qint64(kind);
    r.vString = name;
    r.vString2 = cls ? cls->Name() : QString();
    // One byte holds the argument count, so 255 is the highest value it can take; the tests use it
    // to mark a property write on an object.
    r.vByte = quint8(args);
    r.vInteger1 = indexes;
    r.vSmallInt = asMethod ? 1 : 0;
    return r;
  }
  TSimplifiedCode& Late(TwsElementKind kind, const QString& name, int args, int indexes = 0, bool asMethod = false) {
    return Member(inCallProc, kind, name, args, indexes, nullptr, 0, -1, asMethod);
  }
  Variant Run(std::initializer_list<Variant> args = {}) {
    // The arguments travel as one array, or as Null when there are none. The list reads them at
    // negative slots counted from the end: with three arguments, -3 is the first and -1 the last.
    // A single value left on the stack comes back as it is, several come back as an array.
    return Machine->ExecuteSubroutine(QString(), args.size() ? VarArrayOf(args) : Variant::Null());
  }
  // The run-time error text of a run; "<none>" when it succeeds.
  QString ErrorOf(std::initializer_list<Variant> args = {}) {
    // Only script run-time errors are turned into text. Another kind of exception passes through
    // and fails the test.
    try {
      Run(args);
    } catch (const EwsScripterRuntime& e) {
      return e.OriginalMessage();
    }
    return QStringLiteral("<none>");
  }
  // The position text that follows many of the messages. Tests add it to the expected text to
  // check that the error points at the right record.
  QString At(const TSimplifiedCode& r) const { return Unit.SourcePositionText(r.vDebugInfo); }
  Variant Ref(Widget& w) { return ObjectToVar(&w, &kWidget); }

  HostScripter Scripter;
  TwsClasses Registry;
  TwsObjects Instances;
  HostUnit Unit;
  TwsHeadlessMachine* Machine = nullptr;
  TwsClass* Control = nullptr;
  TwsClass* WidgetClass = nullptr;
  TwsProperty* WidthProp = nullptr;
  TwsProperty* CellsProp = nullptr;
  TwsMethod* SumMethod = nullptr;
  TwsMethod* IncMethod = nullptr;
  TwsMethod* CreateMethod = nullptr;
  Widget App;
  std::vector<Widget*> Created;
};

// ---- bound members ----

TEST_F(MemberAccess, PropertyWritePopsValueAndObjectThenReads) {
  Widget w;
  Op(inPrepare, 0);
  // For a write the value goes on the stack first and the object on top of it. A method call is
  // the other way round: the object first, then its arguments.
  PushInt(7);
  Op(inPushVar, -1);
  Member(inCallProc, ekSetter, QStringLiteral("Width"), 255, 0, WidgetClass, WidthProp->Index());
  Op(inPushVar, -1);
  Member(inCallProc, ekGetter, QStringLiteral("Width"), 0, 0, WidgetClass, WidthProp->Index());
  Op(inPushOutput, 0);
  Op(inRet);
  const Variant r = Run({Ref(w)});
  EXPECT_EQ(w.Width, 7);
  // The handler saw the write marker itself, not a count of one.
  EXPECT_EQ(gLastArgCount, 255);
  EXPECT_EQ(VarToInt(r), 7);  // one result: the write left nothing on the stack
}

TEST_F(MemberAccess, DefaultInstanceCallsPopNoObjectAndHonourDefaults) {
  struct Row {
    int Args;
    qint32 Expected;
  } rows[] = {{2, 2 + 3 + 100}, {3, 2 + 3 + 4}};
  for (const Row& row : rows) {
    // Each row builds a list of its own, so records from the row before must be cleared first.
    Reset();
    Op(inPrepare, 0);
    PushInt(2);
    PushInt(3);
    if (row.Args == 3) PushInt(4);
    // The instance argument is 0, so the object is App and none is pushed. If the call popped an
    // object anyway, it would take one of the numbers and the sum would be wrong.
    Member(inCallProc, ekMethod, QStringLiteral("Sum"), row.Args, 0, WidgetClass, SumMethod->Index(), 0, true);
    Op(inPushOutput, 0);
    Op(inRet);
    EXPECT_EQ(VarToInt(Run()), row.Expected) << row.Args;
    EXPECT_EQ(gLastArgCount, row.Args);
  }
}

TEST_F(MemberAccess, VariableParametersWriteBack) {
  Widget w;
  Op(inPrepare, 1);
  TSimplifiedCode& init = Op(inStoreVarInteger, 0);
  init.valueInt64 = 41;
  Op(inPushVar, -1);  // the object, then the arguments
  Op(inPushVarByRef, 0);
  Member(inCallProc, ekMethod, QStringLiteral("Inc"), 1, 0, WidgetClass, IncMethod->Index(), -1, true);
  // Copies the variable's value onto the stack before the second call, so the first result shows
  // what Inc alone did: 41 became 42.
  Op(inPushVar, 0);
  Op(inPushVar, -1);
  Op(inPushVar, 0);  // passed by value: SetInputArgIfByRef does nothing
  Member(inCallProc, ekMethod, QStringLiteral("IncIfByRef"), 1, 0, WidgetClass,
         WidgetClass->Methods().IndexOf(QStringLiteral("IncIfByRef")), -1, true);
  Op(inPushVar, 0);
  Op(inRet);
  const Variant r = Run({Ref(w)});
  // Both results are 42: Inc wrote through the reference, and the second call, given only a value,
  // did not bring in its 99.
  EXPECT_EQ(VarToInt(VarArrayGet(r, {0})), 42);
  EXPECT_EQ(VarToInt(VarArrayGet(r, {1})), 42);

  // By value where a variable is expected.
  Reset();
  Op(inPrepare, 0);
  Op(inPushVar, -1);
  PushInt(1);
  TSimplifiedCode& call = Member(inCallProc, ekMethod, QStringLiteral("Inc"), 1, 0, WidgetClass, IncMethod->Index(), -1, true);
  (void)call;
  Op(inRet);
  // The whole text is compared, and it carries no position, unlike many of the other failures.
  EXPECT_EQ(ErrorOf({Ref(w)}), QStringLiteral("Method expects argument 0 as variable reference"));
}

TEST_F(MemberAccess, IndexedGetterReadsItsIndexes) {
  Widget w;
  Op(inPrepare, 0);
  // The object lies below its indexes. The access then states 0 arguments and 2 indexes, which
  // tells the machine how many values sit above the object.
  Op(inPushVar, -1);
  PushInt(2);
  PushString(QStringLiteral("x"));
  Member(inCallProc, ekGetter, QStringLiteral("Cells"), 0, 2, WidgetClass, CellsProp->Index());
  Op(inPushOutput, 0);
  Op(inRet);
  EXPECT_EQ(VarToStr(Run({Ref(w)})), QStringLiteral("2:x"));
}

TEST_F(MemberAccess, CurrentClassAndMemberNames) {
  Widget w;
  // A class method: the class named by the call. A constructor returns the new object.
  Op(inPrepare, 0);
  // No object is pushed here; the record carries the index of TWidget, and that becomes the
  // current class.
  Member(inCallClassProc, ekMethod, QStringLiteral("Create"), 0, 0, WidgetClass, CreateMethod->Index(), -1, true);
  Op(inPushOutput, 0);
  // A member registered on the ancestor, called on a TWidget: the object's own class.
  Op(inPushVar, -1);
  Member(inCallProc, ekMethod, QStringLiteral("WhoAmI"), 0, 0, Control,
         Control->Methods().IndexOf(QStringLiteral("WhoAmI")), -1, true);
  Op(inPushOutput, 0);
  Op(inPushVar, -1);
  Member(inCallProc, ekMethod, QStringLiteral("NameOf"), 0, 0, WidgetClass,
         WidgetClass->Methods().IndexOf(QStringLiteral("NameOf")), -1, true);
  Op(inPushOutput, 0);
  Op(inPushVar, -1);
  Member(inCallProc, ekGetter, QStringLiteral("NameOfProp"), 0, 0, WidgetClass,
         WidgetClass->Properties().IndexOf(QStringLiteral("NameOfProp")));
  Op(inPushOutput, 0);
  Op(inRet);
  const Variant r = Run({Ref(w)});
  void* created = VarToObject(VarArrayGet(r, {0}));
  // Must stop the test on null, since the lines below read through the pointer.
  ASSERT_NE(created, nullptr);
  Created.push_back(static_cast<Widget*>(created));
  EXPECT_EQ(static_cast<Widget*>(created)->Width, 5);
  EXPECT_EQ(gCreateClass, QStringLiteral("TWidget"));
  // WhoAmI is registered on TControl and the access names TControl, yet the current class is that
  // of the object.
  EXPECT_EQ(VarToStr(VarArrayGet(r, {1})), QStringLiteral("TWidget"));
  EXPECT_EQ(VarToStr(VarArrayGet(r, {2})), QStringLiteral("NameOf|"));
  EXPECT_EQ(VarToStr(VarArrayGet(r, {3})), QStringLiteral("|NameOfProp"));
}

TEST_F(MemberAccess, ConstantsObjectsAndHostVariables) {
  TwsClass* scope = Registry.Add(QStringLiteral("TGlobals"));
  // These locals are the storage behind the script variables. AddVariable binds to them directly,
  // so a script write changes them and a later change in C++ is seen by the next read.
  qint32 count = 0;
  QString text = QStringLiteral("abc");
  bool flag = false;
  double ratio = 0;
  TwsShortString shortText;
  scope->AddConstant(QStringLiteral("Answer"), Variant(qint32(42)));
  scope->AddObject(QStringLiteral("TheApp"), &App, &kWidget);
  struct Row {
    TwsProperty* Prop;
    Variant Write;
    // Looks at the C++ variable itself, so a write is checked apart from the value the script
    // reads back. Writing 2.6 to the integer, for example, must store the rounded 3.
    std::function<bool()> Stored;
    const char* ReadBack;
  } rows[] = {
      {scope->AddVariable(QStringLiteral("Count"), count), Variant(2.6), [&] { return count == 3; }, "3"},
      {scope->AddVariable(QStringLiteral("Text"), text), Variant(qint32(12)), [&] { return text == "12"; }, "12"},
      {scope->AddVariable(QStringLiteral("Flag"), flag), Variant("1"), [&] { return flag; }, "True"},
      {scope->AddVariable(QStringLiteral("Ratio"), ratio), Variant("0.5"), [&] { return ratio == 0.5; }, "0.5"},
      // The standard conversions, not the script rules: True is -1, the text "True" is true.
      {scope->AddVariable(QStringLiteral("Count"), count), Variant(true), [&] { return count == -1; }, "-1"},
      {scope->AddVariable(QStringLiteral("Flag"), flag), Variant("True"), [&] { return flag; }, "True"},
      {scope->AddVariable(QStringLiteral("Short"), shortText), Variant("hi"),
       [&] { return shortText.Length == 2 && shortText.Chars[0] == 'h'; }, "hi"},
  };
  for (const Row& row : rows) {
    Reset();
    Op(inPrepare, 0);
    Op(inPushVar, -1);
    // The scope has no object, so only the value is on the stack, and this write states a count of
    // 1 where writes on an object use 255.
    Member(inCallClassProc, ekSetter, row.Prop->Name(), 1, 0, scope, row.Prop->Index());
    Member(inCallClassProc, ekGetter, row.Prop->Name(), 0, 0, scope, row.Prop->Index());
    Op(inPushOutput, 0);
    Op(inRet);
    const Variant r = Run({row.Write});
    EXPECT_TRUE(row.Stored()) << row.Prop->Name().toStdString();
    EXPECT_EQ(VarToStr(r), QString::fromUtf8(row.ReadBack)) << row.Prop->Name().toStdString();
  }
  // Reading returns the variable's current value.
  count = 17;
  Reset();
  Op(inPrepare, 0);
  TwsProperty* countProp = scope->PropertyByName(QStringLiteral("Count"));
  Member(inCallClassProc, ekGetter, QStringLiteral("Count"), 0, 0, scope, countProp->Index());
  Op(inPushOutput, 0);
  TwsProperty* answer = scope->PropertyByName(QStringLiteral("Answer"));
  Member(inCallClassProc, ekGetter, QStringLiteral("Answer"), 0, 0, scope, answer->Index());
  Op(inPushOutput, 0);
  TwsProperty* theApp = scope->PropertyByName(QStringLiteral("TheApp"));
  Member(inCallClassProc, ekGetter, QStringLiteral("TheApp"), 0, 0, scope, theApp->Index());
  Op(inPushOutput, 0);
  Op(inRet);
  const Variant r = Run();
  EXPECT_EQ(VarToInt(VarArrayGet(r, {0})), 17);
  EXPECT_EQ(VarToInt(VarArrayGet(r, {1})), 42);
  // A registered object reads back as a reference to the very same address, not to a copy.
  EXPECT_EQ(VarToObject(VarArrayGet(r, {2})), &App);
}

// ---- late binding ----

TEST_F(MemberAccess, LateBoundAccessFindsMembersByName) {
  Widget w;
  w.Width = 3;
  Widget published(&kPublished);
  published.Width = 11;
  Widget form(&kForm);
  Scripter.FormObject = &form;
  // The form's host class, TScriptForm, is never registered. Its members are found only because
  // ScriptClassNameOf answers TMyForm for this object, so FormObject has to be set before the run.
  TwsClass* myForm = Registry.Add(QStringLiteral("TMyForm"));
  myForm->DefineMethod(QStringLiteral("Hello"), 0, tkLString, nullptr, H(&Refresh));
  Widget child;
  Scripter.OwnedChild = &child;
  // The getter is built on the scripter, whose FindOwnedComponent links the form and this name to
  // OwnedChild.
  myForm->DefineObjectProp(QStringLiteral("Button1"), wsvalue::GetOwnedComponent(&Scripter), TMachineProc(), &kWidget);

  Op(inPrepare, 0);
  // Three arguments are passed, so -3 is the widget, -2 the published object and -1 the form.
  Op(inPushVar, -3);
  Late(ekGetter, QStringLiteral("WIDTH"), 0);  // a registered class
  Op(inPushOutput, 0);
  Op(inPushVar, -2);
  Late(ekGetter, QStringLiteral("width"), 0);  // registered on demand from type information
  Op(inPushOutput, 0);
  Op(inPushVar, -3);
  Late(ekGetter, QStringLiteral("Refresh"), 0);  // a parameterless method used as a property
  Op(inPushOutput, 0);
  PushInt(8);
  Op(inPushVar, -3);
  // The write comes after the first read, which is why the first result is still 3 while the
  // widget ends at 8.
  Late(ekSetter, QStringLiteral("Width"), 255);
  Op(inPushVar, -3);
  PushInt(1);
  PushInt(2);
  // Two arguments are enough because C has a default: 1 + 2 + 100 gives 103. The lower-case name
  // checks that the lookup ignores case.
  Late(ekMethod, QStringLiteral("sum"), 2, 0, true);
  Op(inPushOutput, 0);
  Op(inPushVar, -1);
  Late(ekMethod, QStringLiteral("Hello"), 0, 0, true);  // under the form's script class name
  Op(inPushOutput, 0);
  Op(inPushVar, -1);
  Late(ekGetter, QStringLiteral("Button1"), 0);  // an owned component
  Op(inPushOutput, 0);
  Op(inRet);
  const Variant r = Run({Ref(w), ObjectToVar(&published), ObjectToVar(&form)});
  EXPECT_EQ(VarToInt(VarArrayGet(r, {0})), 3);
  EXPECT_EQ(VarToInt(VarArrayGet(r, {1})), 11);
  EXPECT_EQ(VarToStr(VarArrayGet(r, {2})), QStringLiteral("refreshed"));
  EXPECT_EQ(w.Log, QStringLiteral("refresh;"));
  EXPECT_EQ(w.Width, 8);
  EXPECT_EQ(VarToInt(VarArrayGet(r, {3})), 103);
  EXPECT_EQ(VarToStr(VarArrayGet(r, {4})), QStringLiteral("refreshed"));
  EXPECT_EQ(VarToObject(VarArrayGet(r, {5})), &child);
  // The class was not registered by the test; reading width from the published object added it.
  EXPECT_NE(Registry.ClassByName(QStringLiteral("TPublished")), nullptr);
}

TEST_F(MemberAccess, LateBoundFailuresReportTheMember) {
  Widget w;
  struct Row {
    TwsElementKind Kind;
    const char* Name;
    // 255 stands for a property write, and other values are the number of arguments pushed.
    int Args;
    // Tells a plain use of the name from a call. Reading Width is valid, but the same access
    // marked as a call must be refused.
    bool AsMethod;
    bool NoObject;
    const char* Text;
  } rows[] = {
      {ekGetter, "Nothing", 0, false, false, "Unknown property or method: 'Nothing'"},
      {ekGetter, "Width", 0, true, false, "Property 'Width' cannot be called as a method"},
      {ekGetter, "WriteOnly", 0, false, false, "Property 'WriteOnly' cannot be readed"},
      {ekGetter, "Hollow", 0, false, false, "Method 'Hollow' was not defined"},
      {ekSetter, "ReadOnly", 255, false, false, "Property 'ReadOnly' cannot be written"},
      {ekSetter, "Refresh", 255, false, false, "Assign to method 'Refresh' is not allowed"},
      {ekSetter, "Nothing", 255, false, false, "Unknown property: 'Nothing'"},
      {ekMethod, "Nothing", 1, true, false, "Unknown method: 'Nothing'"},
      {ekMethod, "Width", 1, true, false, "Unknown method: 'Width'"},  // properties are not methods
      {ekMethod, "Hollow", 0, true, false, "Method 'Hollow' was not defined"},
      {ekMethod, "Sum", 1, true, false, "Not enough actual parameters for method 'Sum'. Expected 2 to 3 parameters"},
      {ekMethod, "Pair", 1, true, false, "Not enough actual parameters for method 'Pair'. Expected 2 parameters"},
      {ekMethod, "Sum", 4, true, false, "Too many parameters for method 'Sum'. Expected 3 parameters"},
      {ekGetter, "Width", 0, false, true, "Object or Record required to access property: 'Width'"},
      {ekSetter, "Width", 255, false, true, "Object or Record required to access property: 'Width'"},
      {ekMethod, "Sum", 2, true, true, "Object or Record required to access method: 'Sum'"},
  };
  for (const Row& row : rows) {
    Reset();
    Op(inPrepare, 0);
    // A write: the value, then the object; a call: the object, then the arguments.
    if (row.Args == 255) PushInt(1);
    Op(inPushVar, -1);
    for (int i = 0; i < row.Args && row.Args != 255; ++i) PushInt(i);
    const TSimplifiedCode& access = Late(row.Kind, QString::fromUtf8(row.Name), row.Args, 0, row.AsMethod);
    Op(inRet);
    // The integer 0 plays the part of a nil object. The access must then report the missing object
    // and not look up the member.
    const Variant object = row.NoObject ? Variant(qint64(0)) : Ref(w);
    // The record is still valid after inRet was appended, so its position can be read here and
    // added to the expected text.
    EXPECT_EQ(ErrorOf({object}), QString::fromUtf8(row.Text) + At(access)) << row.Text;
  }
}

// An OLE automation object: every call is recorded.
class FakeDispatch : public TInterfacedObject {};
struct DispatchCall {
  QString Name;
  int Kind = 0;
  int Count = 0;
  Variant Args;
};
// Filled by the recording function below and cleared before each run, so that a row in which no
// call arrives cannot pass on the values of the row before.
DispatchCall gDispatch;
Variant RecordDispatch(const Variant&, const QString& name, int kind, int count, const Variant& args) {
  gDispatch = {name, kind, count, args};
  return Variant(QStringLiteral("ole"));
}

class Wrapper : public TInterfacedObject, public IwsInterfacedObject {
public:
  explicit Wrapper(void* o) : FObject(o) {}
  // Hands out the wrapped pointer without owning it, so the widget must outlive the interface
  // value.
  void* GetObjectReference() override { return FObject; }
  void* FObject;
};

TEST_F(MemberAccess, OleAndInterfaceValues) {
  // The hook is shared by the whole program, not held by the fixture, so it has to be taken out
  // again before the test ends.
  SetDispatchInvoke(&RecordDispatch);
  const Variant ole = Variant::FromDispatch(new FakeDispatch);
  struct Row {
    TwsElementKind Kind;
    int Args, Indexes;
    int ExpectKind, ExpectCount;
    // Bounds count from zero: two values give 1 and an empty array gives -1. The value -2 is the
    // test's own mark for no array at all.
    int ArrayHigh;  // -2: Null
  } rows[] = {
      {ekGetter, 0, 2, 3, 2, 1},     // two indexes as the argument array
      {ekGetter, 0, 0, 3, 0, -2},    // no index: Null
      {ekMethod, 0, 0, 3, 0, -1},    // no argument: an empty array
      {ekMethod, 2, 0, 3, 2, 1},
      {ekSetter, 255, 1, 4, 2, 1},   // the index, then the value
  };
  for (const Row& row : rows) {
    Reset();
    Op(inPrepare, 0);
    // The order matters for a write: the value, the object, then the indexes. With 9 as the value
    // and 10 as the index, the dispatch call must receive them as 10, 9.
    if (row.Args == 255) PushInt(9);
    Op(inPushVar, -1);
    for (int i = 0; i < row.Args && row.Args != 255; ++i) PushInt(i);
    for (int i = 0; i < row.Indexes; ++i) PushInt(10 + i);
    Late(row.Kind, QStringLiteral("Cells"), row.Args, row.Indexes, row.Kind == ekMethod);
    Op(inRet);
    gDispatch = {};
    Run({ole});
    EXPECT_EQ(gDispatch.Name, QStringLiteral("Cells"));
    EXPECT_EQ(gDispatch.Kind, row.ExpectKind);
    EXPECT_EQ(gDispatch.Count, row.ExpectCount);
    if (row.ArrayHigh == -2) {
      EXPECT_EQ(gDispatch.Args.VType(), varNull);
    } else {
      // Stops here on a wrong size, because the checks below read element 1.
      ASSERT_EQ(VarArrayHighBound(gDispatch.Args, 1), row.ArrayHigh);
      if (row.Kind == ekSetter) {
        EXPECT_EQ(VarToInt(VarArrayGet(gDispatch.Args, {1})), 9);
      }
      if (row.Indexes == 2) {
        // The indexes were pushed as 10 and 11, so element 1 is 11 only if their order was kept.
        EXPECT_EQ(VarToInt(VarArrayGet(gDispatch.Args, {1})), 11);
      }
    }
  }
  // With no hook installed the same OLE value must give a run-time error that names the member.
  SetDispatchInvoke(nullptr);
  Reset();
  Op(inPrepare, 0);
  Op(inPushVar, -1);
  const TSimplifiedCode& access = Late(ekGetter, QStringLiteral("Visible"), 0);
  Op(inRet);
  EXPECT_EQ(ErrorOf({ole}), QStringLiteral("OLE automation is not available to access 'Visible'") + At(access));

  // An interface value that hands out its object is an object.
  Widget w;
  w.Width = 4;
  const Variant wrapped = Variant::FromUnknown(new Wrapper(&w));
  Reset();
  Op(inPrepare, 0);
  Op(inPushVar, -1);
  Late(ekGetter, QStringLiteral("Width"), 0);
  Op(inPushOutput, 0);
  Op(inRet);
  EXPECT_EQ(VarToInt(Run({wrapped})), 4);
  // This interface cannot hand out an object, so it counts as none. The list has not changed since
  // the last run, and item 2 is the access itself, after inPrepare and inPushVar.
  EXPECT_EQ(ErrorOf({Variant::FromUnknown(new FakeDispatch)}),
            QStringLiteral("Object or Record required to access property: 'Width'") + At(*Unit.Code().Item(2)));
}

// ---- casts and with-objects ----

TEST_F(MemberAccess, CastClass) {
  Widget w;
  Widget other(&kOther);
  Op(inPrepare, 0);
  Op(inPushVar, -1);
  TSimplifiedCode& cast = Op(inCastClass, -1);  // unknown at binding: resolved by name
  cast.vString = QStringLiteral("tcontrol");
  Op(inRet);
  // The object is a TWidget and passes because TControl is its ancestor; the cast returns the same
  // object.
  EXPECT_EQ(VarToObject(Run({Ref(w)})), &w);
  // The class found by name is stored in the record. The run that follows checks that the cast
  // still works with it in place.
  EXPECT_EQ(cast.vPointer, Control);  // kept
  EXPECT_EQ(VarToObject(Run({Ref(w)})), &w);
  EXPECT_EQ(ErrorOf({ObjectToVar(&other)}), QStringLiteral("Object is not of expected class 'tcontrol'") + At(cast));
  EXPECT_EQ(ErrorOf({Variant(qint64(0))}), QStringLiteral("Invalid object to type cast (nil)") + At(cast));
  cast.vString = QStringLiteral("TNowhere");
  // The name was changed by hand, without Op, so the list must be marked unsolved here; otherwise
  // the class kept in the record could still be used.
  Unit.FSolvedAddressing = false;
  EXPECT_EQ(ErrorOf({Ref(w)}), QStringLiteral("Invalid type cast. Class 'TNowhere' is not valid") + At(cast));
}

TEST_F(MemberAccess, WithObjectFixesTheObjectOfTheNextAccess) {
  Widget w;
  w.Width = 6;
  Op(inPrepare, 1);
  Op(inPushVar, -1);
  Op(inStoreVar, 0);
  // Takes the object from variable 0 for the access that follows, which is why nothing is pushed
  // before that access.
  Op(inWithObject, 0);
  Member(inCallProc, ekGetter, QStringLiteral("Width"), 0, 0, WidgetClass, WidthProp->Index());
  Op(inPushOutput, 0);
  Op(inRet);
  EXPECT_EQ(VarToInt(Run({Ref(w)})), 6);
  // A nil object is not reported by inWithObject, which is item 3, but by the access at item 4,
  // where the object is needed.
  EXPECT_EQ(ErrorOf({Variant(qint64(0))}),
            QStringLiteral("Object or Record required to access property: 'Width'") + At(*Unit.Code().Item(4)));
  // An object of another class is refused before the bound handler could take it for a TWidget.
  Widget other(&kOther);
  // The handler would cast the pointer to its own type without a check, so the class test has to
  // come first; the text names WithObject as the place of refusal.
  const QString foreign = ErrorOf({ObjectToVar(&other)});
  EXPECT_TRUE(foreign.startsWith(
      QStringLiteral("Invalid object reference: object of class 'TOther' where 'TWidget' is expected when evaluating instruction WithObject")))
      << foreign.toStdString();
}

// ---- references the host must never trust ----

TEST_F(MemberAccess, ForgedAndForeignReferencesAreRefused) {
  Widget other(&kOther);
  Op(inPrepare, 0);
  Op(inPushVar, -1);
  const TSimplifiedCode& get = Member(inCallProc, ekGetter, QStringLiteral("Width"), 0, 0, WidgetClass, WidthProp->Index());
  Op(inPushOutput, 0);
  Op(inRet);
  // An object reference can be given as a plain number, so the machine looks the address up among
  // the live objects before it uses it. The message shows the number in hexadecimal.
  const QString forged = ErrorOf({Variant(qint64(0x12345678))});
  EXPECT_TRUE(forged.startsWith(QStringLiteral("Invalid object reference: $12345678 is not a live object")))
      << forged.toStdString();
  // This object is live, so it passes the first check and is refused for its class instead.
  const QString foreign = ErrorOf({ObjectToVar(&other)});
  EXPECT_TRUE(foreign.startsWith(
      QStringLiteral("Invalid object reference: object of class 'TOther' where 'TWidget' is expected when evaluating instruction CallProc")))
      << foreign.toStdString();
  EXPECT_TRUE(foreign.endsWith(At(get))) << foreign.toStdString();
  // A freed object's reference is refused as well.
  auto* gone = new Widget;
  // The reference is made while the object is alive. The delete then removes the address from the
  // live table, leaving a value that looks like an object but has no entry.
  const Variant stale = Ref(*gone);
  delete gone;
  EXPECT_TRUE(ErrorOf({stale}).startsWith(QStringLiteral("Invalid object reference:")));
  // The late-bound path refuses forged numbers the same way.
  Reset();
  Op(inPrepare, 0);
  Op(inPushVar, -1);
  Late(ekGetter, QStringLiteral("Width"), 0);
  Op(inRet);
  // No class is known in advance on this path, so the number has to be refused before the object's
  // class is asked for.
  EXPECT_TRUE(ErrorOf({Variant(qint64(0x7777))}).startsWith(QStringLiteral("Invalid object reference:")));
}

TEST_F(MemberAccess, MemberWithoutHandlerIsARuntimeError) {
  Widget w;
  Op(inPrepare, 0);
  PushInt(1);
  Op(inPushVar, -1);
  // ReadOnly has no setter: binding leaves the access without handler.
  const TSimplifiedCode& set = Member(inCallProc, ekSetter, QStringLiteral("ReadOnly"), 255, 0, WidgetClass,
                                      WidgetClass->Properties().IndexOf(QStringLiteral("ReadOnly")));
  Op(inRet);
  // The same write made late-bound reports that the property cannot be written. The bound form
  // fails only when the access runs, with a text about the handler and the position of the record.
  EXPECT_EQ(ErrorOf({Ref(w)}), QStringLiteral("Member 'ReadOnly' has no handler") + At(set));
  EXPECT_EQ(w.Width, 0);
}

// Items[i] as the default property: read "<i>|<property name>"; write logs "<i>=<value>".
void GetItem(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(QStringLiteral("%1|%2").arg(m->GetArrayIndexAsInteger(0)).arg(m->CurrentPropertyName())));
}
void SetItem(void*, TwsVirtualMachine* m) {
  // The position comes from the array index and the new value from input argument 0, so w[4] :=
  // 'x' logs "4=x;".
  Self(m)->Log += QStringLiteral("%1=%2;").arg(m->GetArrayIndexAsInteger(0)).arg(m->GetInputArgAsString(0));
}

TEST_F(MemberAccess, IndexingAnObjectGoesThroughItsDefaultProperty) {
  // Items takes a single index. Making it the default property lets the plain index instructions
  // work on a variable that holds an object.
  WidgetClass->SetDefaultProperty(WidgetClass->DefineProp(QStringLiteral("Items"), tkVariant, H(&GetItem), H(&SetItem),
                                                          nullptr, false, 1));
  Widget w;
  // w[4] := 'x'; then w[2] and, through an array holding the object, a[0][5].
  Op(inPrepare, 1);
  PushString(QStringLiteral("x"));
  PushInt(4);
  TSimplifiedCode& store = Op(inStoreIdxVar, -1);
  // For index instructions vByte is the number of indexes on the stack. The value to store lies
  // below them.
  store.vByte = 1;
  PushInt(2);
  Op(inPushIdxVar, -1).vByte = 1;
  Op(inPushVar, -1);
  // Builds an array whose only element is the object and keeps it in variable 0.
  Op(inArrayOf, 1);
  Op(inStoreVar, 0);
  PushInt(0);
  PushInt(5);
  // Two indexes are given but the array has one dimension: 0 picks the object out of the array,
  // and the 5 left over goes to its default property, giving "5|Items".
  Op(inPushIdxVar, 0).vByte = 2;
  Op(inRet);
  const Variant r = Run({Ref(w)});
  EXPECT_EQ(w.Log, QStringLiteral("4=x;"));
  EXPECT_EQ(VarToStr(VarArrayGet(r, {0})), QStringLiteral("2|Items"));
  EXPECT_EQ(VarToStr(VarArrayGet(r, {1})), QStringLiteral("5|Items"));
  EXPECT_EQ(Machine->CurrentPropertyName(), QString());  // only set around the call

  // A default property with more indexes than the access gives is refused, reading and writing.
  WidgetClass->SetDefaultProperty(CellsProp);
  // Cells gets a setter here, so that the write below is refused for its missing index and not for
  // a missing handler.
  WidgetClass->SetProp(QStringLiteral("Cells"), tkLString, H(&GetCell), H(&SetItem), nullptr, false, 2);
  for (const bool write : {false, true}) {
    Reset();
    Op(inPrepare, 0);
    if (write) PushString(QStringLiteral("y"));
    PushInt(1);
    // One index is stated against the two that Cells needs. The count must be checked before the
    // handler runs, since GetCell reads a second index.
    Op(write ? inStoreIdxVar : inPushIdxVar, -1).vByte = 1;
    Op(inRet);
    EXPECT_EQ(ErrorOf({Ref(w)}), QStringLiteral("Not enough indexes for array: 1 given, 2 dimensions")) << write;
  }
  // The log still holds only the first write, so the refused one never reached SetItem.
  EXPECT_EQ(w.Log, QStringLiteral("4=x;"));
}

}  // namespace
