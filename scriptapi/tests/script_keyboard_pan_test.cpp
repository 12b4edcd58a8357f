// "KeyboardPan" switched on by a unit on the whole registration: a keyboard raised over the
// focused edit moves its container up before the unit's keyboard routine runs, and hiding the
// keyboard puts it back.
#include "scriptapi/tests/script_api_test_support.h"

#include "platform/os/mainqueue.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/forms/keyboard_pan.h"

TEST(ScriptKeyboardPan, TheUnitsSwitchMovesTheFocusedEditAboveTheKeyboard) {
  TQvFormNavigation::ClearForTesting();
  TRegisteredScripter s;
  const TScriptRun r = s.Run(QStringLiteral(
      "var F: TForm; E: TEdit;\n"
      "procedure Shown;\nbegin\n  F.Tag := Round(E.Position.Y);\nend;\n"
      "begin\n  F := TForm.Create(nil);\n"
      "  E := TEdit.Create(F); E.Name := 'E'; E.Parent := F;\n"
      "  E.SetBounds(10, 600, 100, 22);\n"
      "  F.KeyboardPan := True;\n"
      "  QuorvelLog(BoolToStr(F.KeyboardPan));\n"
      "  F.AddNewEvent(F, 23, 'Shown');\n"
      "  F.Show;\nend."));
  ASSERT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, QStringList{QStringLiteral("True")});
  ASSERT_EQ(TQvFormNavigation::Stack().size(), 1);
  TForm* f = TQvFormNavigation::Stack().first();
  EXPECT_TRUE(TQvKeyboardPan::GetEnabled(f));
  auto* e = dynamic_cast<TEdit*>(f->FindComponent(QStringLiteral("E")));
  ASSERT_TRUE(e);
  e->SetFocus();
  // The keyboard covers the client from y = 500 down.
  const QPointF tl = f->LocalToScreen(QPointF(0, 500));
  const TRectF keyboard(float(tl.x()), float(tl.y()), float(tl.x()) + 707, float(tl.y()) + 260);
  f->VirtualKeyboardChanged(true, keyboard);
  // Bottom 622 + 16 over the keyboard line 500: up by 138.
  EXPECT_FLOAT_EQ(e->Position()->Y(), 600 - 138);
  EXPECT_EQ(f->Tag(), 600 - 138);  // the unit's routine ran after the pan
  f->VirtualKeyboardChanged(false, keyboard);
  EXPECT_FLOAT_EQ(e->Position()->Y(), 600);
  TObject::Free(f);
  MainQueue::CheckSynchronize(0);
  TQvFormNavigation::ClearForTesting();
}
