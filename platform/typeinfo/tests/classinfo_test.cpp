// Class descriptions: member order, kinds, lookups, the class registry.
#include "fixtures.h"

#include "platform/typeinfo/rtti.h"

#include <gtest/gtest.h>

namespace {
QStringList Names(const QList<const TPropertyInfo*>& props) {
  QStringList out;
  for (auto* p : props) out << p->Name;
  return out;
}
}  // namespace

TEST(ClassInfo, PropertiesInDeclarationOrderAncestorsFirst) {
  const TClassInfo* c = TTestWidget::StaticClass();
  EXPECT_EQ(c->ClassName(), "TTestWidget");
  EXPECT_EQ(c->ClassParent(), TTestBase::StaticClass());
  EXPECT_EQ(TTestBase::StaticClass()->ClassParent(), TObject::StaticClass());
  // "Caption" is redeclared by the widget and keeps its ancestor's place.
  EXPECT_EQ(Names(c->Properties()),
            QStringList({"Id", "Caption", "Width", "Visible", "Shape", "Shapes", "Color", "When", "Big", "Data",
                         "OnClick", "Origin", "Buddy", "Count", "Items", "Slots", "Sink"}));
  EXPECT_EQ(c->FindProperty("caption")->DeclaringClass, c);
  EXPECT_EQ(Names(c->PropertiesWith(TMemberVisibility::mvPublished)),
            QStringList({"Id", "Caption", "Width", "Visible", "Shape", "Shapes", "Color", "OnClick"}));
  EXPECT_EQ(TTestBase::StaticClass()->Properties().size(), 2);
}

TEST(ClassInfo, KindsTypeNamesAndAccess) {
  const TClassInfo* c = TTestWidget::StaticClass();
  struct Case {
    const char* Prop;
    TTypeKind Kind;
    const char* TypeName;
    bool Readable, Writable;
  };
  const Case cases[] = {
      {"Id", TTypeKind::tkInteger, "Integer", true, true},
      {"Caption", TTypeKind::tkUString, "string", true, true},
      {"Width", TTypeKind::tkFloat, "Double", true, true},
      {"Visible", TTypeKind::tkEnumeration, "Boolean", true, true},
      {"Shape", TTypeKind::tkEnumeration, "TTestShape", true, true},
      {"Shapes", TTypeKind::tkSet, "TTestShapes", true, true},
      {"Color", TTypeKind::tkInteger, "TAlphaColor", true, true},
      {"When", TTypeKind::tkFloat, "TDateTime", true, true},
      {"Big", TTypeKind::tkInt64, "Int64", true, true},
      {"Data", TTypeKind::tkVariant, "Variant", true, true},
      {"OnClick", TTypeKind::tkMethod, "TNotifyEvent", true, true},
      {"Origin", TTypeKind::tkRecord, "TTestPoint", true, true},
      {"Buddy", TTypeKind::tkClass, "TTestWidget", true, true},
      {"Count", TTypeKind::tkInteger, "Integer", true, false},
      {"Slots", TTypeKind::tkInteger, "Integer", false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Prop);
    const TPropertyInfo* p = c->FindProperty(k.Prop);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Kind(), k.Kind);
    EXPECT_EQ(p->Type->Name(), k.TypeName);
    EXPECT_EQ(p->IsReadable(), k.Readable);
    EXPECT_EQ(p->IsWritable(), k.Writable);
  }
  EXPECT_EQ(c->FindProperty("Buddy")->PropertyClass(), c);
  EXPECT_EQ(c->FindProperty("Shape")->EnumType()->Name(), "TTestShape");
  EXPECT_EQ(c->FindProperty("Shapes")->SetType()->ElementType(), c->FindProperty("Shape")->Type);
  // Kinds 0..18 carry the engine's numbering.
  EXPECT_EQ(int(TTypeKind::tkMethod), 8);
  EXPECT_EQ(int(TTypeKind::tkUString), 18);
}

TEST(ClassInfo, DefaultsAndStored) {
  const TClassInfo* c = TTestWidget::StaticClass();
  TTestWidget w;
  const TPropertyInfo* width = c->FindProperty("Width");
  EXPECT_TRUE(width->HasDefault);
  EXPECT_EQ(VarToDouble(width->Default), 10.0);
  EXPECT_FALSE(c->FindProperty("Caption")->HasDefault);
  EXPECT_FALSE(c->FindProperty("Data")->IsStored(&w));
  EXPECT_TRUE(c->FindProperty("Width")->IsStored(&w));
}

TEST(ClassInfo, LookupsAreCaseInsensitiveAndInheritanceAware) {
  const TClassInfo* c = TTestWidget::StaticClass();
  EXPECT_NE(c->FindProperty("WIDTH"), nullptr);
  EXPECT_EQ(c->FindProperty("Nope"), nullptr);
  EXPECT_EQ(c->FindProperty("id")->DeclaringClass, TTestBase::StaticClass());
  EXPECT_EQ(c->FindField("fid")->Visibility, TMemberVisibility::mvPrivate);
  EXPECT_TRUE(c->InheritsFrom(TObject::StaticClass()));
  EXPECT_TRUE(c->InheritsFrom(QStringLiteral("ttestbase")));
  EXPECT_FALSE(TTestBase::StaticClass()->InheritsFrom(c));
  EXPECT_FALSE(c->InheritsFrom(static_cast<const TClassInfo*>(nullptr)));
  EXPECT_EQ(c->DefaultProperty()->Name, "Items");
  EXPECT_EQ(TTestBase::StaticClass()->DefaultProperty(), nullptr);
}

TEST(ClassInfo, DynamicClassAndFactory) {
  TTestWidget w;
  const TObject& asObject = w;
  EXPECT_EQ(asObject.ClassType(), TTestWidget::StaticClass());
  EXPECT_EQ(asObject.ClassName(), "TTestWidget");
  TTestWidget owner;
  std::unique_ptr<TObject> made(TTestWidget::StaticClass()->CreateInstance(&owner));
  ASSERT_NE(dynamic_cast<TTestWidget*>(made.get()), nullptr);
  EXPECT_EQ(static_cast<TTestWidget*>(made.get())->Owner, &owner);
  EXPECT_FALSE(TTestBase::StaticClass()->HasFactory());
  EXPECT_THROW(TTestBase::StaticClass()->CreateInstance(nullptr), ETypeInfoError);
}

TEST(ClassRegistry, RegisterNeverReplacesGetAndFind) {
  EXPECT_EQ(GetClass("ttestwidget"), TTestWidget::StaticClass());  // registered at start
  EXPECT_EQ(GetClass("TObject"), TObject::StaticClass());
  static TClassInfo impostor(QStringLiteral("TTestWidget"), [] { return TObject::StaticClass(); }, nullptr);
  RegisterClass(&impostor);
  RegisterClass(nullptr);
  EXPECT_EQ(GetClass("TTestWidget"), TTestWidget::StaticClass());
  EXPECT_EQ(GetClass("TNowhere"), nullptr);
  try {
    FindClass("TNowhere");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), "Class TNowhere not found");
  }
  const QList<const TClassInfo*> all = RegisteredClasses();
  EXPECT_EQ(all.count(TTestWidget::StaticClass()), 1);
}

TEST(ClassInfo, ManyMembersStayFast) {
  // A class described with thousands of members: lookups are hash lookups.
  static TClassInfo big(QStringLiteral("TBigForLookup"), [] { return TObject::StaticClass(); }, [](TClassInfo& info) {
    for (int i = 0; i < 5000; ++i) {
      auto p = std::make_unique<TPropertyInfo>();
      p->Name = QStringLiteral("Prop%1").arg(i);
      p->Type = BuiltinTypes::Integer();
      info.AddProperty(std::move(p));
      auto m = std::make_unique<TMethodInfo>();
      m->Name = QStringLiteral("Method%1").arg(i);
      info.AddMethod(std::move(m));
    }
  });
  EXPECT_EQ(big.Properties().size(), 5000);
  for (int i = 0; i < 5000; i += 7) {
    ASSERT_NE(big.FindProperty(QStringLiteral("PROP%1").arg(i)), nullptr);
    ASSERT_NE(big.FindOverload(QStringLiteral("method%1").arg(i), 0), nullptr);
  }
}
