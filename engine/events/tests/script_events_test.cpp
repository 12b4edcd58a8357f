// Event properties seen from WyxPascal: assigning a routine name binds it, reading gives the
// stored name, empty values unbind by the scripter's unset mode, the set mode places the
// routine, and event support can be switched off.
#include "engine/events/tests/event_fixtures.h"

#include "engine/values/conversions.h"

#include <gtest/gtest.h>

namespace {

struct ScriptEvents : ::testing::Test {
  EventHost host;
  TEvButton button{nullptr, QStringLiteral("Button1")};
  // Makes Button1 a global of the script before any source is compiled. Unlike the broker tests,
  // the button starts with no handler.
  void SetUp() override { host.Add(&button); }
  QStringList Click() {
    host.log.clear();
    button.Click();
    return host.log;
  }
  QString Run(const QString& source) { return VarToStr(host.Run(source)); }
};

TEST_F(ScriptEvents, AScriptBindsARoutineByNameThatTheEventThenRuns) {
  const QString read = Run(R"(
var Clicks;
procedure Button1Click(Sender: TObject);
begin
  Clicks := Clicks + 1;
  if Sender = Button1 then Log('clicked by Button1');
end;
function GetClicks: integer;
begin
  Result := Clicks;
end;
begin
  Clicks := 0;
  Button1.OnClick := 'Button1Click';
  Result := Button1.OnClick;
end.
)");
  // Reading does not return the text that was assigned but the stored name, with the unit part in
  // front.
  EXPECT_EQ(read, host.Qualified(QStringLiteral("Button1Click")));
  EXPECT_TRUE(read.startsWith(QStringLiteral("[%1]").arg(TwsCustomScripter::UnitIdentity(host.unit()))));
  EXPECT_EQ(Click(), QStringList({"clicked by Button1"}));
  button.Click();
  // Two clicks have been made, one through the helper and one directly. The script variable keeps
  // its value between events, after the main block has ended.
  EXPECT_EQ(VarToInt(host.Call(QStringLiteral("GetClicks"))), 2);
  // The button itself is the root of the save, so it appears as "Self" and not as Button1.
  EXPECT_EQ(host.broker().SaveEvents(&button, &host.s), QStringList({"Self.OnClick=Button1Click"}));
  // The stored name read back from the event unbinds it.
  EXPECT_TRUE(host.broker().UnsetEvent(&button, QStringLiteral("OnClick"), read, &host.s));
  EXPECT_EQ(Click(), QStringList());
}

TEST_F(ScriptEvents, NativeHandlersAndOtherScriptersBindingsReadAsAtSignTexts) {
  const char* reader = "begin Result := Button1.OnClick; end.";
  EXPECT_EQ(Run(reader), "@0000-0000");  // nothing assigned
  button.FOnClick = host.natives.Make(QStringLiteral("native"));
  const QString native = Run(reader);
  // The text is the data and code addresses in upper-case hex, each padded to at least four
  // digits; two nulls therefore read as "@0000-0000" above.
  EXPECT_EQ(native, QStringLiteral("@%1-%2")
                        .arg(qulonglong(reinterpret_cast<quintptr>(button.FOnClick.Data)), 4, 16, QLatin1Char('0'))
                        .arg(qulonglong(reinterpret_cast<quintptr>(button.FOnClick.Code)), 4, 16, QLatin1Char('0'))
                        .toUpper());
  EventHost other("procedure A(Sender: TObject); begin end; begin end.");
  other.s.Compile();
  other.broker().SetEvent(&button, QStringLiteral("OnClick"), QStringLiteral("A"), &other.s, epTopCall);
  // The event now holds the dispatcher of another scripter, which this one does not report as a
  // routine name.
  EXPECT_TRUE(Run(reader).startsWith(u'@'));
}

TEST_F(ScriptEvents, AnEmptyValueUnbindsAsTheUnsetModeSays) {
  // The %1 takes the empty value under test. By then A and B are both bound, B on top of A and A
  // on top of the native handler.
  const QString routines = QStringLiteral(R"(
procedure A(Sender: TObject); begin Log('A'); end;
procedure B(Sender: TObject); begin Log('B'); end;
begin
  Button1.OnClick := 'A';
  Button1.OnClick := 'B';
  Button1.OnClick := %1;
  Result := Button1.OnClick;
end.
)");
  // Two bindings exist when the empty value arrives. Replacing with nil adds a third, the original
  // event removes both, clearing leaves both, and the previous event removes B, so that one is
  // left and A runs.
  const struct {
    TEventUnsetMode mode;
    QStringList clicked;
    int dispatchers;
  } cases[] = {
      {euReplaceNil, {}, 3},            // a binding on top that names no routine
      {euOriginalEvent, {"native"}, 0},  // every binding goes
      {euClearEvent, {}, 2},            // the event is cleared, the bindings stay unlinked
      {euPreviousEvent, {"A"}, 1},      // the topmost binding goes
  };
  // An empty text and the number 0 must both count as the empty value.
  for (const char* empty : {"''", "0"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(empty) + " mode " + std::to_string(int(c.mode)));
      TEvButton b(nullptr, QStringLiteral("Button1"));
      // A fresh host and button for each row keep the dispatcher counts independent of the rows
      // before.
      EventHost h;
      h.Add(&b);
      b.FOnClick = h.natives.Make(QStringLiteral("native"));
      // The mode is read while the script assigns, so it has to be set before Run.
      h.s.SetEventUnsetMode(c.mode);
      const QString read = VarToStr(h.Run(routines.arg(QString::fromLatin1(empty))));
      b.Click();
      EXPECT_EQ(h.log, c.clicked);
      EXPECT_EQ(h.broker().Dispatchers().Count(), c.dispatchers);
      if (c.mode == euReplaceNil) {
        // The binding on top has an empty routine name, so what is read is the unit part with
        // nothing after it.
        EXPECT_EQ(read, h.Qualified(QString()));
      }
      if (c.mode == euOriginalEvent) {
        // The native handler is back in the event, and it reads as an address text.
        EXPECT_TRUE(read.startsWith(u'@'));
      }
    }
  }
}

TEST_F(ScriptEvents, TheSetModePlacesTheRoutineAgainstTheHandlerBefore) {
  const char* source = R"(
procedure A(Sender: TObject); begin Log('A'); end;
begin
  Button1.OnClick := 'A';
end.
)";
  const struct {
    TEventSetMode mode;
    QStringList clicked;
  } cases[] = {
      {esReplaceEvent, {"A"}},
      {esAddEventOnTop, {"A", "native"}},
      {esAddEventOnBottom, {"native", "A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    // Writing a fresh native handler takes the binding of the previous row out of the event.
    // Without this, that A would be the handler before, and the add modes would log it too.
    button.FOnClick = host.natives.Make(QStringLiteral("native"));
    host.s.SetEventSetMode(c.mode);
    host.Run(QString::fromLatin1(source));
    EXPECT_EQ(Click(), c.clicked);
  }
}

TEST_F(ScriptEvents, WithoutEventSupportEventPropertiesReadNullAndIgnoreWrites) {
  const QString source = QStringLiteral(R"(
procedure A(Sender: TObject); begin Log('A'); end;
begin
  Button1.OnClick := %1;
  Result := Button1.OnClick;
end.
)");
  EXPECT_EQ(Run(source.arg("'A'")), host.Qualified(QStringLiteral("A")));  // the class and its events are registered
  host.s.SetEventSupport(false);
  EXPECT_FALSE(host.s.OnTranslateMethodGetter.Assigned());
  EXPECT_FALSE(host.s.OnTranslateMethodSetter.Assigned());
  EXPECT_TRUE(VarIsNull(host.Run(source.arg("''"))));
  // The binding from the first Run is still there. It finds A by name, so it keeps working
  // although the unit has been given new source and compiled again.
  EXPECT_EQ(Click(), QStringList({"A"}));  // the assignment changed nothing
  host.s.SetEventSupport(true);
  // With support back on, the same assignment takes effect. The result matches the euReplaceNil
  // row of the test above: a binding that names no routine, so the click logs nothing.
  EXPECT_EQ(Run(source.arg("''")), host.Qualified(QString()));
  EXPECT_EQ(Click(), QStringList());
}

}  // namespace
