// Script forms: a //{$FORM} unit's form text loads into a TScriptForm with its event
// assignments saved and bound to the routines of the form's own run unit, saved properties and
// sets, the factory and defaults, and the user-interface machine's dialogs and pause wait.
#include "engine/events/event_broker.h"
#include "engine/forms/script_form.h"
#include "engine/forms/script_form_factory.h"
#include "engine/forms/script_form_loader.h"
#include "engine/forms/scripter_machine.h"
#include "engine/scripter/scripter.h"
#include "engine/scripter/tests/scripter_test_support.h"
#include "engine/values/conversions.h"
#include "engine/values/errors.h"
#include "engine/values/object_ref.h"
#include "languages/wyxpascal/wyxpascal_unit.h"
#include "platform/objtext/objidents.h"
#include "platform/os/mainqueue.h"
#include "platform/typeinfo/builder.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/form.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

// A control with a published OnClick (from TControl) that form texts can create.
class TTestButton : public TControl {
  QV_OBJECT(TTestButton)
  explicit TTestButton(TComponent* AOwner = nullptr) : TControl(AOwner) {}
};

enum TTestAnchor { taLeft, taTop, taRight, taBottom };
QV_ENUM(TTestAnchor, "taLeft", "taTop", "taRight", "taBottom")
using TTestAnchors = TSet<TTestAnchor>;
QV_SET(TTestAnchors, TTestAnchor)

// A host form class derived from TScriptForm, with properties to set from saved text.
class THostForm : public TScriptForm {
  QV_OBJECT(THostForm)
  explicit THostForm(TComponent* AOwner = nullptr) : TScriptForm(AOwner) {}
  TTestAnchors Anchors2;
  qint32 Position = 0;
  qint32 Width2 = 0;
  QString Title;
  // The order saved properties arrive in.
  std::vector<QString> Applied;
  TTestAnchors GetAnchors2() const { return Anchors2; }
  void SetAnchors2(TTestAnchors v) {
    Anchors2 = v;
    Applied.push_back("Anchors2");
  }
  qint32 GetPosition() const { return Position; }
  void SetPosition(qint32 v) {
    Position = v;
    Applied.push_back("Position");
  }
  qint32 GetWidth2() const { return Width2; }
  void SetWidth2(qint32 v) {
    Width2 = v;
    Applied.push_back("Width2");
  }
  QString GetTitle() const { return Title; }
  void SetTitle(const QString& v) { Title = v; }
  void Loaded() override {
    TScriptForm::Loaded();
    Applied.push_back("Loaded");
  }
};

QV_CLASS(TTestButton, TControl)
  .Factory(ComponentFactory<TTestButton>())
QV_END_CLASS

QV_CLASS(THostForm, TScriptForm)
  .Factory(ComponentFactory<THostForm>())
  .Property("Anchors2", &THostForm::GetAnchors2, &THostForm::SetAnchors2).Published()
  .Property("Position", &THostForm::GetPosition, &THostForm::SetPosition).Published()
  .Property("Width2", &THostForm::GetWidth2, &THostForm::SetWidth2).Published()
  .Property("Title", &THostForm::GetTitle, &THostForm::SetTitle).Published()
QV_END_CLASS

namespace {

using scriptertest::Thrown;

const char kFormText[] =
    "object Form1: TScriptForm\n"
    "  Caption = 'Counter'\n"
    "  object Button1: TTestButton\n"
    "    OnClick = Button1Click\n"
    "  end\n"
    "end\n";

const char kFormUnit[] =
    "//{$FORM TMainForm, Main.dfm}\n"
    "var Clicks;\n"
    "procedure Button1Click(Sender);\nbegin\n  Clicks := Clicks + 1;\nend;\n"
    "function GetClicks;\nbegin\n  Result := Clicks;\nend;\n"
    "begin\n  Clicks := 0;\nend.";

class Pascal : public TwsScripter {
public:
  Pascal() : TwsScripter(&TwsWyxPascalScript::Create) {
    // The host's registration provides the dispatcher of TNotifyEvent.
    TwsNotifyEventDispatcher::Register();
    CurrentScript()->SetUnitName("Main");
    SetLoadFormEvents(true);
  }
  TwsScript* Main() { return Scripts().GetItem(0); }
  TwsScript* FormUnit(const QString& text = QString::fromLatin1(kFormText)) {
    TwsScript* unit = AddScript("FormUnit", QString(), &TwsWyxPascalScript::Create);
    unit->SetDesignFormResource(text);
    unit->SetSourceText(QString::fromLatin1(kFormUnit));
    return unit;
  }
  Variant Run(const QString& source) {
    SetCurrentScript(Main());
    Main()->SetSourceText(source);
    Compile();
    return Execute();
  }
};

TEST(ScriptForms, TheDefaultsAreTheUserInterfaceClasses) {
  wsInitScriptForms();
  Pascal s;
  EXPECT_EQ(s.ScriptFormClass(), TScriptForm::Class());
  EXPECT_NE(dynamic_cast<TScripterMachine*>(s.Main()->CurrentMachine()), nullptr);
  ASSERT_NE(GScriptFormFactory(), nullptr);
  // A class that does not implement the script form interface is refused and not kept.
  static const TScriptFormClass plain{s.ScriptFormHostClass(), false, false, nullptr, nullptr, nullptr};
  EXPECT_EQ(Thrown([&] { s.SetScriptFormClass(&plain); }),
            "EwsDefinitionError: Definition ERROR\r\nInvalid value for property ScriptFormClass. Class TScriptForm does "
            "not implement interface IScriptBasedForm");
  EXPECT_EQ(s.ScriptFormClass(), TScriptForm::Class());
}

TEST(ScriptForms, AFormTextLoadsWithItsEventsBoundToTheRunUnit) {
  Pascal s;
  TwsScript* unit = s.FormUnit();
  const Variant v = s.Run("uses FormUnit;\nvar f: TMainForm;\nbegin\n  f := TMainForm.Create(nil);\n  Result := f;\nend.");
  auto* form = static_cast<TScriptForm*>(VarToObject(v));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), "Counter");
  EXPECT_FALSE(form->Visible());  // hidden until the script shows it
  auto* button = dynamic_cast<TTestButton*>(form->FindComponent("Button1"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Parent(), form);  // on the form, not only owned by it
  EXPECT_EQ(button->ParentControl(), form);
  ASSERT_EQ(form->SaveEvents().Count(), 1);
  EXPECT_EQ(form->SaveEvents().Strings(0), "Button1.OnClick=Button1Click");
  TwsScript* run = form->GetRunScript();
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->OriginalScript(), unit);
  EXPECT_EQ(run->OriginalObject(), form);
  EXPECT_EQ(run->ScriptInfo().Behavior(), sbForm);
  EXPECT_EQ(run->ScriptInfo().FormResource(), QString::fromLatin1(kFormText));
  // The binding is the run unit's: the broker lists it, clicking runs the routine there.
  ASSERT_NE(s.EventBroker(), nullptr);
  EXPECT_EQ(s.EventBroker()->SaveEvents(form, &s), QStringList{"Button1.OnClick=Button1Click"});
  // The form unit's main block is not run for a form: its globals start empty.
  run->ScriptInfo().Globals().FindByName("Clicks")->SetValue(Variant(0));
  button->Click();
  button->Click();
  EXPECT_EQ(VarToInt(run->ScriptInfo().Globals().FindByName("Clicks")->Value()), 2);
  EXPECT_EQ(VarToStr(unit->ScriptInfo().Globals().FindByName("Clicks")->Value()).toInt(), 0);
  // Freeing the form frees its run unit.
  const int units = s.Scripts().Count();
  delete form;
  EXPECT_EQ(s.Scripts().Count(), units - 1);
}

TEST(ScriptForms, TwoFormsOfOneClassKeepTheirOwnGlobals) {
  Pascal s;
  s.FormUnit();
  const Variant v = s.Run(
      "uses FormUnit;\nvar a, b: TMainForm;\nbegin\n  a := TMainForm.Create(nil);\n  b := TMainForm.Create(nil);\n"
      "  a.Clicks := 5;\n  b.Clicks := 7;\n  a.Button1Click(nil);\n  Result := a.GetClicks * 10 + b.GetClicks;\nend.");
  EXPECT_EQ(VarToInt(v), 67);
  for (const char* name : {"a", "b"})
    delete static_cast<TScriptForm*>(VarToObject(s.Main()->ScriptInfo().Globals().FindByName(name)->Value()));
}

// A script form class reaches what scripts reach on its form class, and the form text's
// components, by name on any instance. An entry named like an ancestor of the form class may be
// a host's alias holding fewer members: the members of every entry of the chain still arrive.
TEST(ScriptForms, AFormClassReachesItsFormClassMembersAndComponents) {
  Pascal s;
  TwsClass* form = s.DefineClass(TForm::StaticClass(), QString());
  ASSERT_NE(form, nullptr);
  s.DefineClassByRTTI(TForm::StaticClass(), QStringLiteral("TScriptForm"));
  form->DefineMethod(QStringLiteral("Hello"), 0, tkVariant, nullptr,
                     TMachineProc{[](void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(QStringLiteral("hi"))); },
                                  nullptr},
                     false);
  s.FormUnit();
  const Variant v = s.Run(
      "uses FormUnit;\nvar f, g: TMainForm;\nbegin\n  f := TMainForm.Create(nil);\n  g := TMainForm.Create(nil);\n"
      "  g.Caption := 'Other';\n  g.Button1.Name := 'Renamed';\n"
      "  Result := f.Caption + '|' + f.Button1.Name + '|' + f.Hello + '|' + g.Caption;\nend.");
  EXPECT_EQ(VarToStr(v), "Counter|Button1|hi|Other");
  for (const char* name : {"f", "g"})
    delete static_cast<TScriptForm*>(VarToObject(s.Main()->ScriptInfo().Globals().FindByName(name)->Value()));
}

// "Self" in a form unit's code is of the unit's form class: its components and form members
// compile, and on an instance they are the instance's.
TEST(ScriptForms, SelfInAFormUnitIsOfItsFormClass) {
  Pascal s;
  TwsScript* unit = s.AddScript("SelfUnit", QString(), &TwsWyxPascalScript::Create);
  unit->SetDesignFormResource(QString::fromLatin1(kFormText));
  unit->SetSourceText(
      "//{$FORM TSelfForm, Self.dfm}\nfunction Describe;\nbegin\n  Result := Self.Button1.Name + ':' + Self.Caption;\n"
      "end;\nbegin\nend.");
  const Variant v = s.Run(
      "uses SelfUnit;\nvar f: TSelfForm;\nbegin\n  f := TSelfForm.Create(nil);\n  f.Caption := 'Mine';\n"
      "  Result := f.Describe;\nend.");
  EXPECT_EQ(VarToStr(v), "Button1:Mine");
  delete static_cast<TScriptForm*>(VarToObject(s.Main()->ScriptInfo().Globals().FindByName("f")->Value()));
}

TEST(ScriptForms, WithoutEventLoadingAnEventInTheTextFailsTheLoad) {
  Pascal s;
  s.SetLoadFormEvents(false);
  TwsScript* unit = s.AddScript("FormUnit", QString(), &TwsWyxPascalScript::Create);
  unit->SetDesignFormResource(QString::fromLatin1(kFormText));
  const std::string e = Thrown([&] { unit->SetSourceText(QString::fromLatin1(kFormUnit)); unit->Compile(); });
  EXPECT_EQ(e.rfind("EReadError: ", 0), 0u) << e;
  // A text without events loads either way.
  TwsScript* plain = s.AddScript("Plain", QString(), &TwsWyxPascalScript::Create);
  plain->SetDesignFormResource("object Form1: TScriptForm\n  Caption = 'Plain'\nend\n");
  plain->SetSourceText("//{$FORM TPlainForm, Plain.dfm}\nbegin\nend.");
  plain->Compile();
  ASSERT_NE(plain->ScriptForm(), nullptr);
  EXPECT_EQ(static_cast<TScriptForm*>(static_cast<TComponent*>(plain->ScriptForm()))->Caption(), "Plain");
}

TEST(ScriptForms, AMissingFormFileIsTheUnitsError) {
  Pascal s;
  TwsScript* unit = s.AddScript("FormUnit", QString(), &TwsWyxPascalScript::Create);
  unit->SetSourceText("//{$FORM TNoForm, Nowhere.dfm}\nbegin\nend.");
  const std::string e = Thrown([&] { unit->Compile(); });
  EXPECT_NE(e.find("Cannot find form file \"Nowhere.dfm\"."), std::string::npos) << e;
}

TEST(ScriptForms, SavedPropertiesAndSets) {
  THostForm form;
  form.SaveProps().Clear();
  form.SaveProps().Add("Position=3");
  form.SaveProps().Add("Width2=40");
  form.SaveProps().Add("Anchors2=[taLeft,taBottom]");
  form.SaveProps().Add("Title=Hello");
  form.SaveProps().Add("NoSuchProperty=1");
  TScriptFormLoader loader(&form);
  loader.LoadFormResource("object F: THostForm\nend\n", true);
  // Everything but Position at the end of the state reading, Position after the whole text.
  EXPECT_EQ(form.Applied, (std::vector<QString>{"Width2", "Anchors2", "Loaded", "Position"}));
  EXPECT_EQ(form.Width2, 40);
  EXPECT_EQ(form.Position, 3);
  EXPECT_EQ(form.Title, "Hello");
  EXPECT_EQ(form.Anchors2, TTestAnchors({taLeft, taBottom}));

  const TSetTypeInfo* type = form.ClassType()->FindProperty("Anchors2")->SetType();
  const struct {
    const char* Text;
    quint32 Mask;
  } rows[] = {{"[]", 0}, {"", 0}, {"[taTop,taRight]", 6}, {"taLeft,taTop", 3}, {"[nope]", 0}, {"[taLeft,nope]", 1}};
  for (const auto& row : rows) EXPECT_EQ(SavedSetValue(type, row.Text), row.Mask) << row.Text;
  EXPECT_EQ(Thrown([&] { SetSavedProperty(&form, "Width2", "wide"); }), "EConvertError: 'wide' is not a valid integer value");
}

// The form's own saved lists may stand in its text; a child's block is no list of the form.
TEST(ScriptForms, SavedListsInTheFormText) {
  THostForm form;
  form.SaveProps().Clear();
  TScriptFormLoader loader(&form);
  loader.LoadFormResource("object F: THostForm\r\n"
                          "  SaveEvents.Strings = (\r\n"
                          "    'Self.OnShow=FormShow'\r\n"
                          "    'Button1.OnClick=It''s' +\r\n"
                          "      'Click')\r\n"
                          "  SaveProps.Strings = ('Width2=12')\r\n"
                          "  Title = 'T'\r\n"
                          "end\r\n",
                          true);
  ASSERT_EQ(form.SaveEvents().Count(), 2);
  EXPECT_EQ(form.SaveEvents().Strings(0), "Self.OnShow=FormShow");
  EXPECT_EQ(form.SaveEvents().Strings(1), "Button1.OnClick=It'sClick");
  EXPECT_EQ(form.Width2, 12);
  EXPECT_EQ(form.Title, "T");
}

// Reading a saved list assigns it: a form text's own SaveProps replace the new form's
// "Visible=False"; the lists are written back as they stand.
TEST(ScriptForms, SavedListsAreAssignedAndWrittenAsPublishedLists) {
  THostForm form;
  ASSERT_EQ(form.SaveProps().Count(), 1);  // Visible=False of a new form
  TScriptFormLoader loader(&form);
  loader.LoadFormResource("object F: THostForm\r\n  SaveProps.Strings = ('Width2=7')\r\nend\r\n", true);
  ASSERT_EQ(form.SaveProps().Count(), 1);
  EXPECT_EQ(form.SaveProps().Strings(0), "Width2=7");
  EXPECT_EQ(form.Width2, 7);
  const TObjDefinedProperty* events = FindObjDefinedProperty(form.ClassType(), "saveevents.strings");
  ASSERT_NE(events, nullptr);
  TObjValue value;
  EXPECT_FALSE(events->Write(&form, value));  // an empty list is left out
  form.SaveEvents().Add("Self.OnShow=FormShow");
  ASSERT_TRUE(events->Write(&form, value));
  ASSERT_EQ(value.Items.size(), 1u);
  EXPECT_EQ(value.Items[0].Text, "Self.OnShow=FormShow");
}

// ---- the user-interface machine ----

class Answerer : public TDialogAnswerer {
public:
  Answerer() { FPrevious = DialogService::SetAnswerer(this); }
  ~Answerer() override { DialogService::SetAnswerer(FPrevious); }
  QStringList Shown;
  void ShowMessage(const QString& m) override { Shown << m; }
  TModalResult MessageDialog(const QString& m, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) override {
    Shown << m;
    return mrOk;
  }
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override {
    Shown << caption + "|" + prompt + "|" + value;
    value = "typed";
    return true;
  }
  bool OpenFile(const QString&, const QString&, QString&) override { return false; }

private:
  TDialogAnswerer* FPrevious;
};

TEST(ScripterMachine, DialogsGoThroughTheDialogService) {
  Answerer answers;
  Pascal s;
  TwsVirtualMachine* m = s.Main()->CurrentMachine();
  m->ShowMessage("Hello");
  QString value = "old";
  EXPECT_TRUE(m->InputQuery("Title", "Name?", value));
  EXPECT_EQ(value, "typed");
  EXPECT_EQ(answers.Shown, (QStringList{"Hello", "Title|Name?|old"}));
}

TEST(ScripterMachine, ThePauseWaitHandlesMessagesUntilResumed) {
  Pascal s;
  s.Main()->SetSourceText("var i;\nbegin\n  i := 1;\n  i := i + 1;\n  Result := i;\nend.");
  s.Compile();
  struct Wait {
    TwsVirtualMachine* Paused = nullptr;
    int Turns = 0;
    std::function<void()> Tick;
  } w;
  // Queued work runs during the pause, one procedure per turn; the third resumes the machine.
  w.Tick = [&w] {
    if (++w.Turns < 3)
      MainQueue::ForceQueue(w.Tick);
    else
      w.Paused->SetPaused(false);
  };
  TwsVirtualMachine* m = s.Main()->CurrentMachine();
  m->OnExecHook = {[](void* data, TwsVirtualMachine* vm) {
                     auto* wait = static_cast<Wait*>(data);
                     if (wait->Paused) return;
                     wait->Paused = vm;
                     MainQueue::ForceQueue(wait->Tick);
                     vm->SetPaused(true);
                   },
                   &w};
  m->SetCallExecHookEvent(true);
  EXPECT_EQ(VarToInt(s.Execute()), 2);
  EXPECT_EQ(w.Turns, 3);
  ASSERT_NE(dynamic_cast<TScripterMachine*>(w.Paused), nullptr);
  EXPECT_EQ(static_cast<TScripterMachine*>(w.Paused)->ExceptionRaised(), nullptr);
}

TEST(ScripterMachine, AnExceptionDuringThePauseEndsTheWaitAndTravelsOn) {
  Pascal s;
  s.Main()->SetSourceText("var i;\nbegin\n  i := 1;\n  i := i + 1;\n  Result := i;\nend.");
  s.Compile();
  TwsVirtualMachine* m = s.Main()->CurrentMachine();
  bool paused = false;
  m->OnExecHook = {[](void* data, TwsVirtualMachine* vm) {
                     bool& done = *static_cast<bool*>(data);
                     if (done) return;
                     done = true;
                     MainQueue::ForceQueue([] { throw EConvertError("raised while paused"); });
                     vm->SetPaused(true);
                   },
                   &paused};
  m->SetCallExecHookEvent(true);
  const TExceptionEvent before = Application()->OnException;
  const std::string e = Thrown([&] { s.Execute(); });
  EXPECT_NE(e.find("raised while paused"), std::string::npos) << e;
  // The application's handler is back.
  EXPECT_EQ(Application()->OnException.Code, before.Code);
  EXPECT_EQ(Application()->OnException.Data, before.Data);
  EXPECT_FALSE(m->Running());
}

}  // namespace
