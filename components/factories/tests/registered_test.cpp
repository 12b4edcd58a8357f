// The creation methods through the whole script API registration, as a project's script
// reaches them: a Pro button with and without its caption, the button reused by name and
// found again, and the naming component and the label that cannot take a button's name.
#include "scriptapi/tests/script_api_test_support.h"

#include "engine/values/object_ref.h"
#include "engine/values/reflected_objects.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace {

// The form is reset in TearDown while S is still alive, and S is declared first so that it is also
// destroyed last. The scripter holds the form's raw pointer under the name F, so it must outlive
// every script that uses it, not the form.
class Registered : public ::testing::Test {
protected:
  void SetUp() override {
    Form = std::make_unique<TForm>(nullptr);
    S.Scripter().AddObject(QStringLiteral("F"), Form.get(), wsHostClassOf(TForm::StaticClass()));
  }
  void TearDown() override { Form.reset(); }

  // `vars` goes before `begin`, so it has to be a complete declaration section ending in a line
  // break. `body` becomes the main block, and its last statement needs no semicolon.
  TScriptRun Run(const QString& body, const QString& vars = QString()) {
    return S.Run(vars + QStringLiteral("begin\n") + body + QStringLiteral("\nend."));
  }

  TRegisteredScripter S;
  std::unique_ptr<TForm> Form;
};

TEST_F(Registered, ProButtonWithOrWithoutItsCaption) {
  const TScriptRun run = Run(
      "B := F.AddNewProButton(F, 'B1', 'Go');\nQuorvelLog(B.Text);\nB := F.AddNewProButton(F, 'B2');\n"
      "QuorvelLog('[' + B.Text + ']' + B.ClassName);",
      "var B: TQvProButton;\n");
  ASSERT_TRUE(run.Error.isEmpty()) << run.Error.toStdString();
  EXPECT_EQ(run.Log, QStringList({"Go", "[]TQvProButton"}));
}

TEST_F(Registered, ButtonsAreReusedByNameAndOtherClassesCannotTakeTheName) {
  // The second AddNewButton finds B1, keeps the object and gives it the new caption, so the lookup
  // logs "Second". The label call then fails because B1 is a button. Lines logged before the error
  // stay in the log, which is why it is read although the run failed.
  const TScriptRun run = Run(
      "F.AddNewButton(F, 'B1', 'First');\nF.AddNewButton(F, 'B1', 'Second');\n"
      "QuorvelLog(TButton(F.qvFindComponent('B1')).Text);\nF.AddNewLabel(F, 'B1', 'x');");
  EXPECT_EQ(run.Log.value(0), "Second");
  EXPECT_FALSE(run.Error.isEmpty());
  EXPECT_THAT(run.Error.toStdString(), HasSubstr("B1"));
  // Counting over the whole form shows that the reuse left one button and not two.
  int buttons = 0;
  for (int i = 0; i < Form->ComponentCount(); ++i) buttons += dynamic_cast<TButton*>(Form->Components(i)) ? 1 : 0;
  EXPECT_EQ(buttons, 1);
}

TEST_F(Registered, NamingComponentGivesItsClassNameOnceItsClassIsThere) {
  const TScriptRun run = Run("QuorvelLog(F.NewControl('N1').GetClassName);");
  // Whether TqvControl is registered depends on what is linked into the test program, so both
  // outcomes are accepted here.
  if (GetClass(QStringLiteral("TqvControl"))) {
    EXPECT_EQ(run.Log, QStringList({"TqvControl"})) << run.Error.toStdString();
  } else {
    EXPECT_THAT(run.Error.toStdString(), HasSubstr("NewControl: TqvControl is not available yet"));
    // The refused call must not leave a half-made component on the form.
    EXPECT_EQ(Form->ComponentCount(), 0);
  }
}

TEST_F(Registered, VerticalScrollBoxInLowerCaseIsTheSameClass) {
  const TScriptRun run = Run("V := F.AddNewVertScrollBox(F, 'V1');\nQuorvelLog(V.ClassName);", "var V: tqvvertscrollbox;\n");
  ASSERT_TRUE(run.Error.isEmpty()) << run.Error.toStdString();
  EXPECT_EQ(run.Log, QStringList({"TQvVertScrollBox"}));
}

} // namespace
