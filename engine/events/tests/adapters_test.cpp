// The adapter list: registration checks, reuse with the check flag, lookup by property.
#include "engine/events/event_adapters.h"
#include "engine/events/event_dispatcher.h"
#include "engine/events/tests/event_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Returns the message of an Exception that f throws, or "<nothing>" when f returns normally, so
// one EXPECT_EQ checks both that a throw happened and which one. Exceptions of other types pass
// through and fail the test.
std::string Thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message().toStdString();
  }
  return "<nothing>";
}

void HandlerA(void*, TObject*) {}
void HandlerB(void*, TObject*) {}

TEST(EventAdapters, DefineEventAdapterChecksItsArgumentsInOrder) {
  TwsEventAdapters list;
  const TDispatcherClass cls = TwsNotifyEventDispatcher::DispatcherClass();
  void* code = HandlerCode(&HandlerA);
  // The rows show the order of the checks. Row one has three bad arguments and still gets the type
  // message; row three has a good type but no class and no code, and gets the class message.
  struct Case {
    const TTypeInfo* type;
    TDispatcherClass cls;
    void* code;
    const char* error;
  } cases[] = {
      {nullptr, nullptr, nullptr, "Invalid procedure type information on DefineEventAdapter"},
      {BuiltinTypes::Integer(), cls, code, "Invalid procedure type information on DefineEventAdapter"},
      {BuiltinTypes::NotifyEvent(), nullptr, nullptr, "Invalid class reference on DefineEventAdapter"},
      {BuiltinTypes::NotifyEvent(), cls, nullptr, "Invalid method pointer on DefineEventAdapter"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Thrown([&] { list.DefineEventAdapter(c.type, c.cls, c.code, true); }), c.error);
  // A refused registration must not leave an entry behind, not even after the rows that failed on
  // a later argument.
  EXPECT_EQ(list.Count(), 0);
}

TEST(EventAdapters, CheckReusesTheAdapterOfATypeAndTheLastRegistrationWins) {
  TwsEventAdapters list;
  const TDispatcherClass cls = TwsNotifyEventDispatcher::DispatcherClass();
  TwsEventAdapter* first = list.DefineEventAdapter(BuiltinTypes::NotifyEvent(), cls, HandlerCode(&HandlerA), true);
  TwsEventAdapter* again = list.DefineEventAdapter(BuiltinTypes::NotifyEvent(), cls, HandlerCode(&HandlerB), true);
  // With the check on, the second call updates the existing adapter in place, so the pointer from
  // the first call stays valid while its code becomes HandlerB.
  EXPECT_EQ(first, again);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(again->MethodCode(), HandlerCode(&HandlerB));

  // Without the check a second adapter is added, and lookups find the later one.
  TwsEventAdapter* added = list.DefineEventAdapter(BuiltinTypes::NotifyEvent(), cls, HandlerCode(&HandlerA), false);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.FindAdapter(BuiltinTypes::NotifyEvent()), added);
  // The lookup goes by the property's type. OnClick is a TNotifyEvent, so it must give the same
  // adapter as FindAdapter on that type.
  const TPropertyInfo* onClick = TEvButton::StaticClass()->FindProperty(QStringLiteral("OnClick"));
  EXPECT_EQ(list.AdapterByPropInfo(onClick), added);

  TwsEventAdapter copy;
  // The copy is taken from first, whose code the second registration replaced, hence HandlerB and
  // not HandlerA below.
  copy.Assign(*first);
  EXPECT_EQ(copy.RttiInfo(), BuiltinTypes::NotifyEvent());
  EXPECT_EQ(copy.DispatcherClass(), cls);
  EXPECT_EQ(copy.MethodCode(), HandlerCode(&HandlerB));
}

TEST(EventAdapters, AdapterByPropInfoNamesThePropertyAndItsType) {
  TwsEventAdapters list;
  EXPECT_EQ(Thrown([&] { list.AdapterByPropInfo(nullptr); }),
            "Invalid property (event) information or property is not published");
  // OnMouse is published, so it passes the property check and fails at the search for an adapter
  // of its type.
  const TPropertyInfo* onMouse = TEvButton::StaticClass()->FindProperty(QStringLiteral("OnMouse"));
  EXPECT_EQ(Thrown([&] { list.AdapterByPropInfo(onMouse); }),
            "Event adapter not defined for 'OnMouse' property (TEvMouseEvent)");
  // A property that is no event has no adapter either.
  const TPropertyInfo* tag = TComponent::StaticClass()->FindProperty(QStringLiteral("Tag"));
  // A null property would raise the message for invalid property information instead, so the test
  // stops here if Tag cannot be found.
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(Thrown([&] { list.AdapterByPropInfo(tag); }), "Event adapter not defined for 'Tag' property (Int64)");
}

}  // namespace
