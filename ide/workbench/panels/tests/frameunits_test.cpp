/*
 * Checks how a project's documents become items of the units list, and how the filter, item clicks
 * and context menu act on them. The fixture puts four documents of different kinds into a project,
 * and each test hands that project to Rebuild, which fills the list. An item's tag carries the
 * index of its document, so filtered results can be compared by document even when the rows have
 * moved up.
 */
#include "ide/workbench/panels/frameunits.h"

#include "ide/model/appcontext.h"
#include "ide/model/document.h"
#include "ide/model/project.h"
#include "platform/kit/kitlistbox.h"
#include "platform/ui/edits.h"
#include "platform/ui/menus.h"

#include <gtest/gtest.h>

namespace {

struct UnitsFixture : ::testing::Test {
  TIDEProject Project;
  TFrameUnits Frame;
  void SetUp() override
  {
    // Helpers has its module name in lower case and is still expected to give the data string
    // "unit", so the match ignores case. The last name holds markup, for the escaping check.
    const struct {
      const char* Name;
      const char* Mod;
      TIDEUnitKind Kind;
    } docs[] = {{"Project1", "PROJECT.SCRIPT", ukCode},
                {"Form1", "PROJECT.SCRIPT.FORM", ukForm},
                {"Helpers", "project.script.unit", ukCode},
                {"<b>x</b>", "PROJECT.SCRIPT.UNIT", ukClass}};
    for (const auto& d : docs) {
      TIDEDocument* doc = Project.AddDocument();
      doc->Name = QString::fromUtf8(d.Name);
      doc->ModName = QString::fromLatin1(d.Mod);
      doc->Kind = d.Kind;
    }
    Project.SetActiveIndex(1);
  }
  // Filter and ContextMenu both end in Turkish and the application context is shared, so without
  // this reset the English captions expected by a later test would not match.
  void TearDown() override { AppContext().SetLanguage(QStringLiteral("en")); }
  std::vector<qint64> Tags() const
  {
    std::vector<qint64> out;
    for (int i = 0; i < Frame.List()->Count(); ++i)
      out.push_back(Frame.List()->Items(i)->Tag());
    return out;
  }
};

TEST_F(UnitsFixture, ItemsTagsDataAndEscaping)
{
  Frame.Rebuild(&Project);
  ASSERT_EQ(Frame.List()->Count(), 4);
  EXPECT_EQ(Frame.List()->Items(1)->Text(), QStringLiteral("Form1<br/><font size=\"10\">Code-Design</font>"));
  EXPECT_EQ(Frame.List()->Items(3)->Text(), QStringLiteral("&lt;b&gt;x&lt;/b&gt;<br/><font size=\"10\">Class</font>"));
  EXPECT_EQ(Frame.List()->Items(0)->DataString(), QString());
  EXPECT_EQ(Frame.List()->Items(1)->DataString(), "form");
  EXPECT_EQ(Frame.List()->Items(2)->DataString(), "unit");
  EXPECT_EQ(Frame.List()->ItemIndex(), 1);
  int activated = -1;
  // With no filter set, rows and document indexes coincide, so a click on row 2 must report 2.
  Frame.OnActivate = [&](TObject*, int AIndex) { activated = AIndex; };
  Frame.List()->OnItemClick.Invoke(Frame.List(), 2);
  EXPECT_EQ(activated, 2);
  Frame.Rebuild(nullptr);
  EXPECT_EQ(Frame.List()->Count(), 0);
}

TEST_F(UnitsFixture, Filter)
{
  Frame.Rebuild(&Project);
  // A filter matches the name or the kind caption in the current language, ignoring case: "code"
  // keeps document 1 through "Code-Design", while "help" finds Helpers by name. "<B>" must match
  // the raw name, not its escaped form, and a blank filter keeps all four.
  const struct {
    const char* Lang;
    const char* Filter;
    std::vector<qint64> Tags;
  } cases[] = {
      {"en", "   ", {0, 1, 2, 3}},
      {"en", "code-DESIGN", {1}},
      {"en", "code", {0, 1, 2}},
      {"en", "help", {2}},
      {"en", "<B>", {3}},
      {"tr", "kod", {0, 1, 2}},  // "Kod-Tasarım" too
      {"tr", "sınıf", {3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Filter);
    AppContext().SetLanguage(QString::fromLatin1(c.Lang));
    Frame.EdtFilter->SetText(QString::fromUtf8(c.Filter));
    Frame.Rebuild(&Project);
    EXPECT_EQ(Tags(), c.Tags);
  }
}

// The right button released over an item (on the inner view, where the pointer is): the item
// is selected and the menu opens for it; Rename and Delete only for form and code units.
TEST_F(UnitsFixture, ContextMenu)
{
  Frame.ApplyStrings();
  Frame.Rebuild(&Project);
  QList<int> renamed, deleted;
  Frame.OnRename = [&](TObject*, int AIndex) { renamed << AIndex; };
  Frame.OnDelete = [&](TObject*, int AIndex) { deleted << AIndex; };
  TKitListBox* list = Frame.List();
  EXPECT_EQ(Frame.MnuRename()->Text(), QStringLiteral("Rename"));
  const struct {
    // Item 1 comes last on purpose: the menu clicks after the loop act on the item that was
    // right-clicked last.
    int Item;
    bool Enabled;
  } cases[] = {{0, false}, {2, true}, {1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Item);
    const QPointF at = list->ItemRect(c.Item).center();
    list->TreeView()->MouseUp(mbRight, TShiftState(), float(at.x()), float(at.y()));
    EXPECT_EQ(list->ItemIndex(), c.Item);
    EXPECT_EQ(Frame.ContextIndex(), int(list->Items(c.Item)->Tag()));
    EXPECT_EQ(Frame.MnuRename()->Enabled(), c.Enabled);
    EXPECT_EQ(Frame.MnuDelete()->Enabled(), c.Enabled);
    EXPECT_TRUE(Frame.ContextMenu()->IsOpen());
    Frame.ContextMenu()->CloseMenu();
  }
  // Closing the menu does not drop its target, so both clicks still report document 1.
  Frame.MnuRename()->Click();
  Frame.MnuDelete()->Click();
  EXPECT_EQ(renamed, QList<int>({1}));
  EXPECT_EQ(deleted, QList<int>({1}));
  // Below the items the selection stays; a left release opens nothing.
  list->TreeView()->MouseUp(mbRight, TShiftState(), 5, 390);
  EXPECT_EQ(list->ItemIndex(), 1);
  Frame.ContextMenu()->CloseMenu();
  list->TreeView()->MouseUp(mbLeft, TShiftState(), 5, 390);
  EXPECT_FALSE(Frame.ContextMenu()->IsOpen());
  // A rebuild forgets the unit: the menu's items raise nothing.
  Frame.Rebuild(&Project);
  Frame.MnuDelete()->Click();
  EXPECT_EQ(deleted.size(), 1);
  AppContext().SetLanguage(QStringLiteral("tr"));
  Frame.ApplyStrings();
  EXPECT_EQ(Frame.MnuRename()->Text(), QStringLiteral("Yeniden adlandır"));
  EXPECT_EQ(Frame.MnuDelete()->Text(), QStringLiteral("Sil"));
}

} // namespace
