// Late-bound member access from WyxPascal units on automation objects of the host, and the
// registry of automation class names.
#include "engine/scripter/scripter.h"
#include "engine/values/conversions.h"
#include "engine/vm/headless_machine.h"
#include "engine/vm/machine.h"
#include "languages/libraries/standard_libraries.h"
#include "languages/native/native_calls.h"
#include "languages/native/ole_classes.h"
#include "languages/wyxpascal/wyxpascal_unit.h"

#include <gtest/gtest.h>

namespace {

TwsVirtualMachine* NewMachine(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

// What the recorder saw of its last invocation.
struct TSeen {
  // Each Invoke overwrites these fields except Items, which collects the values written through
  // the indexed property.
  qint32 DispId = 0;
  quint16 Kind = 0;
  quint32 Locale = 0;
  std::vector<Variant> Args;
  std::vector<qint32> Named;
  QHash<QString, Variant> Items;
};

// Members: Call (1, records), Item (2, an indexed property), Fail (3, reports an exception).
class TRecorder : public IwsDispatch {
public:
  // The pointer is borrowed, so the TSeen must outlive the recorder and every Variant that holds
  // it.
  explicit TRecorder(TSeen* seen) : FSeen(seen) {}
  qint32 GetIDsOfNames(const QString& name, quint32, qint32& dispId) override {
    static const char* const names[] = {"Call", "Item", "Fail"};
    for (int i = 0; i < 3; ++i)
      if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
        // Identifiers are the table position plus one: "Item" at position 1 gets 2, the case
        // number used in Invoke.
        dispId = i + 1;
        return wsauto::S_OK;
      }
    return wsauto::DISP_E_UNKNOWNNAME;
  }
  qint32 Invoke(qint32 dispId, quint32 locale, quint16 kind, const TwsDispParams& params, Variant& result,
                TwsExcepInfo& info) override {
    // Recorded before the member runs, so a test can inspect the arguments even of a call that
    // fails.
    FSeen->DispId = dispId;
    FSeen->Kind = kind;
    FSeen->Locale = locale;
    FSeen->Args = params.Args;
    FSeen->Named = params.NamedArgs;
    switch (dispId) {
      // The argument count as the result lets a script show how many arguments arrived.
      case 1: result = Variant(qint32(params.Args.size())); return wsauto::S_OK;
      case 2:
        if (kind == wsauto::DISPATCH_PROPERTYPUT) {
          if (params.Args.size() != 2) return wsauto::DISP_E_BADPARAMCOUNT;
          // Args[0] is the written value and Args[1] the index, since the last script argument
          // comes first.
          FSeen->Items[VarToStr(params.Args[1])] = params.Args[0];
        } else {
          result = FSeen->Items.value(VarToStr(params.Args.at(0)));
        }
        return wsauto::S_OK;
      default:
        info.Source = QStringLiteral("Recorder");
        info.Description = QStringLiteral("It failed");
        return wsauto::DISP_E_EXCEPTION;
    }
  }

private:
  TSeen* FSeen;
};

// Global because the factory registered in RunScript stays in the registry after a test ends.
// Tests that inspect it reset it first.
TSeen gSeen;

// Gives scripts a way to reach wsCreateOleObject; the class name is the only argument.
void MakeOle(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(wsCreateOleObject(m->GetInputArgAsString(0))); }

// Wraps the body in a unit with variables o and r, runs it, and returns the result as text, or
// "error: " and the message when compiling or running fails. The registrations are repeated on
// each call, which only replaces the factory with an equal one.
std::string RunScript(const QString& body) {
  wsRegisterStandardLibraries();
  wsRegisterNativeCalls();
  wsRegisterOleClass(QStringLiteral("Quorvel.Recorder"), [] { return new TRecorder(&gSeen); });
  TwsScripter s(&TwsWyxPascalScript::Create, &NewMachine);
  s.DefineMethod(QStringLiteral("MakeOle"), 1, tkVariant, nullptr, TMachineProc{&MakeOle, nullptr});
  s.CurrentScript()->SetSourceText(QStringLiteral("var o, r;\r\nbegin\r\n") + body + QStringLiteral("\r\nend."));
  try {
    s.Compile();
    return VarToStr(s.Execute()).toStdString();
  } catch (const Exception& e) {
    return "error: " + e.Message().toStdString();
  }
}

TEST(Automation, MethodArgumentsArriveInAutomationOrder) {
  gSeen = TSeen();
  // The lower-case class name also covers the lookup without regard to letter case; "3" is the
  // argument count returned by Call.
  EXPECT_EQ(RunScript(QStringLiteral("o := MakeOle('quorvel.recorder');\r\nResult := o.Call(1, 'two', 3.5);")), "3");
  EXPECT_EQ(gSeen.DispId, 1);
  // Kind 3 is DISPATCH_METHOD (1) and DISPATCH_PROPERTYGET (2) together, since the syntax of a
  // read does not tell them apart.
  EXPECT_EQ(gSeen.Kind, 3);
  EXPECT_EQ(gSeen.Locale, 0x400u);
  ASSERT_EQ(gSeen.Args.size(), 3u);
  // The third script argument is element 0; texts travel as OLE strings.
  EXPECT_EQ(VarToStr(gSeen.Args[0]), "3.5");
  EXPECT_EQ(VarToStr(gSeen.Args[1]), "two");
  EXPECT_EQ(gSeen.Args[1].VType(), varOleStr);
  EXPECT_EQ(VarToStr(gSeen.Args[2]), "1");
  EXPECT_TRUE(gSeen.Named.empty());
}

TEST(Automation, IndexedPropertyPutNamesTheValue) {
  gSeen = TSeen();
  // The script assigns no Result, so its text is empty.
  EXPECT_EQ(RunScript(QStringLiteral("o := MakeOle('Quorvel.Recorder');\r\no.Item[7] := 'seven';")), "");
  EXPECT_EQ(gSeen.Kind, 4);
  ASSERT_EQ(gSeen.Args.size(), 2u);
  EXPECT_EQ(VarToStr(gSeen.Args[0]), "seven");  // the written value first
  EXPECT_EQ(VarToStr(gSeen.Args[1]), "7");
  EXPECT_EQ(gSeen.Named, std::vector<qint32>{wsauto::DISPID_PROPERTYPUT});
  // Read back through a property get with the index.
  EXPECT_EQ(RunScript(QStringLiteral("o := MakeOle('Quorvel.Recorder');\r\no.Item[7] := 'x';\r\nResult := o.Item[7];")),
            "x");
  // The read is the last invocation, so it has replaced the kind and the named arguments recorded
  // for the write before it.
  EXPECT_EQ(gSeen.Kind, 3);
  EXPECT_TRUE(gSeen.Named.empty());
}

TEST(Automation, FailuresReportStatusSourceAndDescription) {
  std::string r = RunScript(QStringLiteral("o := MakeOle('Quorvel.Recorder');\r\no.Nothing;"));
  // The number is DISP_E_UNKNOWNNAME (0x80020006) as a signed value. The name lookup fails before
  // Invoke, so no source or description is filled in.
  EXPECT_NE(r.find("Status code: -2147352570\r\nSource: \r\nDescription: "), std::string::npos) << r;
  r = RunScript(QStringLiteral("o := MakeOle('Quorvel.Recorder');\r\no.Fail(1);"));
  // This is DISP_E_EXCEPTION (0x80020009), with the two texts the recorder put into the exception
  // info.
  EXPECT_NE(r.find("Status code: -2147352567\r\nSource: Recorder\r\nDescription: It failed"), std::string::npos) << r;
}

TEST(Automation, TooManyArgumentsAreRefused) {
  gSeen = TSeen();
  TIntfPtr<IwsDispatch> rec(new TRecorder(&gSeen));
  // One more than MaxArgs. The array really holds 65 elements, so only the limit can cause the
  // refusal.
  std::vector<Variant> many(65, Variant(qint32(1)));
  Variant result;
  try {
    DispatchInvoke(result, rec.Get(), QStringLiteral("Call"), 3, 65, VarArrayOf(many));
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    // DISP_E_BADPARAMCOUNT, 0x8002000E, as a signed number.
    EXPECT_TRUE(e.Message().startsWith("Status code: -2147352562")) << e.Message().toStdString();
  }
  // Fewer elements than the count are refused too, and a lower bound other than 0 is honoured.
  EXPECT_THROW(DispatchInvoke(result, rec.Get(), QStringLiteral("Call"), 3, 3, VarArrayOf({Variant(1)})), Exception);
  // With bounds 5 to 6 and two arguments, the elements are read at 5 + 2 - 1 - i: index 6 first,
  // then 5, so 20 arrives before 10.
  Variant shifted = VarArrayCreate({5, 6}, varVariant);
  VarArrayPut(shifted, Variant(qint32(10)), {5});
  VarArrayPut(shifted, Variant(qint32(20)), {6});
  DispatchInvoke(result, rec.Get(), QStringLiteral("Call"), 3, 2, shifted);
  ASSERT_EQ(gSeen.Args.size(), 2u);
  EXPECT_EQ(VarToStr(gSeen.Args[0]), "20");
  EXPECT_EQ(VarToStr(gSeen.Args[1]), "10");
}

TEST(Automation, ClassNamesAreEmptyByDefault) {
  try {
    wsCreateOleObject(QStringLiteral("Word.Application"));
    ADD_FAILURE() << "created";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.Message().toStdString(), "Invalid class string, ProgID: \"Word.Application\"");
    EXPECT_EQ(e.ErrorCode, wsauto::CO_E_CLASSSTRING);
  }
  try {
    wsGetActiveOleObject(QStringLiteral("Word.Application"));
    ADD_FAILURE() << "found";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.Message().toStdString(), "Invalid class string");
  }
  // A factory that returns null makes the class known but refuses creation; with no instance set,
  // the lookup of a running one fails as well.
  wsRegisterOleClass(QStringLiteral("Quorvel.Active"), [] { return nullptr; });
  EXPECT_THROW(wsCreateOleObject(QStringLiteral("Quorvel.Active")), EOleSysError);
  EXPECT_THROW(wsGetActiveOleObject(QStringLiteral("Quorvel.Active")), EOleSysError);
  // Declared before active, so it is still there when that Variant releases the recorder at the
  // end of the test.
  TSeen seen;
  wsSetActiveOleObject(QStringLiteral("Quorvel.Active"), new TRecorder(&seen));
  // Found under another letter case than it was registered with.
  const Variant active = wsGetActiveOleObject(QStringLiteral("QUORVEL.ACTIVE"));
  EXPECT_EQ(active.VType(), varDispatch);
  // Removes the class together with its instance; the Variant in active still holds its own
  // reference to the recorder.
  wsUnregisterOleClass(QStringLiteral("Quorvel.Active"));
  EXPECT_THROW(wsGetActiveOleObject(QStringLiteral("Quorvel.Active")), EOleSysError);
}

}  // namespace
