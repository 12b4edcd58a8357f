// The class registry: names and lookups, registration that replaces or appends, argument
// definitions, inheritance by copy, constants and enumerations, default instances and
// implicit classes.
#include "engine/registry/classes.h"
#include "engine/registry/default_instances.h"
#include "engine/registry/host_bases.h"
#include "engine/registry/registry_scripter.h"
#include "engine/values/engine_state.h"
#include "engine/values/errors.h"
#include "engine/values/object_ref.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The empty bodies let a test bind a handler without needing a virtual machine.
void Noop(void*, TwsVirtualMachine*) {}
void Other(void*, TwsVirtualMachine*) {}

int gTag;
// By default the data is the address of gTag, which makes the handler count as bound. H(nullptr)
// gives one that has code but no data.
TMachineProc H(void* data = &gTag, TMachineProc::Code code = &Noop) { return TMachineProc{code, data}; }

// These form the host chain TLeaf, TDerived, TBase. The registry follows it when it links entries,
// so the tests below depend on these parents.
const TwsHostClass kBase(QStringLiteral("TBase"));
const TwsHostClass kDerived(QStringLiteral("TDerived"), &kBase);
const TwsHostClass kLeaf(QStringLiteral("TLeaf"), &kDerived);
const TwsHostClass kInternal(QStringLiteral("TwsInternalObjectX"), wsInternalObjectHostClass());
const TwsHostClass kLibrary(QStringLiteral("TMyLibrary"), wsScripterLibraryHostClass());

// Gives the text of a raised Exception. When nothing is raised the marker text is returned, so a
// missing error shows up as a readable mismatch.
QString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<nothing raised>");
}

// Two answers come from public fields, so a test can change the scripter's behaviour between two
// calls on the same registry.
class TestScripter : public TwsRegistryScripter {
public:
  bool Defer = false;
  TwsObjects* Instances = nullptr;
  bool DeferObjectResolution() const override { return Defer; }
  TwsObjects* DefaultInstances() const override { return Instances; }
  QString LibraryName(void*) const override { return QStringLiteral("MyLib"); }
};

// ---- names and lookups ----

TEST(Registry, ClassLookupFoldsOnlyAsciiAndTakesTheFirst) {
  TwsClasses classes;
  TwsClass* first = classes.Add(QStringLiteral("TMyForm"));
  // Add does not refuse a name that differs only in case. The entry gets index 1 but is hidden
  // from lookups by the first one.
  TwsClass* second = classes.Add(QStringLiteral("TMYFORM"));
  classes.Add(QString::fromUtf8("TÄrger"));
  struct Row {
    QString Name;
    int Index;
  } rows[] = {
      {QStringLiteral("tmyform"), 0},
      {QStringLiteral("TMyForm"), 0},
      {QString::fromUtf8("tÄRGER"), 2},   // the ASCII letters fold
      {QString::fromUtf8("Tärger"), -1},  // the non-ASCII one does not
      {QStringLiteral("TMyForm "), -1},
      {QString(), -1},
  };
  // A name that is not found gives -1. A trailing space counts as part of the name, and the empty
  // name matches nothing.
  for (const Row& r : rows) EXPECT_EQ(classes.IndexOf(r.Name), r.Index) << r.Name.toStdString();
  EXPECT_EQ(classes.ClassByName(QStringLiteral("TMYFORM")), first);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->Name(), QStringLiteral("TMYFORM"));  // stored as registered
  // Three classes are registered, so the valid indexes are 0 to 2 and 3 is the first one refused.
  EXPECT_THROW(classes.GetItem(3), EListError);
  EXPECT_THROW(classes.GetItem(-1), EListError);
}

TEST(Registry, AddAppendsSetReplacesTheMostRecent) {
  TwsClasses classes;
  TwsClass* c = classes.Add(QStringLiteral("TThing"));
  TwsProperty* a = c->AddProp(QStringLiteral("Color"), tkInteger, H(), TMachineProc());
  TwsProperty* b = c->AddProp(QStringLiteral("COLOR"), tkInteger, H(), TMachineProc());
  EXPECT_EQ(c->Properties().Count(), 2);
  EXPECT_EQ(c->PropertyByName(QStringLiteral("color")), b);
  // Members are searched from the end, so the later of two equal names wins with index 1. Class
  // lookup works the other way round and takes the first.
  EXPECT_EQ(c->Properties().IndexOf(QStringLiteral("color")), 1);
  // Overwrites b in place: the spelling, kind, setter, class-property flag and index count all
  // change, while the count stays 2 and the earlier property a is untouched.
  TwsProperty* s = c->SetProp(QStringLiteral("color"), tkLString, H(), H(), nullptr, true, 2);
  EXPECT_EQ(s, b);
  EXPECT_EQ(c->Properties().Count(), 2);
  EXPECT_EQ(b->Name(), QStringLiteral("color"));
  EXPECT_EQ(b->DataType(), tkLString);
  EXPECT_TRUE(b->Writeable());
  EXPECT_EQ(b->IndexCount(), 2);
  EXPECT_EQ(a->DataType(), tkInteger);
  // Found because SetProp passed true for the class-property flag.
  EXPECT_EQ(c->ClassPropertyByName(QStringLiteral("Color")), b);

  // Removing the most recent uncovers the earlier one.
  c->RemoveProperty(QStringLiteral("COLOR"));
  EXPECT_EQ(c->PropertyByName(QStringLiteral("Color")), a);
  // The uncovered property a was added without the class-property flag, so this lookup does not
  // see it.
  EXPECT_EQ(c->ClassPropertyByName(QStringLiteral("Color")), nullptr);
  EXPECT_EQ(a->Index(), 0);

  TwsMethod* m1 = c->AddMethod(QStringLiteral("Run"), 0, tkNone, nullptr, H());
  // DefineNewMethod appends even though the name exists, while DefineMethod below reuses the most
  // recent entry of that name.
  TwsMethod* m2 = c->DefineNewMethod(QStringLiteral("run"), 1, tkNone, nullptr, H());
  EXPECT_EQ(c->MethodByName(QStringLiteral("RUN")), m2);
  EXPECT_EQ(c->DefineMethod(QStringLiteral("Run"), 2, tkInteger, nullptr, H()), m2);
  EXPECT_EQ(c->Methods().Count(), 2);
  // Redefining raises the count from 1 to 2, and the argument definitions grow with it. The hidden
  // m1 keeps its 0 arguments.
  EXPECT_EQ(m2->ArgCount(), 2);
  EXPECT_EQ(m2->ArgDefs().Count(), 2);
  EXPECT_EQ(m1->ArgCount(), 0);
  EXPECT_EQ(c->ClassMethodByName(QStringLiteral("Run")), nullptr);
  // One property is left after the removal, so index 1 is already out of range.
  EXPECT_THROW(c->Properties().GetItem(1), EListError);
  EXPECT_THROW(c->Methods().GetItem(-1), EListError);
  EXPECT_EQ(MessageOf([&] { c->Methods().GetItem(7); }), QStringLiteral("List index out of bounds (7)"));
}

TEST(Registry, DefinePropOfAnUnboundVariantRegistersNothing) {
  TwsClasses classes;
  TwsClass* c = classes.Add(QStringLiteral("TThing"));
  EXPECT_EQ(c->DefineProp(QStringLiteral("V"), tkVariant, TMachineProc(), TMachineProc()), nullptr);
  // A handler with code but null data counts as unbound too.
  EXPECT_EQ(c->DefineNewProp(QStringLiteral("V"), tkVariant, H(nullptr), TMachineProc()), nullptr);
  EXPECT_EQ(c->Properties().Count(), 0);
  EXPECT_NE(c->DefineProp(QStringLiteral("V"), tkVariant, H(), TMachineProc()), nullptr);
  // A host class is enough to register a variant property without handlers. The next line shows
  // that other kinds need neither.
  EXPECT_NE(c->DefineProp(QStringLiteral("O"), tkVariant, TMachineProc(), TMachineProc(), &kBase), nullptr);
  EXPECT_NE(c->DefineProp(QStringLiteral("I"), tkInteger, TMachineProc(), TMachineProc()), nullptr);
  // The three are V, O and I. The two refused attempts left nothing behind.
  EXPECT_EQ(c->Properties().Count(), 3);
  // The typed shorthands and their kinds.
  EXPECT_EQ(c->DefineBooleanProp(QStringLiteral("B"), H(), H())->DataType(), tkInteger);
  EXPECT_EQ(c->DefineStringProp(QStringLiteral("S"), H(), H())->DataType(), tkLString);
  EXPECT_EQ(c->AddFloatProp(QStringLiteral("F"), H(), H())->DataType(), tkFloat);
  TwsProperty* o = c->AddObjectProp(QStringLiteral("Obj"), H(), TMachineProc(), &kDerived);
  EXPECT_EQ(o->DataType(), tkClass);
  // The unbound setter is what makes the property read-only.
  EXPECT_FALSE(o->Writeable());
}

// ---- argument definitions ----

TEST(Registry, ParameterHints) {
  struct Row {
    const char* Hints;
    int ArgCount;
    // Entries are split at semicolons, the type follows the colon and the default follows the
    // first equals sign, with spaces trimmed. "B:Integer=1=2" therefore gives B, Integer and
    // "1=2". The argument count decides how many definitions exist: with 3 arguments and two hints
    // the third stays empty, and with 2 arguments and three hints C is dropped.
    std::vector<std::array<const char*, 3>> Defs;  // name, type, default
  } rows[] = {
      {"S: string; Index: integer", 3, {{"S", "string", ""}, {"Index", "integer", ""}, {"", "", ""}}},
      {"RaisePending: Boolean = True", 1, {{"RaisePending", "Boolean", "True"}}},
      {"  A ; B:Integer=1=2; C", 2, {{"A", "", ""}, {"B", "Integer", "1=2"}}},
      {"", 1, {{"", "", ""}}},
      {"X: Double = 1,5 ; ", 1, {{"X", "Double", "1,5"}}},
  };
  for (const Row& r : rows) {
    // A fresh registry for each row keeps the definitions of one row from reaching the next.
    TwsClasses classes;
    TwsMethod* m = classes.Add(QStringLiteral("T"))->DefineMethod(QStringLiteral("M"), r.ArgCount, tkNone,
                                                                   nullptr, H(), false, 0, QString::fromUtf8(r.Hints));
    // Stops the test on a wrong count, because the loop below indexes the definitions by the
    // expected number.
    ASSERT_EQ(m->ArgDefs().Count(), int(r.Defs.size())) << r.Hints;
    for (size_t i = 0; i < r.Defs.size(); ++i) {
      const TwsDataDef& d = m->ArgDefs().GetItem(int(i));
      EXPECT_EQ(d.Name(), QString::fromUtf8(r.Defs[i][0])) << r.Hints << " #" << i;
      EXPECT_EQ(d.DataTypeName(), QString::fromUtf8(r.Defs[i][1])) << r.Hints << " #" << i;
      EXPECT_EQ(d.DefaultValueText(), QString::fromUtf8(r.Defs[i][2])) << r.Hints << " #" << i;
    }
  }
}

TEST(Registry, SetVarArgsReplacesTheMaskAndKeepsModifiers) {
  TwsClasses classes;
  TwsClass* base = classes.Add(QStringLiteral("TBase"), &kBase);
  TwsClass* derived = classes.Add(QStringLiteral("TDerived"), &kDerived);
  // The link comes from the host classes alone, as kDerived names kBase as its parent.
  ASSERT_EQ(derived->Ancestor(), base);
  TwsMethod* m = base->DefineMethod(QStringLiteral("Swap"), 3, tkNone, nullptr, H());
  // The method was defined after linking, so this is the copy passed down to the descendant.
  TwsMethod* dm = derived->MethodByName(QStringLiteral("Swap"));
  ASSERT_NE(dm, nullptr);
  m->SetVarArgs({1, 2});
  // Arguments 1 and 2 set bits 1 and 2, so the mask is 2 + 4 = 6.
  EXPECT_EQ(m->ByRefArgMask(), 6);
  EXPECT_EQ(m->ArgDefs().GetItem(1).Modifier(), moVar);
  EXPECT_EQ(dm->ByRefArgMask(), 6);  // passed on to the descendant's method of equal count
  m->SetVarArgs({0});
  // The new mask is 1, for argument 0 alone. Arguments 1 and 2 still count as by reference because
  // the first call left the var modifier on their definitions.
  EXPECT_EQ(m->ByRefArgMask(), 1);
  for (quint8 n : {0, 1, 2}) EXPECT_TRUE(m->IsByRefArg(n)) << int(n);
  EXPECT_FALSE(m->IsByRefArg(3));
  // With 3 arguments the indexes run from 0 to 2, so 3 is refused.
  EXPECT_THROW(m->SetVarArgs({3}), EListError);

  // Shrinking drops the definitions past the new count, and argument 0 keeps its by-reference
  // state.
  m->SetArgCount(1);
  EXPECT_EQ(m->ArgDefs().Count(), 1);
  EXPECT_TRUE(m->IsByRefArg(0));
}

TEST(Registry, ResultAndPropertyTypeNames) {
  TwsClasses classes;
  TwsClass* c = classes.Add(QStringLiteral("T"));
  struct Row {
    TwsTypeKind Kind;
    const char* Name;
  } rows[] = {{tkInteger, "Integer"}, {tkInt64, "Integer"}, {tkFloat, "Double"}, {tkString, "string"},
              {tkLString, "string"},  {tkWString, "string"}, {tkUString, "string"}, {tkVariant, ""},
              {tkClass, ""},          {tkNone, ""}};
  // Each round redefines the same method M, so after the loop it has the kind of the last row,
  // tkNone.
  for (const Row& r : rows)
    EXPECT_EQ(c->DefineMethod(QStringLiteral("M"), 0, r.Kind, nullptr, H())->ResultTypeName(),
              QString::fromUtf8(r.Name))
        << int(r.Kind);
  TwsMethod* m = c->MethodByName(QStringLiteral("M"));
  // A class name takes precedence over the name derived from the kind, even for tkNone.
  m->FResultClassName = QStringLiteral("TPoint");
  EXPECT_EQ(m->ResultTypeName(), QStringLiteral("TPoint"));
  TwsProperty* p = c->AddVariantProp(QStringLiteral("P"), H(), H());
  EXPECT_EQ(p->PropTypeName(), QString());
  p->FPropertyClassName = QStringLiteral("TRect");
  EXPECT_EQ(p->PropTypeName(), QStringLiteral("TRect"));
  EXPECT_FALSE(m->ReturnsLibrary());
  // The answer follows the result's host class, and kLibrary descends from the scripter's library
  // class.
  m->FResultClass = &kLibrary;
  EXPECT_TRUE(m->ReturnsLibrary());
}

// ---- inheritance ----

TEST(Registry, LinkingCopiesAncestorMembersAndRegistersTheHostParent) {
  TwsClasses classes;
  // The host parent chain is registered on the way.
  TwsClass* leaf = classes.Add(QStringLiteral("TLeaf"), &kLeaf);
  // Neither TDerived nor TBase was added by name. Both came in with TLeaf.
  TwsClass* derived = classes.ClassByName(QStringLiteral("TDerived"));
  TwsClass* base = classes.ClassByName(QStringLiteral("TBase"));
  ASSERT_NE(derived, nullptr);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(leaf->Ancestor(), derived);
  EXPECT_EQ(derived->Ancestor(), base);
  // A cast goes up the ancestor chain and ignores case. The next line shows that going down from
  // TBase to TLeaf gives null.
  EXPECT_EQ(leaf->CastFromString(QStringLiteral("tbase")), base);
  EXPECT_EQ(base->CastFromString(QStringLiteral("TLeaf")), nullptr);

  // Registered after linking: passed down the tree to entries that lack the name.
  TwsProperty* own = leaf->AddProp(QStringLiteral("Caption"), tkLString, H(&gTag, &Other), TMachineProc());
  // TDerived lacks the name and gets a copy. TLeaf registered its own Caption first, so the one
  // passed down must not replace it.
  TwsProperty* baseCaption = base->AddProp(QStringLiteral("Caption"), tkLString, H(), H());
  TwsMethod* baseRun = base->DefineMethod(QStringLiteral("Run"), 1, tkInteger, nullptr, H(), false, 0, QStringLiteral("N: Integer"));
  EXPECT_EQ(leaf->PropertyByName(QStringLiteral("Caption")), own);  // kept its own
  ASSERT_NE(derived->PropertyByName(QStringLiteral("Caption")), nullptr);
  // The descendant has a property object of its own, not a shared pointer to the ancestor's.
  EXPECT_NE(derived->PropertyByName(QStringLiteral("Caption")), baseCaption);
  EXPECT_TRUE(derived->PropertyByName(QStringLiteral("Caption"))->Writeable());
  ASSERT_NE(leaf->MethodByName(QStringLiteral("run")), nullptr);
  // The argument definitions are copied along with the method, including the name parsed from its
  // hints.
  EXPECT_EQ(leaf->MethodByName(QStringLiteral("run"))->ArgDefs().GetItem(0).Name(), QStringLiteral("N"));
  EXPECT_EQ(leaf->MethodByName(QStringLiteral("run"))->Proc(), baseRun->Proc());

  // A default property reaches descendants that have a property of that name and none yet.
  TwsProperty* items = base->AddProp(QStringLiteral("Items"), tkVariant, H(), H(), nullptr, false, 1);
  base->SetDefaultProperty(items);
  // The descendant's default is its own copy of Items. Pointing to the ancestor's object would tie
  // it to another class's member.
  EXPECT_EQ(derived->DefaultProperty(), derived->PropertyByName(QStringLiteral("Items")));
  EXPECT_EQ(leaf->DefaultProperty(), leaf->PropertyByName(QStringLiteral("Items")));

  // A class linked later copies members, handlers bound to the source rebound to the copy;
  // published properties (with property information) are not copied.
  TwsProperty* bound = base->AddProp(QStringLiteral("Self"), tkVariant, TMachineProc(), TMachineProc());
  // Bound only after the property exists, since the handler's data is the property itself.
  bound->FGetter = H(bound);
  TwsProperty* published = base->AddProp(QStringLiteral("Tag"), tkInteger, H(), H());
  // Any non-null pointer marks the property as published here. The address of gTag has no further
  // meaning.
  published->FPropInfo = &gTag;
  TwsClass* late = classes.Add(QStringLiteral("TLate"));
  // TLate was added without a host class, so it has to be linked by name.
  late->LinkAncestor(QStringLiteral("TBase"));
  EXPECT_EQ(late->Ancestor(), base);
  TwsProperty* copy = late->PropertyByName(QStringLiteral("Self"));
  ASSERT_NE(copy, nullptr);
  // The copied getter has to point at the copy. Had it kept the old data, reading TLate's property
  // would go through the one in TBase.
  EXPECT_EQ(copy->Getter().FData, copy);
  EXPECT_EQ(late->PropertyByName(QStringLiteral("Tag")), nullptr);
  EXPECT_EQ(late->DefaultProperty(), late->PropertyByName(QStringLiteral("Items")));
  // Linking twice copies nothing twice.
  const int count = late->Methods().Count();
  // The ancestor is already set, so a second call has to leave the member lists as they are.
  late->LinkAncestor(QStringLiteral("TBase"));
  EXPECT_EQ(late->Methods().Count(), count);
}

TEST(Registry, InternalAndLibraryClassesNeitherInheritNorPassOn) {
  TwsClasses classes;
  TwsClass* base = classes.Add(QStringLiteral("TBase"), &kBase);
  // Early exists before the link and Late is added after it, so copying at link time and passing
  // down later are both covered.
  base->AddProp(QStringLiteral("Early"), tkInteger, H(), H());
  TwsClass* internal = classes.Add(QStringLiteral("TwsInternalObjectX"), &kInternal);
  internal->LinkAncestor(QStringLiteral("TBase"));
  // The ancestor is still recorded. Only the copying of members is left out.
  EXPECT_EQ(internal->Ancestor(), base);
  EXPECT_EQ(internal->PropertyByName(QStringLiteral("Early")), nullptr);
  base->AddProp(QStringLiteral("Late"), tkInteger, H(), H());
  EXPECT_EQ(internal->PropertyByName(QStringLiteral("Late")), nullptr);
  EXPECT_TRUE(internal->IsInternalClass());

  TwsClass* lib = classes.Add(QStringLiteral("TMyLibrary"), &kLibrary);
  EXPECT_TRUE(lib->IsLibraryClass());
  // TSub is an ordinary class, so here it is the library ancestor that keeps its members to
  // itself.
  TwsClass* sub = classes.Add(QStringLiteral("TSub"));
  sub->LinkAncestor(QStringLiteral("TMyLibrary"));
  lib->AddProp(QStringLiteral("X"), tkInteger, H(), H());
  EXPECT_EQ(sub->PropertyByName(QStringLiteral("X")), nullptr);
}

TEST(Registry, CopiesRebindScripterHandlers) {
  TestScripter s1, s2;
  // Each registry belongs to its own scripter, which is how a copy can tell which scripter to bind
  // to.
  TwsClasses c1(&s1), c2(&s2);
  // The getter is bound to the source's scripter and the setter to unrelated data, so one copied
  // property shows both outcomes.
  TwsProperty* src = c1.Add(QStringLiteral("T"))->AddProp(QStringLiteral("P"), tkVariant, H(&s1), H(&gTag));
  // Handler data is an untyped pointer, so the cast settles which address is stored. The checks
  // below compare with the address of the same base class.
  TwsMethod* msrc = c1.GetItem(0)->AddMethod(QStringLiteral("M"), 0, tkNone, nullptr, H(static_cast<TwsRegistryScripter*>(&s1)));
  TwsClass* target = c2.Add(QStringLiteral("T"));
  target->SetProperties(c1.GetItem(0)->Properties());
  target->SetMethods(c1.GetItem(0)->Methods());
  TwsProperty* p = target->PropertyByName(QStringLiteral("P"));
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, src);
  // Without the rebinding, a script running in s2 would call its handler with s1 as data.
  EXPECT_EQ(p->Getter().FData, static_cast<void*>(static_cast<TwsRegistryScripter*>(&s2)));
  EXPECT_EQ(p->Setter().FData, &gTag);  // any other binding stays
  EXPECT_EQ(target->MethodByName(QStringLiteral("M"))->Proc().FData,
            static_cast<void*>(static_cast<TwsRegistryScripter*>(&s2)));
  // Copying must not alter the source method, which stays bound to its own scripter.
  EXPECT_EQ(msrc->Proc().FData, static_cast<void*>(static_cast<TwsRegistryScripter*>(&s1)));
}

// ---- constants, enumerations, objects ----

class TestEnum : public TwsEnumTypeInfo {
public:
  TestEnum(QString name, QStringList members) : FName(std::move(name)), FMembers(std::move(members)) {}
  QString TypeName() const override { return FName; }
  int MinValue() const override { return 0; }
  int MaxValue() const override { return int(FMembers.size()) - 1; }
  QString NameOf(int i) const override { return FMembers[i]; }

private:
  QString FName;
  QStringList FMembers;
};

TEST(Registry, ConstantsAndEnumerations) {
  TwsClasses classes;
  TwsClass* base = classes.Add(QStringLiteral("TBase"), &kBase);
  TwsClass* derived = classes.Add(QStringLiteral("TDerived"), &kDerived);
  // TDerived is already linked, so the constant is passed down to it at once.
  TwsProperty* k = base->AddConstant(QStringLiteral("Answer"), Variant(qint32(42)));
  EXPECT_EQ(k->DataType(), tkVariant);
  EXPECT_FALSE(k->Writeable());
  // A constant's getter is bound to the property that stores the value.
  EXPECT_EQ(k->Getter().FData, k);
  EXPECT_EQ(k->Value().VInteger(), 42);
  // The descendant's copy reads through the handler bound to the ancestor's property.
  TwsProperty* dk = derived->PropertyByName(QStringLiteral("Answer"));
  ASSERT_NE(dk, nullptr);
  EXPECT_EQ(dk->Getter().FData, k);
  EXPECT_EQ(dk->Value().VInteger(), 42);
  // Removing the ancestor's property leaves the copy reading its own value store.
  base->RemoveProperty(QStringLiteral("Answer"));
  EXPECT_EQ(dk->Getter().FData, dk);

  TwsClass* c = classes.Add(QStringLiteral("TScope"));
  const TestEnum switchType(QStringLiteral("TSwitch"), {QStringLiteral("Off"), QStringLiteral("True"), QStringLiteral("On")});
  c->AddEnumeration(&switchType);
  // Three members give two properties because the member named True is left out. The ordinals do
  // not close up: On keeps 2.
  EXPECT_EQ(c->Properties().Count(), 2);
  EXPECT_EQ(c->PropertyByName(QStringLiteral("off"))->Value().VInteger(), 0);
  EXPECT_EQ(c->PropertyByName(QStringLiteral("On"))->Value().VInteger(), 2);
  EXPECT_EQ(c->PropertyByName(QStringLiteral("True")), nullptr);
  const TestEnum boolean(QStringLiteral("Boolean"), {QStringLiteral("False"), QStringLiteral("True")});
  // Its members are named A and B, so it can only be recognised as a Boolean type by its type
  // name.
  const TestEnum wordBool(QStringLiteral("WordBool"), {QStringLiteral("A"), QStringLiteral("B")});
  c->AddEnumeration(&boolean);
  c->AddEnumeration(&wordBool);
  // Neither Boolean type added a property, so the count is still the 2 from TSwitch.
  EXPECT_EQ(c->Properties().Count(), 2);
  // A null type raises an error instead of being ignored.
  EXPECT_EQ(MessageOf([&] { c->AddEnumeration(nullptr); }),
            QStringLiteral("INTERNAL ERROR\r\nInvalid type information on call to AddEnumeration"));
}

TEST(Registry, AddObjectStoresALiveReference) {
  TwsClasses classes;
  TwsClass* c = classes.Add(QStringLiteral("TScope"));
  // Only the address is registered and compared, so a plain int can serve as the object.
  int object = 0;
  TwsProperty* p = c->AddObject(QStringLiteral("Screen"), &object, &kBase);
  EXPECT_EQ(p->DataType(), tkClass);
  EXPECT_FALSE(p->Writeable());
  EXPECT_TRUE(TwsLiveObjects::IsLive(&object));
  EXPECT_EQ(TwsLiveObjects::ClassOf(&object), &kBase);
  // The stored value leads back to the same address, which works only while the object is
  // registered as live.
  EXPECT_EQ(VarToObject(p->Value()), &object);
  // The live-object table outlasts the test, so the address of a local variable has to be taken
  // out.
  TwsLiveObjects::Unregister(&object);
}

// ---- default instances ----

TEST(Registry, DefaultInstances) {
  TestScripter scripter;
  TwsClasses classes(&scripter);
  TwsObjects instances(&classes);
  // Set afterwards because the list needs the registry, and the registry needs the scripter, to be
  // constructed first.
  scripter.Instances = &instances;
  int a = 0, b = 0, lib = 0;
  TwsObject* first = instances.Add(&a, QStringLiteral("App"), QString(), &kBase);
  // The name is taken, ignoring case, so the existing entry comes back unchanged. The instance b
  // and its class are not used, as the next two checks show.
  EXPECT_EQ(instances.Add(&b, QStringLiteral("APP"), QString(), &kDerived), first);
  EXPECT_EQ(first->Instance(), &a);
  EXPECT_EQ(instances.Count(), 1);
  // Adding the instance also registered its host class under its own name.
  EXPECT_EQ(first->wsClass(), classes.ClassByName(QStringLiteral("TBase")));
  EXPECT_TRUE(first->wsClass()->IsDefaultInstance());

  TwsObject* second = instances.Add(&b, QString(), QString(), &kDerived);  // named after its class
  EXPECT_EQ(second->Name(), QStringLiteral("TDerived"));
  // An unnamed library instance takes its name from the scripter's LibraryName, not from its host
  // class TMyLibrary.
  EXPECT_EQ(instances.Add(&lib, QString(), QString(), &kLibrary)->Name(), QStringLiteral("MyLib"));
  EXPECT_EQ(instances.IndexOf(QStringLiteral("tderived")), 1);
  EXPECT_EQ(instances.IndexOf(QStringLiteral("none")), -1);

  // Defined on TBase only. It reaches TDerived because the two entries are linked.
  classes.ClassByName(QStringLiteral("TBase"))->DefineMethod(QStringLiteral("Close"), 0, tkNone, nullptr, H());
  TwsMethod* found = nullptr;
  // TDerived inherited Close: the most recently added instance wins.
  EXPECT_EQ(instances.FindInstanceByMethodName(QStringLiteral("close"), found), 1);
  EXPECT_EQ(found, classes.ClassByName(QStringLiteral("TDerived"))->MethodByName(QStringLiteral("Close")));
  TwsProperty* prop = nullptr;
  // When nothing is found the index is -1 and the output pointer stays null.
  EXPECT_EQ(instances.FindInstanceByPropertyName(QStringLiteral("Nothing"), prop), -1);
  EXPECT_EQ(prop, nullptr);
  EXPECT_EQ(instances.FindInstanceByClassName(QStringLiteral("TBASE")), first);

  // A null instance is refused, even with a valid name.
  EXPECT_EQ(MessageOf([&] { instances.Add(nullptr, QStringLiteral("X")); }),
            QStringLiteral("Definition ERROR\r\nInvalid zoDovido default instance"));
  TwsClasses other;
  TwsClass* stranger = other.Add(QStringLiteral("TStranger"));
  // The class comes from another registry and its name is unknown in this one, so the assignment
  // fails with the name in the message.
  EXPECT_EQ(MessageOf([&] { first->SetwsClass(stranger); }),
            QStringLiteral("Definition ERROR\r\nUndefined default instance class 'TStranger'"));
  TwsClass* sameName = other.Add(QStringLiteral("TDerived"));
  // Here the name is known, so the foreign entry is swapped for this registry's own class of that
  // name.
  first->SetwsClass(sameName);
  EXPECT_EQ(first->wsClass(), classes.ClassByName(QStringLiteral("TDerived")));  // the registry's own
  // These are addresses of local variables, which must not stay in the process-wide table after
  // the test.
  for (void* o : {static_cast<void*>(&a), static_cast<void*>(&b), static_cast<void*>(&lib)}) TwsLiveObjects::Unregister(o);
}

// ---- implicit classes ----

TEST(Registry, ObjectInfoRegistersImplicitClassesOnce) {
  TestScripter scripter;
  TwsClasses classes(&scripter);
  TwsClass* owner = classes.Add(QStringLiteral("TOwner"));
  // TLeaf is known only as the property's host class at this point. It has no entry in the
  // registry yet.
  TwsProperty* font = owner->AddObjectProp(QStringLiteral("Font"), H(), TMachineProc(), &kLeaf);
  TwsProperty* any = owner->AddVariantProp(QStringLiteral("Any"), H(), TMachineProc());
  TwsProperty* num = owner->AddIntegerProp(QStringLiteral("Num"), H(), TMachineProc());
  TwsMethod* make = owner->DefineMethod(QStringLiteral("Make"), 0, tkClass, nullptr, H());

  TwsClass* current = nullptr;
  // Resolving the property registers TLeaf on demand and also hands the new entry back through
  // current, which was null before.
  TwsClass* resolved = font->UpdateObjectInfo(current);
  EXPECT_EQ(resolved, classes.ClassByName(QStringLiteral("TLeaf")));
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current, resolved);
  EXPECT_TRUE(current->IsImplicit());
  // The reference records by index which member caused the registration: the class TOwner and its
  // property Font. CheckLoaded below relies on these indexes.
  const TwsClassRef* ref = current->ImplicitClassRef();
  EXPECT_EQ(ref->ClassIndex(), current->Index());
  EXPECT_EQ(ref->ElementIndex(), font->Index());
  EXPECT_FALSE(ref->ElementIsMethod());
  EXPECT_EQ(ref->ElementClassIndex(), owner->Index());
  EXPECT_EQ(classes.ImplicitClassCount(), 1);
  const int count = classes.Count();
  // A second call gives the same class and, as the next check shows, adds no entry.
  EXPECT_EQ(font->UpdateObjectInfo(current), resolved);  // cached
  EXPECT_EQ(classes.Count(), count);

  // A variant may hold an object of unknown class, so it gets the shared untyped class. An integer
  // can hold none and gives null.
  EXPECT_EQ(any->UpdateObjectInfo(current), wsUntypedClass());
  EXPECT_EQ(num->UpdateObjectInfo(current), nullptr);
  EXPECT_EQ(make->UpdateObjectInfo(current), wsUntypedClass());  // no result class
  // From here on the scripter asks for late resolution, so even a property with a known host class
  // resolves to the untyped class.
  scripter.Defer = true;
  TwsProperty* late = owner->AddObjectProp(QStringLiteral("Other"), H(), TMachineProc(), &kBase);
  EXPECT_EQ(late->UpdateObjectInfo(current), wsUntypedClass());
  EXPECT_EQ(wsUntypedClass()->Name(), QString());
  // The untyped class belongs to no registry, so code that goes from a class to its registry must
  // expect null.
  EXPECT_EQ(wsUntypedClass()->Classes(), nullptr);

  // Loading: the reference re-registers the member's class; a member that is gone fails.
  TwsClasses loaded;
  // TOwner and Font again take index 0 in their lists, the positions they had in the first
  // registry. The recorded indexes only fit if members are registered in the same order.
  TwsClass* owner2 = loaded.Add(QStringLiteral("TOwner"));
  owner2->AddObjectProp(QStringLiteral("Font"), H(), TMachineProc(), &kLeaf);
  ref->CheckLoaded(loaded, nullptr);
  EXPECT_NE(loaded.ClassByName(QStringLiteral("TLeaf")), nullptr);
  TwsClasses broken;
  // The class is found at its index, but it has no property at index 0, so the check has to fail.
  broken.Add(QStringLiteral("TOwner"));
  const QString msg = MessageOf([&] { ref->CheckLoaded(broken, nullptr); });
  // Only the fixed start of the message is compared, as more detail may follow it.
  EXPECT_TRUE(msg.startsWith(QStringLiteral("INTERNAL ERROR\r\nError loading implicit class reference.\r\n")))
      << msg.toStdString();
}

}  // namespace
