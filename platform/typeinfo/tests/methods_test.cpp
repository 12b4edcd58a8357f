// Methods: parameters, var/out write-back, overloads by argument count, class methods,
// constructors, errors of the host.
#include "fixtures.h"

#include "platform/typeinfo/rtti.h"

#include <gtest/gtest.h>

TEST(Methods, DescriptionsInDeclarationOrder) {
  const TClassInfo* c = TTestWidget::StaticClass();
  QStringList names;
  for (auto* m : c->DeclaredMethods()) names << m->Name;
  EXPECT_EQ(names, QStringList({"Add", "Add", "Swap", "Split", "Fail", "Twice", "Create"}));
  // Ancestors first in the full list.
  EXPECT_EQ(c->Methods().first()->Name, "ClassName");

  const TMethodInfo* split = c->FindOverload("split", 3);
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->ReturnType, BuiltinTypes::Boolean());
  EXPECT_EQ(split->Params[0].Name, "S");
  EXPECT_FALSE(split->Params[0].IsByRef());
  EXPECT_TRUE(split->Params[1].IsVar);
  EXPECT_TRUE(split->Params[2].IsOut);
  EXPECT_EQ(split->ByRefIndexes(), QList<int>({1, 2}));

  const TMethodInfo* swap = c->FindOverload("Swap", 2);
  EXPECT_EQ(swap->ReturnType, nullptr);
  EXPECT_EQ(swap->ByRefIndexes(), QList<int>({0, 1}));

  const TMethodInfo* create = c->FindOverload("Create", 1);
  EXPECT_TRUE(create->IsConstructor);
  EXPECT_TRUE(create->IsClassMethod);
  EXPECT_EQ(create->ReturnType, c);
  EXPECT_TRUE(c->FindOverload("Twice", 1)->IsClassMethod);
  EXPECT_FALSE(c->FindOverload("Twice", 1)->IsConstructor);
}

TEST(Methods, OverloadChosenByArgumentCount) {
  TTestWidget w;
  Variant one[] = {Variant(5)};
  Variant two[] = {Variant(5), Variant("6")};
  Variant three[] = {Variant(1), Variant(2), Variant(3)};
  EXPECT_EQ(VarToInt(InvokeMethod(&w, "add", one)), 6);
  EXPECT_EQ(VarToInt(InvokeMethod(&w, "Add", two)), 11);
  EXPECT_EQ(TTestWidget::StaticClass()->FindOverload("Add", 3), nullptr);
  try {
    InvokeMethod(&w, "Add", three);
    FAIL();
  } catch (const ETypeInfoError& e) {
    EXPECT_EQ(e.Message(), "No overload of method Add takes 3 arguments");
  }
  EXPECT_THROW(InvokeMethod(&w, "Nope", one), ETypeInfoError);
}

TEST(Methods, VarAndOutParametersAreWrittenBack) {
  TTestWidget w;
  // Plain Variants in the argument list are replaced.
  Variant args[] = {Variant(1), Variant(2)};
  EXPECT_TRUE(VarIsEmpty(InvokeMethod(&w, "Swap", args)));  // a procedure returns nothing
  EXPECT_EQ(VarToInt(args[0]), 2);
  EXPECT_EQ(VarToInt(args[1]), 1);
  // By-reference Variants write through to the caller's variables.
  Variant head, tail;
  Variant refs[] = {Variant("left,right"), Variant::MakeRef(&head), Variant::MakeRef(&tail)};
  EXPECT_TRUE(VarToBool(InvokeMethod(&w, "Split", refs)));
  EXPECT_EQ(VarToStr(head), "left");
  EXPECT_EQ(VarToStr(tail), "right");
  // The typed interface writes back into the TValue list.
  const TMethodInfo* swap = TTestWidget::StaticClass()->FindOverload("Swap", 2);
  TValue typed[] = {TTypeOf<int>::Box(7), TTypeOf<int>::Box(8)};
  swap->Invoke(&w, typed);
  EXPECT_EQ(typed[0].AsOrdinal(), 8);
}

TEST(Methods, ClassMethodsConstructorsAndErrors) {
  Variant x[] = {Variant(21)};
  EXPECT_EQ(VarToInt(InvokeClassMethod(TTestWidget::StaticClass(), "Twice", x)), 42);

  const TMethodInfo* create = TTestWidget::StaticClass()->FindOverload("Create", 1);
  TTestWidget owner;
  TValue args[] = {TValue::FromObject(TObject::StaticClass(), &owner)};
  TValue made = create->Invoke(nullptr, args);
  std::unique_ptr<TObject> obj(made.AsObject());
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->ClassType(), TTestWidget::StaticClass());
  EXPECT_EQ(static_cast<TTestWidget*>(obj.get())->Owner, &owner);

  TTestWidget w;
  EXPECT_THROW(InvokeMethod(&w, "Fail", std::span<Variant>()), EConvertError);  // host errors pass through
  const TMethodInfo* add = TTestWidget::StaticClass()->FindOverload("Add", 1);
  TValue a[] = {TTypeOf<int>::Box(1)};
  EXPECT_THROW(add->Invoke(nullptr, a), ETypeInfoError);  // an instance method needs an instance
  TValue none[1];
  EXPECT_THROW(add->Invoke(&w, std::span<TValue>(none, 0)), ETypeInfoError);  // wrong count
  // A method of another class refuses an instance that is not of its class.
  TTestBase base;
  EXPECT_THROW(add->Invoke(&base, a), EInvalidCast);
}
