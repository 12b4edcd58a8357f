// Registration from type information, seen in the class registry: aliases, the redefine
// options, overloads and by-reference marks, the published path's filter and order, records.
#include "engine/registry/record_wrapper.h"
#include "engine/registry/rtti_types.h"
#include "engine/scripter/scripter.h"
#include "engine/scripter/tests/test_button.h"
#include "engine/values/reflected_objects.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QStringList PropertyNames(const TwsClass* c) {
  QStringList names;
  for (int i = 0; i < c->Properties().Count(); ++i) names << c->Properties().GetItem(i)->Name();
  return names;
}

void Marker(void*, TwsVirtualMachine*) {}

// A record used only as a field type (nothing else registers it).
struct TTestPoint {
  qint32 X = 0;
};

}  // namespace

QV_DECLARE_RECORD(TTestPoint)
QV_RECORD(TTestPoint)
  .Field("X", &TTestPoint::X)
QV_END_RECORD

namespace {

TEST(RttiRegistration, AliasInheritsCopiesFromTheClassEntry) {
  TwsScripter s;
  TwsClass* alias = s.DefineClassByRTTI(TTestButton::StaticClass(), "TMyButton");
  TwsClass* own = s.ClassByName("TTestButton");
  ASSERT_NE(own, nullptr);
  ASSERT_NE(alias, own);
  EXPECT_EQ(alias->AncestorName(), "TTestButton");
  EXPECT_EQ(alias->Ancestor(), own);
  for (const char* m : {"Click", "Describe", "Create", "Add"}) {
    EXPECT_NE(own->MethodByName(m), nullptr) << m;
    EXPECT_NE(alias->MethodByName(m), nullptr) << m;
  }
  EXPECT_NE(alias->PropertyByName("Caption"), nullptr);
  EXPECT_EQ(own->AncestorName(), "TComponent");
}

TEST(RttiRegistration, RedefineOptions) {
  TwsScripter s;
  TwsClass* c = s.DefineClassByRTTI(TTestButton::StaticClass());
  EXPECT_EQ(c->MethodByName("Secret"), nullptr);  // private: outside the default filter
  const int methods = c->Methods().Count(), props = c->Properties().Count();
  const TMemberVisibilities all = wsVisibilities({TMemberVisibility::mvPrivate, TMemberVisibility::mvProtected,
                                                 TMemberVisibility::mvPublic, TMemberVisibility::mvPublished});
  // roNone: nothing changes, even with a wider filter.
  EXPECT_EQ(s.DefineClassByRTTI(TTestButton::StaticClass(), QString(), all, false, roNone), c);
  EXPECT_EQ(c->Methods().Count(), methods);
  EXPECT_EQ(c->Properties().Count(), props);
  EXPECT_EQ(c->MethodByName("Secret"), nullptr);

  // roInclude: members the entry has keep their handlers; missing ones are added.
  c->DefineMethod("Describe", 0, tkUString, nullptr, TMachineProc{&Marker, nullptr});
  c->DefineMethod("Extra", 0, tkNone, nullptr, TMachineProc{&Marker, nullptr});
  s.DefineClassByRTTI(TTestButton::StaticClass(), roInclude, false, QString(), all);
  EXPECT_EQ(c->MethodByName("Describe")->Proc().FCode, &Marker);
  EXPECT_NE(c->MethodByName("Secret"), nullptr);

  // roOverwrite: the old members are gone, the declared ones registered afresh.
  s.DefineClassByRTTI(TTestButton::StaticClass(), roOverwrite);
  EXPECT_EQ(c->MethodByName("Extra"), nullptr);
  ASSERT_NE(c->MethodByName("Describe"), nullptr);
  EXPECT_NE(c->MethodByName("Describe")->Proc().FCode, &Marker);
  EXPECT_EQ(c->MethodByName("Secret"), nullptr);
  EXPECT_EQ(c->Ancestor(), s.ClassByName("TComponent"));
}

TEST(RttiRegistration, OverloadsVarParametersAndArgumentDefinitions) {
  TwsScripter s;
  TwsClass* c = s.DefineClassByRTTI(TTestButton::StaticClass());
  const TwsMethod* add = c->MethodByName("Add");
  EXPECT_EQ(add->ArgCount(), 2);
  EXPECT_EQ(add->DefArgCount(), 1);  // the one-parameter overload stays callable
  const TwsMethod* pick = c->MethodByName("Pick");
  EXPECT_EQ(pick->ArgCount(), 2);
  EXPECT_EQ(pick->DefArgCount(), 2);
  const TwsMethod* swap = c->MethodByName("Swap");
  EXPECT_TRUE(swap->IsClassMethod());
  EXPECT_TRUE(swap->IsByRefArg(0));
  EXPECT_TRUE(swap->IsByRefArg(1));
  EXPECT_EQ(swap->ArgDefs().GetItem(0).Name(), "A");
  EXPECT_EQ(swap->ArgDefs().GetItem(1).DataTypeName(), "Integer");
  const TwsMethod* create = c->MethodByName("Create");
  EXPECT_TRUE(create->IsClassMethod());
  EXPECT_EQ(create->ResultDataType(), tkClass);
  EXPECT_FALSE(c->MethodByName("Click")->IsClassMethod());
  EXPECT_EQ(c->MethodByName("Click")->ResultDataType(), tkNone);
  EXPECT_EQ(c->MethodByName("Describe")->ResultTypeName(), "string");

  // With roInclude in a fresh registry the first overload is kept and the second skipped.
  TwsScripter t;
  TwsClass* d = t.DefineClassByRTTI(TTestButton::StaticClass(), roInclude);
  int adds = 0;
  for (int i = 0; i < d->Methods().Count(); ++i) adds += d->Methods().GetItem(i)->Name() == "Add";
  EXPECT_EQ(adds, 1);
}

// Script forms are created by the engine's own "Create": a form class's constructor is not
// registered (the entry keeps the one it inherits).
TEST(RttiRegistration, ScriptFormClassesKeepTheInheritedCreate) {
  struct FormHost : TwsScripter {
    const TwsHostClass* ScriptFormHostClass() const override { return wsHostClassOf(TTestButton::StaticClass()); }
  } s;
  TwsClass* c = s.DefineClassByRTTI(TTestButton::StaticClass());
  ASSERT_NE(c->MethodByName("Create"), nullptr);
  EXPECT_EQ(c->MethodByName("Create")->FResultClass, wsHostClassOf(TComponent::StaticClass()));
  TwsScripter plain;
  EXPECT_EQ(plain.DefineClassByRTTI(TTestButton::StaticClass())->MethodByName("Create")->FResultClass,
            wsHostClassOf(TTestButton::StaticClass()));
}

TEST(RttiRegistration, PropertiesFieldsAndTheDefaultProperty) {
  TwsScripter s;
  TwsClass* c = s.DefineClassByRTTI(TTestButton::StaticClass());
  EXPECT_EQ(c->PropertyByName("Clicks")->Writeable(), false);
  EXPECT_EQ(c->PropertyByName("Kind")->DataType(), tkEnumeration);
  EXPECT_EQ(c->PropertyByName("OnClick")->DataType(), tkMethod);
  EXPECT_EQ(c->PropertyByName("Counter")->DataType(), tkInteger);
  const TwsProperty* items = c->PropertyByName("Items");
  EXPECT_EQ(items->IndexCount(), 1);
  EXPECT_EQ(c->DefaultProperty(), items);
  const TwsProperty* flags = c->PropertyByName("Flags");
  EXPECT_FALSE(flags->Getter().Assigned());
  EXPECT_TRUE(flags->Setter().Assigned());
  // A record-typed property: class kind, the wrapper class, the record's name, and the record
  // type registered although the registration is not recursive.
  const TwsProperty* bounds = c->PropertyByName("Bounds");
  EXPECT_EQ(bounds->DataType(), tkClass);
  EXPECT_EQ(bounds->FPropertyClass, TGenericRecordWrapper::HostClass());
  EXPECT_EQ(bounds->PropTypeName(), "TTestRect");
  const TwsClass* rect = s.ClassByName("TTestRect");
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(PropertyNames(rect), QStringList({"Left", "Top", "Width", "Height"}));
  EXPECT_NE(rect->MethodByName("Area"), nullptr);
  EXPECT_EQ(rect->MethodByName("Offset")->ArgCount(), 2);
  // The engine's "Create" (no arguments, a zeroed record) stays.
  EXPECT_EQ(rect->MethodByName("Create")->ArgCount(), 0);
  EXPECT_NE(rect->MethodByName("Free"), nullptr);
  // Not recursive: the enumeration's members are no constants.
  EXPECT_EQ(s.InternalClass()->PropertyByName("bkCancel"), nullptr);
}

TEST(RttiRegistration, CustomListsAndRecordFields) {
  // A record-typed field does not register its record type; custom lists replace the
  // declared members.
  TwsScripter s;
  TFieldInfo origin;
  origin.Name = "Origin";
  origin.Type = TTypeOf<TTestPoint>::Get();
  TDefineClassOptions options;
  options.FCustomProperties = true;
  options.FCustomFields = true;
  options.FFields = {&origin};
  TwsClass* c = s.Classes()->DefineClass(TTestButton::StaticClass(), options);
  EXPECT_NE(c->PropertyByName("Origin"), nullptr);
  EXPECT_EQ(c->PropertyByName("Caption"), nullptr);
  EXPECT_EQ(c->PropertyByName("Counter"), nullptr);
  EXPECT_EQ(s.ClassByName("TTestPoint"), nullptr);
  EXPECT_EQ(s.ClassByName("TTestRect"), nullptr);
}

TEST(RttiRegistration, RecursiveRegistersEnumerationsAndClasses) {
  TwsScripter s;
  s.DefineClassByRTTI(TTestButton::StaticClass(), QString(), kDefaultVisibilityFilter, true);
  const TwsProperty* cancel = s.InternalClass()->PropertyByName("bkCancel");
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(VarToInt(cancel->Value()), 2);
  // A set's member type is not an enumeration member type of its own.
  EXPECT_EQ(s.InternalClass()->PropertyByName("boShadow"), nullptr);
}

TEST(RttiRegistration, PublishedPathSortsFiltersAndFollowsEventSupport) {
  TwsScripter s;
  TwsClass* c = s.DefineClass(TTestButton::StaticClass());
  // Published properties, inherited ones included, sorted by name; public ones and the
  // record-typed one are not there.
  EXPECT_EQ(PropertyNames(c), QStringList({"Caption", "Enabled", "Kind", "Name", "OnClick", "Options", "Tag", "Width"}));
  EXPECT_EQ(c->PropertyByName("OnClick")->DataType(), tkMethod);
  EXPECT_EQ(c->PropertyByName("Width")->PropInfo(), TTestButton::StaticClass()->FindProperty("Width"));
  TwsScripter quiet;
  quiet.SetEventSupport(false);
  EXPECT_EQ(quiet.DefineClass(TTestButton::StaticClass())->PropertyByName("OnClick"), nullptr);
}

TEST(RttiRegistration, PublishedStaticArraysAreNeverRegistered) {
  static TTypeInfo staticArray(TTypeKind::tkArray, "TFourInts", 16);
  static TClassInfo cls("TArrayHolder", [] { return TObject::StaticClass(); }, [](TClassInfo& info) {
    auto p = std::make_unique<TPropertyInfo>();
    p->Name = "Cells";
    p->Type = &staticArray;
    p->Visibility = TMemberVisibility::mvPublished;
    p->Read = [](const TObject*, std::span<const TValue>) { return TValue(); };
    info.AddProperty(std::move(p));
  });
  TwsScripter s;
  EXPECT_EQ(s.DefineClass(&cls)->Properties().Count(), 0);
}

TEST(RttiRegistration, RecordOfATypeWithoutFieldsHasOnlyCreateAndFree) {
  TwsScripter s;
  const TTypeInfo* set = TTypeOf<TTestButtonOptions>::Get();
  TwsClass* c = s.DefineRecordByRTTI(set);
  EXPECT_EQ(c->Name(), set->Name());
  EXPECT_EQ(c->RecordRef(), set);
  EXPECT_EQ(c->Properties().Count(), 0);
  ASSERT_EQ(c->Methods().Count(), 2);
  EXPECT_NE(c->MethodByName("Create"), nullptr);
  EXPECT_NE(c->MethodByName("Free"), nullptr);
}

TEST(RttiTypeBridge, KindsAndPreparedValues) {
  EXPECT_EQ(ScrTypeKind(nullptr), tkNone);
  EXPECT_EQ(ScrTypeKind(TTypeOf<TTestRect>::Get()), tkClass);
  EXPECT_EQ(ScrTypeKind(BuiltinTypes::Class()), tkNone);
  EXPECT_EQ(ScrTypeKind(BuiltinTypes::String()), tkUString);
  EXPECT_EQ(ScrTypeKind(TTypeOf<TTestButtonKind>::Get()), tkEnumeration);
  EXPECT_EQ(RttiTypeToHostClass(TTypeOf<TTestRect>::Get()), TGenericRecordWrapper::HostClass());
  EXPECT_EQ(RttiRecordTypeName(TTypeOf<TTestRect>::Get()), "TTestRect");
  EXPECT_EQ(RttiRecordTypeName(BuiltinTypes::String()), "");

  for (const Variant& v : {Variant(1), Variant(-1), Variant(true), Variant(2.5)})
    EXPECT_TRUE(ScrPrepareValue(BuiltinTypes::Boolean(), v).AsBoolean());
  for (const Variant& v : {Variant(0), Variant(false)}) EXPECT_FALSE(ScrPrepareValue(BuiltinTypes::Boolean(), v).AsBoolean());
  EXPECT_EQ(ScrPrepareValue(TTypeOf<TTestButtonOptions>::Get(), Variant(5)).AsOrdinal(), 5);
  // An invented number is never taken for an object.
  EXPECT_THROW(ScrPrepareValue(TTestButton::StaticClass(), Variant(qint64(0x12345678))), Exception);
  // A record argument given a wrapper receives a copy of its record.
  TGenericRecordWrapper w(TTypeOf<TTestRect>::Box(TTestRect{1, 2, 3, 4}));
  const TValue copy = ScrPrepareValue(TTypeOf<TTestRect>::Get(), ObjectToVar(static_cast<TwsRecordWrapper*>(&w)));
  EXPECT_EQ(TTypeOf<TTestRect>::Unbox(copy).Area(), 12);
}

}  // namespace
