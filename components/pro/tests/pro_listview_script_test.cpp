// A script builds a templated list through the creation methods and the list's members.
#include "components/factories/tests/factories_test_support.h"

#include "components/pro/pro_basic.h"
#include "components/pro/pro_listview.h"
#include "scriptapi/registry/component_library.h"

namespace {

// The form API, the creation methods and the component library's classes with their members.
class ProListViewScript : public TFactoryFixture {
protected:
  // The base set-up has to run first. Registering the library then lets the script name the list
  // classes and reach their members.
  void SetUp() override {
    TFactoryFixture::SetUp();
    RegisterComponentLibrary(S);
  }
};

TEST_F(ProListViewScript, DesignerPanelFromItsCreationMethodDrawsTemplateCards) {
  // The first argument is the script body and the second its variable declarations. The label is
  // bound to value 0, which the item fills from QvCaption. The panel is given to the list before
  // the item is added, so the item is drawn as a template card.
  RunValue("P := TQvProListViewDesignerPanel(F.AddNewProListViewDesignerPanel(F, 'Template1'));\n"
           "T := TQvProLabel(F.AddNewProLabel(F, 'Title1', ''));\n"
           "P.AddPanelObject(T, 0);\n"
           "L := TQvProListView(F.AddNewProListView(F, 'List1'));\n"
           "L.SetDesignerPanel(P);\n"
           "I := TQvProItems(F.NewProItems);\n"
           "I.QvCaption := 'Ada';\n"
           "L.qvAddItem(I);\n",
           "var P: TQvProListViewDesignerPanel; T: TQvProLabel; L: TQvProListView; I: TQvProItems;\n");
  // Checked first, because after a script error the components looked up below may not exist.
  ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
  auto* panel = dynamic_cast<TQvProListViewDesignerPanel*>(Form->FindComponent(QStringLiteral("Template1")));
  auto* list = dynamic_cast<TQvProListView*>(Form->FindComponent(QStringLiteral("List1")));
  ASSERT_TRUE(panel && list);
  EXPECT_FLOAT_EQ(panel->Height(), 60);
  EXPECT_EQ(panel->Align(), TAlignLayout::Top);
  EXPECT_EQ(panel->Owner(), Form.get());
  EXPECT_FALSE(panel->Visible());
  ASSERT_EQ(panel->Bindings().size(), 1);
  ASSERT_EQ(list->TemplateCards().size(), 1);
  // The card holds its own label, not the script's T: T was created with an empty text, while this
  // one shows the item's caption.
  auto* title = dynamic_cast<TQvProLabel*>(list->TemplateCards()[0]->Children(0));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->Text(), QStringLiteral("Ada"));
  EXPECT_EQ(list->qvSelectedItemData(0), QStringLiteral("Ada"));
}

}  // namespace
