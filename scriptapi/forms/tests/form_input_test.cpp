// Events a script binds with "AddNewEvent", raised by real input to a shown script form: the
// routines run by name and read the event's data (sender, mouse position, key) through the
// form's event-data members.
#include "engine/scripter/tests/scripter_test_support.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"
#include "scriptapi/forms/event_binding.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/forms/form_registration.h"
#include "scriptapi/forms/form_services.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const char* const kUnit =
    "var F: TForm;\n"
    "var Seen: String;\n"
    "var X, Y: Double;\n"
    "var K, C, Sh: Integer;\n"
    "procedure Clicked(Sender: TObject);\nbegin\n"
    "  Seen := Seen + 'click ' + TComponent(Sender).Name + ';';\nend;\n"
    "procedure Down;\nbegin\n  Seen := Seen + 'down;';\n  X := F.qvSenderMousePosX;\n  Y := F.qvSenderMousePosY;\nend;\n"
    "procedure Moved;\nbegin\n  Seen := Seen + 'move;';\n  X := F.qvSenderMousePosX;\n  Y := F.qvSenderMousePosY;\nend;\n"
    "procedure KeyDown;\nbegin\n"
    "  Seen := Seen + 'key;';\n  K := F.qvSenderKey;\n  C := F.qvSenderKeyChar;\n  Sh := F.qvSenderKeyShift;\nend;\n"
    "function Log: String;\nbegin\n  Result := Seen;\n  Seen := '';\nend;\n"
    "function GX: Double;\nbegin\n  Result := X;\nend;\n"
    "function GY: Double;\nbegin\n  Result := Y;\nend;\n"
    "function GKey: Integer;\nbegin\n  Result := K * 1000000 + C * 10 + Sh;\nend;\n"
    "begin\n"
    "  Seen := '';\n"
    "  F := TForm.Create(nil);\n"
    "end.";

struct Input : ::testing::Test {
  scriptertest::Pascal s;
  TForm* form = nullptr;
  void SetUp() override {
    TQvFormNavigation::ClearForTesting();
    TQvCoreFormApi::RegisterCoreFormApi(s);
    GComponentCreatedHook.Install(this, [this](TObject* o) { form = dynamic_cast<TForm*>(o); });
    s.Run(QString::fromLatin1(kUnit));
  }
  void TearDown() override {
    for (TForm* f : TQvFormNavigation::Stack()) TObject::Free(f);
    MainQueue::CheckSynchronize(0);
    QvResetBridgeHooks();
    TQvFormNavigation::ClearForTesting();
  }
  Variant Call(const char* routine) { return s.Main()->VirtualMachine()->ExecuteSubroutine(QString::fromLatin1(routine)); }
  std::string Log() { return VarToStr(Call("Log")).toStdString(); }
  QPointF Point() { return {VarToDouble(Call("GX")), VarToDouble(Call("GY"))}; }
  void Bind(TComponent* c, int kind, const char* proc) {
    TQvEventBinding::AddNewEvent(s.Main()->VirtualMachine(), form, c, kind, QString::fromLatin1(proc));
  }
  template <class T>
  T* Add(const char* name, float x, float y, float w, float h) {
    auto* c = new T(form);
    c->SetName(QString::fromLatin1(name));
    c->SetParent(form);
    c->SetBounds(x, y, w, h);
    return c;
  }
  // A mouse event at a point of the form's client, sent to the widget under it.
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QWidget* top = form->Peer();
    QWidget* w = top->childAt(at);
    if (!w) w = top;
    const QPointF local = w->mapFrom(top, QPointF(at));
    QMouseEvent e(type, local, top->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  void Click(QPoint at) {
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  }
};

}  // namespace

TEST_F(Input, ClicksMovesAndKeysReachTheRoutinesWithTheirData) {
  ASSERT_TRUE(form);
  auto* button = Add<TButton>("Go", 100, 200, 120, 40);
  auto* edit = Add<TEdit>("Name", 100, 300, 200, 30);
  Bind(button, 0, "Clicked");
  Bind(button, 27, "Down");
  Bind(button, 28, "Moved");
  Bind(edit, 39, "KeyDown");
  TQvFormServices::ShowScriptForm(form);

  Click({130, 215});
  // The press reports the point in the button's own coordinates, then the click names it.
  EXPECT_EQ(Log(), "down;click Go;");
  EXPECT_EQ(Point(), QPointF(30, 15));
  Mouse(QEvent::MouseMove, {150, 230}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(Log(), "move;");
  EXPECT_EQ(Point(), QPointF(50, 30));
  // A click beside the button reaches none of its routines.
  Click({400, 600});
  EXPECT_EQ(Log(), "");

  edit->SetFocus();
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
  QApplication::sendEvent(edit->LineEdit(), &key);
  // Key 65 with its character and the shift flag (1); the letter still reaches the text.
  EXPECT_EQ(Log(), "key;");
  EXPECT_EQ(VarToInt(Call("GKey")), 65 * 1000000 + 65 * 10 + 1);
  EXPECT_EQ(edit->Text(), QStringLiteral("A"));
}
