// Member chains on registered host objects: a default instance "Counter" with an integer
// property Value and a method Add(N), whose members are reached by their names alone.
#include "engine/values/host_objects.h"
#include "engine/values/object_ref.h"
#include "languages/wyxpascal/tests/codegen_test_support.h"

#include <gtest/gtest.h>

namespace {

struct Counter {
  qint64 Value = 0;
};

// The same descriptor registers the instance and tags the references that Self returns, so both
// lead to the class "TCounter".
const TwsHostClass kCounterClass(QStringLiteral("TCounter"));

// The current object arrives as a bare pointer, so the cast relies on HostUnit having registered a
// Counter.
void GetValue(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(static_cast<Counter*>(m->CurrentObject())->Value)); }
void SetValue(void*, TwsVirtualMachine* m) {
  static_cast<Counter*>(m->CurrentObject())->Value = m->GetInputArgAsInt64(0);
}
// Returns the new total, so the call also works inside an expression: from Value 3, Add(4) * 10 +
// Value is 7 * 10 + 7 = 77.
void Add(void*, TwsVirtualMachine* m) {
  auto* c = static_cast<Counter*>(m->CurrentObject());
  c->Value += m->GetInputArgAsInt64(0);
  m->ReturnOutputArg(Variant(c->Value));
}
// Hands back the same object, not a copy, so a change made through Me.Value shows in the counter
// itself.
void Self(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(ObjectToVar(m->CurrentObject(), &kCounterClass)); }
// Mixes the value and the index so that a wrong one shows in the result: with Value 3, c[7] is 307
// and c.Items[1] is 301, together 608.
void GetItem(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(static_cast<Counter*>(m->CurrentObject())->Value * 100 + m->GetArrayIndexAsInteger(0)));
}
// Only its address is used, as the second half of each callback pair; the callbacks ignore their
// first parameter.
int kTag = 0;

struct HostUnit {
  Counter counter;
  wyxtest::Unit u;
  // Declared after the unit because it is built on the unit's registry, and so destroyed before
  // it.
  std::unique_ptr<TwsObjects> instances;
  explicit HostUnit(const QString& source) : u(QString()) {
    instances = std::make_unique<TwsObjects>(&u.host.Registry);
    u.host.Instances = instances.get();
    instances->Add(&counter, QStringLiteral("Counter"), QString(), &kCounterClass);
    // The pointer is used without a check, so the class must be in the registry by now; the Add
    // above is the only step here that mentions it before this lookup.
    TwsClass* cls = u.host.Registry.ClassByName(QStringLiteral("TCounter"));
    cls->DefineIntegerProp(QStringLiteral("Value"), {&GetValue, &kTag}, {&SetValue, &kTag});
    cls->DefineMethod(QStringLiteral("Add"), 1, tkInteger, nullptr, {&Add, &kTag});
    // Items has one index and an empty setter pair. Being the default property, it also answers an
    // index put straight on the object.
    cls->SetDefaultProperty(cls->DefineProp(QStringLiteral("Items"), tkInteger, {&GetItem, &kTag}, {}, nullptr, false, 1));
    cls->DefineMethod(QStringLiteral("Me"), 0, tkClass, &kCounterClass, {&Self, &kTag});
    // The source comes last, when the instance and all members it may name are in place.
    u.unit->SetSourceText(source);
  }
};

TEST(WyxPascalHost, DefaultInstanceMembers) {
  const struct {
    const char* Source;
    const char* Expected;
  } rows[] = {
      {"begin\r\n  Value := 5;\r\n  Add(2);\r\n  Result := Value;\r\nend.", "ok: 7"},
      {"begin\r\n  Value := 3;\r\n  Result := Add(4) * 10 + Value;\r\nend.", "ok: 77"},
      {"var i;\r\nbegin\r\n  for i := 1 to 10 do Add(i);\r\n  Result := Value;\r\nend.", "ok: 55"},
      {"begin\r\n  Add(1, 2);\r\nend.",
       "EwsCompileError: Unit Main: Too many parameters for method 'Add'. Expected 1 parameters.\r\nSource position: 2,12"},
      {"begin\r\n  Add;\r\nend.",
       "EwsCompileError: Unit Main: Not enough actual parameters for method 'Add'. Expected 1 parameters.\r\nSource "
       "position: 2,6"},
      {"begin\r\n  Value;\r\nend.",
       "EwsCompileError: Unit Main: Property 'Value' cannot be called as a method.\r\nSource position: 2,8"},
      {"begin\r\n  Result := Value.Nothing;\r\nend.",
       "EwsCompileError: Unit Main: Object required to access member: 'Nothing'.\r\nSource position: 2,26"},
      // Chains through a method that returns an object of the class.
      {"begin\r\n  Me.Value := 4;\r\n  Result := Me.Add(1) + Me.Me.Value;\r\nend.", "ok: 10"},
      // The index of an object variable goes to its class's default property.
      {"var c: TCounter;\r\nbegin\r\n  c := Me;\r\n  c.Value := 3;\r\n  Result := c[7] + c.Items[1];\r\nend.", "ok: 608"},
      // A with statement over a variable declared of the class.
      {"var c: TCounter;\r\nbegin\r\n  c := Me;\r\n  with c do\r\n  begin\r\n    Value := 2;\r\n    Add(3);\r\n  "
       "end;\r\n  Result := c.Value;\r\nend.",
       "ok: 5"},
      {"var c;\r\nbegin\r\n  c := 1;\r\n  with c do Value := 2;\r\nend.",
       "EwsCompileError: Unit Main: Undefined class in \"with\" clause. \r\nCast the expression to a known class or use a "
       "variable that was declared with a defined class.\r\nSource position: 4,9"},
      {"begin\r\n  with Value do Add(1);\r\nend.",
       "EwsCompileError: Unit Main: Object required in \"with\" clause.\r\nSource position: 2,13"},
      // A class name with one argument casts; "as" checks at run time.
      {"var c, d;\r\nbegin\r\n  c := Me;\r\n  TCounter(c).Value := 6;\r\n  d := c as TCounter;\r\n  Result := d.Value;\r\nend.",
       "ok: 6"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Source);
    // A new host for each row starts the counter at 0 again; the loop row counts on that to reach
    // 55.
    HostUnit h(QString::fromLatin1(r.Source));
    EXPECT_EQ(wyxtest::Outcome(h.u).toStdString(), r.Expected) << r.Source;
  }
}

}  // namespace
