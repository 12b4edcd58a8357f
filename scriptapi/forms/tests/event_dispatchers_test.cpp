// Event properties a script assigns a routine to: the adapters the registry installs, what each
// dispatcher hands the routine (and takes back from it), and the execute check that only mouse
// events ask.
#include "engine/events/event_broker.h"
#include "engine/scripter/tests/scripter_test_support.h"
#include "engine/values/conversions.h"
#include "engine/vm/machine.h"
#include "platform/ui/desktop.h"
#include "platform/ui/stdctrls.h"
#include "scriptapi/forms/event_dispatchers.h"

#include <gtest/gtest.h>

namespace {

// The routines log their kind and keep the last mouse arguments.
const char* const kUnit =
    "var L: String;\n"
    "var VB, VS, VX, VY: Variant;\n"
    "procedure Clicked(Sender: TObject);\nbegin\n  L := L + 'click;';\nend;\n"
    "procedure Down(Sender: TObject; Button, Shift: Integer; X, Y: Double);\nbegin\n"
    "  L := L + 'down;';\n  VB := Button;\n  VS := Shift;\n  VX := X;\n  VY := Y;\nend;\n"
    "procedure Moved(Sender: TObject; Shift: Integer; X, Y: Double);\nbegin\n"
    "  L := L + 'move;';\n  VB := -1;\n  VS := Shift;\n  VX := X;\n  VY := Y;\nend;\n"
    "procedure Choose(Sender: TObject; Count: Integer; var Index: Integer);\nbegin\n"
    "  L := L + 'choose;';\n  VB := Count;\n  VS := Index;\n  Index := Count - 1;\nend;\n"
    "procedure Leave(Sender: TObject; Count: Integer; var Index: Integer);\nbegin\n  L := L + 'leave;';\nend;\n"
    "function GetLog: String;\nbegin\n  Result := L;\n  L := '';\nend;\n"
    "function GetValue(I: Integer): Variant;\nbegin\n  if I = 0 then Result := VB\n  else if I = 1 then Result := VS\n  else if I = 2 then Result := VX\n  else Result := VY;\nend;\n"
    "begin\n  L := '';\nend.";

// Binds script routines to the event properties of a button and a sensor, fires those events from
// C++ and compares what the routines saw with what was sent. SetUp registers the adapters before
// it runs the unit, and every later call goes to that same machine, so the script's variables
// carry state from one step to the next. Reading the log also empties it, so each check covers
// only the events fired since the last read. The stored arguments stay until another routine
// overwrites them.
struct Dispatchers : ::testing::Test {
  scriptertest::Pascal s;
  TButton button{nullptr};
  TLocationSensor sensor{nullptr};
  bool allowExecute = true;
  void SetUp() override {
    TQvEventDispatchers::Register();
    s.Run(QString::fromLatin1(kUnit));
  }
  // A null target means the fixture's button. Binding uses epReplaceCall, so a second routine on
  // the same property takes over from the first instead of running beside it; the sensor test
  // relies on this when it swaps "Choose" for "Leave".
  TwsEventDispatcher* Bind(const char* prop, const char* routine, TObject* target = nullptr) {
    return s.EventBroker()->SetEvent(target ? target : &button, QLatin1String(prop), QLatin1String(routine), &s,
                                     epReplaceCall);
  }
  Variant Call(const char* name, QList<Variant> args = {}) {
    return s.Main()->VirtualMachine()->ExecuteRoutineWithArgs(QLatin1String(name), args);
  }
  QString Log() { return VarToStr(Call("GetLog")); }
  // The last mouse routine's (button, shift, x, y).
  QString Values() {
    QStringList v;
    // GetValue picks by index: 0 is VB, 1 is VS, 2 is VX and anything else is VY, so the loop
    // order fixes the order of the joined text.
    for (int i = 0; i < 4; ++i) v << VarToStr(Call("GetValue", {Variant(qint32(i))}));
    return v.join(QLatin1Char(','));
  }
  // Static, because the broker's hook pairs a plain function with a data pointer; d is the fixture
  // given when the hook is set. The answer goes back through the reference, read from allowExecute
  // at each call, so a test can change it between events.
  static void Execute(void* d, TwsEventDispatcher*, bool& execute) { execute = static_cast<Dispatchers*>(d)->allowExecute; }
};

TEST_F(Dispatchers, EachEventTypeHasItsAdapterAndARepeatedRegistrationKeepsOne) {
  // SetUp has already registered the adapters, so the call below is a repeat and must leave the
  // count as it was.
  const int before = wsEventAdapterList().Count();
  TQvEventDispatchers::Register();
  EXPECT_EQ(wsEventAdapterList().Count(), before);
  struct Case {
    const TTypeInfo* type;
    const char* dispatcher;
  };
  // The two mouse event types differ in signature but share one dispatcher class, so each is
  // looked up by its own type info.
  for (const Case& c : {Case{TNotifyEvent::MethodTypeInfo(), "TQvNotifyEventDispatcher"},
                        Case{TMouseEvent::MethodTypeInfo(), "TQvMouseEventDispatcher"},
                        Case{TMouseMoveEvent::MethodTypeInfo(), "TQvMouseEventDispatcher"},
                        Case{TSensorChoosingEvent::MethodTypeInfo(), "TQvSensorChoosingEventDispatcher"}}) {
    TwsEventAdapter* a = wsEventAdapterList().FindAdapter(c.type);
    ASSERT_NE(a, nullptr) << c.dispatcher;
    EXPECT_EQ(a->DispatcherClass()->ClassName, QLatin1String(c.dispatcher));
  }
}

TEST_F(Dispatchers, TheRoutinesGetTheEventsArguments) {
  EXPECT_EQ(Bind("OnClick", "Clicked")->ClassName(), QStringLiteral("TQvNotifyEventDispatcher"));
  EXPECT_EQ(Bind("OnMouseDown", "Down")->ClassName(), QStringLiteral("TQvMouseEventDispatcher"));
  EXPECT_EQ(Bind("OnMouseMove", "Moved")->ClassName(), QStringLiteral("TQvMouseEventDispatcher"));
  button.Click();
  EXPECT_EQ(Log(), QStringLiteral("click;"));
  TShiftState shift;
  shift.Include(ssShift);
  shift.Include(ssCtrl);  // bits 0 and 2
  button.MouseDown(mbRight, shift, 3.5f, 4.25f);
  EXPECT_EQ(Log(), QStringLiteral("down;"));
  // The right button arrives as 1 and the shift set as its bit mask, 1 + 4 = 5. Both coordinates
  // are exact in binary, so going from float to Double leaves their text unchanged.
  EXPECT_EQ(Values(), QStringLiteral("1,5,3.5,4.25"));
  button.MouseMove(shift, 7.5f, 1.0f);
  EXPECT_EQ(Log(), QStringLiteral("move;"));
  // A move carries no button; the -1 is written by the Moved routine itself and shows that the
  // earlier 1 was replaced.
  EXPECT_EQ(Values(), QStringLiteral("-1,5,7.5,1"));
}

// The choosing routine's ChosenIndex is the sensor's choice; one that leaves it keeps the
// platform's; the state event is a plain notify event.
TEST_F(Dispatchers, TheSensorChoosingRoutineSetsTheChosenIndex) {
  EXPECT_EQ(Bind("OnSensorChoosing", "Choose", &sensor)->ClassName(),
            QStringLiteral("TQvSensorChoosingEventDispatcher"));
  // Choose sets Index to Count - 1, so a count of 3 must come back as 2 through the var parameter.
  EXPECT_EQ(sensor.ChooseSensorForTest(3), 2);
  EXPECT_EQ(Log(), QStringLiteral("choose;"));
  // Only the first two fields are compared, because Choose never assigns VX or VY.
  EXPECT_EQ(Values().section(QLatin1Char(','), 0, 1), QStringLiteral("3,0"));  // count, the index it found
  Bind("OnSensorChoosing", "Leave", &sensor);
  // Leave never assigns Index, so the starting 0 comes back; the 2 chosen earlier does not carry
  // over.
  EXPECT_EQ(sensor.ChooseSensorForTest(4), 0);
  EXPECT_EQ(Log(), QStringLiteral("leave;"));
  Bind("OnStateChanged", "Clicked", &sensor);
  sensor.StateChangedForTest();
  EXPECT_EQ(Log(), QStringLiteral("click;"));
}

TEST_F(Dispatchers, OnlyMouseEventsAskTheExecuteCheck) {
  Bind("OnClick", "Clicked");
  Bind("OnMouseDown", "Down");
  Bind("OnMouseMove", "Moved");
  Bind("OnSensorChoosing", "Choose", &sensor);
  s.EventBroker()->OnExecuteEvent = {&Dispatchers::Execute, this};
  allowExecute = false;
  // With the check refusing, the sensor routine still runs and its result still returns: 2 - 1 =
  // 1.
  EXPECT_EQ(sensor.ChooseSensorForTest(2), 1);
  EXPECT_EQ(Log(), QStringLiteral("choose;"));
  button.Click();
  button.MouseDown(mbLeft, TShiftState(), 1, 2);
  button.MouseMove(TShiftState(), 1, 2);
  // Three events were fired but only the click is logged, so both mouse routines were held back.
  EXPECT_EQ(Log(), QStringLiteral("click;"));
  allowExecute = true;
  button.MouseMove(TShiftState(), 1, 2);
  EXPECT_EQ(Log(), QStringLiteral("move;"));
  // The empty shift set arrives as 0.
  EXPECT_EQ(Values(), QStringLiteral("-1,0,1,2"));
}

TEST_F(Dispatchers, UnboundEventsStopCalling) {
  Bind("OnClick", "Clicked");
  EXPECT_TRUE(s.EventBroker()->UnsetEvents(&button, QStringLiteral("OnClick")));
  button.Click();
  EXPECT_EQ(Log(), QString());
}

}  // namespace
