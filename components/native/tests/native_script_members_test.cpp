// Members of the platform's controls as scripts see them through the whole registration: the
// presentation name and its choosing event (assigned by routine name, or bound from form
// text, its var parameter written back), and a control's screenshot as a bitmap the script
// owns and frees.
#include "scriptapi/tests/script_api_test_support.h"

#include "components/native/native_controls.h"
#include "engine/forms/script_form.h"
#include "engine/values/reflected_objects.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/bitmap.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class NativeScriptMembers : public ::testing::Test {
protected:
  void SetUp() override {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetName(QStringLiteral("F1"));
    Form->SetBounds(0, 0, 300, 200);
    Scripter.Scripter().AddObject(QStringLiteral("F"), Form.get(), wsHostClassOf(TForm::StaticClass()));
  }
  void TearDown() override { Form.reset(); }


  // The scripter outlives the form's events (declared first, freed last).
  TRegisteredScripter Scripter;
  std::unique_ptr<TForm> Form;
};

const char* const kChoose =
    "procedure Choose(Sender: TObject; var PresenterName: string);\n"
    "begin\n"
    "  QuorvelLog(TComponent(Sender).Name + ' asks ' + PresenterName);\n"
    "  PresenterName := 'Custom-' + PresenterName;\n"
    "end;\n";

// The wrappers answer the standard presentation; a script's handler sees the name defined so
// far and its answer is the name, in scripts and in C++ alike.
TEST_F(NativeScriptMembers, PresentationNameChosenByAWyxPascalRoutine) {
  const TScriptRun run = Scripter.Run(QStringLiteral(
      "var Sw: TqvSwitch; G: TqvStringGrid; B: TButton;\n%1"
      "begin\n"
      "  Sw := TqvSwitch(F.AddNewSwitch(F, 'Sw1'));\n"
      "  G := TqvStringGrid(F.AddNewStringGrid(F, 'G1'));\n"
      "  QuorvelLog(Sw.PresentationName + ' ' + G.PresentationName);\n"
      "  G.ControlType := 1;\n"
      "  Sw.ControlType := 1;\n"
      "  QuorvelLog(G.PresentationName + ' ' + Sw.PresentationName);\n"
      "  G.ControlType := 0;\n"
      "  G.OnPresentationNameChoosing := 'Choose';\n"
      "  Sw.OnPresentationNameChoosing := 'Choose';\n"
      "  QuorvelLog(G.PresentationName);\n"
      "  QuorvelLog(Sw.PresentationName);\n"
      "  B := TButton.Create(F);\n"
      "  B.Name := 'B1';\n"
      "  B.OnPresentationNameChoosing := 'Choose';\n"
      "  QuorvelLog(B.PresentationName);\n"
      "end.").arg(QLatin1String(kChoose)));
  ASSERT_EQ(run.Error, QString());
  EXPECT_EQ(run.Log, QStringList({"Switch-style Grid-style", "Grid-native Switch-style", "G1 asks Grid-style", "Custom-Grid-style",
                                  "Sw1 asks Switch-style", "Custom-Switch-style", "B1 asks Button-style",
                                  "Custom-Button-style"}));
  // The binding stays: the C++ side asks through the same handler.
  auto* grid = dynamic_cast<TqvStringGrid*>(Form->FindComponent(QStringLiteral("G1")));
  ASSERT_NE(grid, nullptr);
  QString name;
  EXPECT_EQ(ScriptLogOf([&] { name = grid->PresentationName(); }), QStringList({"G1 asks Grid-style"}));
  EXPECT_EQ(name, QStringLiteral("Custom-Grid-style"));
  // Unassigned again, each wrapper answers its own name.
  const TScriptRun unset = Scripter.Run(QStringLiteral(
      "var G: TqvStringGrid; Sw: TqvSwitch;\nbegin\n  G := TqvStringGrid(F.FindComponent('G1'));\n"
      "  Sw := TqvSwitch(F.FindComponent('Sw1'));\n"
      "  G.OnPresentationNameChoosing := '';\n  Sw.OnPresentationNameChoosing := '';\n"
      "  QuorvelLog(G.PresentationName + ' ' + Sw.PresentationName);\nend."));
  EXPECT_EQ(unset.Error, QString());
  EXPECT_EQ(unset.Log, QStringList({"Grid-style Switch-style"}));
}

// Bound from a script form's text: the form unit's routine answers.
TEST(NativeScriptMembersFormText, ChoosingEventBoundFromFormText) {
  TRegisteredScripter s;
  s.Scripter().SetLoadFormEvents(true);
  TwsScript* unit = s.Scripter().AddScript(QStringLiteral(
      "//{$FORM TMainForm, Main.dfm}\n"
      "procedure Sw1Choose(Sender: TObject; var PresenterName: string);\nbegin\n"
      "  PresenterName := 'FromForm-' + TComponent(Sender).Name;\nend;\n"
      "begin\nend."));
  unit->SetUnitName(QStringLiteral("FormUnit"));
  unit->SetDesignFormResource(QStringLiteral(
      "object Form1: TScriptForm\n"
      "  object Sw1: TqvSwitch\n"
      "    OnPresentationNameChoosing = Sw1Choose\n"
      "  end\n"
      "end\n"));
  const TScriptRun run = s.Run(QStringLiteral(
      "uses FormUnit;\nvar f: TMainForm;\nbegin\n  f := TMainForm.Create(nil);\n"
      "  QuorvelLog(TqvSwitch(f.FindComponent('Sw1')).PresentationName);\n  f.Free;\nend."));
  EXPECT_EQ(run.Error, QString());
  EXPECT_EQ(run.Log, QStringList({"FromForm-Sw1"}));
}

// MakeScreenshot gives scripts a new bitmap of the control's grab, which the script frees.
TEST_F(NativeScriptMembers, MakeScreenshotGivesAnOwnedBitmap) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("shot.png"));
  Form->Show();
  const TScriptRun run = Scripter.Run(QStringLiteral(
      "var R: TqvRectangle; B: TBitmap;\n"
      "begin\n"
      "  R := TqvRectangle(F.AddNewRectangle(F, 'R1'));\n"
      "  R.Align := 0;\n"
      "  R.SetBounds(10, 10, 40, 30);\n"
      "  R.Fill.Color := $FF00FF00;\n"
      "  R.Stroke.Color := $FFFF0000;\n"
      "  R.Thickness := 2;\n"
      "  B := R.MakeScreenshot;\n"
      "  QuorvelLog(IntToStr(B.Width) + 'x' + IntToStr(B.Height));\n"
      "  B.SaveToFile('%1');\n"
      "  B.Free;\n"
      "end.").arg(file));
  ASSERT_EQ(run.Error, QString());
  EXPECT_EQ(run.Log, QStringList({"40x30"}));
  const QImage saved = QImage(file).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(saved.size(), QSize(40, 30));
  EXPECT_EQ(saved.pixel(20, 15), 0xFF00FF00u);  // the fill
  EXPECT_EQ(saved.pixel(0, 15), 0xFFFF0000u);   // the stroke
}

}  // namespace
