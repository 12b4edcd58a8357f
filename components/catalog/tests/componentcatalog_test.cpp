/*
 * Checks the component catalog against the designer table: what the defaults hold, how a repeated
 * registration updates an entry in place, and how a name is resolved to a class. Each test fills
 * catalogs of its own, but the class registry behind GetClass is shared by the whole process and
 * is not reset between tests.
 */
#include "components/catalog/componentcatalog.h"

#include "components/catalog/designercatalog.h"
#include "components/catalog/standins.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/form.h"

#include <gtest/gtest.h>

namespace {

TEST(ComponentCatalog, DefaultsAreTheProductRowsInTableOrder) {
  TIDEComponentCatalog c;
  c.RegisterDefaults();
  ASSERT_EQ(c.Count(), 49);
  std::vector<QString> expected;
  for (const auto& row : BuildDesignerCatalog()) {
    const QString name = row.CompClass->ClassName();
    // The product's names begin with Tqv, TQv or TQV, hence the comparison without case. It drops
    // the 23 platform rows of the 72 and leaves 49; TSearchBox, which sits among the product rows
    // at index 36, is dropped too.
    if (name.left(3).compare("Tqv", Qt::CaseInsensitive) == 0) expected.push_back(name);
  }
  ASSERT_EQ(expected.size(), 49u);
  for (int i = 0; i < c.Count(); ++i) {
    EXPECT_EQ(c.GetItem(i)->CompClassName(), expected[size_t(i)]);  // letter case kept
    EXPECT_EQ(c.GetItem(i)->CompClass()->ClassName(), expected[size_t(i)]);
  }
  const TIDEComponentInfo* grid = c.Find("TQVGridLayout");
  ASSERT_TRUE(grid);
  EXPECT_TRUE(grid->CanParent());
  EXPECT_TRUE(grid->DesignGuide());
  EXPECT_EQ(grid->DefaultWidth(), 200);
  EXPECT_EQ(grid->DefaultHeight(), 160);
  EXPECT_EQ(c.Find("TSearchBox"), nullptr);
  EXPECT_THROW(c.GetItem(-1), EArgumentOutOfRangeException);
}

TEST(ComponentCatalog, RegisterComponentUpdatesInPlace) {
  TIDEComponentCatalog c;
  c.RegisterComponent(nullptr, true, 1, 1, true);
  EXPECT_EQ(c.Count(), 0);
  c.RegisterComponent(TqvButton::StaticClass(), false, 100, 32, false);
  c.RegisterComponent(TQvPanel::StaticClass(), true, 160, 120, false);
  // TqvButton already has the entry at index 0, so this call replaces its size and both flags
  // there. The count stays 2 and the panel keeps index 1.
  c.RegisterComponent(TqvButton::StaticClass(), true, 50, 60, true);
  ASSERT_EQ(c.Count(), 2);
  const TIDEComponentInfo* b = c.GetItem(0);
  EXPECT_EQ(b->CompClassName(), "TqvButton");
  EXPECT_TRUE(b->CanParent());
  EXPECT_EQ(b->DefaultWidth(), 50);
  EXPECT_EQ(b->DefaultHeight(), 60);
  EXPECT_TRUE(b->DesignGuide());
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
}

TEST(ComponentCatalog, AddFillsAnEmptyClassAndSetsCanParent) {
  TIDEComponentCatalog c;
  // Only a name and the container flag are passed; the class, the 100 by 32 size and the cleared
  // guide flag checked below are filled in by Add.
  c.Add("TqvLabel", false);
  ASSERT_EQ(c.Count(), 1);
  EXPECT_EQ(c.GetItem(0)->CompClass(), TqvLabel::StaticClass());
  EXPECT_EQ(c.GetItem(0)->DefaultWidth(), 100);
  EXPECT_EQ(c.GetItem(0)->DefaultHeight(), 32);
  EXPECT_FALSE(c.GetItem(0)->DesignGuide());
  c.Add("tqvlabel", true);  // the existing entry, found without regard to case
  ASSERT_EQ(c.Count(), 1);
  EXPECT_TRUE(c.CanParentClass("TqvLabel"));
  EXPECT_EQ(c.GetItem(0)->CompClassName(), "TqvLabel");
}

TEST(ComponentCatalog, ResolveCachesOnlyIntoAClassLessEntry) {
  TIDEComponentCatalog c;
  c.Add("TNotRegisteredAnywhere", false);
  EXPECT_EQ(c.Resolve("TNotRegisteredAnywhere"), nullptr);
  EXPECT_EQ(c.GetItem(0)->CompClass(), nullptr);
  EXPECT_EQ(c.Resolve(""), nullptr);
  EXPECT_EQ(c.Resolve("TPanel"), TPanel::StaticClass());  // no entry: the registry answers, nothing added
  EXPECT_EQ(c.Count(), 1);
  c.EnsureStreamingRegistered();  // skips the class-less entry
  // The form's own class has to be known to streaming as well, although this catalog has no entry
  // for it.
  EXPECT_EQ(GetClass("TForm"), TForm::StaticClass());
}

TEST(ComponentCatalog, RegisteringTheTableTwiceIsHarmless) {
  RegisterDesignerCatalogClasses();
  RegisterDesignerCatalogClasses();
  TIDEComponentCatalog a, b;
  a.RegisterDefaults();
  b.RegisterDefaults();
  // The second pass meets 49 filled entries and must update them; appending would give 98.
  a.RegisterDefaults();
  EXPECT_EQ(a.Count(), 49);
  EXPECT_EQ(b.Count(), 49);
  for (int i = 0; i < a.Count(); ++i) EXPECT_EQ(a.GetItem(i)->CompClass(), b.GetItem(i)->CompClass());
}

}  // namespace
