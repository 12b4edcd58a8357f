/*
 * Pins down what scripts may rely on in the typed arrays and string lists: results at the edges of
 * the index range, memory growth, the order and members of the published classes, and the notice
 * sent when a list is freed. The array tests call the C++ methods directly, while the class test
 * looks members up by name in the type information.
 */
#include "components/legacy/string_list_object.h"
#include "components/legacy/typed_arrays.h"

#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/members.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <gtest/gtest.h>

namespace {

TEST(TypedArrays, EmptyReadsAndOutOfRangeWrites) {
  TQvArrayString s;
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.GetItem(0), QString());
  EXPECT_FALSE(s.RemoveAt(0));

  TQvArrayInteger a;
  a.Add(5);
  a.Add(7);
  // Index 5 lies outside the two items, so nothing is stored, yet SetItem still returns the 9 it
  // was given. Its result therefore does not tell whether the write happened.
  EXPECT_EQ(a.SetItem(5, 9), 9);
  ASSERT_EQ(a.Count(), 2);
  EXPECT_EQ(a.GetItem(0), 5);
  EXPECT_EQ(a.GetItem(1), 7);
  EXPECT_EQ(a.GetItem(-1), 0);
  EXPECT_EQ(a.SetItem(1, 8), 8);
  EXPECT_EQ(a.GetItem(1), 8);
  EXPECT_TRUE(a.RemoveAt(0));
  ASSERT_EQ(a.Count(), 1);
  EXPECT_EQ(a.GetItem(0), 8);
  EXPECT_TRUE(a.RemoveAll());
  EXPECT_EQ(a.Count(), 0);
  // Clearing an array that is already empty also reports true, unlike RemoveAt, which returns
  // false when there is nothing at the index.
  EXPECT_TRUE(a.RemoveAll());
}

TEST(TypedArrays, GrowByExactlyOne) {
  TQvArrayDouble d;
  for (int i = 0; i < 5; ++i) {
    d.Add(i + 0.5);
    // Holds because Add builds a new vector reserved for one more element; a plain push_back on
    // the old vector could leave spare room.
    EXPECT_EQ(d.Capacity(), d.Count());
  }
  EXPECT_TRUE(d.RemoveAt(4));
  EXPECT_EQ(d.Capacity(), 4);
  TQvArrayBoolean b;
  EXPECT_FALSE(b.GetItem(3));
  TQvArrayWord w;
  w.Add(65535);
  EXPECT_EQ(w.GetItem(0), 65535);
}

TEST(TypedArrays, ClassesInRegistrationOrder) {
  const QList<TQvTypedArrayClass> classes = QvTypedArrayClasses();
  ASSERT_EQ(classes.size(), 7);
  const char* names[] = {"TQvArrayInteger", "TQvArrayString", "TQvArrayDouble", "TQvArrayBoolean",
                         "TQvArraySingle", "TQvArrayWord", "TQvArrayExtended"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_STREQ(classes[i].ScriptName, names[i]);
    EXPECT_EQ(classes[i].Class->ClassParent(), TPersistent::StaticClass());
    for (const char* m : {"Add", "Count", "GetItem", "SetItem", "RemoveAll", "RemoveAt", "Create"})
      EXPECT_FALSE(classes[i].Class->FindMethods(QString::fromLatin1(m)).isEmpty()) << names[i] << " " << m;
  }
  // Both arrays store double. Only the item kind in the template arguments makes them separate
  // types with separate class information.
  EXPECT_NE(TQvArrayDouble::StaticClass(), TQvArrayExtended::StaticClass());
}

TEST(ScriptStringList, ReflectedAsTStringListAndReportsItsEnd) {
  EXPECT_EQ(TStringListObject::StaticClass()->ClassName(), QStringLiteral("TStringList"));
  EXPECT_EQ(TQvStringList::StaticClass()->ClassParent(), TStringListObject::StaticClass());
  TObject* freed = nullptr;
  int token = 0;
  GComponentFreedHook.Install(&token, [&](TObject* o) { freed = o; });
  auto* list = new TQvStringList;
  list->Add(QStringLiteral("b"));
  list->Add(QStringLiteral("a"));
  list->SetSorted(true);
  EXPECT_EQ(list->Strings(0), QStringLiteral("a"));
  EXPECT_EQ(QvAsStringList(list), static_cast<TStringList*>(list));
  TObject plain;
  EXPECT_EQ(QvAsStringList(&plain), nullptr);
  TObject* asObject = list;
  TObject::Free(asObject);
  EXPECT_EQ(freed, asObject);
  // The handler captures the local variable by reference, so it has to be removed before the test
  // returns.
  GComponentFreedHook.Clear(&token);
}

} // namespace
