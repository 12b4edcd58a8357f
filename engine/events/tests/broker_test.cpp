// The broker with script routines and native handlers: binding, placements, stacking and
// relinking, lookups by stored name, the broker's hooks, errors, and what happens when the
// bound object, the unit or the scripter goes away.
#include "engine/events/tests/event_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Turns a thrown Exception into its text and a normal return into "<nothing>", so that a missing
// throw shows up as a plain text mismatch.
std::string Thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message().toStdString();
  }
  return "<nothing>";
}

// Each routine logs its own name, so the log of a click shows which routines ran and in what
// order. The main block is empty because the tests bind from the host side.
const char* kRoutines = R"(
procedure A(Sender: TObject); begin Log('A'); end;
procedure B(Sender: TObject); begin Log('B'); end;
procedure C(Sender: TObject); begin Log('C'); end;
begin
end.
)";

// Starts each test with a compiled scripter and a button that already has a native handler, so
// there is something to replace, call or restore. The button is declared after the host and
// therefore destroyed before it, which means bindings left over at the end see their object go
// first.
struct Broker : ::testing::Test {
  EventHost host{QString::fromLatin1(kRoutines)};
  TEvButton button{nullptr, QStringLiteral("Button1")};
  TMethod native;
  void SetUp() override {
    host.s.Compile();
    button.FOnClick = host.natives.Make(QStringLiteral("native"));
    // Kept as a plain TMethod to compare with what a dispatcher remembers as its old call.
    native = button.FOnClick;
  }
  TwsEventDispatcher* Bind(const char* routine, TwsEventPlacement placement = epReplaceCall) {
    return host.broker().SetEvent(&button, QStringLiteral("OnClick"), QString::fromLatin1(routine), &host.s, placement);
  }
  // Empties this host's log first, so the result holds the entries of one click. Logs of other
  // hosts are not touched.
  QStringList Click() {
    host.log.clear();
    button.Click();
    return host.log;
  }
};

TEST_F(Broker, ABoundRoutineRunsWithTheSenderAndTheBindingIsStoredQualified) {
  TwsEventDispatcher* d = Bind("A");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->RoutineName(), host.Qualified(QStringLiteral("A")));
  EXPECT_EQ(d->Script(), host.unit());
  EXPECT_EQ(d->Instance(), &button);
  // A bound event points at its dispatcher: the dispatcher is the Data of the method stored in the
  // property.
  EXPECT_EQ(button.FOnClick.Data, d);
  EXPECT_EQ(Click(), QStringList({"A"}));
  // The stored name carries the unit part, as in "[identity]A", while this lookup returns the bare
  // name.
  EXPECT_EQ(host.broker().GetAssignedRoutineName(&button, QStringLiteral("OnClick"), &host.s), "A");
  // A name that already carries a unit part is kept as it is.
  EXPECT_EQ(Bind("[1]X")->RoutineName(), "[1]X");
}

TEST_F(Broker, PlacementsDecideWhetherAndWhenThePreviousHandlerRuns) {
  const struct {
    TwsEventPlacement placement;
    QStringList order;
  } cases[] = {
      {epReplaceCall, {"A"}},
      {epTopCall, {"A", "native"}},
      {epBottomCall, {"native", "A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.placement));
    Bind("A", c.placement);
    EXPECT_EQ(Click(), c.order);
    // Removing the binding brings the native handler back.
    EXPECT_TRUE(host.broker().UnsetEvent(&button, QStringLiteral("OnClick"), host.Qualified("A"), &host.s));
    EXPECT_EQ(Click(), QStringList({"native"}));
    // The dispatcher is gone from the list as well, so the next row starts from the same state:
    // native handler, no bindings.
    EXPECT_EQ(host.broker().Dispatchers().Count(), 0);
  }
}

TEST_F(Broker, RemovingALowerBindingRelinksTheOneAbove) {
  TwsEventDispatcher* lower = Bind("A");
  TwsEventDispatcher* upper = Bind("B");
  // Bindings on one event form a chain through OldCall. Here the event calls B, B remembers A, and
  // A remembers the native handler.
  EXPECT_EQ(upper->OldCall(), lower->Method());
  EXPECT_TRUE(host.broker().UnsetEvent(&button, QStringLiteral("OnClick"), host.Qualified("A"), nullptr));
  // With A gone, B must remember what A remembered. Otherwise removing B later would write the
  // method of a removed dispatcher back into the event.
  EXPECT_EQ(upper->OldCall(), native);
  // B replaces, so the native handler is remembered for restoring but not run.
  EXPECT_EQ(Click(), QStringList({"B"}));
  EXPECT_TRUE(host.broker().UnsetEvent(&button, QStringLiteral("OnClick"), host.Qualified("B"), nullptr));
  EXPECT_EQ(Click(), QStringList({"native"}));

  // Before- and after-calls are relinked too: C on top calls A (bottom placement over native).
  Bind("A", epBottomCall);
  Bind("C", epTopCall);
  // C runs first and then calls what was there before. That is A's binding, which in turn runs
  // native before A, giving C, native, A.
  EXPECT_EQ(Click(), QStringList({"C", "native", "A"}));
  EXPECT_TRUE(host.broker().UnsetEvent(&button, QStringLiteral("OnClick"), host.Qualified("A"), nullptr));
  EXPECT_EQ(Click(), QStringList({"C", "native"}));
  // The result tells whether a binding was removed: true while C is bound, false on the repeat,
  // when nothing is left.
  EXPECT_TRUE(host.broker().UnsetEvents(&button, QStringLiteral("OnClick")));
  EXPECT_FALSE(host.broker().UnsetEvents(&button, QStringLiteral("OnClick")));
  EXPECT_EQ(Click(), QStringList({"native"}));
}

TEST_F(Broker, BindingsAreFoundByTheirStoredNameAndScripter) {
  Bind("A");
  Bind("B");
  auto unset = [&](const QString& name, TwsCustomScripter* s) {
    return host.broker().UnsetEvent(&button, QStringLiteral("OnClick"), name, s);
  };
  // Has no source and is not compiled; it serves only as a scripter that made none of these
  // bindings.
  EventHost other;
  EXPECT_FALSE(unset(QStringLiteral("A"), &host.s));  // the bare name is not the stored one
  EXPECT_FALSE(unset(host.Qualified("A"), &other.s));  // made by another scripter
  // A lies below B at this point, so a binding is found by name anywhere in the chain and not just
  // on top.
  EXPECT_TRUE(unset(host.Qualified("A").toLower(), &host.s));  // names compare ignoring case
  EXPECT_EQ(host.broker().GetAssignedRoutineName(&button, QStringLiteral("OnClick"), &other.s), "");
  // A null scripter means no filter, whereas the line before asks for bindings of one scripter and
  // gets an empty name.
  EXPECT_EQ(host.broker().GetAssignedRoutineName(&button, QStringLiteral("OnClick"), nullptr), "B");
  EXPECT_TRUE(unset(QString(), nullptr));  // empty name, no scripter: the topmost binding
  EXPECT_EQ(host.broker().GetAssignedRoutineName(&button, QStringLiteral("OnClick"), nullptr), "");
}

TEST_F(Broker, BindingsOfTwoScriptersStackOnOneEvent) {
  EventHost other{QString::fromLatin1(kRoutines)};
  other.s.Compile();
  Bind("A", epBottomCall);
  // This goes on top of A, also with the bottom placement, so a click runs native, A and then B.
  // The routines write to the logs of their own hosts, which is why two logs are compared.
  TwsEventDispatcher* theirs = other.broker().SetEvent(&button, QStringLiteral("OnClick"), QStringLiteral("B"),
                                                       &other.s, epBottomCall);
  button.Click();
  EXPECT_EQ(host.log, QStringList({"native", "A"}));
  EXPECT_EQ(other.log, QStringList({"B"}));
  // Our binding goes from under theirs.
  EXPECT_TRUE(host.broker().UnsetEvents(&button, QStringLiteral("OnClick")));
  // A bottom placement keeps the former handler twice, as the old call for restoring and as the
  // call to run before. Both must skip the removed binding, or a click would still go through it.
  EXPECT_EQ(theirs->OldCall(), theirs->BeforeCall());
  EXPECT_EQ(Click(), QStringList({"native"}));
}

TEST_F(Broker, ErrorsLeaveTheEventAsItWas) {
  const TMethod before = button.FOnClick;
  // The returned lambda runs after this call has ended, so it captures instance and prop by value;
  // references to them would dangle.
  auto set = [&](TObject* instance, const char* prop) {
    return [=, this] { host.broker().SetEvent(instance, QString::fromLatin1(prop), "A", &host.s, epReplaceCall); };
  };
  const char* noInstance = "Cannot set event without an instance and a published property name";
  const char* notPublished = "Invalid property (event) information or property is not published";
  EXPECT_EQ(Thrown(set(nullptr, "OnClick")), noInstance);
  EXPECT_EQ(Thrown(set(&button, "")), noInstance);
  EXPECT_EQ(Thrown(set(&button, "OnNothing")), notPublished);
  // OnHidden is a registered property but not a published one, and gives the same error as a name
  // that does not exist.
  EXPECT_EQ(Thrown(set(&button, "OnHidden")), notPublished);
  EXPECT_EQ(Thrown(set(&button, "OnMouse")), "Event adapter not defined for 'OnMouse' property (TEvMouseEvent)");
  EXPECT_EQ(Thrown([&] { host.broker().UnsetEvent(nullptr, "OnClick", "", nullptr); }),
            "Cannot unset event without an instance and a published property name");
  EXPECT_EQ(Thrown([&] { host.broker().UnsetEvents(&button, ""); }),
            "Cannot unset events without an instance and a published property name");
  EXPECT_EQ(Thrown([&] { host.broker().UnsetEvent(&button, "OnNothing", "", nullptr); }), notPublished);
  EXPECT_EQ(Thrown([&] { host.broker().GetAssignedRoutineName(&button, "OnNothing", nullptr); }), notPublished);
  EXPECT_EQ(TMethod(button.FOnClick), before);
  // OnMouse failed after its property had been found, and even so no dispatcher may remain in the
  // list.
  EXPECT_EQ(host.broker().Dispatchers().Count(), 0);
}

// Event objects for the broker's hooks.
struct Hooks {
  // The switches hold the answers the hooks give; a test may flip them between calls while the
  // hooks stay installed.
  bool AllowSet = true, AllowUnset = true, AllowExecute = true;
  // Names in the order the hooks were called. Execute adds nothing here.
  QStringList Seen;
  // The hooks are static functions, and d is the Hooks object paired with the function when the
  // test assigns the event.
  static void Setting(void* d, TwsScripterEventBroker*, TObject*, const QString& prop, const QString& routine,
                      TwsCustomScripter*, TwsEventPlacement, bool& proceed) {
    auto* h = static_cast<Hooks*>(d);
    h->Seen << "setting " + prop + "=" + routine;
    proceed = h->AllowSet;
  }
  static void Set(void* d, TwsEventDispatcher* e) { static_cast<Hooks*>(d)->Seen << "set " + e->BareRoutineName(); }
  static void Unsetting(void* d, TwsEventDispatcher* e, bool& proceed) {
    auto* h = static_cast<Hooks*>(d);
    h->Seen << "unsetting " + e->BareRoutineName();
    proceed = h->AllowUnset;
  }
  static void Execute(void* d, TwsEventDispatcher*, bool& execute) { execute = static_cast<Hooks*>(d)->AllowExecute; }
};

TEST_F(Broker, TheBrokersHooksMayRefuse) {
  Hooks hooks;
  TwsScripterEventBroker& b = host.broker();
  b.OnSettingEvent = {&Hooks::Setting, &hooks};
  b.OnSetEvent = {&Hooks::Set, &hooks};
  b.OnUnsettingEvent = {&Hooks::Unsetting, &hooks};
  b.OnExecuteEvent = {&Hooks::Execute, &hooks};
  hooks.AllowSet = false;
  // A refusal gives null instead of an exception, and the event keeps its native handler.
  EXPECT_EQ(Bind("A"), nullptr);
  EXPECT_EQ(Click(), QStringList({"native"}));
  hooks.AllowSet = true;
  TwsEventDispatcher* d = Bind("A");
  EXPECT_TRUE(d->CanExecute());
  hooks.AllowExecute = false;
  // The hook is asked anew on each CanExecute, so the same dispatcher changes its answer once the
  // switch changes.
  EXPECT_FALSE(d->CanExecute());
  hooks.AllowUnset = false;
  // A refused removal counts as nothing removed, hence false, and the binding stays in place.
  EXPECT_FALSE(b.UnsetEvents(&button, QStringLiteral("OnClick")));
  EXPECT_EQ(Click(), QStringList({"A"}));
  hooks.AllowUnset = true;
  // Unset on the dispatcher goes through the same hook as removal by the broker, so it works only
  // now that AllowUnset is true again.
  d->Unset();
  EXPECT_EQ(Click(), QStringList({"native"}));
  // The refused Bind leaves just "setting"; the accepted one leaves "setting" and then "set". The
  // two "unsetting" entries are the refused UnsetEvents and the Unset that succeeded.
  EXPECT_EQ(hooks.Seen, QStringList({"setting OnClick=A", "setting OnClick=A", "set A", "unsetting A", "unsetting A"}));
}

TEST_F(Broker, AFreedComponentIsForgottenAndNeverWrittenAgain) {
  auto* doomed = new TEvButton(nullptr, QStringLiteral("Doomed"));
  TwsEventDispatcher* d = host.broker().SetEvent(doomed, "OnClick", "A", &host.s, epReplaceCall);
  TObject::Free(doomed);
  // The dispatcher has noticed the end of its object. A stale pointer here would make a later
  // Unset write into freed memory.
  EXPECT_EQ(d->Instance(), nullptr);
  EXPECT_EQ(host.broker().Dispatchers().Count(), 1);
  d->Unset();  // nothing to write: the dispatcher stays until the broker goes
  host.broker().UnsetAllEvents();
  EXPECT_EQ(host.broker().Dispatchers().Count(), 1);

  // The same for a reflected object that is no component.
  auto* plain = new TEvPlain;
  TwsEventDispatcher* p = host.broker().SetEvent(plain, "OnClick", "B", &host.s, epReplaceCall);
  EXPECT_FALSE(p->IsComponent());
  plain->Click();
  EXPECT_EQ(host.log, QStringList({"B"}));
  TObject::Free(plain);
  // The object is tracked although it is no component, so this cannot rest on the notifications
  // that components send each other.
  EXPECT_EQ(p->Instance(), nullptr);
  // The button has no binding in this test. The two dispatchers whose objects are gone must not be
  // taken for bindings of it.
  EXPECT_FALSE(host.broker().UnsetEvents(&button, "OnClick"));
}

TEST_F(Broker, ARoutineThatRemovesItsOwnBindingEndsTheEventSafely) {
  EventHost h(R"(
procedure Off(Sender: TObject);
begin
  Log('off');
  Button1.OnClick := 0;
end;
begin
end.
)");
  // In this mode assigning 0 removes the topmost binding, which is the very one whose routine is
  // running.
  h.s.SetEventUnsetMode(euPreviousEvent);
  TEvButton b(nullptr, QStringLiteral("Button1"));
  b.FOnClick = h.natives.Make(QStringLiteral("native"));
  // The script names Button1, so the button is made known before the source is compiled.
  h.Add(&b);
  h.s.Compile();
  h.broker().SetEvent(&b, "OnClick", "Off", &h.s, epTopCall);
  b.Click();  // the after-call (native) belonged to the binding that is gone
  EXPECT_EQ(h.log, QStringList({"off"}));
  // The dispatcher was still on the call stack when the script removed it; once the click has
  // returned, it must be out of the list.
  EXPECT_EQ(h.broker().Dispatchers().Count(), 0);
  b.Click();
  // The log was not cleared, so "off" comes from the first click and "native" from the second.
  EXPECT_EQ(h.log, QStringList({"off", "native"}));
}

TEST_F(Broker, ClearingOrRemovingAUnitAndFreeingTheScripterUndoItsBindings) {
  // The scripter's Clear.
  Bind("A", epTopCall);
  host.s.Clear();
  EXPECT_EQ(host.broker().Dispatchers().Count(), 0);
  EXPECT_EQ(Click(), QStringList({"native"}));

  // Removing a unit: its bindings go, those of other units stay.
  TwsScript* second = host.s.AddScript(QStringLiteral("Second"), QString::fromLatin1(kRoutines));
  host.s.SetCurrentScript(second);
  host.s.Compile();
  // The unit is passed explicitly, which ties this binding to the second unit and the next one to
  // the first.
  host.broker().SetEvent(&button, "OnClick", "B", &host.s, epBottomCall, second);
  host.broker().SetEvent(&button, "OnDblClick", "C", &host.s, epReplaceCall, host.s.Scripts().GetItem(0));
  host.s.RemoveScript(second);
  EXPECT_EQ(Click(), QStringList({"native"}));
  // The one left is the OnDblClick binding of the first unit.
  EXPECT_EQ(host.broker().Dispatchers().Count(), 1);

  // Freeing the scripter restores the events of objects that still exist.
  {
    // The block ends the scripter's life while the button lives on, the reverse of the order in
    // which the fixture is torn down.
    EventHost temporary{QString::fromLatin1(kRoutines)};
    temporary.s.Compile();
    temporary.broker().SetEvent(&button, "OnClick", "A", &temporary.s, epReplaceCall);
  }
  EXPECT_EQ(Click(), QStringList({"native"}));
}

TEST_F(Broker, AUnitIdentityThatNamesNoUnitOfTheScripterRunsNothing) {
  EventHost other{QString::fromLatin1(kRoutines)};
  other.s.Compile();
  const struct {
    QString name;
  } cases[] = {
      {TwsCustomScripter::QualifiedRoutineName(other.unit(), "A")},  // a unit of another scripter
      {QStringLiteral("[12345]A")},
      {QStringLiteral("[0]A")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    host.broker().SetEvent(&button, "OnClick", c.name, &host.s, epReplaceCall);
    // Binding such a name succeeds and replaces the handler, so the click is empty rather than
    // "native". The earlier rows' bindings stay underneath and are not run either.
    EXPECT_EQ(Click(), QStringList());
    // The first name would be valid in the other scripter, but a binding made through this host
    // must not run a routine there. This log is not cleared between rows, so it covers them all.
    EXPECT_TRUE(other.log.isEmpty());
  }
}

TEST_F(Broker, FormEventsAreSavedAndLoadedAsComponentEventRoutineLines) {
  TEvButton form(nullptr, QStringLiteral("Form1"));
  auto* b1 = new TEvButton(&form, QStringLiteral("Button1"));
  auto* b2 = new TEvButton(&form, QStringLiteral("Button2"));
  // "Self" stands for the form passed to LoadEvents, and the other names are looked up among its
  // components.
  const QStringList lines = {"Self.OnDblClick=C", "Button1.OnClick=A", "button2.OnDblClick=B",
                             "Missing.OnClick=A", "no event line"};
  // Three of five lines bind: "button2" matches ignoring case, while the unknown component and the
  // line without an event are skipped without an error.
  EXPECT_EQ(host.broker().LoadEvents(&form, lines, &host.s, host.unit()), 3);
  b1->Click();
  b2->DblClick();
  form.DblClick();
  EXPECT_EQ(host.log, QStringList({"A", "B", "C"}));
  // Saving lists the form first and then its components, whatever the order of the loaded lines,
  // and writes Button2 as the component spells it.
  EXPECT_EQ(host.broker().SaveEvents(&form, &host.s),
            QStringList({"Self.OnDblClick=C", "Button1.OnClick=A", "Button2.OnDblClick=B"}));
  EventHost other;
  // Bindings are saved per scripter, so one that made none gets an empty list.
  EXPECT_TRUE(host.broker().SaveEvents(&form, &other.s).isEmpty());
}

}  // namespace
