// The system library as a host sees it: its registration, the dialogs through the machine,
// the engine objects it hands to scripts, file objects across runs, and what a run leaves of
// the floating-point environment.
#include "languages/libraries/system_library.h"
#include "languages/libraries/tests/system_test_support.h"

#include "engine/registry/classes.h"
#include "engine/registry/members.h"
#include "engine/values/errors.h"
#include "platform/component/component.h"
#include "platform/rtl/fpenv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using systest::Script;

std::string Text(const Variant& v) { return VarToStr(v).toStdString(); }

TEST(SystemLibraryRegistration, RoutinesComeInTheirOrderWithTheirShapes) {
  Script s(QStringLiteral("begin end."));
  // The script has no uses clause, yet the library is there: unlike Math it needs no naming.
  TwsClass* lib = s.scripter.SystemLibrary();
  ASSERT_NE(lib, nullptr);
  const QStringList order = QStringLiteral(
      "UpperCase LowerCase CompareStr CompareText AnsiUpperCase AnsiLowerCase AnsiCompareStr AnsiCompareText "
      "Trim TrimLeft TrimRight IsValidIdent IntToStr IntToHex StrToInt StrToIntDef FloatToStr Format FormatFloat "
      "StrToFloat EncodeDate EncodeTime DecodeDate DecodeTime DayOfWeek Date Time Now IncMonth IsLeapYear "
      "DateToStr TimeToStr DateTimeToStr StrToDate StrToTime StrToDateTime FormatDateTime Beep VarIsNull Round "
      "Trunc Copy Delete Insert Pos Length ShowMessage InputQuery Raise CreateOleObject GetActiveOleObject "
      "VarToStr Dec Inc High Low VarArrayHighBound VarArrayLowBound VarArrayCreate Random Machine Scripter "
      "Assigned Interpret SetOf Sin Cos Abs ArcTan Chdir Chr Exp Frac Int Ln Odd Ord Sqr Sqrt AssignFile Reset "
      "Rewrite Append CloseFile Write WriteLn ReadLn EOF FilePos FileSize")
                                .split(u' ');
  QStringList got;
  for (int i = 0; i < lib->Methods().Count(); ++i) got << lib->Methods()[i]->Name();
  // Only the leading part of the list is compared, so routines registered behind FileSize do not
  // disturb the test. If fewer are registered than named here, mid() returns a shorter list and
  // the comparison fails.
  EXPECT_EQ(got.mid(0, order.size()), order);

  struct Row {
    const char* Name;
    int Args, Optional;
    // The declared kind, which need not be what a run yields: Delete is declared tkString but
    // gives Null, and InputQuery is declared tkString but gives True or False.
    TwsTypeKind Kind;
    // Bit i marks the argument at zero-based position i as by reference. Insert has 0b10 because
    // its second argument is the text being changed, and DecodeTime has 0b11110 for the four
    // arguments after DateTime.
    qint32 ByRefMask;
    const char* FirstArg;
  };
  const Row rows[] = {
      {"Copy", 3, 1, tkString, 0, "S"},          {"Delete", 3, 0, tkString, 0b1, "S"},
      {"Insert", 3, 0, tkString, 0b10, "SubStr"}, {"DecodeTime", 5, 0, tkInteger, 0b11110, "DateTime"},
      {"Random", 1, 1, tkFloat, 0, "ARange"},     {"Round", 1, 0, tkInt64, 0, "X"},
      {"Odd", 1, 0, tkEnumeration, 0, "X"},       {"SetOf", 1, 0, tkSet, 0, "Values"},
      {"AssignFile", 2, 0, tkClass, 0b1, "F"},    {"InputQuery", 3, 0, tkString, 0b100, "ACaption"},
      {"Beep", 0, 0, tkNone, 0, nullptr},         {"Machine", 0, 0, tkClass, 0, nullptr},
  };
  for (const Row& r : rows) {
    // Adds the routine's name to failures in this pass of the loop, so the checks need no message
    // of their own.
    SCOPED_TRACE(r.Name);
    TwsMethod* m = lib->MethodByName(QString::fromLatin1(r.Name));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ArgCount(), r.Args);
    EXPECT_EQ(m->DefArgCount(), r.Optional);
    EXPECT_EQ(m->ResultDataType(), r.Kind);
    EXPECT_EQ(m->ByRefArgMask(), r.ByRefMask);
    EXPECT_FALSE(m->IsClassMethod());
    if (r.FirstArg) {
      EXPECT_EQ(m->ArgDefs().GetItem(0).Name().toStdString(), r.FirstArg);
    }
  }
  EXPECT_EQ(lib->MethodByName(QStringLiteral("AssignFile"))->FResultClass, wsFileClassHostClass());

  for (const char* name : {"LastExceptionMessage", "LastExceptionHelpContext", "LastExceptionClassName",
                           "LastExceptionLine", "LastExceptionCol"}) {
    TwsProperty* p = lib->PropertyByName(QString::fromLatin1(name));
    ASSERT_NE(p, nullptr) << name;
    EXPECT_FALSE(p->Writeable()) << name;
  }
  TwsClass* root = s.scripter.ClassByName(QStringLiteral("TObject"));
  ASSERT_NE(root, nullptr);
  // Create is called on the class, before there is an object, while Free needs an object to act
  // on.
  EXPECT_TRUE(root->MethodByName(QStringLiteral("Create"))->IsClassMethod());
  EXPECT_FALSE(root->MethodByName(QStringLiteral("Free"))->IsClassMethod());
}

TEST(SystemLibraryRegistration, RegisteringTwiceListsEachLibraryOnce) {
  wsRegisterStandardLibraries();
  wsRegisterStandardLibraries();
  int general = 0;
  // The list belongs to the process, and scripters of earlier tests may have filled it already.
  // Counting the entries of one class therefore works whatever else is listed and in whichever
  // order the tests run.
  for (int i = 0; i < wsLibraryList().Count(); ++i)
    if (wsLibraryList().GetItem(i)->FLibraryClass == &TwsSystemLibrary::Class()) ++general;
  EXPECT_EQ(general, 1);
  // The lookup ignores case: scripts write the same name as General.
  const TwsLibraryListItem* item = wsLibraryList().FindByLibraryName(QStringLiteral("general"));
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->FExplicitLoad);
  ASSERT_NE(wsLibraryList().FindByLibraryName(QStringLiteral("_DLL_")), nullptr);
  EXPECT_TRUE(wsLibraryList().FindByLibraryName(QStringLiteral("_DLL_"))->FExplicitLoad);
}

// A host's global routine registered after the library (as the legacy API registers IntToStr,
// Round, UpperCase and the others) is the one scripts reach, with its own optional arguments;
// the library's other routines and a routine registered before the library are unchanged.
TEST(SystemLibraryRegistration, AHostRoutineRegisteredLaterReplacesTheLibrarysForScripts) {
  // IntToStr(5) reaches the host's handler and gives "host5". IntToStr() leaves out the optional
  // argument, which the handler reads as 0, giving "host0". Round(2.5) gives 2 and Trim gives "a",
  // so those still come from the library.
  Script s(QStringLiteral("begin Result := IntToStr(5) + '|' + IntToStr() + '|' + FloatToStr(Round(2.5)) + '|' + Trim(' a '); end."));
  auto own = [](void*, TwsVirtualMachine* m) {
    m->ReturnOutputArg(Variant(QStringLiteral("host") + QString::number(m->GetInputArgAsInt64(0))));
  };
  s.scripter.DefineMethod(QStringLiteral("IntToStr"), 1, tkString, nullptr, TMachineProc{own, nullptr}, true, 1,
                          QStringLiteral("Value:Integer"));
  EXPECT_EQ(s.Outcome().toStdString(), "ok: host5|host0|2|a");
}

TEST(SystemLibraryResults, RoutinesWithoutAResultYieldNull) {
  // The variable a first holds "STALE", so a Null in it shows that Delete really assigned
  // something and did not leave the earlier result standing. The text s goes from "abc" to "bc" by
  // Delete and to "xbc" by Insert.
  Script s(QStringLiteral(
      "var s, a, b, c;\n"
      "begin\n"
      "  s := 'abc';\n"
      "  a := UpperCase('stale');\n"
      "  a := Delete(s, 1, 1);\n"
      "  b := Insert('x', s, 1);\n"
      "  c := ShowMessage('hi');\n"
      "  Result := VarToStr(VarIsNull(a)) + VarToStr(VarIsNull(b)) + VarToStr(VarIsNull(c)) + s + General.UpperCase('q');\n"
      "end."));
  EXPECT_EQ(Text(s.Run()), "TrueTrueTruexbcQ");
  // The headless machine collects the messages instead of showing them, so the dialog can be
  // checked without a user.
  EXPECT_EQ(s.Machine().Messages, QStringList{QStringLiteral("hi")});
}

TEST(SystemLibraryDialogs, InputQueryHandsBackTheAnswerOrKeepsTheText) {
  Script s(QStringLiteral(
      "var v, w, r;\n"
      "begin\n"
      "  v := 'old'; w := 'keep';\n"
      "  r := VarToStr(InputQuery('Cap', 'Name?', v));\n"
      "  r := r + ',' + VarToStr(InputQuery('Cap', 'Other?', w));\n"
      "  Result := r + ',' + v + ',' + w;\n"
      "end."));
  QStringList prompts;
  s.scripter.Compile();
  // The handler writes "typed" in both calls but accepts only the first. The second variable must
  // still read "keep", which shows that a refused dialog's text is dropped even if it was edited.
  s.Machine().OnInputQuery = [&](const QString& caption, const QString& prompt, QString& value) {
    prompts << caption + u'/' + prompt + u'/' + value;
    value = QStringLiteral("typed");
    return prompt == u"Name?";
  };
  EXPECT_EQ(Text(s.scripter.Execute()), "True,False,typed,keep");
  // The prompts end with the variables' current text, so the by-reference argument is also passed
  // in as the starting value.
  EXPECT_EQ(prompts, (QStringList{QStringLiteral("Cap/Name?/old"), QStringLiteral("Cap/Other?/keep")}));
}

TEST(SystemLibraryServices, UncaughtRaiseIsARuntimeErrorWithTheText) {
  Script s(QStringLiteral("begin\n  Raise('stopped here');\nend."));
  const QString outcome = s.Outcome();
  EXPECT_TRUE(outcome.startsWith(u"EwsScripterRuntime: ")) << outcome.toStdString();
  EXPECT_TRUE(outcome.contains(u"stopped here")) << outcome.toStdString();
}

TEST(SystemLibraryServices, InterpretNeedsARunningScript) {
  Script s(QStringLiteral("begin end."));
  s.scripter.Compile();
  TwsMethod* interpret = s.scripter.SystemLibrary()->MethodByName(QStringLiteral("Interpret"));
  ASSERT_NE(interpret, nullptr);
  try {
    // The handler is called directly, with the script compiled but not running, which a script
    // itself could not arrange.
    interpret->Proc()(&s.Machine());
    FAIL() << "no error";
  } catch (const EwsInternalError& e) {
    // Only the end is compared, so text that the internal error puts in front of the message does
    // not matter.
    EXPECT_TRUE(e.Message().endsWith(u"Script is not running for debug")) << e.Message().toStdString();
  }
}

TEST(SystemLibraryServices, MachineAndScripterAreReadOnlyViews) {
  Script s(QStringLiteral(
      "var m;\n"
      "begin\n"
      "  m := Machine;\n"
      "  Result := VarToStr(m.Running) + ',' + VarToStr(Scripter.Running) + ',' + VarToStr(m.Scripter.Paused);\n"
      "end."));
  EXPECT_EQ(Text(s.Run()), "True,True,False");

  // Assigning a property, reading LibOptions and freeing either object must all be refused.
  // Whether the compiler or the run refuses does not matter here, so the check is only that the
  // outcome is not "ok:".
  for (const char* body : {"  Scripter.AllowDLLCalls := True;\n", "  Result := Scripter.LibOptions;\n",
                           "  Machine.Running := False;\n", "  Machine.Free;\n", "  Scripter.Free;\n"}) {
    Script bad(QStringLiteral("begin\n") + QString::fromLatin1(body) + QStringLiteral("end."));
    EXPECT_FALSE(bad.Outcome().startsWith(u"ok:")) << body;
    EXPECT_EQ(bad.scripter.AllowDLLCalls(), false);
  }
  Script freeing(QStringLiteral("begin\n  Machine.Free;\nend."));
  EXPECT_TRUE(freeing.Outcome().contains(u"belongs to the script engine"));
}

TEST(SystemLibraryServices, CreateUsesTheClassFactoryAndFreeDetachesFromTheOwner) {
  Script s(QStringLiteral(
      "var c;\n"
      "begin\n"
      "  c := TComponent.Create;\n"
      "  Result := Assigned(c);\n"
      "  c.Free;\n"
      "end."));
  // Defined before Compile, so that the script's TComponent is a known class.
  s.scripter.DefineClass(TComponent::StaticClass());
  s.scripter.Compile();
  // Counted after Compile and right before Execute, so the balance covers the objects of the run
  // alone: the one that Create makes must be gone again after Free.
  const int before = TwsLiveObjects::Count();
  EXPECT_EQ(Text(s.scripter.Execute()), "True");
  EXPECT_EQ(TwsLiveObjects::Count(), before);

  TComponent owner;
  auto* child = new TComponent(&owner);
  // The script reaches the object by this name, so it is set before AddComponent.
  child->SetName(QStringLiteral("Child"));
  Script owned(QStringLiteral("begin\n  Child.Free;\nend."));
  owned.scripter.DefineClass(TComponent::StaticClass());
  owned.scripter.AddComponent(child);
  ASSERT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owned.Outcome(), QStringLiteral("ok: "));
  // Freeing the child from the script must also take it off its owner's list. An entry left there
  // would be deleted a second time when `owner` goes out of scope.
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(SystemLibraryServices, CreateWithoutAFactoryIsARuntimeError) {
  // TFileClass is known to scripts, so the name itself is accepted, but a script gets its file
  // objects from AssignFile and not from Create.
  Script s(QStringLiteral("var f;\nbegin\n  f := TFileClass.Create;\nend."));
  const QString outcome = s.Outcome();
  EXPECT_TRUE(outcome.contains(u"Cannot create an object of class TFileClass")) << outcome.toStdString();
}

TEST(SystemLibraryFiles, ARunEndClosesOpenFilesAndReassigningFreesTheOldObject) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = dir.filePath(QStringLiteral("left-open.txt"));
  // The second AssignFile on the same variable must replace the first object, and the script ends
  // without CloseFile, so closing is left to the end of the run.
  Script s(QStringLiteral(
      "var f;\n"
      "begin\n"
      "  AssignFile(f, '%1');\n"
      "  AssignFile(f, '%1');\n"
      "  Rewrite(f);\n"
      "  Write(f, 'pending');\n"
      "end.")
               .arg(name));
  s.Run();
  auto* lib = static_cast<TwsSystemLibrary*>(s.scripter.FindLibraryByClass(&TwsSystemLibrary::Class()));
  ASSERT_NE(lib, nullptr);
  // One object remains after two assignments: the first was freed, while the second outlives the
  // run although its file is closed.
  EXPECT_EQ(lib->FileCount(), 1);
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Reading "pending" back from disk shows that the end of the run wrote out the text as well as
  // closing the file.
  EXPECT_EQ(f.readAll(), QByteArray("pending"));

  // After f.Free the variable does not turn into an unassigned one: using it in Assigned fails
  // instead of giving False. The file x.txt is only named and not opened.
  Script freed(QStringLiteral("var f;\nbegin\n  AssignFile(f, 'x.txt');\n  f.Free;\n  Result := Assigned(f);\nend."));
  EXPECT_TRUE(freed.Outcome().contains(u"Invalid object reference"));
}

TEST(SystemLibraryFiles, ANameLongerThan259CharactersIsRefusedAndTheVariableKept) {
  // The placeholder becomes a quoted name of 260 characters, the shortest length that is refused.
  // The handler of the exception reads f again, and the 7 at the end of the expected text shows
  // that the failed call did not touch it.
  Script s(QStringLiteral(
      "var f;\n"
      "begin\n"
      "  f := 7;\n"
      "  try AssignFile(f, StringOfX); except Result := LastExceptionClassName + ': ' + LastExceptionMessage + ' ' + VarToStr(f); end;\n"
      "end.")
               .replace(QStringLiteral("StringOfX"), QStringLiteral("'") + QString(260, u'x') + u'\''));
  EXPECT_EQ(s.Outcome(), QStringLiteral("ok: EInOutError: Invalid filename 7"));
}

// A host routine that changes the script's floating-point environment.
void SetRoundUp(void*, TwsVirtualMachine* m) {
  SetRoundMode(TRoundingMode::rmUp);
  m->ReturnOutputArg(Variant::Null());
}

TEST(SystemLibraryRuns, TheFloatingPointEnvironmentOfARunIsUndoneAfterIt) {
  // Sets rounding to nearest first, so that the last check does not depend on what an earlier test
  // left.
  ResetFpEnv();
  // Round(2.1) is 2 in the nearest mode and 3 when rounding up, so a result of 3 proves that the
  // host routine's change held for the rest of the run.
  Script s(QStringLiteral("begin\n  RoundUp;\n  Result := Round(2.1);\nend."));
  s.scripter.InternalClass()->DefineMethod(QStringLiteral("RoundUp"), 0, tkNone, nullptr, {&SetRoundUp, nullptr});
  EXPECT_EQ(Text(s.Run()), "3");
  // Read on the same thread after the run, where the mode set by the host routine must be gone.
  EXPECT_EQ(GetRoundMode(), TRoundingMode::rmNearest);
}

}  // namespace
