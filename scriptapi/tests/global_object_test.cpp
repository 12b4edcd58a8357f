// The global object: identity, project files folder, reset, compatibility store, the script
// names it is reached by, and every hook missing.
#include "runtime/core/ui_language.h"
#include "scriptapi/globals/global_object.h"
#include "scriptapi/globals/project_folders.h"
#include "scriptapi/system_globals.h"
#include "scriptapi/tests/script_api_test_support.h"

#include "platform/ui/form.h"
#include "platform/ui/shapes.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <memory>

namespace {

// Exercises the one shared global object from C++ and from scripts. Identity and reset go through
// static TQvSystemGlobals functions, and their effect is read from the object that
// QvGlobalObject() returns, which scripts reach by name. Calls from scripts out to the application
// pass through global hooks; a test installs one under the address of a local int and clears it
// with the same address. Because the object outlives a test, the GlobalObject fixture resets
// project state before and after, while user fields survive that reset, so tests that depend on
// them set them first.
QString Root() { return QvWithDelimiter(QvProjectsRoot()); }

class GlobalObject : public ::testing::Test {
protected:
  // The order matters: registration brings the global object into being, then the reset gives it a
  // known state. The scripter ends with this function but the object stays, so a test can use
  // QvGlobalObject() without registering again.
  void SetUp() override {
    TRegisteredScripter s;  // makes the global object
    TQvSystemGlobals::ResetProjectState();
  }
  void TearDown() override { TQvSystemGlobals::ResetProjectState(); }
};

TEST_F(GlobalObject, ProjectIdentityDerivesTheFilesFolder) {
  struct Case {
    const char* Firm;
    const char* Project;
    const char* Folder;
  };
  // A blank part falls back to its Unknown name. A separator or reserved character becomes one
  // underscore, and so does a pair of dots: 'a/b..c' gives 'a_b_c', '....' gives two underscores,
  // and the project of the last row, two dots, a backslash and two dots, gives three. So neither
  // part can climb out of the projects root.
  const Case cases[] = {{"", "", "UnknownFirm/UnknownProject/"},
                        {"a/b..c", "P1", "a_b_c/P1/"},
                        {"   ", "x:y*z", "UnknownFirm/x_y_z/"},
                        {"....", "..\\..", "__/___/"}};
  for (const Case& c : cases) {
    TQvSystemGlobals::SetProjectIdentity(QString::fromUtf8(c.Firm), QString::fromUtf8(c.Project),
                                         QStringLiteral("Demo"));
    const QString expected = Root() + QString::fromUtf8(c.Folder);
    EXPECT_EQ(TQvSystemGlobals::CurrentAppFilesPath(), expected) << c.Firm;
    // The folder has to exist on disk by the time its path has been read, not just be named.
    EXPECT_TRUE(QFileInfo(expected).isDir()) << expected.toStdString();
  }
  EXPECT_EQ(QvGlobalObject()->FAppProjectName, "Demo");
}

TEST_F(GlobalObject, ResetClearsProjectStateAndKeepsTheUser) {
  TQvSystemGlobals::SetUserIdentity(QStringLiteral("U1"), QStringLiteral("Ada"), 2);
  TQvSystemGlobals::SetProjectIdentity(QStringLiteral("F1"), QStringLiteral("P1"), QStringLiteral("Demo"));
  TQuorvelGlobalObj* g = QvGlobalObject();
  g->FGlobalResult = QStringLiteral("r");
  g->FGlobalVariableInteger = 7;
  g->FGlobalVariableStringList.Add(QStringLiteral("item"));
  g->SetCompatValue(QStringLiteral("FormMain"), Variant(qint32(1)));
  g->FRefreshTimePerMS = 250;
  g->FEventLog = true;
  // Called for its effect alone, as the result is dropped; after the reset the object must report
  // that it has no bitmap.
  g->GlobalBitmap();
  g->SetHoldScreen(true);
  TQvSystemGlobals::ResetProjectState();
  EXPECT_EQ(g->FFirmGUID, "");
  EXPECT_EQ(g->FProjectGUID, "");
  // A reset leads to the bare projects root. That differs from setting an empty identity, which
  // gives UnknownFirm/UnknownProject below it.
  EXPECT_EQ(g->FAppFilesPath, Root());
  EXPECT_EQ(g->FGlobalResult, "");
  EXPECT_EQ(g->FGlobalVariableInteger, 0);
  EXPECT_EQ(g->FGlobalVariableStringList.Count(), 0);
  // Read under another spelling than it was written. The compatibility store ignores case, as the
  // FormCount test shows, so null here means that the value is gone and not that the name was
  // missed.
  EXPECT_TRUE(VarIsNull(g->CompatValue(QStringLiteral("FORMMAIN"))));
  EXPECT_FALSE(g->HasGlobalBitmap());
  EXPECT_FALSE(g->FHoldScreen);
  // survivors
  EXPECT_EQ(g->FAppUserGUID, "U1");
  EXPECT_EQ(g->FAppUserDisplayName, "Ada");
  EXPECT_EQ(g->FAppUserProfile, 2);
  EXPECT_EQ(g->FRefreshTimePerMS, 250);
  EXPECT_TRUE(g->FEventLog);
  EXPECT_TRUE(g->FShowExceptions);
  // A later registration keeps the same object.
  TRegisteredScripter again;
  EXPECT_EQ(QvGlobalObject(), g);
}

TEST_F(GlobalObject, ScriptsReachItUnderItsThreeNames) {
  TQvSystemGlobals::SetUserIdentity(QStringLiteral("U-42"), QStringLiteral("Ada"), 1);
  TScriptRun run = RunScript(QStringLiteral(
      "begin\n"
      "  QuorvelLog(Quorvel.AppUserGUID);\n"
      "  QuorvelLog(QuoApp.AppUserGUID);\n"
      "  QuorvelLog(console.AppUserGUID);\n"
      "  console.Log('via console');\n"
      "  QuorvelLog(IntToStr(qvProLVObjects.qvRecord_GUID));\n"
      "end."));
  EXPECT_EQ(run.Error, "");
  // The three names show the same user. 'via console' stands in the same list because console.Log
  // ends in the same log as QuorvelLog, in call order.
  EXPECT_EQ(run.Log, QStringList({"U-42", "U-42", "U-42", "via console", "10"}));
}

// Reading the value before it is set gives Null and no error. The write creates the entry, which
// another spelling then finds, and the reset removes it. The C++ check at the end reads the same
// store that the script wrote to.
TEST_F(GlobalObject, FormCountIsACompatibilityValue) {
  TScriptRun run = RunScript(QStringLiteral(
      "begin\n"
      "  if VarIsNull(Quorvel.FormCount) then QuorvelLog('null');\n"
      "  Quorvel.FormCount := 3;\n"
      "  QuorvelLog(VarToStr(Quorvel.FORMCOUNT));\n"
      "end."));
  EXPECT_EQ(run.Error, "");
  EXPECT_EQ(run.Log, QStringList({"null", "3"}));
  TQvSystemGlobals::ResetProjectState();
  EXPECT_TRUE(VarIsNull(QvGlobalObject()->CompatValue(QStringLiteral("FormCount"))));
}

// The shared object has a user and a project at this point, so the bare root path and the empty
// GUID show that a new instance starts from defaults and copies nothing. The brackets make the
// empty text visible in the log.
TEST_F(GlobalObject, TQuoAppCreateMakesAnIndependentObject) {
  TQvSystemGlobals::SetUserIdentity(QStringLiteral("U1"), QStringLiteral("Ada"), 1);
  TQvSystemGlobals::SetProjectIdentity(QStringLiteral("F1"), QStringLiteral("P1"), QStringLiteral("Demo"));
  TScriptRun run = RunScript(QStringLiteral(
      "var A: TQuorvelGlobalObj;\n"
      "begin\n"
      "  A := TQuoApp.Create(nil);\n"
      "  QuorvelLog(A.AppFilesPath);\n"
      "  QuorvelLog('[' + A.AppUserGUID + ']');\n"
      "  A.Free;\n"
      "end."));
  EXPECT_EQ(run.Error, "");
  EXPECT_EQ(run.Log, QStringList({Root(), "[]"}));
}

TEST_F(GlobalObject, EveryHookMissingIsQuietOrNeutral) {
  QvResetBridgeHooks();
  const QString notConnected = QString::fromUtf16(kNotificationNotConnectedText);
  TScriptRun run;
  {
    TRegisteredScripter s;
    // The hooks were reset before the test scripter was made; the log hook is reset again after
    // it, so that QuorvelLog has no receiver during the run.
    GScriptLogHook.Reset();  // nothing logs: the results are read from the global result
    // Without a hook the sleeps must return at once; if they really waited, each would hold up the
    // test for 100 seconds. The results are joined with '|' into one global string, which can be
    // read from C++ after the run.
    run = s.Run(QStringLiteral(
        "begin\n"
        "  QuorvelLog('lost');\n"
        "  QuorvelSleep(100000);\n"
        "  QuorvelRunUnit('Nope');\n"
        "  QuorvelRunAutoTest('A,B');\n"
        "  QuorvelRunStressTest('A', 3);\n"
        "  QuorvelAskAndCall('Q?', 'Y', 'N');\n"
        "  Quorvel.RunUnit('Nope');\n"
        "  Quorvel.Sleep(100000);\n"
        "  Quorvel.text('lost');\n"
        "  Quorvel.AskAndCall('Q?', 'Y', 'N');\n"
        "  Quorvel.GlobalVariableString := VarToStr(Quorvel.SendNotification('t', 'b', 'u')) + '|' +\n"
        "    VarToStr(Quorvel.SendNotifyAllUsers('t', 'b', '')) + '|' + Quorvel.GetLastNotificationError;\n"
        "end."));
  }
  EXPECT_EQ(run.Error, "");
  EXPECT_EQ(QvGlobalObject()->FGlobalVariableString, QStringLiteral("False|False|") + notConnected);
  EXPECT_EQ(GNotificationErrorText, notConnected);
  // An installed hook's non-blank answer wins; a blank one falls back to the bridge's text.
  const int installer = 0;
  // The second Install uses the same address and takes the place of the first function, so no
  // Clear is needed between them.
  GLastNotificationErrorHook.Install(&installer, [] { return QStringLiteral("quota exceeded"); });
  TScriptRun withHook = RunScript(QStringLiteral("begin QuorvelLog(Quorvel.GetLastNotificationError); end."));
  GLastNotificationErrorHook.Install(&installer, [] { return QStringLiteral("  "); });
  TScriptRun blank = RunScript(QStringLiteral("begin QuorvelLog(Quorvel.GetLastNotificationError); end."));
  GLastNotificationErrorHook.Clear(&installer);
  EXPECT_EQ(withHook.Log, QStringList({"quota exceeded"}));
  EXPECT_EQ(blank.Log, QStringList({notConnected}));
}

TEST_F(GlobalObject, HooksReceiveWhatScriptsPass) {
  // The hooks below append to this local list by reference, so they have to be cleared before the
  // test returns.
  QStringList calls;
  const int installer = 0;
  GRunUnitHook.Install(&installer, [&](const QString& u) { calls << "unit " + u; });
  GSleepHook.Install(&installer, [&](int ms) { calls << QStringLiteral("sleep %1").arg(ms); });
  GConsoleRevealHook.Install(&installer, [&] { calls << "reveal"; });
  GAskAndCallHook.Install(&installer, [&](const QString& q, const QString& y, const QString& n) {
    calls << "ask " + q + "/" + y + "/" + n;
  });
  GRunStressTestHook.Install(&installer, [&](const QString& u, int n) { calls << QStringLiteral("stress %1 %2").arg(u).arg(n); });
  TScriptRun run = RunScript(QStringLiteral(
      "begin\n"
      "  QuorvelRunUnit('U1'); Quorvel.RunUnit('U2');\n"
      "  QuorvelSleep(5); Quorvel.Sleep(6);\n"
      "  console.text('shown');\n"
      "  QuorvelAskAndCall('Q', 'Y', 'N');\n"
      "  QuorvelRunStressTest('A,B', 4);\n"
      "  QuorvelSleep;\n"
      "end."));
  for (auto* h : {&GRunUnitHook}) h->Clear(&installer);
  GSleepHook.Clear(&installer);
  GConsoleRevealHook.Clear(&installer);
  GAskAndCallHook.Clear(&installer);
  GRunStressTestHook.Clear(&installer);
  EXPECT_EQ(run.Error, "");
  // A routine and the method of the same purpose arrive at one hook, such as sleep 5 from
  // QuorvelSleep and sleep 6 from Quorvel.Sleep. The list 'A,B' is handed over as one string, and
  // the sleep without an argument arrives as 0.
  EXPECT_EQ(calls, QStringList({"unit U1", "unit U2", "sleep 5", "sleep 6", "reveal", "ask Q/Y/N", "stress A,B 4",
                                "sleep 0"}));
  // console.text does two things: it logs its text, seen here, and asks for the console to be
  // shown, seen as 'reveal' among the calls.
  EXPECT_EQ(run.Log, QStringList({"shown"}));
}

TEST(Directory, HasTheRegistrationOrderSizes) {
  EXPECT_EQ(TQvSystemGlobals::GlobalRoutineNames().size(), 23);
  EXPECT_EQ(TQvSystemGlobals::GlobalObjectMethodNames().size(), 82);
  EXPECT_EQ(TQvSystemGlobals::GlobalObjectPropertyNames().size(), 29);
  std::cout << "stand-in members: " << TQvSystemGlobals::StandInMembers().join(", ").toStdString() << "\n";
}

} // namespace

namespace {

TEST_F(GlobalObject, OmittedArgumentsReadAsEmptyNeverAsLeftovers) {
  QStringList calls;
  const int installer = 0;
  GRunUnitHook.Install(&installer, [&](const QString& u) { calls << "unit[" + u + "]"; });
  GRunStressTestHook.Install(&installer, [&](const QString& u, int n) { calls << QStringLiteral("stress[%1,%2]").arg(u).arg(n); });
  // Each call with arguments comes before a shorter one on purpose: a value left over from the
  // earlier call would show up, for instance as stress[B,4] where stress[B,0] is expected.
  TScriptRun run = RunScript(QStringLiteral(
      "begin\n"
      "  QuorvelRunUnit('U1'); QuorvelRunUnit;\n"
      "  QuorvelRunStressTest('A', 4); QuorvelRunStressTest('B'); QuorvelRunStressTest;\n"
      "  Quorvel.RunUnit('U2'); Quorvel.RunUnit;\n"
      "end."));
  GRunUnitHook.Clear(&installer);
  GRunStressTestHook.Clear(&installer);
  EXPECT_EQ(run.Error, "");
  EXPECT_EQ(calls, QStringList({"unit[U1]", "unit[]", "stress[A,4]", "stress[B,0]", "stress[,0]", "unit[U2]",
                                "unit[]"}));
}

TEST_F(GlobalObject, GlobalVariableStringListCopiesWhatIsWritten) {
  // The script frees L before it reads the count, so the 2 can come only from a copy held by the
  // global object. Assigning nil empties that copy and raises no error.
  TScriptRun run = RunScript(QStringLiteral(
      "var L: TStringList;\n"
      "begin\n"
      "  L := TStringList.Create;\n"
      "  L.Add('one'); L.Add('two');\n"
      "  Quorvel.GlobalVariableStringList := L;\n"
      "  L.Free;\n"
      "  QuorvelLog(IntToStr(Quorvel.GlobalVariableStringList.Count));\n"
      "  Quorvel.GlobalVariableStringList := nil;\n"
      "  QuorvelLog(IntToStr(Quorvel.GlobalVariableStringList.Count));\n"
      "end."));
  EXPECT_EQ(run.Error, "");
  EXPECT_EQ(run.Log, QStringList({"2", "0"}));
}

} // namespace

namespace {

// The language part decides, in any case and with blanks around it, alone or followed by '_' or
// '-'. A plain prefix test would wrongly accept 'trk' and 'tur', and looking at the region would
// wrongly accept 'de_TR'.
TEST(LocaleRule, TurkishIdentifiers) {
  for (const char* id : {"tr", "TR", " tu ", "tr_TR", "tr-CY", "Tr_tr"}) EXPECT_TRUE(QvIsTurkishLocaleId(QLatin1String(id))) << id;
  for (const char* id : {"", "en_US", "trk", "t", "de_TR", "tur"}) EXPECT_FALSE(QvIsTurkishLocaleId(QLatin1String(id))) << id;
}

} // namespace

#include "platform/ui/graphics/bitmap.h"

namespace {

TEST_F(GlobalObject, AssignGlobalBitmapCopiesIntoTheObject) {
  // SetUp has just reset the object, so it has no bitmap yet; assigning null must neither fail nor
  // create one.
  TQvSystemGlobals::AssignGlobalBitmap(nullptr);
  EXPECT_FALSE(QvGlobalObject()->HasGlobalBitmap());
  TBitmap source(4, 3);
  TQvSystemGlobals::AssignGlobalBitmap(&source);
  ASSERT_TRUE(QvGlobalObject()->HasGlobalBitmap());
  EXPECT_EQ(QvGlobalObject()->GlobalBitmap()->Width(), 4);
  EXPECT_EQ(QvGlobalObject()->GlobalBitmap()->Height(), 3);
  // The object needs a bitmap of its own because source is destroyed at the end of this test while
  // the global object lives on. Equal sizes alone would not tell a copy from a stored pointer.
  EXPECT_NE(QvGlobalObject()->GlobalBitmap(), &source);
}

} // namespace

namespace {
// "CallUserProfile" (and the hook the chrome's menu calls) opens the profile panel on the form
// with the global object's user.
TEST_F(GlobalObject, CallUserProfileOpensThePanelWithTheUser) {
  TQuorvelGlobalObj* g = QvGlobalObject();
  ASSERT_NE(g, nullptr);
  g->FAppUserDisplayName = QStringLiteral("ada");
  g->FAppUserGUID = QStringLiteral("{U-1}");
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(0, 0, 400, 600);
  GShowUserProfileHook.Invoke(form.get());
  // The panel is found as a component of the form under its fixed name, so renaming it breaks this
  // lookup.
  auto* backdrop = form->FindComponent(QStringLiteral("QvUserProfilePanelBackdrop"));
  ASSERT_NE(backdrop, nullptr);
  QStringList texts;
  // Calls itself, which is why it is a named std::function captured by reference. It collects the
  // text of each TText at any depth, so the test does not depend on how the panel nests its
  // controls.
  std::function<void(TFmxObject*)> walk = [&](TFmxObject* o) {
    for (int i = 0; i < o->ChildrenCount(); ++i) {
      TFmxObject* c = o->Children(i);
      if (auto* t = dynamic_cast<TText*>(c)) texts << t->Text();
      walk(c);
    }
  };
  walk(dynamic_cast<TFmxObject*>(backdrop));
  EXPECT_TRUE(texts.contains(QStringLiteral("ada")));
  EXPECT_TRUE(texts.contains(QStringLiteral("{U-1}")));
  // Without a form nothing happens.
  GShowUserProfileHook.Invoke(nullptr);
}
}  // namespace
