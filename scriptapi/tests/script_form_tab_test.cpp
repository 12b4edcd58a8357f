// Tab and Shift+Tab typed into the wrapped edits of a form a script made: the focus goes round
// the visible, enabled edits and a lone edit keeps it.
#include "scriptapi/tests/script_api_test_support.h"

#include "components/native/native_edits.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/form.h"
#include "scriptapi/forms/form_navigation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

struct ScriptFormTab : ::testing::Test {
  TRegisteredScripter s;
  TForm* form = nullptr;
  void SetUp() override { TQvFormNavigation::ClearForTesting(); }
  void TearDown() override {
    for (TForm* f : TQvFormNavigation::Stack()) TObject::Free(f);
    MainQueue::CheckSynchronize(0);
    TQvFormNavigation::ClearForTesting();
  }
  // A shown script form with the edits named in `names`, top to bottom.
  void Make(const QStringList& names) {
    QString code = QStringLiteral("var F: TForm; E: TqvEdit;\nbegin\n  F := TForm.Create(nil);\n");
    int y = 80;
    for (const QString& n : names) {
      code += QStringLiteral("  E := TqvEdit.Create(F); E.Parent := F; E.Name := '%1'; E.Position.Y := %2;\n").arg(n).arg(y);
      y += 40;
    }
    code += QStringLiteral("  F.Show;\nend.");
    const TScriptRun r = s.Run(code);
    ASSERT_EQ(r.Error, QString());
    ASSERT_EQ(TQvFormNavigation::Stack().size(), 1);
    form = TQvFormNavigation::Stack().first();
  }
  TqvEdit* Edit(const char* name) { return dynamic_cast<TqvEdit*>(form->FindComponent(QString::fromLatin1(name))); }
  QString Focused() const {
    TControl* c = form->ActiveControl();
    return c ? c->Name() : QString();
  }
  // A Tab (Shift+Tab when `back`) typed into the focused edit.
  void Tab(bool back = false) {
    auto* e = dynamic_cast<TqvEdit*>(form->ActiveControl());
    ASSERT_TRUE(e);
    QKeyEvent key(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier,
                  QStringLiteral("\t"));
    QApplication::sendEvent(e->LineEdit(), &key);
  }
};

}  // namespace

TEST_F(ScriptFormTab, TabGoesRoundTheEditsAndSkipsDisabledAndHiddenOnes) {
  Make({"A", "B", "C"});
  Edit("C")->SetFocus();
  Tab();
  EXPECT_EQ(Focused(), QStringLiteral("A"));
  Tab(true);
  EXPECT_EQ(Focused(), QStringLiteral("C"));
  Tab(true);
  EXPECT_EQ(Focused(), QStringLiteral("B"));
  Edit("C")->SetEnabled(false);
  Tab();
  EXPECT_EQ(Focused(), QStringLiteral("A"));
  Edit("C")->SetEnabled(true);
  Edit("B")->SetVisible(false);
  Tab();
  EXPECT_EQ(Focused(), QStringLiteral("C"));
  for (const char* n : {"A", "B", "C"}) EXPECT_EQ(Edit(n)->Text(), QString()) << n;  // no Tab in the texts
}

TEST_F(ScriptFormTab, ALoneEditKeepsTheFocus) {
  Make({"Only"});
  Edit("Only")->SetFocus();
  Tab();
  EXPECT_EQ(Focused(), QStringLiteral("Only"));
  Tab(true);
  EXPECT_EQ(Focused(), QStringLiteral("Only"));
}
