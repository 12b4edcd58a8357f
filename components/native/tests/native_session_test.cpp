// The wrappers as a project meets them: one WyxPascal unit, run in-process by the runtime's
// session manager, makes every wrapper through its creation method on the project's form.
// Each is owned by the form, parented (or not, for the non-visual ones), named, and reported
// to the session, which frees what the run made when it closes.
#include "platform/os/mainqueue.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/form.h"
#include "runtime/core/engine_script_runtime.h"
#include "runtime/core/session_manager.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// One row of the table drives three things: a line of generated script, the log line expected from
// it, and the lookup on the form afterwards.
struct TCreation {
  // The quoted 'W' is a placeholder that becomes the row's own name before the script is built.
  const char* Call;       // on the form "F", with the name 'W'
  const char* ClassName;  // the class it makes
  // When false, the script must report a dash in place of the parent's name, though the owner is
  // still the form.
  bool Parented;          // parented to the form
};

// A row's index becomes its component's name, so rows can be added anywhere without touching the
// test. Some classes appear twice because two creation methods make them, such as AddNewLabel and
// AddNewNativeLabel.
const TCreation kCreations[] = {
    {"AddNewLayout(F, 'W')", "TQvLayout", true},
    {"AddNewMediaPlayer(F, 'W')", "TQvMediaPlayer", false},
    {"AddNewMenuFrame(F, 'W')", "TQvMenuFrame", true},
    {"AddNewRadioGroup(F, 'W', 'T')", "TQvRadioGroup", true},
    {"AddNewHTMLText(F, 'W', 'T')", "TQvHTMLText", true},
    {"AddNewSyntaxMemo(F, 'W')", "TQvSyntaxMemo", true},
    {"AddNewQRCodeGenerator(F, 'W', 'T')", "TQvQRCodeGenerator", true},
    {"AddNewChart(F, 'W', 'T')", "TQvChart", true},
    {"AddNewGIFImage(F, 'W')", "TqvGIFImage", true},
    {"AddNewAnimatedImage(F, 'W')", "TQvAnimatedImage", true},
    {"AddNewVertScrollBox(F, 'W')", "TQvVertScrollBox", true},
    {"AddNewComboBox(F, 'W')", "TqvComboBox", true},
    {"AddNewSwitch(F, 'W')", "TqvSwitch", true},
    {"AddNewCheckBox(F, 'W', 'T')", "TQvCheckBox", true},
    {"AddNewRadioButton(F, 'W', 'T')", "TQvRadioButton", true},
    {"AddNewExpander(F, 'W', 'T')", "TQvExpander", true},
    {"AddNewNumberBox(F, 'W')", "TQvNumberBox", true},
    {"AddNewSearchBox(F, 'W', 'T')", "TSearchBox", true},
    {"AddNewRectangle(F, 'W')", "TqvRectangle", true},
    {"AddNewCircle(F, 'W')", "TQvCircle", true},
    {"AddNewImage(F, 'W')", "TQvImage", true},
    {"AddNewDateEdit(F, 'W')", "TQvDateEdit", true},
    {"AddNewMemo(F, 'W', 'T')", "TQvMemo", true},
    {"AddNewTimer(F, 'W', 250)", "TQvTimer", false},
    {"AddNewSensorsMotion(F, 'W')", "TQvMotionSensor", false},
    {"AddNewScaledLayout(F, 'W')", "TQvScaledLayout", true},
    {"AddNewFramedScrollBox(F, 'W')", "TQvFramedScrollBox", true},
    {"AddNewLabel(F, 'W', 'T')", "TqvLabel", true},
    {"AddNewEdit(F, 'W', 'T')", "TqvEdit", true},
    {"AddNewPanel(F, 'W')", "TQvPanel", true},
    {"AddNewButton(F, 'W', 'T')", "TqvButton", true},
    {"AddNewListView(F, 'W')", "TqvListView", true},
    {"AddNewStringGrid(F, 'W')", "TqvStringGrid", true},
    {"AddNewGridLayout(F, 'W')", "TQVGridLayout", true},
    {"AddNewFlowLayout(F, 'W')", "TQvFlowLayout", true},
    {"AddNewHorzScrollBox(F, 'W')", "TQvHorzScrollBox", true},
    {"AddNewPageControl(F, 'W')", "TQvPageControl", true},
    {"AddNewBitmapListAnimation(F, 'W')", "TQvBitMapListAnimation", true},
    {"AddNewNativeLabel(F, 'W', 'T')", "TqvLabel", true},
    {"AddNewNativeEdit(F, 'W', 'T')", "TqvEdit", true},
    {"AddNewNativePanel(F, 'W')", "TQvPanel", true},
    {"AddNewNativeButton(F, 'W', 'T')", "TqvButton", true},
    {"AddNewNativeListView(F, 'W')", "TqvListView", true},
    {"NewControl('W')", "TqvControl", false},
};

// Builds one script from the table, runs it, then compares the result three ways: the log the
// script wrote, the components found on the live form, and the session's object count. Closing
// comes last because it frees what the other checks look at.
TEST(NativeSession, AProjectUnitMakesEveryWrapperOnItsForm) {
  QString body;
  for (size_t i = 0; i < std::size(kCreations); ++i) {
    QString call = QLatin1String(kCreations[i].Call);
    // Row 23 turns into Report(F.AddNewTimer(F, 'W23', 250)). The quotes are part of the search
    // text, so only the name argument is replaced, and unique names keep the components from
    // clashing on their shared owner.
    call.replace(QStringLiteral("'W'"), QStringLiteral("'W%1'").arg(i));
    body += QStringLiteral("  Report(F.%1);\r\n").arg(call);
  }
  TQvProject project;
  // Each unit is a name, its source and its form text, which is empty for Main. Report tests for
  // TFmxObject before the cast, since the timer, the media player and their like have no Parent to
  // ask for. It reads Owner.Name without a test, so each creation method must set an owner,
  // NewControl included, although that one is not passed the form.
  project.Units = {
      {"Main",
       "var F: TForm1;\r\n"
       "procedure Report(C: TComponent);\r\n"
       "var P: String;\r\n"
       "begin\r\n"
       "  P := '-';\r\n"
       "  if (C is TFmxObject) and (TFmxObject(C).Parent <> nil) then P := TFmxObject(C).Parent.Name;\r\n"
       "  QuorvelLog(C.ClassName + '|' + C.Owner.Name + '|' + P + '|' + C.Name);\r\n"
       "end;\r\n"
       "begin\r\n"
       "  F := Form1;\r\n" +
           body + "end.",
       ""},
      {"Form1", "//{$FORM TForm1, Form1.dfm}\r\nbegin\r\nend.", "object Form1: TForm1\r\n  Caption = 'One'\r\nend\r\n"}};

  TQvSessionManager manager;
  QStringList log;
  QString error;
  // Compiling and running share one handler, so a failure in either ends up as the message the
  // next assertion prints.
  try {
    manager.LoadAndCompile(project, [&log](const QString& m) { log << m; }, "U1", "User", 2);
    manager.RunEntry();
  } catch (const Exception& e) {
    error = e.Message();
  }
  ASSERT_EQ(error, QString());

  // Row 1, the media player, gives "[Script] TQvMediaPlayer|Form1|-|W1". The first arg call fills
  // %1 and %2 together, and the second then fills %3.
  QStringList expected;
  for (size_t i = 0; i < std::size(kCreations); ++i)
    expected << QStringLiteral("[Script] %1|Form1|%2|W%3")
                    .arg(QLatin1String(kCreations[i].ClassName), kCreations[i].Parented ? QStringLiteral("Form1") : QStringLiteral("-"))
                    .arg(i);
  // Other log lines are filtered out, and comparing whole lists also checks the order and that no
  // row reported twice.
  EXPECT_EQ(log.filter(QStringLiteral("[Script]")), expected);

  auto* runtime = dynamic_cast<TQvEngineScriptRuntime*>(manager.Session()->Runtime().get());
  ASSERT_NE(runtime, nullptr);
  // The instance the script worked on, fetched from the runtime, so the checks below see the real
  // components and not just what the script said of them.
  auto* form = dynamic_cast<TForm*>(runtime->FormUnitInstanceOf(QStringLiteral("Form1")));
  ASSERT_NE(form, nullptr);
  for (size_t i = 0; i < std::size(kCreations); ++i) {
    TComponent* c = form->FindComponent(QStringLiteral("W%1").arg(i));
    ASSERT_NE(c, nullptr) << kCreations[i].Call;
    EXPECT_EQ(c->ClassName(), QLatin1String(kCreations[i].ClassName));
  }
  // Each was reported to the session once (besides the runtime's "Self").
  EXPECT_EQ(manager.CurrentObjectCount(), 1 + int(std::size(kCreations)));

  // The runtime, form and component pointers taken above must not be used from here on.
  manager.CloseSession();
  // Gives work queued for the main thread its turn without waiting, so that the check below sees
  // the state after it.
  MainQueue::CheckSynchronize(0);
  EXPECT_TRUE(manager.IsCleanAfterClose());
}

}  // namespace
