// End to end: a component class registered from its type information, driven by WyxPascal
// scripts (create, read and write members bound and late-bound, call methods, free).
#include "engine/registry/record_wrapper.h"
#include "engine/registry/rtti_handlers.h"
#include "engine/scripter/scripter.h"
#include "engine/scripter/tests/test_button.h"
#include "engine/values/conversions.h"
#include "engine/values/errors.h"
#include "engine/values/object_ref.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/headless_machine.h"
#include "languages/wyxpascal/wyxpascal_unit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TwsVirtualMachine* NewMachine(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

// What a host's system library gives every object: Free (a component leaves its owner first).
void FreeObject(void*, TwsVirtualMachine* m) {
  TObject* obj = VarToHostObject(ObjectToVar(m->CurrentObject()));
  if (auto* c = dynamic_cast<TComponent*>(obj); c && c->Owner()) c->Owner()->RemoveComponent(c);
  TObject::Free(obj);
}

void IntToStr(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(QString::number(m->GetInputArgAsInt64(0)))); }
void IsNull(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(VarIsNull(m->GetInputArg(0)))); }

// The host: what its system library would give (Free, IntToStr, VarIsNull) and TTestButton.
void SetUpHost(TwsScripter& s) {
  s.SetOptionExplicit(true);
  s.SetShortBooleanEval(true);
  s.DefineClass(TObject::StaticClass())->DefineMethod("Free", 0, tkNone, nullptr, TMachineProc{&FreeObject, nullptr});
  s.DefineMethod("IntToStr", 1, tkUString, nullptr, TMachineProc{&IntToStr, nullptr});
  s.DefineMethod("VarIsNull", 1, tkEnumeration, nullptr, TMachineProc{&IsNull, nullptr});
  s.DefineClassByRTTI(TTestButton::StaticClass());
}

// The result as text, or the error's class and message.
std::string Outcome(TwsScripter& s, const QString& source) {
  try {
    s.CurrentScript()->SetSourceText(source);
    s.Compile();
    return VarToScriptStr(s.Execute()).toStdString();
  } catch (const Exception& e) {
    return QString(e.ClassName() + ": " + e.Message()).toStdString();
  }
}

class RttiScript : public ::testing::Test {
protected:
  RttiScript() : S(&TwsWyxPascalScript::Create, &NewMachine) { SetUpHost(S); }
  std::string Outcome(const QString& source) { return ::Outcome(S, source); }
  TwsScripter S;
};

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

// A descendant with its own Describe taking a prefix, beside the inherited one without.
class TTestWideButton : public TTestButton {
  QV_OBJECT(TTestWideButton)
  explicit TTestWideButton(TComponent* AOwner = nullptr) : TTestButton(AOwner) {}
  QString Describe(const QString& prefix) const { return prefix + Caption; }
};

QV_CLASS(TTestWideButton, TTestButton)
  .Constructor("Create", [](TComponent* AOwner) { return new TTestWideButton(AOwner); }).Params({"AOwner"})
  .Method("Describe", &TTestWideButton::Describe).Params({"APrefix"})
QV_END_CLASS

namespace {

// Registered with "include" after its ancestor: the descendant's own method of an inherited
// name is reachable, and the ancestor's by its argument count.
TEST_F(RttiScript, IncludeRegistersADescendantsOwnOverloadOfAnInheritedName) {
  S.DefineClassByRTTI(TTestWideButton::StaticClass(), roInclude);
  EXPECT_EQ(Outcome("var B: TTestWideButton;\n"
                    "begin\n"
                    "  B := TTestWideButton.Create(nil);\n"
                    "  B.Caption := 'Ok'; B.Width := 9;\n"
                    "  Result := B.Describe('> ') + ' ' + B.Describe;\n"
                    "  B.Free;\n"
                    "end."),
            "> Ok Ok:9");
  // Registered again, the entry keeps what it has.
  const TwsMethod* before = S.ClassByName("TTestWideButton")->MethodByName("Describe");
  const quint64 registration = before->Registration();
  S.DefineClassByRTTI(TTestWideButton::StaticClass(), roInclude);
  EXPECT_EQ(S.ClassByName("TTestWideButton")->MethodByName("Describe")->Registration(), registration);
}

// The done-when path: create, write and read published and public members, the field and the
// indexed default property, call methods (overloads, var parameters, class methods), free.
TEST_F(RttiScript, BoundMembersOfAComponentFromCreateToFree) {
  EXPECT_EQ(Outcome("var B: TTestButton; X, Y: Integer; S: string;\n"
                    "begin\n"
                    "  B := TTestButton.Create(nil);\n"
                    "  B.Caption := 'Ok'; B.Width := 10; B.Enabled := False; B.Kind := 2; B.Counter := 7;\n"
                    "  B.Click; B.Click;\n"
                    "  B.Items[1] := 'uno';\n"
                    "  X := 3; Y := 4; TTestButton.Swap(X, Y);\n"
                    "  S := B.Describe + ',' + IntToStr(B.Clicks) + ',' + B.Items[1] + ',' + B[2];\n"
                    "  S := S + ',' + IntToStr(B.Add(5)) + ',' + IntToStr(B.Add(2, 3)) + ',' + IntToStr(X) + IntToStr(Y);\n"
                    "  if not B.Enabled then S := S + ',off';\n"
                    "  Result := S + ',' + IntToStr(B.Kind) + ',' + IntToStr(B.Counter) + ',' + IntToStr(TTestButton.DefaultWidth);\n"
                    "  B.Free;\n"
                    "end."),
            "Ok:10,2,uno,two,15,21,43,off,2,7,75");
}

TEST_F(RttiScript, LateBoundMembersWorkTheSame) {
  EXPECT_EQ(Outcome("var B, X, Y;\n"
                    "begin\n"
                    "  B := TTestButton.Create(nil);\n"
                    "  B.Caption := 'Late'; B.Width := 3; B.Items[0] := 'nil';\n"
                    "  X := 1; Y := 2; B.Swap(X, Y);\n"
                    "  Result := B.Describe + ',' + B.Items[0] + ',' + IntToStr(B.Add(1)) + ',' + IntToStr(X * 10 + Y);\n"
                    "  B.Free;\n"
                    "end."),
            "Late:3,nil,4,21");
}

TEST_F(RttiScript, UseAfterFreeIsAnOrderlyRuntimeError) {
  const std::string out = Outcome("var B: TTestButton;\nbegin\n  B := TTestButton.Create(nil);\n  B.Free;\n"
                                  "  Result := B.Caption;\nend.");
  EXPECT_TRUE(Contains(out, "EwsScripterRuntime: ")) << out;
  EXPECT_TRUE(Contains(out, "is not a live object")) << out;
}

// Every overload stays callable (Add(5) and Add(2, 3) above); a call whose argument count fits
// no overload is a run-time error naming the method and the count, never a silent no-op.
TEST_F(RttiScript, ArgumentCountsThatFitNoOverloadAreErrors) {
  EXPECT_EQ(Outcome("var B;\nbegin\n  B := TTestButton.Create(nil);\n  Result := B.Pick + B.Pick(2, 3);\n  B.Free;\nend."), "5");
  const std::string gap = Outcome("var B;\nbegin\n  B := TTestButton.Create(nil);\n  try\n    B.Pick(1);\n"
                                  "  finally\n    B.Free;\n  end;\nend.");
  EXPECT_TRUE(Contains(gap, "No overload of method 'Pick' takes 1 argument(s)")) << gap;
  const std::string out = Outcome("var B;\nbegin\n  B := TTestButton.Create(nil);\n  try\n    B.Add(1, 2, 3);\n"
                                  "  finally\n    B.Free;\n  end;\nend.");
  EXPECT_TRUE(Contains(out, "EwsScripterRuntime: ")) << out;
  EXPECT_TRUE(Contains(out, "'Add'")) << out;
}

TEST_F(RttiScript, VarParameterNeedsAVariable) {
  const std::string bound = Outcome("var X: Integer;\nbegin\n  X := 1;\n  TTestButton.Swap(X, 5);\nend.");
  EXPECT_TRUE(Contains(bound, "variable reference")) << bound;
  const std::string late = Outcome("var B, X;\nbegin\n  X := 1;\n  B := TTestButton.Create(nil);\n  try\n"
                                   "    B.Swap(X, 5);\n  finally\n    B.Free;\n  end;\nend.");
  EXPECT_TRUE(Contains(late, "EwsScripterRuntime: ")) << late;
}

TEST_F(RttiScript, BooleanAndClassReferenceParameters) {
  const struct {
    const char* Arg;
    const char* Expected;
  } cases[] = {{"1", "True"}, {"-1", "True"}, {"True", "True"}, {"0", "False"}, {"False", "False"}};
  for (const auto& c : cases)
    EXPECT_EQ(Outcome(QStringLiteral("var B;\nbegin\n  B := TTestButton.Create(nil);\n  Result := B.BoolText(%1);\n"
                                     "  B.Free;\nend.").arg(c.Arg)),
              c.Expected)
        << c.Arg;
  EXPECT_EQ(Outcome("var B: TTestButton;\nbegin\n  B := TTestButton.Create(nil);\n  Result := B.ClassNameOf(TTestButton);\n"
                    "  B.Free;\nend."),
            "TTestButton");
}

TEST_F(RttiScript, IndexedPropertyWithoutGetterIsAnError) {
  // Registration gives a write-only property no getter, so the compiler and the machine refuse
  // the read themselves; a host that binds the getter anyway hears it from the handler.
  EXPECT_TRUE(Contains(Outcome("var B: TTestButton;\nbegin\n  Result := B.Flags[2];\nend."), "cannot be read"));
  S.ClassByName("TTestButton")->DefineProp("Flags", tkEnumeration, wsrtti::RttiIndexedPropertyGetter(&S),
                                          wsrtti::RttiIndexedPropertySetter(&S), nullptr, false, 1);
  const std::string out = Outcome("var B;\nbegin\n  B := TTestButton.Create(nil);\n  try\n"
                                  "    B.Flags[2] := True;\n    Result := B.Flags[2];\n  finally\n    B.Free;\n  end;\nend.");
  EXPECT_TRUE(Contains(out, "Could not find getter or setter for indexed property.")) << out;
}

TEST_F(RttiScript, RecordPropertiesTravelAsWrappedCopies) {
  EXPECT_EQ(Outcome("var B: TTestButton; R: TTestRect; S: string;\n"
                    "begin\n"
                    "  B := TTestButton.Create(nil);\n"
                    "  R := TTestRect.Create;\n"
                    "  S := IntToStr(R.Width) + ',';\n"
                    "  R.Width := 4; R.Height := 5; R.Offset(1, 2);\n"
                    "  B.Bounds := R;\n"
                    "  R.Width := 100;\n"
                    "  S := S + IntToStr(B.Bounds.Width) + ',' + IntToStr(B.Bounds.Area) + ',' + IntToStr(B.Bounds.Top);\n"
                    "  R.Free;\n"
                    "  B.Free;\n"
                    "  Result := S;\n"
                    "end."),
            "0,4,20,2");
}

TEST_F(RttiScript, ReadingARecordPropertyInALoopKeepsFewWrappers) {
  EXPECT_EQ(Outcome("var B: TTestButton; I, N: Integer;\n"
                    "begin\n"
                    "  B := TTestButton.Create(nil);\n"
                    "  N := 0;\n"
                    "  for I := 1 to 20000 do N := N + B.Bounds.Width + 1;\n"
                    "  B.Free;\n"
                    "  Result := N;\n"
                    "end."),
            "20000");
  EXPECT_LT(S.CurrentScript()->CurrentMachine()->RecordWrapperCount(), 1000);
}

// Reading an event property gives what the scripter's translation gives; without one, Null.
TEST_F(RttiScript, EventPropertiesReadThroughTheTranslation) {
  EXPECT_EQ(Outcome("var B: TTestButton;\nbegin\n  B := TTestButton.Create(nil);\n"
                    "  if VarIsNull(B.OnClick) then Result := 'null' else Result := 'set';\n  B.Free;\nend."),
            "null");
  struct Translating : TwsScripter {
    using TwsScripter::TwsScripter;
    bool TranslateEventRead(TwsVirtualMachine*, TObject*, const TPropertyInfo* p, Variant& value) override {
      value = Variant(QStringLiteral("Handler_") + p->Name);
      return true;
    }
  } t(&TwsWyxPascalScript::Create, &NewMachine);
  SetUpHost(t);
  EXPECT_EQ(::Outcome(t, "var B: TTestButton;\nbegin\n  B := TTestButton.Create(nil);\n  Result := B.OnClick;\n"
                         "  B.Free;\nend."),
            "Handler_OnClick");
}

// Objects the host destroys leave the live-object registry: a script can never reach them.
TEST_F(RttiScript, ComponentsTheHostDestroysAreUnreachable) {
  auto* owner = new TComponent;
  auto* child = new TTestButton(owner);
  child->SetName("Child");
  // Recorded with its class only (as a host registering it directly would).
  const Variant ref = ObjectToVar(child, wsHostClassOf(TTestButton::StaticClass()));
  EXPECT_TRUE(TwsLiveObjects::IsLive(child));
  S.AddObject("Owner", owner);
  S.AddObject("Child", child);
  EXPECT_EQ(Outcome("begin\n  Result := TTestButton(Child).Width;\nend."), "75");
  TObject::Free(owner);  // frees the child too
  EXPECT_FALSE(TwsLiveObjects::IsLive(child));
  void* obj = nullptr;
  EXPECT_FALSE(TryVarToObject(ref, obj));
  const std::string out = Outcome("begin\n  Result := TTestButton(Child).Width;\nend.");
  EXPECT_TRUE(Contains(out, "EwsScripterRuntime: ")) << out;
}

}  // namespace
