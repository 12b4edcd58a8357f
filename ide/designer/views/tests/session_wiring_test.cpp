// The design session bound as the IDE form binds it: the unit tabs rebuilt after design edits and
// the code editor frame receiving the handler's code on jumps.
#include "ide/designer/designer.h"
#include "ide/designer/views/designharness.h"
#include "ide/designer/views/framedesigner.h"
#include "ide/editor/frameeditor.h"
#include "ide/model/document.h"
#include "ide/model/events.h"
#include "ide/workbench/panels/frameunittabs.h"
#include "platform/kit/kittabs.h"
#include "platform/ui/form.h"

#include <gtest/gtest.h>

namespace {

struct TIDESessionProbe {
  int Requests = 0;
};

class SessionWiringTest : public ::testing::Test {
protected:
  void SetUp() override {
    H.Doc()->ClearDirty();
    H.UnitTabs()->Rebuild(&H.Project());
  }
  TControl* Place(const char* cls, float x, float y) {
    TControl* c = H.Designer()->PlaceControl(QString::fromLatin1(cls), {x, y});
    EXPECT_TRUE(c) << cls;
    H.DesignerChanged();
    H.DesignerSelectionChanged();
    return c;
  }
  QString TabCaption() const {
    TKitTabSet* tabs = H.UnitTabs()->Tabs();
    return tabs->TabCount() > 0 ? tabs->Tabs(0)->Caption() : QString();
  }
  // Marks the document clean and shows it so in the tabs, as after a save.
  void Clean() {
    H.Doc()->ClearDirty();
    H.UnitTabs()->Rebuild(&H.Project());
    ASSERT_FALSE(TabCaption().startsWith(u'*')) << TabCaption().toStdString();
  }

  TIDEDesignHarness H;
};

TEST_F(SessionWiringTest, DesignEditsRebuildTheUnitTabs) {
  EXPECT_TRUE(TabCaption().startsWith(QStringLiteral("Form1"))) << TabCaption().toStdString();
  EXPECT_EQ(H.Session().Tabs(), H.UnitTabs());
  TControl* b = Place("TqvButton", 40, 40);
  EXPECT_TRUE(TabCaption().startsWith(QStringLiteral("*Form1"))) << TabCaption().toStdString();  // changed
  Clean();
  H.Designer()->SelectControl(b);
  EXPECT_TRUE(H.DesignDeleteSelected());  // delete
  EXPECT_TRUE(TabCaption().startsWith(u'*'));
  Clean();
  H.DesignUndo();  // undo restores the button
  EXPECT_TRUE(TabCaption().startsWith(u'*'));
  ASSERT_TRUE(H.Designer()->EditForm()->FindComponent(QStringLiteral("qvButton1")));
  Clean();
  H.StructureReparent(dynamic_cast<TControl*>(H.Designer()->EditForm()->FindComponent(QStringLiteral("qvButton1"))));
  EXPECT_TRUE(TabCaption().startsWith(u'*'));
}

TEST_F(SessionWiringTest, JumpsWriteTheHandlerIntoTheCodeEditor) {
  H.Doc()->ContentCod().SetText(QStringLiteral("unit Form1;\r\n\r\nprocedure Other(Sender: TObject);\r\nbegin\r\nend;\r\n"));
  TControl* b = Place("TqvButton", 40, 40);
  H.Designer()->SelectControl(b);
  Clean();
  H.DesignerDefaultEvent();
  TFrameEditor* code = H.CodeEditor();
  EXPECT_EQ(H.ViewMode(), vmCode);
  EXPECT_TRUE(code->Visible());
  EXPECT_TRUE(code->GetContent().contains(QStringLiteral("procedure qvButton1OnClick(Sender: TObject);")));
  const int line = FindHandlerLine(&H.Doc()->ContentCod(), QStringLiteral("qvButton1OnClick"));
  ASSERT_GE(line, 0);
  EXPECT_EQ(code->Memo()->CaretPos().Line, line);
  EXPECT_EQ(H.CodeEdits, 0);                      // the session's write is no user edit
  EXPECT_TRUE(TabCaption().startsWith(u'*'));     // the tabs were rebuilt on the jump
  EXPECT_FALSE(code->Memo()->Model().CanUndo());  // a loaded unit starts without history
}

TEST_F(SessionWiringTest, CodeTypedInTheEditorReachesTheDocument) {
  H.Doc()->ContentCod().SetText(QStringLiteral("unit Form1;\r\n"));
  H.ChangeViewMode(vmCode);
  TFrameEditor* code = H.CodeEditor();
  EXPECT_EQ(code->GetContent(), QStringLiteral("unit Form1;\r\n"));
  EXPECT_EQ(H.CodeEdits, 0);
  code->Memo()->SetCaretPos({0, 0});
  code->Memo()->InsertText(QStringLiteral("// note\r\n"));
  EXPECT_EQ(H.CodeEdits, 1);
  H.ChangeViewMode(vmDesign);
  EXPECT_TRUE(H.Doc()->ContentCod().Text().startsWith(QStringLiteral("// note\r\nunit Form1;")))
      << H.Doc()->ContentCod().Text().toStdString();
}

// Picking a structure node from the code view: the switch to the design view reloads the form
// and frees the node's control; the same-named control of the new tree is selected instead.
TEST_F(SessionWiringTest, PickingANodeFromTheCodeViewSelectsTheReloadedControl) {
  Place("TqvButton", 40, 40);
  TControl* stale = Place("TQvPanel", 120, 40);
  ASSERT_EQ(stale->Name(), QStringLiteral("QvPanel1"));
  H.ChangeViewMode(vmCode);
  H.StructureSelect(stale);  // freed by the reload inside: never touched (ASan)
  EXPECT_EQ(H.ViewMode(), vmDesign);
  TControl* now = H.Designer()->Selected();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->Name(), QStringLiteral("QvPanel1"));
  EXPECT_EQ(H.Designer()->SelectedCount(), 1);
  // Without a mode change the node's own control is taken.
  TControl* button = FindDesignControlByName(H.Designer()->Surface(), QStringLiteral("qvbutton1"));
  ASSERT_NE(button, nullptr);
  H.StructureSelect(button);
  EXPECT_EQ(H.Designer()->Selected(), button);
  // The surface node selects the form.
  H.StructureSelect(H.Designer()->Surface());
  EXPECT_EQ(H.Designer()->Selected(), nullptr);
  EXPECT_TRUE(H.DesignView()->FormSelected());
}

TEST_F(SessionWiringTest, AFreedEditorOrTabStripIsNeverTouched) {
  TControl* b = Place("TqvButton", 40, 40);
  H.Designer()->SelectControl(b);
  auto* tabs = new TFrameUnitTabs(H.Window());
  auto* code = new TFrameEditor(H.Window());
  TIDESessionProbe probe;
  TIDEDesignSession session;
  session.Bind(&H.Project(), &H.Catalog(), H.Designer(), H.DesignView(), nullptr, nullptr, tabs, code, nullptr);
  session.OnRequestCodeView = [&] { ++probe.Requests; };
  EXPECT_EQ(session.Tabs(), tabs);
  delete tabs;
  delete code;
  EXPECT_EQ(session.Tabs(), nullptr);
  session.NotifyDesignerChanged();
  session.JumpToEventHandler(QStringLiteral("qvButton1"), QStringLiteral("OnClick"), QStringLiteral("qvButton1OnClick"));
  EXPECT_EQ(probe.Requests, 1);
  EXPECT_TRUE(H.Doc()->ContentCod().Text().contains(QStringLiteral("procedure qvButton1OnClick")));
  EXPECT_EQ(session.CodeView()->GetContent(), QString());
  session.Bind(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(session.CodeView(), nullptr);
}

}  // namespace
