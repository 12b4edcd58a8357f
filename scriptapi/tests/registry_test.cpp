// The registration order and its once-only steps, the host routines and the form-unit
// completion.
#include "components/pro/pro_basic.h"
#include "components/pro/pro_content.h"
#include "components/pro/pro_grid.h"
#include "platform/ui/graphics/bitmap.h"
#include "engine/registry/classes.h"
#include "engine/registry/members.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/form.h"
#include "scriptapi/bridge/hex_colour.h"
#include "scriptapi/fmx/native_fmx_registry.h"
#include "scriptapi/forms/event_binding.h"
#include "scriptapi/forms/form_members.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/system_globals.h"
#include "scriptapi/registry/member_catalog.h"
#include "scriptapi/registry/registration_dump.h"
#include "scriptapi/tests/script_api_test_support.h"

#include <QFile>

namespace {

// Checks the table of steps that fills a scripter, and the functions and routines those steps
// connect. RegisterTo runs the steps by number; the first two are guarded by flags shared by the
// whole process, so tests compare run counts before and after, or reset the flags first. A
// TRegisteredScripter has been through the registration, while a bare TQvScripter lets a test
// apply one part by itself. Other tests run a script and compare its log, or call the function
// slots that registration fills in TQvFormMembers and TQvScriptEventSlot.
TEST(ScriptRegistry, StepTableHasTheSeventeenStepsInOrder) {
  const auto& steps = TQvScriptRegistry::Steps();
  ASSERT_EQ(steps.size(), 17u);
  QStringList standIns;
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].Number, int(i) + 1);
    // Indexes run one behind the step numbers: i < 2 means steps 1 and 2, and steps[12] further
    // down is step 13.
    EXPECT_EQ(steps[i].OnceOnly, i < 2);
    if (steps[i].IsStandIn) standIns << QString::number(steps[i].Number);
  }
  EXPECT_EQ(steps[1].Name, "RegisterStreamingClasses");
  EXPECT_EQ(steps[13].Name, "RegisterRttiAccessors");
  EXPECT_EQ(steps[15].Name, "RegisterHostFunctions");
  EXPECT_EQ(steps[16].Name, "TQvSystemGlobals.RegisterTo");
  // Owned by the service objects work; step 13 is a stand-in only while the routine families
  // are not linked.
  QStringList expected = {"5", "6", "7", "9"};
  // Position 4 is the end of the four entries, which keeps "13" in the ascending order in which
  // the loop collected the numbers.
  if (steps[12].IsStandIn) expected.insert(4, QStringLiteral("13"));
  EXPECT_EQ(standIns, expected);
}

TEST(ScriptRegistry, NullScripterRegistersNothingAndSetsNoFlag) {
  // The flags and counts belong to the process, and earlier tests may have changed them, so they
  // are compared with their values from just before the call and not with false or 0.
  const bool events = TQvScriptRegistry::EventDispatchersRegistered();
  const bool streaming = TQvScriptRegistry::StreamingClassesRegistered();
  std::vector<int> counts;
  for (int n = 1; n <= 17; ++n) counts.push_back(TQvScriptRegistry::StepRunCount(n));
  TQvScriptRegistry::RegisterTo(nullptr);
  EXPECT_EQ(TQvScriptRegistry::EventDispatchersRegistered(), events);
  EXPECT_EQ(TQvScriptRegistry::StreamingClassesRegistered(), streaming);
  for (int n = 1; n <= 17; ++n) EXPECT_EQ(TQvScriptRegistry::StepRunCount(n), counts[size_t(n - 1)]) << n;
}

TEST(ScriptRegistry, SecondScripterGetsStepsThreeToSeventeenOnly) {
  { TRegisteredScripter first; }  // the once-only steps are done after this one
  std::vector<int> before;
  for (int n = 1; n <= 17; ++n) before.push_back(TQvScriptRegistry::StepRunCount(n));
  TRegisteredScripter second;
  EXPECT_EQ(TQvScriptRegistry::StepRunCount(1), before[0]);
  EXPECT_EQ(TQvScriptRegistry::StepRunCount(2), before[1]);
  // Exactly one more run per step: a higher count would mean that a step ran twice for the same
  // scripter.
  for (int n = 3; n <= 17; ++n) EXPECT_EQ(TQvScriptRegistry::StepRunCount(n), before[size_t(n - 1)] + 1) << n;
  EXPECT_TRUE(TQvScriptRegistry::EventDispatchersRegistered());
  EXPECT_TRUE(TQvScriptRegistry::StreamingClassesRegistered());
  // The second scripter has the whole API of its own.
  EXPECT_TRUE(second.Scripter().ClassByName(QStringLiteral("TQuorvelGlobalObj")));
}

TEST(ScriptRegistry, TheFormAssetMembersUseTheProjectFilesFolder) {
  TRegisteredScripter s;
  // The slot has to be filled before it can be called. The result is compared with the current
  // path and not with fixed text, because the path follows the project identity.
  ASSERT_TRUE(TQvFormMembers::ProjectFilesFolder);
  EXPECT_EQ(TQvFormMembers::ProjectFilesFolder(), TQvSystemGlobals::CurrentAppFilesPath());
}

TEST(ScriptRegistry, IntersectionsComeAsAStringListOfNamesAndObjects) {
  // The script sets no positions, so the buttons inside E overlap. The list for A leaves out A
  // itself and the hidden C, which gives B and D in creation order, each name paired with its
  // object. For nil the result is an empty list and not nil, so the script can read Count and free
  // it.
  const TScriptRun r = RunScript(QStringLiteral(
      "var F: TForm;\nvar A, B, C, D, E: TButton;\nvar L: TStringList;\n"
      "begin\n"
      "  F := TForm.Create(nil);\n  E := TButton.Create(F);\n"
      "  A := TButton.Create(F);\n  A.Name := 'A';\n  F.qvGetChildEx(A, E);\n"
      "  B := TButton.Create(F);\n  B.Name := 'B';\n  F.qvGetChildEx(B, E);\n"
      "  C := TButton.Create(F);\n  C.Name := 'C';\n  F.qvGetChildEx(C, E);\n  C.Visible := False;\n"
      "  D := TButton.Create(F);\n  D.Name := 'D';\n  F.qvGetChildEx(D, E);\n"
      "  L := F.qvIsIntersectsList(A, E);\n"
      "  QuorvelLog(IntToStr(L.Count));\n  QuorvelLog(L.Strings[0]);\n  QuorvelLog(L.Strings[1]);\n"
      "  if L.Objects[1] = D then QuorvelLog('D is there');\n"
      "  L.Free;\n"
      "  L := F.qvIsIntersectsList(nil, E);\n  QuorvelLog(IntToStr(L.Count));\n  L.Free;\n"
      "  F.Free;\n"
      "end."));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, (QStringList{"2", "B", "D", "D is there", "0"}));
}

TEST(ScriptRegistry, SetImageReachesTheProControlsAndThePictureLoader) {
  TRegisteredScripter s;
  ASSERT_TRUE(TQvFormMembers::LoadPicture);
  ASSERT_TRUE(TQvFormMembers::SetProImage);
  TQvProButton button(nullptr);
  TQvProImage image(nullptr);
  TForm plain(nullptr);
  // The result tells whether the control is of a kind that takes a picture, not whether one was
  // loaded: an empty name still gives true for both Pro controls, while a form gives false.
  EXPECT_TRUE(TQvFormMembers::SetProImage(&button, QString()));
  EXPECT_TRUE(TQvFormMembers::SetProImage(&image, QString()));
  EXPECT_FALSE(TQvFormMembers::SetProImage(&plain, QString()));
  TBitmap bitmap;
  // An asset that does not exist is answered with false and no exception.
  EXPECT_FALSE(TQvFormMembers::LoadPicture(QStringLiteral("no such asset.png"), &bitmap));
}

TEST(ScriptRegistry, TheFormChromeReadsBackThroughTheReflectionRoutines) {
  const TScriptRun r = RunScript(QStringLiteral(
      "var F: TForm;\n"
      "begin\n"
      "  F := TForm.Create(nil);\n  F.Caption := 'Demo';\n"
      "  QuorvelLog(VarToStr(qvRTGetProperty(F.LytTopBar, 'Height')));\n"
      "  QuorvelLog(VarToStr(qvRTGetProperty(F.LytTopBar, 'Align')));\n"
      "  QuorvelLog(VarToStr(qvRTGetProperty(F.BtnGoBack, 'Hint')));\n"
      "  QuorvelLog(VarToStr(qvRTGetProperty(F.BtnGoBack, 'Width')));\n"
      "  QuorvelLog(VarToStr(qvRTGetProperty(F.BtnFormMenu, 'Visible')));\n"
      "  QuorvelLog(VarToStr(qvRTGetProperty(F.BtnFormMenu, 'Width')));\n"
      "  QuorvelLog(VarToStr(qvRTGetProperty(F.LblFormTitle, 'Visible')));\n"
      "  QuorvelLog(VarToStr(qvRTGetProperty(F.LblFormTitle, 'Text')));\n"
      "  qvRTMethod(F, 'qvHide');\n"
      "end."));
  EXPECT_EQ(r.Error, QString());
  // Top bar height and align; back hint and width; menu hidden, width 0; title hidden, text.
  EXPECT_EQ(r.Log, (QStringList{"52", "17", "Geri", "52", "False", "0", "False", "Demo"}));
  // Runs what is waiting in the main queue now, so that work queued during the script does not
  // carry over into a later test.
  MainQueue::CheckSynchronize(0);
}

TEST(ScriptRegistry, GridRowSlotsReadTheProGridsSelection) {
  TRegisteredScripter s;
  ASSERT_TRUE(TQvScriptEventSlot::GridSelection);
  ASSERT_TRUE(TQvScriptEventSlot::AssignSharedBitmap);
  TQVProGrid grid;
  TForm other(nullptr);
  // Both start at 9 so that outputs the slot failed to write would stand out against the selection
  // of a new grid.
  qint32 col = 9, row = 9;
  EXPECT_TRUE(TQvScriptEventSlot::GridSelection(&grid, col, row));
  EXPECT_EQ(col, grid.SelectedCol());
  EXPECT_EQ(row, grid.SelectedRow());
  EXPECT_FALSE(TQvScriptEventSlot::GridSelection(&other, col, row));
}

TEST(ScriptRegistry, FailingOnceOnlyStepIsRetriedAndLeavesTheScripterPartlyRegistered) {
  // Needed because earlier registrations in this process may have set the flags; step 1 would then
  // be skipped and its replaced body never called.
  TQvScriptRegistry::ResetOnceOnlyFlagsForTesting();
  int calls = 0;
  // Stands in for step 1: it throws on call 1 and succeeds from call 2 on, so calls shows how
  // often the step was tried.
  TQvScriptRegistry::SetStepBodyForTesting(1, [&calls](TwsCustomScripter&) {
    if (++calls == 1) throw Exception(QStringLiteral("adapter refused"));
  });
  {
    TQvScripter s;
    EXPECT_THROW(TQvScriptRegistry::RegisterTo(&s), Exception);
    // The flag may be set only after the body has returned. Were it set before, the failed step
    // would count as done and no later scripter would run it again.
    EXPECT_FALSE(TQvScriptRegistry::EventDispatchersRegistered());
    // Nothing after the failing step ran.
    EXPECT_FALSE(s.ClassByName(QStringLiteral("TQuorvelGlobalObj")));
  }
  {
    TQvScripter s;
    TQvScriptRegistry::RegisterTo(&s);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(TQvScriptRegistry::EventDispatchersRegistered());
    EXPECT_TRUE(TQvScriptRegistry::StreamingClassesRegistered());
  }
  TQvScripter s;
  TQvScriptRegistry::RegisterTo(&s);
  EXPECT_EQ(calls, 2);  // once done, never again
  // Takes out the replacement body, which refers to the local calls and must not be run after this
  // test.
  TQvScriptRegistry::SetStepBodyForTesting(1, {});
}

// Text also supplies the test name, after SafeTestName has dealt with characters such as '#' that
// googletest does not accept in names.
struct HexCase {
  const char* Text;
  quint32 Expected;
};

class QvHexToColorPairs : public ::testing::TestWithParam<HexCase> {};

TEST_P(QvHexToColorPairs, ReadsThreePairsWithFullAlpha) {
  EXPECT_EQ(quint32(QvHexToColorValue(QString::fromUtf8(GetParam().Text))), GetParam().Expected);
}

// Marks '#' and '$' are dropped wherever they stand, then three pairs are read from the left.
// 'abc' splits into AB, C and nothing, giving AB, 0C and 00; '#$#1$2#3' becomes '123' and gives
// 12, 03 and 00. '80FF0000' yields 80, FF and 00, so eight digits are not read as alpha plus
// colour. A pair that is not pure hex, such as 'zz', '+1' or ' 1', counts as 0 and raises nothing.
INSTANTIATE_TEST_SUITE_P(Cases, QvHexToColorPairs,
                         ::testing::Values(HexCase{"#FF8800", 0xFFFF8800u}, HexCase{"$00ff00", 0xFF00FF00u},
                                           HexCase{"abc", 0xFFAB0C00u}, HexCase{"80FF0000", 0xFF80FF00u},
                                           HexCase{"zz0000", 0xFF000000u}, HexCase{"#00FF80", 0xFF00FF80u},
                                           HexCase{"", 0xFF000000u}, HexCase{"#$#1$2#3", 0xFF120300u},
                                           HexCase{"+1-1 1", 0xFF000000u}),
                         [](const auto& info) { return SafeTestName(std::string("t_") + info.param.Text); });

TEST(HostRoutines, ReachTheirHooksAndHexColoursFromScripts) {
  TScriptRun run = RunScript(QStringLiteral(
      "begin\n"
      "  QuorvelLog(IntToStr(QvHexToColor('#FF8800')));\n"
      "  QuorvelLog(IntToStr(QvHexToColor('abc')));\n"
      "  QuorvelLog(VarToStr(QuorvelPlatformIsMobile));\n"
      "end."));
  EXPECT_EQ(run.Error, "");
  // Scripts see the colour as a signed 32-bit number: 0xFFFF8800 prints as -30720 and 0xFFAB0C00
  // as -5567488.
  EXPECT_EQ(run.Log, QStringList({QString::number(qint32(0xFFFF8800u)), QString::number(qint32(0xFFAB0C00u)),
                                  "False"}));
}

TEST(HostRoutines, DataSetFromJSONWrapsOneObjectAndHandsTheDataSetToTheSession) {
  // The script frees both data sets, so the pointers collected here are only counted and must not
  // be followed after the run.
  QList<TObject*> created;
  const int installer = 0;
  GComponentCreatedHook.Install(&installer, [&created](TObject* o) { created << o; });
  TScriptRun run = RunScript(QStringLiteral(
      "var Q: TQvJsonQuery;\n"
      "begin\n"
      "  Q := QuorvelDataSetFromJSON('  {\"a\": 1, \"b\": \"x\"}  ');\n"
      "  QuorvelLog(Q.GetJSONString);\n"
      "  Q.Free;\n"
      "  Q := QuorvelDataSetFromJSON('[{\"a\": 1}, {\"a\": 2}]');\n"
      "  QuorvelLog(IntToStr(Q.RecordCount));\n"
      "  Q.Free;\n"
      "end."));
  GComponentCreatedHook.Clear(&installer);
  EXPECT_EQ(run.Error, "");
  // A single object becomes an array of one row, and the blanks around and inside the text are
  // gone. An array is taken as it is, one record per element.
  EXPECT_EQ(run.Log, QStringList({"[{\"a\":1,\"b\":\"x\"}]", "2"}));
  EXPECT_EQ(created.size(), 2);
}

// The text is valid JSON but a plain string. The routine still returns an object, with 0 rows and
// '[]' as its text, so scripts can use and free the result without a nil check.
TEST(HostRoutines, DataSetFromJSONGivesAClosedDataSetForTextThatIsNoRowArray) {
  TScriptRun run = RunScript(QStringLiteral(
      "var Q: TQvJsonQuery;\n"
      "begin\n"
      "  Q := QuorvelDataSetFromJSON('\"text\"');\n"
      "  QuorvelLog(IntToStr(Q.RowCount) + ' ' + Q.GetJSONString);\n"
      "  Q.Free;\n"
      "end."));
  EXPECT_EQ(run.Error, "");
  EXPECT_EQ(run.Log, QStringList({"0 []"}));
}

TEST(FormShowMethods, AddsWhatTheClassLacksAndKeepsWhatItHas) {
  TQvScripter s;
  TwsClass* cls = s.DefineClass(TForm::StaticClass(), QStringLiteral("TForm7"));
  // A routine that has nothing to do with showing forms serves as a marker: if Show still points
  // to it after the registration, the existing entry was kept and not redefined.
  const TMachineProc own = QvProc<&TQuorvelRttiBridge::QuorvelLogProc>();
  cls->DefineMethod(QStringLiteral("Show"), 0, tkNone, nullptr, own, false);
  TQvScriptRegistry::RegisterFormShowMethods(&s, QStringLiteral(" TForm7"));  // leading blank: no entry
  EXPECT_FALSE(cls->Methods().MethodByName(QStringLiteral("ShowModal")));
  // A name of blanks alone and a missing scripter must both change nothing; that ShowModal is
  // still absent is the sign of it.
  TQvScriptRegistry::RegisterFormShowMethods(&s, QStringLiteral("\t \n"));
  TQvScriptRegistry::RegisterFormShowMethods(nullptr, QStringLiteral("TForm7"));
  EXPECT_FALSE(cls->Methods().MethodByName(QStringLiteral("ShowModal")));
  TQvScriptRegistry::RegisterFormShowMethods(&s, QStringLiteral("TForm7"));
  EXPECT_EQ(cls->Methods().MethodByName(QStringLiteral("Show"))->Proc(), own);
  ASSERT_TRUE(cls->Methods().MethodByName(QStringLiteral("ShowModal")));
  EXPECT_EQ(cls->Methods().MethodByName(QStringLiteral("ShowModal"))->ResultDataType(), tkInteger);
  const TwsMethod* task = cls->Methods().MethodByName(QStringLiteral("TaskDialogMessage"));
  ASSERT_TRUE(task);
  EXPECT_EQ(task->ArgCount(), 1);
  // All arguments of TaskDialogMessage are optional: it has one, and one has a default, so scripts
  // may call it without any.
  EXPECT_EQ(task->DefArgCount(), 1);
}

TEST(ScriptRegistry, StandInStepsAndMissingPlatformClassesAreListed) {
  // Printed for the record of what this build lacks; the lists themselves are not fixed here.
  QStringList standIns;
  for (const auto& step : TQvScriptRegistry::Steps())
    if (step.IsStandIn) standIns << step.Name;
  std::cout << "stand-in steps: " << standIns.join(", ").toStdString() << "\n"
            << "missing streaming classes: " << TQvScriptRegistry::MissingStreamingClasses().join(", ").toStdString()
            << "\nmissing step 4 classes: " << TQvNativeFmxRegistry::MissingClasses().join(", ").toStdString()
            << "\nmissing step 14 types: " << TQvScriptRegistry::MissingRttiTypes().join(", ").toStdString() << "\n";
  EXPECT_EQ(TQvScriptRegistry::StreamingClassNames().size(), 18);
  // Compared by content and order, so providing one of these types means taking its name out of
  // this list.
  EXPECT_EQ(TQvScriptRegistry::MissingRttiTypes(), QStringList({"TGestureEventInfo", "TPoint3D", "TValue"}));
}

} // namespace

namespace {

TEST(HostRoutines, ShowMessageOfScriptsIsTheBridgeOne) {
  // The system library has a "ShowMessage" too; the global routine of the host routine step
  // is what an unqualified call reaches.
  TRegisteredScripter s;
  // Global routines are kept as class methods of the scripter's internal class, so this lookup
  // finds the entry by name, and the procedure pointer tells whose implementation it is.
  const TwsMethod* m = s.Scripter().InternalClass()->Methods().MethodByName(QStringLiteral("ShowMessage"));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Proc(), QvProc<&TQuorvelRttiBridge::ShowMessageProc>());
  EXPECT_TRUE(m->IsClassMethod());
}

} // namespace
