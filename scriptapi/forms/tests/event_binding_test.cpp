// "AddNewEvent" from scripts: which event each kind binds, the immediate kind, names broken
// by blanks, the error texts, inline code after the run in both Wyx languages, the close
// query, and the hardware back key.
#include "engine/debug/in_process.h"
#include "engine/registry/classes.h"
#include "engine/scripter/tests/scripter_test_support.h"
#include "languages/basic/basic_unit.h"
#include "languages/wyxpascal/wyxobject_unit.h"
#include "platform/kit/qr/qrcode.h"
#include "platform/kit/web/webbrowser.h"
#include "platform/os/mainqueue.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/members.h"
#include "platform/ui/desktop.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/lists.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/timer.h"
#include "scriptapi/forms/event_binding.h"
#include "scriptapi/forms/form_event_state.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/forms/form_registration.h"
#include "scriptapi/forms/form_services.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <gtest/gtest.h>

// A control with the Pro grid's two cell events.
class TCellGrid : public TControl {
  // Stands in for a grid in the cell tests, which bind kinds 30 and 31 to its two events. Both are
  // plain notify events that carry the sender alone, so the cell has to come from elsewhere.
  QV_OBJECT(TCellGrid)
  explicit TCellGrid(TComponent* AOwner = nullptr) : TControl(AOwner) {}
  TNotifyEvent OnCellClick, OnCellDblClick;
};
QV_CLASS(TCellGrid, TControl)
  .Property("OnCellClick", &TCellGrid::OnCellClick, &TCellGrid::OnCellClick).Published()
  .Property("OnCellDblClick", &TCellGrid::OnCellDblClick, &TCellGrid::OnCellDblClick).Published()
QV_END_CLASS

namespace {

// The main block only creates the form and sets N, and the tests call the routines after it has
// ended. Each routine leaves a trace on the form: a caption, or a tag that packs the cell as Row *
// 100 + Col, so row 7 and column 2 give 702. CQ refuses the first close, when N becomes 1, and
// lets later ones pass. The name MainF is what inline code uses to reach the form.
const char* const kUnit =
    "var F: TForm;\n"
    "var N: Integer;\n"
    "procedure OnB;\nbegin\n  F.Caption := 'clicked';\nend;\n"
    "procedure WithSender(Sender: TObject);\nbegin\n  F.Caption := 'sender';\nend;\n"
    "procedure Nav;\nbegin\n  F.Caption := F.qvSenderNavigateURL;\n  F.qvSenderNavigateCancel := True;\nend;\n"
    "procedure Cell(Sender: TObject; Col, Row: Integer);\nbegin\n  F.Tag := Row * 100 + Col;\nend;\n"
    "procedure CQ;\nbegin\n  N := N + 1;\n  if N = 1 then F.qvCanClose := False;\nend;\n"
    "begin\n"
    "  F := TForm.Create(nil);\n"
    "  F.Name := 'MainF';\n"
    "  N := 0;\n"
    "end.";

// Runs kUnit once per test and keeps the form it creates. The raw pointer is for the test bodies;
// the weak reference tells the teardown whether the form still exists.
struct Binding : ::testing::Test {
  scriptertest::Pascal s;
  TForm* form = nullptr;
  void SetUp() override {
    TQvFormNavigation::ClearForTesting();
    TQvCoreFormApi::RegisterCoreFormApi(s);
    // Installed before the run, since the form is created by the script's main block and this hook
    // is how the test gets hold of it.
    GComponentCreatedHook.Install(this, [this](TObject* o) { form = dynamic_cast<TForm*>(o); });
    s.Run(QString::fromLatin1(kUnit));
    made = form;
  }
  void TearDown() override {
    // Runs the frees still queued by closed forms first. Only then does the weak reference show
    // whether the form is left to free, so it is not freed twice.
    MainQueue::CheckSynchronize(0);
    if (TForm* f = made.Get()) TObject::Free(f);
    // The hook installed in SetUp captures this fixture, so it must be gone before the fixture is.
    QvResetBridgeHooks();
    TQvFormNavigation::ClearForTesting();
  }
  TWeakRef<TForm> made;
  TwsVirtualMachine* Machine() { return s.Main()->VirtualMachine(); }
  // Goes through the main unit's machine, where the routines of kUnit are defined, and names the
  // form as the one the binding belongs to.
  void Bind(TComponent* c, int kind, const QString& proc) { TQvEventBinding::AddNewEvent(Machine(), form, c, kind, proc); }
  template <class T>
  T* Add() {
    // The form owns the new component, so freeing the form frees it too and the tests never delete
    // one. Only a TFmxObject can be given a parent as well.
    auto* c = new T(form);
    if (auto* f = dynamic_cast<TFmxObject*>(c)) f->SetParent(form);
    return c;
  }
  // Turns the outcome of a binding into text. The "<nothing>" marker means that no exception came,
  // which an empty message could not tell apart.
  std::string Error(TComponent* c, int kind, const char* proc) {
    try {
      Bind(c, kind, QString::fromLatin1(proc));
    } catch (const Exception& e) {
      return e.Message().toStdString();
    }
    return "<nothing>";
  }
};

// The slot an event property holds, or null.
TQvScriptEventSlot* SlotOf(TObject* o, const char* prop) {
  // Reads the handler through the property's type information, so a single helper serves every
  // event type in the table below. An unknown property gives null, and so does a handler whose
  // data is some other object.
  const TPropertyInfo* p = o->ClassType()->FindProperty(QString::fromLatin1(prop));
  if (!p) return nullptr;
  const TMethod m = p->GetValue(o).AsMethod();
  // The data pointer is untyped, so it is cast to TObject first; a dynamic cast cannot start from
  // void*. This relies on the handler's data being a TObject.
  return dynamic_cast<TQvScriptEventSlot*>(static_cast<TObject*>(m.Data));
}
}  // namespace

TEST_F(Binding, EachKindBindsItsEventOfTheExactType) {
  ASSERT_TRUE(form);
  auto* button = Add<TButton>();
  auto* edit = Add<TEdit>();
  auto* timer = Add<TTimer>();
  auto* sw = Add<TSwitch>();
  auto* list = Add<TListView>();
  auto* sensor = Add<TMotionSensor>();
  // One row per binding: the component, the kind, and the property and event type expected to
  // receive it. Some kinds share a property name: 15 and 39 both reach OnKeyDown, the first on the
  // form and the second on a button.
  struct Case {
    TComponent* c;
    int kind;
    const char* prop;
    const char* type;
  } cases[] = {
      {button, 0, "OnClick", "TNotifyEvent"},       {button, 1, "OnEnter", "TNotifyEvent"},
      {button, 2, "OnExit", "TNotifyEvent"},        {list, 3, "OnItemClick", "TListViewItemEvent"},
      {edit, 4, "OnChange", "TNotifyEvent"},        {edit, 5, "OnChangeTracking", "TNotifyEvent"},
      {timer, 7, "OnTimer", "TNotifyEvent"},        {form, 8, "OnResize", "TNotifyEvent"},
      {form, 9, "OnActivate", "TNotifyEvent"},      {form, 10, "OnClose", "TCloseEvent"},
      {form, 11, "OnCloseQuery", "TCloseQueryEvent"}, {form, 12, "OnDeactivate", "TNotifyEvent"},
      {form, 13, "OnHide", "TNotifyEvent"},         {form, 14, "OnShow", "TNotifyEvent"},
      {form, 15, "OnKeyDown", "TKeyEvent"},         {form, 16, "OnKeyUp", "TKeyEvent"},
      {button, 26, "OnGesture", "TGestureEvent"},   {button, 27, "OnMouseDown", "TMouseEvent"},
      {button, 28, "OnMouseMove", "TMouseMoveEvent"}, {button, 29, "OnMouseUp", "TMouseEvent"},
      {button, 37, "OnTap", "TTapEvent"},           {button, 38, "OnKeyUp", "TKeyEvent"},
      {button, 39, "OnKeyDown", "TKeyEvent"},       {sw, 100, "OnSwitch", "TNotifyEvent"},
      {sensor, 19, "OnSensorChoosing", "TSensorChoosingEvent"}, {sensor, 20, "OnStateChanged", "TNotifyEvent"},
  };
  for (const Case& c : cases) {
    Bind(c.c, c.kind, QStringLiteral("OnB"));
    const TPropertyInfo* p = c.c->ClassType()->FindProperty(QString::fromLatin1(c.prop));
    ASSERT_TRUE(p) << c.kind;
    EXPECT_EQ(p->Type->Name(), QString::fromLatin1(c.type)) << c.kind;
    TQvScriptEventSlot* slot = SlotOf(c.c, c.prop);
    ASSERT_TRUE(slot) << c.kind;
    // The slot belongs to the form even when the event is on a child control, so its lifetime
    // follows the form.
    EXPECT_EQ(slot->Owner(), form) << c.kind;
    EXPECT_EQ(slot->ProcName(), QStringLiteral("OnB")) << c.kind;
  }
}

TEST_F(Binding, SensorChoosingCallsTheRoutineWithTheSensorAndLeavesTheChoice) {
  auto* sensor = Add<TMotionSensor>();
  Bind(sensor, 19, QStringLiteral("WithSender"));
  // WithSender has no parameter for the choice, so the result stays 0 although the routine ran, as
  // the caption shows.
  EXPECT_EQ(sensor->ChooseSensorForTest(2), 0);
  EXPECT_EQ(form->Caption(), QStringLiteral("sender"));
  EXPECT_EQ(TQvFormEventState::GetFormEventState(form, false)->QvSender(), sensor);
  Bind(sensor, 20, QStringLiteral("OnB"));
  sensor->StateChangedForTest();
  EXPECT_EQ(form->Caption(), QStringLiteral("clicked"));
}

TEST_F(Binding, ClickAndTapTurnHitTestOnAndTheClickCallsTheRoutine) {
  for (int kind : {0, 37}) {
    auto* r = Add<TLayout>();
    // Turned off first, so that finding it on afterwards can only come from the binding.
    r->SetHitTest(false);
    Bind(r, kind, QStringLiteral("OnB"));
    EXPECT_TRUE(r->HitTest()) << kind;
  }
  auto* button = Add<TButton>();
  Bind(button, 0, QStringLiteral("WithSender"));
  button->Click();
  EXPECT_EQ(form->Caption(), QStringLiteral("sender"));
  EXPECT_EQ(TQvFormEventState::GetFormEventState(form, false)->QvSender(), button);
}

TEST_F(Binding, Kind40RunsAtOnceAnd99DoesNothing) {
  auto* button = Add<TButton>();
  Bind(button, 40, QStringLiteral("OnB"));
  // No event was raised here: the caption changed during the binding call itself.
  EXPECT_EQ(form->Caption(), QStringLiteral("clicked"));
  // Slots are owned by the form, so an unchanged component count shows that kind 99 made none.
  const int before = form->ComponentCount();
  Bind(button, 99, QStringLiteral("OnB"));
  EXPECT_EQ(form->ComponentCount(), before);
}

TEST_F(Binding, BackgroundAndTerminateKindsFireOnTheApplicationsEvents) {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  ASSERT_TRUE(app);
  Bind(form, 17, QStringLiteral("WithSender"));
  Q_EMIT app->applicationStateChanged(Qt::ApplicationActive);  // not the background
  EXPECT_EQ(form->Caption(), QString());
  Q_EMIT app->applicationStateChanged(Qt::ApplicationSuspended);
  EXPECT_EQ(form->Caption(), QStringLiteral("sender"));
  EXPECT_EQ(TQvFormEventState::GetFormEventState(form, false)->QvSender(), form);
  // Cleared so that the next check proves a second call instead of reading the caption left by the
  // first.
  form->SetCaption(QString());
  Q_EMIT app->applicationStateChanged(Qt::ApplicationHidden);
  EXPECT_EQ(form->Caption(), QStringLiteral("sender"));

  Bind(form, 18, QStringLiteral("OnB"));
  // Qt declares aboutToQuit as a private signal, which code outside the class cannot emit, so it
  // is invoked through its meta-method. The direct connection runs the receivers before the call
  // returns, and the application does not quit.
  ASSERT_TRUE(QMetaMethod::fromSignal(&QCoreApplication::aboutToQuit).invoke(app, Qt::DirectConnection));
  EXPECT_EQ(form->Caption(), QStringLiteral("clicked"));
  // Once the form is gone its slots are too: the application's events reach nothing.
  TObject::Free(form);
  // Only the raw pointer needs clearing; the teardown looks at the weak reference, which is empty
  // by now.
  form = nullptr;
  // Kind 17 was bound to this very event, so a connection that outlived its slot would call into
  // freed memory here.
  Q_EMIT app->applicationStateChanged(Qt::ApplicationHidden);
}

TEST_F(Binding, KeyboardKindsCallTheirRoutinesWithTheKeyboardData) {
  Bind(form, 23, QStringLiteral("WithSender"));
  Bind(form, 24, QStringLiteral("OnB"));
  // The sides are left, top, right and bottom, so the height published below is 700 - 500 = 200.
  const TRectF keyboard(0, 500, 400, 700);
  form->VirtualKeyboardChanged(true, keyboard);
  EXPECT_EQ(form->Caption(), QStringLiteral("sender"));
  TQvFormEventState* st = TQvFormEventState::GetFormEventState(form, false);
  ASSERT_TRUE(st);
  EXPECT_TRUE(VarToBool(st->GetValue(QStringLiteral("qvVKVisible"))));
  EXPECT_EQ(VarToDouble(st->GetValue(QStringLiteral("qvVKBoundsHeight"))), 200);
  // The hidden event calls the routine of kind 24, whose caption differs from that of kind 23, so
  // the two bindings cannot be mixed up unnoticed.
  form->VirtualKeyboardChanged(false, keyboard);
  EXPECT_EQ(form->Caption(), QStringLiteral("clicked"));
  EXPECT_FALSE(VarToBool(st->GetValue(QStringLiteral("qvVKVisible"))));
}

TEST_F(Binding, ANameBrokenByBlanksBindsTheRoutine) {
  auto* button = Add<TButton>();
  // Spaces, a tab and a line end are all dropped, inside the name as well as around it, which
  // leaves OnB.
  Bind(button, 0, QStringLiteral(" O n\tB\r\n"));
  ASSERT_TRUE(SlotOf(button, "OnClick"));
  EXPECT_EQ(SlotOf(button, "OnClick")->ProcName(), QStringLiteral("OnB"));
  button->Click();
  EXPECT_EQ(form->Caption(), QStringLiteral("clicked"));
}

TEST_F(Binding, ReboundEventsKeepTheOldSlotAndCallOnlyTheNewOne) {
  auto* button = Add<TButton>();
  Bind(button, 0, QStringLiteral("WithSender"));
  TQvScriptEventSlot* first = SlotOf(button, "OnClick");
  Bind(button, 0, QStringLiteral("OnB"));
  EXPECT_NE(SlotOf(button, "OnClick"), first);
  // Reads through the first slot after the rebinding, which is valid only because the form keeps
  // replaced slots. A slot may be rebound while it is still running, so freeing it at once would
  // be risky to callers.
  EXPECT_EQ(first->Owner(), form);  // still there
  button->Click();
  EXPECT_EQ(form->Caption(), QStringLiteral("clicked"));
}

TEST_F(Binding, ErrorTextsAreExact) {
  auto* timer = Add<TTimer>();
  auto* button = Add<TButton>();
  // A single word is taken as a routine name, so an unknown one is refused when it is bound and
  // not when the event fires.
  EXPECT_EQ(Error(button, 0, "Nope"),
            "AddNewEvent: 'Nope' adinda bir prosedur script icinde tanimli degil. Once 'void Nope { ... }' ile "
            "tanimlayin.");
  // From here on the routine exists and the event is what is missing. The whole text is compared,
  // including the class name, the property and the event type, so any change of wording must be
  // made here too.
  EXPECT_EQ(Error(timer, 0, "OnB"), "AddNewEvent: TTimer sinifinda OnClick (TNotifyEvent) property'si yok");
  EXPECT_EQ(Error(timer, 28, "OnB"), "AddNewEvent: TTimer sinifinda OnMouseMove (TMouseMoveEvent) property'si yok");
  EXPECT_EQ(Error(timer, 27, "OnB"), "AddNewEvent: TTimer sinifinda OnMouseDown (TMouseEvent) property'si yok");
  EXPECT_EQ(Error(timer, 29, "OnB"), "AddNewEvent: TTimer sinifinda OnMouseUp (TMouseEvent) property'si yok");
  EXPECT_EQ(Error(timer, 15, "OnB"), "AddNewEvent: TTimer sinifinda OnKeyDown (TKeyEvent) property'si yok");
  EXPECT_EQ(Error(timer, 38, "OnB"), "AddNewEvent: TTimer sinifinda OnKeyUp (TKeyEvent) property'si yok");
  // The keyboard events belong to a form, so this text names the class required and not a missing
  // property.
  EXPECT_EQ(Error(button, 23, "OnB"), "AddNewEvent: TButton sanal klavye olayi icin TForm olmali");
  EXPECT_EQ(Error(button, 19, "OnB"), "AddNewEvent: TButton sinifinda OnSensorChoosing property'si yok");
  EXPECT_EQ(Error(button, 35, "OnB"), "AddNewEvent: TButton sinifinda OnBeforeNavigate property'si yok");
  EXPECT_EQ(Error(button, 36, "OnB"), "AddNewEvent: TButton sinifinda desteklenen web yukleme olayi yok");
  EXPECT_EQ(Error(button, 10, "OnB"), "AddNewEvent: TButton sinifinda OnClose (TCloseEvent) property'si yok");
  EXPECT_EQ(Error(button, 11, "OnB"), "AddNewEvent: TButton sinifinda OnCloseQuery (TCloseQueryEvent) property'si yok");
  EXPECT_EQ(Error(button, 6, "OnB"), "AddNewEvent: TButton sinifinda OnGetQRCode property'si yok");
  EXPECT_EQ(Error(button, 34, "OnB"), "AddNewEvent: TButton sinifinda OnMessage (TQVOnMessage) property'si yok");
  EXPECT_EQ(Error(button, 25, "OnB"), "AddNewEvent: TButton sinifinda OnCellClick (TCellClick) property'si yok");
  EXPECT_EQ(Error(timer, 26, "OnB"), "AddNewEvent: TTimer sinifinda OnGesture (TGestureEvent) property'si yok");
  // The same unknown name raised an error with a button above, so a null component must be
  // dismissed before the name is looked at.
  EXPECT_EQ(Error(nullptr, 0, "Nope"), "<nothing>");  // no control: nothing happens
}

// The refusal must hold for one close only. CQ sets qvCanClose to False on the first call and
// leaves it alone on the second, so the second close passes only if the earlier answer was not
// carried over.
TEST_F(Binding, ACloseQueryRoutineKeepsTheFormOpenOnce) {
  Bind(form, 11, QStringLiteral("CQ"));
  TQvFormServices::ShowScriptForm(form);
  TWeakRef<TForm> ref(form);
  form->Close();
  EXPECT_TRUE(form->Visible());
  form->Close();
  // Closing hides the form at once, while the free waits in the main queue. The form can therefore
  // still be read here, and is gone after CheckSynchronize.
  EXPECT_FALSE(form->Visible());
  MainQueue::CheckSynchronize(0);
  EXPECT_FALSE(ref.Get());
}

TEST_F(Binding, TheHardwareBackKeyGoesBackBeforeTheRoutine) {
  Bind(form, 15, QStringLiteral("OnB"));
  TQvFormServices::ShowScriptForm(form);
  // A variable and not a constant, because the handler takes the key by reference and sets it to 0
  // once it has dealt with it.
  quint16 key = TQvFormNavigation::kHardwareBackKey;
  QChar ch;
  form->OnKeyDown.Invoke(form, key, ch, TShiftState{});
  EXPECT_EQ(key, 0);
  // Going back from the only form shown empties the navigation stack and hides that form, although
  // a routine is bound to the same key event.
  EXPECT_TRUE(TQvFormNavigation::Stack().isEmpty());
  EXPECT_FALSE(form->Visible());
}

TEST_F(Binding, InlineCodeClickedAfterTheRunWorksInWyxPascal) {
  auto* button = Add<TButton>();
  // An assignment is not a routine name, so it is kept as code. It finds the form by its Name,
  // MainF, and not by the script variable F.
  Bind(button, 0, QStringLiteral("MainF.Caption := 'inline'"));
  // Counted after the binding and before the click, so the comparison below covers the unit that
  // the click adds and removes.
  const int units = s.Scripts().Count();
  button->Click();
  EXPECT_EQ(form->Caption(), QStringLiteral("inline"));
  EXPECT_EQ(s.Scripts().Count(), units);  // the temporary unit is gone
  EXPECT_THROW(Bind(button, 0, QStringLiteral("Undefined")), Exception);  // a plain name that is no routine
}

// Builds its own scripter, since the fixture's is a WyxPascal one. The inline code has to be
// compiled in the language of the unit it was bound from, here with = as the assignment.
TEST(BindingWyxObject, InlineCodeClickedAfterTheRunWorksInWyxObject) {
  TQvFormNavigation::ClearForTesting();
  TwsScripter s(&TwsWyxScript::Create, &scriptertest::NewMachine);
  TQvCoreFormApi::RegisterCoreFormApi(s);
  TForm* form = nullptr;
  // Captures a local variable by reference, so the hooks are reset before the test returns.
  GComponentCreatedHook.Install(&s, [&](TObject* o) { form = dynamic_cast<TForm*>(o); });
  TwsScript* main = s.Scripts().GetItem(0);
  main->SetUnitName(QStringLiteral("Main"));
  s.SetCurrentScript(main);
  main->SetSourceText(QStringLiteral("var F: TForm;\n{\n  F = TForm.Create(nil);\n  F.Name = 'WyxF';\n}\n"));
  s.Compile();
  s.Execute();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->Name(), QStringLiteral("WyxF"));
  auto* button = new TButton(form);
  TQvEventBinding::AddNewEvent(main->VirtualMachine(), form, button, 0, QStringLiteral("WyxF.Caption = 'braces'"));
  button->Click();
  EXPECT_EQ(form->Caption(), QStringLiteral("braces"));
  // Freed while the scripter still exists, because the button's slot was bound through that
  // scripter's machine.
  TObject::Free(form);
  QvResetBridgeHooks();
}

TEST(BindingBasic, InlineCodeRunsInTheRunningMachineAndClickedAfterTheRunInBasic) {
  // Kind 40 below runs code while the script that asked for it is still executing, which needs
  // this executor. It is shared by all scripters, so the test removes it at the end.
  wsInstallInProcessExecution();  // what the standard libraries install
  TQvFormNavigation::ClearForTesting();
  TwsScripter s(&TwsBasicScript::Create, &scriptertest::NewMachine);
  TQvCoreFormApi::RegisterCoreFormApi(s);
  TForm* form = nullptr;
  GComponentCreatedHook.Install(&s, [&](TObject* o) { form = dynamic_cast<TForm*>(o); });
  TwsScript* main = s.Scripts().GetItem(0);
  main->SetUnitName(QStringLiteral("Main"));
  s.SetCurrentScript(main);
  // Kind 40 runs its code at once, inside the running machine.
  main->SetSourceText(QStringLiteral("Dim F\nF = TForm.Create(Nothing)\nF.Name = \"BasF\"\n"
                                     "F.AddNewEvent(F, 40, \"F.Tag = 7\")\n"));
  s.Compile();
  s.Execute();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->Name(), QStringLiteral("BasF"));
  // Nothing was clicked, so the tag can only come from the code that ran during Execute.
  EXPECT_EQ(form->Tag(), 7);
  // Clicked after the run: a temporary Basic unit with the code as it is (no ";" added).
  auto* button = new TButton(form);
  TQvEventBinding::AddNewEvent(main->VirtualMachine(), form, button, 0, QStringLiteral("BasF.Caption = \"plain\""));
  button->Click();
  EXPECT_EQ(form->Caption(), QStringLiteral("plain"));
  TObject::Free(form);
  QvResetBridgeHooks();
  TwsCustomScripter::SetInProcessExecutor(nullptr);
}

TEST_F(Binding, ACloseRoutineRunsThenTheCloseHandlingFreesTheForm) {
  int allClosed = 0;
  GAllScriptFormsClosedHook.Install(this, [&] { ++allClosed; });
  Bind(form, 10, QStringLiteral("OnB"));
  TQvFormServices::ShowScriptForm(form);
  TWeakRef<TForm> ref(form);
  form->Close();
  EXPECT_EQ(form->Caption(), QStringLiteral("clicked"));
  // The hook is heard during Close, before the queued free has run, and once for the one form
  // shown.
  EXPECT_EQ(allClosed, 1);
  MainQueue::CheckSynchronize(0);
  EXPECT_FALSE(ref.Get());
}

TEST_F(Binding, TheKitBrowserPassesItsNavigationAndTakesTheCancelBack) {
  auto* web = Add<TKitWebBrowser>();
  Bind(web, 35, QStringLiteral("Nav"));
  ASSERT_TRUE(SlotOf(web, "OnBeforeNavigate"));
  // Starts as false, so the true found afterwards was set by the routine through
  // qvSenderNavigateCancel and copied back into the event's argument.
  bool cancel = false;
  web->OnBeforeNavigate.Invoke(web, QStringLiteral("https://example.test/a"), cancel);
  EXPECT_TRUE(cancel);
  EXPECT_EQ(form->Caption(), QStringLiteral("https://example.test/a"));
  EXPECT_EQ(TQvFormEventState::GetFormEventState(form, false)->QvSender(), web);
  // Both kinds bind the same event of this browser. The caption is cleared on each pass so that
  // the second kind has to prove itself.
  for (int kind : {36, 41}) {
    Bind(web, kind, QStringLiteral("WithSender"));
    form->SetCaption(QString());
    // A failed load with code 404 is used so that the values read back differ from those of an
    // ordinary success.
    web->OnNavigateComplete.Invoke(web, QStringLiteral("https://example.test/b"), false, 404);
    EXPECT_EQ(form->Caption(), QStringLiteral("sender")) << kind;
    TQvFormEventState* st = TQvFormEventState::GetFormEventState(form, false);
    EXPECT_EQ(VarToStr(st->GetValue(QStringLiteral("qvSenderNavigateURL"))), QStringLiteral("https://example.test/b"));
    EXPECT_FALSE(VarToBool(st->GetValue(QStringLiteral("qvSenderNavigateSuccess"))));
    EXPECT_EQ(VarToInt(st->GetValue(QStringLiteral("qvSenderNavigateErrorCode"))), 404);
  }
  // The framework browser finishes loading through its own event.
  auto* plain = Add<TWebBrowser>();
  // The same kind 36 lands on a different event here, so the choice depends on the browser's
  // class. Kind 35 has no counterpart on this class and is refused below.
  Bind(plain, 36, QStringLiteral("OnB"));
  ASSERT_TRUE(SlotOf(plain, "OnDidFinishLoad"));
  plain->OnDidFinishLoad.Invoke(plain);
  EXPECT_EQ(form->Caption(), QStringLiteral("clicked"));
  EXPECT_EQ(Error(plain, 35, "OnB"), "AddNewEvent: TWebBrowser sinifinda OnBeforeNavigate property'si yok");
}

TEST_F(Binding, AQRCodeHandsItsBitmapOverThenCallsTheRoutine) {
  QList<const TBitmap*> handed;
  // A static hook that captures a local list, so it is cleared again before the list goes out of
  // scope.
  TQvScriptEventSlot::AssignSharedBitmap = [&handed](const TBitmap* b) { handed << b; };
  auto* qr = Add<TKitWXQRCode>();
  Bind(qr, 6, QStringLiteral("WithSender"));
  ASSERT_TRUE(SlotOf(qr, "OnGetQRCode"));
  TBitmap bitmap;
  qr->OnGetQRCode.Invoke(qr, &bitmap);
  TQvScriptEventSlot::AssignSharedBitmap = nullptr;
  // Compares addresses: the very bitmap passed to the event is handed over, and exactly once.
  EXPECT_EQ(handed, QList<const TBitmap*>{&bitmap});
  EXPECT_EQ(form->Caption(), QStringLiteral("sender"));
  EXPECT_EQ(TQvFormEventState::GetFormEventState(form, false)->QvSender(), qr);
}

TEST_F(Binding, GridRowKindsPassTheGridsSelectedCell) {
  auto* grid = Add<TCellGrid>();
  // Supplies the selected cell, which the notify event does not carry. It answers false for any
  // sender but this grid, which means there is no cell.
  TQvScriptEventSlot::GridSelection = [grid](TObject* sender, qint32& col, qint32& row) {
    if (sender != grid) return false;
    col = 2;
    row = 7;
    return true;
  };
  Bind(grid, 30, QStringLiteral("Cell"));
  Bind(grid, 31, QStringLiteral("Cell"));
  grid->OnCellClick.Invoke(grid);
  // Row 7 and column 2 reach the routine in the order Col, Row: 7 * 100 + 2 = 702. Swapped
  // arguments would give 207.
  EXPECT_EQ(form->Tag(), 702);
  TQvFormEventState* st = TQvFormEventState::GetFormEventState(form, false);
  EXPECT_EQ(st->QvSenderRow(), 7);
  EXPECT_EQ(VarToInt(st->GetValue(QStringLiteral("qvSenderCol"))), 2);
  // Reset so that the same 702 has to come from the double click.
  form->SetTag(0);
  grid->OnCellDblClick.Invoke(grid);
  EXPECT_EQ(form->Tag(), 702);
  // Any other kind, or no grid sender: no cell, so a three-parameter routine gets no arguments.
  auto* button = Add<TButton>();
  Bind(button, 0, QStringLiteral("WithSender"));
  button->Click();
  // The earlier row 7 does not linger: an event without a cell sets the row to -1.
  EXPECT_EQ(st->QvSenderRow(), -1);
  TQvScriptEventSlot::GridSelection = nullptr;
}
