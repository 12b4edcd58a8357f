// What a project's script does with the wrapped controls beyond one run: event properties
// assigned by routine name that the platform raises later, the list view's standard text
// objects, and drawing through a canvas forwarder on a form.
#include "scriptapi/tests/script_api_test_support.h"

#include "components/native/native_canvas.h"
#include "components/native/native_controls.h"
#include "components/native/native_listview.h"
#include "engine/values/reflected_objects.h"
#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/lists.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

const char* const kYes = "function Yes(B: Boolean): String;\nbegin\n  if B then Result := 'True' else Result := 'False';\nend;\n";

class WrappedScriptsLive : public ::testing::Test {
protected:
  void SetUp() override {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetName(QStringLiteral("F1"));
    Form->SetBounds(0, 0, 300, 200);
    Scripter.Scripter().AddObject(QStringLiteral("F"), Form.get(), wsHostClassOf(TForm::StaticClass()));
  }
  void TearDown() override { Form.reset(); }

  TScriptRun Run(const QString& body, const QString& decls = QString()) {
    return Scripter.Run(decls + QLatin1String(kYes) + QStringLiteral("begin\n") + body + QStringLiteral("\nend."));
  }

  // The scripter outlives the form's events (declared first, freed last).
  TRegisteredScripter Scripter;
  std::unique_ptr<TForm> Form;
};

// A sensor's events assigned by name: the choosing routine's ChosenIndex is the choice, the
// state routine gets the sensor.
TEST_F(WrappedScriptsLive, SensorEventsAssignedByRoutineName) {
  const TScriptRun run = Run(
      "S := TQvMotionSensor(F.AddNewSensorsMotion(F, 'S1'));\n"
      "S.OnSensorChoosing := 'Choose';\n"
      "S.OnStateChanged := 'Changed';",
      "var S: TQvMotionSensor;\n"
      "procedure Choose(Sender: TObject; SensorCount: Integer; var ChosenIndex: Integer);\n"
      "begin\n"
      "  QuorvelLog(TComponent(Sender).Name + ' of ' + IntToStr(SensorCount) + ' at ' + IntToStr(ChosenIndex));\n"
      "  ChosenIndex := SensorCount - 1;\n"
      "end;\n"
      "procedure Changed(Sender: TObject);\n"
      "begin\n"
      "  QuorvelLog('changed ' + TComponent(Sender).Name);\n"
      "end;\n");
  ASSERT_TRUE(run.Error.isEmpty()) << run.Error.toStdString();
  auto* sensor = dynamic_cast<TCustomSensor*>(Form->FindComponent(QStringLiteral("S1")));
  ASSERT_NE(sensor, nullptr);
  qint32 chosen = -1;
  EXPECT_EQ(ScriptLogOf([&] { chosen = sensor->ChooseSensorForTest(3); }), QStringList({"S1 of 3 at 0"}));
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(ScriptLogOf([&] { sensor->StateChangedForTest(); }), QStringList({"changed S1"}));
}

// "qvGetItem": 0 the text object, 1 the detail object, anything else nil; what the script
// sets stays on the list's object.
TEST_F(WrappedScriptsLive, ListViewGetItemGivesTextDetailOrNil) {
  const TScriptRun run = Run(
      "L := TqvListView(F.AddNewListView(F, 'L1'));\n"
      "T := L.qvGetItem(0);\n"
      "QuorvelLog(T.ClassName + ' ' + T.Name + ' ' + TTextObjectAppearance(L.qvGetItem(1)).Name);\n"
      "QuorvelLog(Yes(L.qvGetItem(2) = nil) + ' ' + Yes(L.qvGetItem(-1) = nil) + ' ' + Yes(L.qvGetItem(0) = T));\n"
      "T.TextColor := 4294901760;\n"  // opaque red
      "T.WordWrap := True;",
      "var L: TqvListView; T: TTextObjectAppearance;\n");
  ASSERT_TRUE(run.Error.isEmpty()) << run.Error.toStdString();
  EXPECT_EQ(run.Log, QStringList({"TTextObjectAppearance Text Detail", "True True True"}));
  auto* list = dynamic_cast<TqvListView*>(Form->FindComponent(QStringLiteral("L1")));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->TextObject()->TextColor(), 0xFFFF0000u);
  EXPECT_TRUE(list->TextObject()->WordWrap());
}

// A canvas given a button draws on the form's scene layer, in form coordinates: the line
// crosses the button and the bare form, and leaves the rest of the button as it was.
TEST_F(WrappedScriptsLive, CanvasOfAButtonDrawsOnTheFormsScene) {
  Form->Show();
  const TScriptRun run = Run(
      "B := TqvButton(F.AddNewButton(F, 'B1', 'Press'));\n"
      "B.Align := 0;\n"
      "B.SetBounds(100, 100, 80, 30);\n"
      // Points come as records from the host; a script changes its copy's fields.
      "Sb := TQvVertScrollBox(F.AddNewVertScrollBox(F, 'Sb'));\n"
      "Sb.Visible := False;\n"
      "P1 := Sb.ViewportPosition; P1.X := 0; P1.Y := 103;\n"
      "P2 := Sb.ViewportPosition; P2.X := 300; P2.Y := 103;\n"
      "Cv := TqvCanvas(F.NewCanvas);\n"
      "Cv.AssignControl(B);\n"
      "QuorvelLog(Yes(Cv.Canvas <> nil) + ' ' + Cv.MyControl.Name);\n"
      "Cv.BeginScene;\n"
      "Cv.Canvas.Stroke.Color := $7FFF0000;\n"  // half-transparent red
      "Cv.Canvas.Stroke.Thickness := 4;\n"
      "Cv.DrawLine(P1, P2, 1);\n"
      "Cv.EndScene;\n"
      "Cv.Free;",
      "var B: TqvButton; Sb: TQvVertScrollBox; Cv: TqvCanvas; P1, P2: TPointF;\n");
  ASSERT_TRUE(run.Error.isEmpty()) << run.Error.toStdString();
  EXPECT_EQ(run.Log, QStringList({"True B1"}));
  ASSERT_NE(TQvSceneLayer::Of(Form.get(), false), nullptr);
  auto* button = dynamic_cast<TControl*>(Form->FindComponent(QStringLiteral("B1")));
  ASSERT_NE(button, nullptr);
  const QImage shot = Form->MakeScreenshot().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(shot.pixel(20, 103), 0x7FFF0000u);  // the bare form: the line's own colour
  EXPECT_EQ(shot.pixel(250, 103), 0x7FFF0000u);
  // Over the button: its face shows through the red.
  const QRgb over = shot.pixel(105, 103);
  const QRgb face = shot.pixel(105, 112);
  EXPECT_EQ(qAlpha(over), 255);
  EXPECT_GT(qRed(over), qGreen(over) + 100) << std::hex << over;
  EXPECT_EQ(qRed(face), qGreen(face)) << std::hex << face;  // below the line, the grey face
  // The button itself was not drawn on.
  const QImage own = button->MakeScreenshot().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qRed(own.pixel(5, 3)), qGreen(own.pixel(5, 3))) << std::hex << own.pixel(5, 3);
}

}  // namespace
