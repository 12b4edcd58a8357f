// The core form API as scripts see it: the registration's order and counts, "TForm.Create"
// from a WyxPascal unit, the chrome read back, and the handler declarations' argument counts.
#include "engine/scripter/tests/scripter_test_support.h"
#include "components/forms/paint_box.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/variant.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"
#include "platform/ui/shapes.h"
#include "platform/ui/desktop.h"
#include "scriptapi/forms/form_members.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/forms/form_registration.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "engine/registry/classes.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Runs small scripts against the registered core form API and checks the outcome from both sides:
// the value the script returns, and the C++ forms left on the navigation stack. The stack outlives
// a single test, so it is cleared before registration and again at the end. A form that a script
// shows and does not close stays on it, where the test inspects it and TearDown frees it. The
// registration log is filled during SetUp, before any script runs.
struct FormApi : ::testing::Test {
  scriptertest::Pascal s;
  TQvRegistrationLog log;
  void SetUp() override {
    TQvFormNavigation::ClearForTesting();
    TQvCoreFormApi::RegisterCoreFormApi(s, &log);
  }
  void TearDown() override {
    for (TForm* f : TQvFormNavigation::Stack()) TObject::Free(f);
    // Runs the work still queued for the main thread while the bridge hooks are in place; they are
    // reset only afterwards.
    MainQueue::CheckSynchronize(0);
    QvResetBridgeHooks();
    TQvFormNavigation::ClearForTesting();
  }
};
}  // namespace

TEST_F(FormApi, RegistersSixteenEntries136MethodsAnd74PropertiesInOrder) {
  EXPECT_EQ(log.Count("class"), 16);
  EXPECT_EQ(log.Count("method"), 136);
  EXPECT_EQ(log.Count("property"), 74);
  QStringList classes;
  for (const QString& i : log.Items)
    if (i.startsWith(QLatin1String("class "))) classes << i.mid(6);
  EXPECT_EQ(classes, (QStringList{"TButton", "TKitWaitingIndicator", "TFmxObject", "TControl", "TForm", "TScriptForm",
                                  "TBaseForm", "TFrmQuorvelBasisForm", "TFrmQuorvelBasisGuide", "TqvForm",
                                  "TqvGuideForm", "TqvGameForm", "TqvStyleForm", "TqvDrawForm", "TqvSyntaxForm",
                                  "TqvPythonForm"}));
  // Fixed positions near the start and at the end catch an entry that moved even when the totals
  // above still match.
  EXPECT_EQ(log.Items.value(4), QStringLiteral("method TControl.Click"));
  EXPECT_EQ(log.Items.value(6), QStringLiteral("method TForm.Create"));
  EXPECT_EQ(log.Items.last(), QStringLiteral("method TForm.AddGameAssetFromUrl"));
  EXPECT_EQ(log.Items.value(log.Items.size() - 2), QStringLiteral("property TForm.SoundIsActive"));
  EXPECT_EQ(TQvCoreFormApi::HandlerParameterText(0), QString());
  // Handler parameters are numbered from A1, typed Variant and separated by semicolons; a count of
  // zero gives no text.
  EXPECT_EQ(TQvCoreFormApi::HandlerParameterText(2), QStringLiteral("A1:Variant; A2:Variant"));
}

TEST_F(FormApi, AScriptCreatesCaptionsAndShowsAForm) {
  const Variant r = s.Run(
      "var F: TForm;\n"
      "begin\n"
      "  F := TForm.Create(nil);\n"
      "  F.Caption := 'Demo';\n"
      "  F.Show;\n"
      "  F.Run;\n"
      "  F.ActivateFormScripts;\n"
      "  F.StartProcessMessages(10);\n"
      "  F.StopProcessMessages;\n"
      "  F.ClassAndDefs(nil);\n"
      "  Result := F.Width * 10000 + F.Height;\n"
      "end.");
  // Width and height travel in one integer, 707 * 10000 + 760 = 7070760, which stays unambiguous
  // while the height is below 10000.
  EXPECT_EQ(VarToInt(r), 707 * 10000 + 760);
  // Stops the test here if the stack is empty, since first() needs an element.
  ASSERT_EQ(TQvFormNavigation::Stack().size(), 1);
  TForm* f = TQvFormNavigation::Stack().first();
  EXPECT_EQ(f->Caption(), QStringLiteral("Demo"));
  EXPECT_NEAR(f->Left(), 286, 1);
  EXPECT_NEAR(f->Top(), 132, 1);
  // Setting the caption from the script must also reach the title label inside the form.
  EXPECT_EQ(dynamic_cast<TText*>(f->FindComponent(QStringLiteral("LblFormTitle")))->Text(), QStringLiteral("Demo"));
  EXPECT_TRUE(f->Visible());
}

TEST_F(FormApi, TheBuiltInClassesCreateTheirOwnForms) {
  const Variant r = s.Run(
      "var F: TqvStyleForm;\n"
      "begin\n"
      "  F := TqvStyleForm.Create(nil);\n"
      "  F.qvShow;\n"
      "  Result := F.Width;\n"
      "end.");
  EXPECT_EQ(VarToInt(r), 707);  // "Create" gives every form the 707 x 760 shell
  ASSERT_EQ(TQvFormNavigation::Stack().size(), 1);
  // The object behind the script variable has the requested class, not the plain TForm.
  EXPECT_EQ(TQvFormNavigation::Stack().first()->ClassName(), QStringLiteral("TqvStyleForm"));
}

TEST_F(FormApi, TheNamedChromeReadsBackThroughTheForm) {
  // Each call builds a new form, evaluates one expression on it and closes it, so no state passes
  // between the checks. The result is taken before Close because the form cannot be used after it.
  const auto run = [&](const char* expr) {
    return s.Run(QStringLiteral("var F: TForm;\nbegin\n  F := TForm.Create(nil);\n  Result := %1;\n  F.Close;\nend.")
                     .arg(QLatin1String(expr)));
  };
  EXPECT_EQ(VarToStr(run("F.BtnGoBack.Hint")), QStringLiteral("Geri"));
  EXPECT_EQ(VarToInt(run("F.BtnGoBack.Width")), 52);
  EXPECT_EQ(VarToInt(run("F.qvWidth")), 707);
  EXPECT_EQ(VarToBool(run("F.BtnFormMenu.Visible")), false);
  EXPECT_EQ(VarToBool(run("F.qvTopBarVolume")), true);
  EXPECT_EQ(VarToBool(run("F.FormWaiting.Visible")), false);
}

TEST_F(FormApi, AHandlerDeclarationRefusesTooManyArguments) {
  // The call with one argument matches the declaration; the one with two exceeds it, and the error
  // must name the method and the expected count.
  EXPECT_EQ(scriptertest::Thrown([&] {
              s.Run("var F: TFrmQuorvelBasisForm;\nbegin\n  F := TFrmQuorvelBasisForm.Create(nil);\n"
                    "  F.FormActivate(nil);\n  F.FormActivate(nil, nil);\nend.");
            }).find("Too many parameters for method 'FormActivate'. Expected 1 parameters") != std::string::npos,
            true);
}

TEST_F(FormApi, TouchGesturesAddUpPerFormAndControl) {
  const Variant r = s.Run(
      "var F: TForm;\nvar B: TButton;\n"
      "begin\n"
      "  F := TForm.Create(nil);\n  F.Show;\n  B := TButton.Create(F);\n  B.Name := 'B';\n"
      "  F.qvSetTouchIG(1, nil);\n  F.qvSetTouchIG(9, nil);\n  F.qvSetTouchIG(-1, nil);\n  F.qvSetTouchIG(1, nil);\n"
      "  F.qvSetTouchIG(3, B);\n  F.qvSetTouchIG(7, B);\n"
      "  Result := F.qvTouch <> nil;\n"
      "end.");
  EXPECT_TRUE(VarToBool(r));
  ASSERT_EQ(TQvFormNavigation::Stack().size(), 1);
  TForm* form = TQvFormNavigation::Stack().first();
  TTouchManager* touch = TQvFormMembers::TouchManager(form, false);
  ASSERT_TRUE(touch);
  // Passing nil as the control addresses the form itself. Gesture 1 sets bit 1, giving 0x2; 9 and
  // -1 add no bit, and repeating 1 changes nothing.
  EXPECT_EQ(touch->InteractiveGestures(), 0x2u);
  TTouchManager* button = TQvFormMembers::TouchManager(form->FindComponent(QStringLiteral("B")), false);
  ASSERT_TRUE(button);
  // The button keeps its own set: gestures 3 and 7 give 0x08 + 0x80 = 0x88, with nothing from the
  // form's mask mixed in.
  EXPECT_EQ(button->InteractiveGestures(), 0x88u);
  // The touch object is a live object but of the wrong class for the control parameter, so the
  // call must raise a cast error.
  EXPECT_EQ(scriptertest::Thrown([&] {
              s.Run("var F: TForm;\nbegin\n  F := TForm.Create(nil);\n  F.Show;\n  F.qvSetTouchIG(1, F.qvTouch);\nend.");
            }).find("Invalid class typecast") != std::string::npos,
            true);
}

TEST_F(FormApi, AClosedFormIsADeadObjectToTheScriptNotACrash) {
  s.Run(
      "var F: TForm;\n"
      "procedure UseIt;\nbegin\n  F.Caption := 'again';\nend;\n"
      "begin\n  F := TForm.Create(nil);\n  F.Show;\n  F.Close;\nend.");
  MainQueue::CheckSynchronize(0);  // the free waited for the running code
  EXPECT_TRUE(TQvFormNavigation::Stack().isEmpty());
  // The script variable F still refers to the closed form. Running UseIt on the same machine
  // reaches that stale reference, which must surface as an error that can be caught.
  const std::string error = scriptertest::Thrown([&] { s.Main()->VirtualMachine()->ExecuteSubroutine("UseIt"); });
  EXPECT_NE(error.find("is not a live object"), std::string::npos) << error;
}

TEST_F(FormApi, AScriptDrawsOnTheDrawFormAndSavesAPng) {
  // The folder and the picture in it are deleted when dir goes out of scope, so the image has to
  // be loaded within this test.
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("out.png"));
  // The component library's registration step makes the paint box's members known.
  s.DefineClassByRTTI(TqvPaintBox::StaticClass());
  // The order matters: the fill comes first so that the text lands on top of it, and saving comes
  // last so that the file holds both.
  s.Run(QStringLiteral("var F: TqvDrawForm;\n"
                       "begin\n"
                       "  F := TqvDrawForm.Create(nil);\n"
                       "  F.DrawApp(True);\n"
                       "  F.Show;\n"
                       "  F.PaintBox.FillColor(4278233600);\n"
                       "  F.PaintBox.StampText(100, 100, nil, 'Hi');\n"
                       "  F.PaintBox.SaveToFile('%1');\n"
                       "end.")
            .arg(png));
  QImage img(png);
  // QImage is null when the file is missing or cannot be decoded, so this also proves that the
  // save produced a readable picture.
  ASSERT_FALSE(img.isNull());
  // The fill value 4278233600 is 0xFF00AA00, an opaque green. The corner pixel lies away from the
  // text stamped at 100, 100, so it shows the fill alone.
  EXPECT_EQ(img.pixel(0, 0), 0xFF00AA00u);
}
