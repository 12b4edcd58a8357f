// What a project's script does with the wrapped controls beyond one run: event properties
// assigned by routine name that the platform raises later, the list view's standard text
// objects, and drawing through a canvas forwarder on a form.
#include "scriptapi/tests/script_api_test_support.h"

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
  // What the script logs while `raise` runs (routines called by events after the run).
  template <class F>
  QStringList LogOf(F raise) {
    QStringList log;
    const int installer = 0;
    GScriptLogHook.Install(&installer, [&log](const QString& m) { log << m; });
    raise();
    GScriptLogHook.Clear(&installer);
    return log;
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
  EXPECT_EQ(LogOf([&] { chosen = sensor->ChooseSensorForTest(3); }), QStringList({"S1 of 3 at 0"}));
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(LogOf([&] { sensor->StateChangedForTest(); }), QStringList({"changed S1"}));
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

}  // namespace
