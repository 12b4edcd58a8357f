// The routine families as scripts see them, through a scripter with the whole script API.
#include "scriptapi/tests/script_api_test_support.h"

#include "runtime/core/ui_language.h"
#include "scriptapi/bridge/json_query.h"
#include "scriptapi/globals/global_object.h"
#include "scriptapi/system_globals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "platform/os/mainqueue.h"

namespace {

// Runs short Pascal programs through the script API and compares the lines they log and the error
// they end with. Pas wraps a body in begin and end and puts an optional var section before it; the
// finished program goes to RunScript, or to a TRegisteredScripter where the test goes on to look
// at the global object. Many routines exist both as a plain function and as a method of the
// Quorvel object, and the scripts mix the two forms. Tests that change the interface language or
// install a hook undo that themselves.
QString Pas(const QString& body, const QString& vars = QString()) {
  return (vars.isEmpty() ? QString() : QStringLiteral("var ") + vars + QStringLiteral(";\n")) +
         QStringLiteral("begin\n") + body + QStringLiteral("\nend.");
}

TEST(RoutinesScript, ColoursAndHexTexts) {
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "QuorvelLog(IntToStr(clRed)); QuorvelLog(IntToStr(clGray)); QuorvelLog(IntToStr(clNull));\n"
      "QuorvelLog(IntToStr(Quorvel.HexToColor('#FF0000')));\n"
      "QuorvelLog(IntToStr(Quorvel.HexToColor('$FF0000')));\n"
      "QuorvelLog(IntToStr(Quorvel.HexToColor('zz')));\n"
      "if Quorvel.HexToColor('FF0000') = clRed then QuorvelLog('same');")));
  EXPECT_EQ(r.Error, QString());
  // Script integers show the colour as a signed number. '$FF0000' has no alpha and stays positive
  // at 16711680, while 'zz' falls back to opaque black, 0xFF000000, which reads as -16777216.
  EXPECT_EQ(r.Log, (QStringList{"-65536", "-8355712", "0", "-65536", "16711680", "-16777216", "same"}));
}

TEST(RoutinesScript, JsonPathScramblerAndIdentity) {
  // The round trip crosses the names on purpose: text from SysEncrypt is read by
  // QuorvelProjectDecryptAES, so the two pairs must use the same scrambling. The emoji covers
  // characters outside the basic plane.
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "J := '{\"data\":[{\"name\":\"A\"}]}';\n"
      "QuorvelLog(QuorvelParseJSON(J, 'data.0.name'));\n"
      "QuorvelLog('[' + Quorvel.qvParseJSON(J, 'data.1.name') + ']');\n"
      "QuorvelLog(QuorvelParseJSON(J, 'data'));\n"
      "QuorvelLog(QuorvelSysEncrypt('abc'));\n"
      "QuorvelLog(Quorvel.ProjectEncryptAES('Merhaba Dünya'));\n"
      "S := 'Şişli ığdır 😀';\n"
      "if QuorvelProjectDecryptAES(Quorvel.SysEncrypt(S)) = S then QuorvelLog('round trip');\n"
      "QuorvelLog(IntToStr(QuorvelID) + IntToStr(Quorvel.QuorvelID));\n"
      "QuorvelLog(IntToStr(Length(QuorvelCreateGUID)));"),
      QStringLiteral("J, S: String")));
  EXPECT_EQ(r.Error, QString());
  // "[]" is an empty result between the brackets added by the script. "44" is the digit 4 logged
  // twice, once from each form of QuorvelID, and 36 is the length of a GUID without braces.
  EXPECT_EQ(r.Log, (QStringList{"A", "[]", "[{\"name\":\"A\"}]", "NQsV", "GQwECgAQD2wroNcdHBU=", "round trip", "44",
                                "36"}));
}

TEST(RoutinesScript, DateDiffParts) {
  // In Pascal "/" divides as real numbers even between integers, so 1 / 24 is one hour and not 0.
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "D := 46000.0;\n"
      "QuorvelLog(IntToStr(QuorvelDateDiff('hh', D, D + 1.5 / 24)));\n"
      "QuorvelLog(IntToStr(Quorvel.DateDiff('day', D + 1.5, D)));\n"
      "QuorvelLog(IntToStr(QuorvelDateDiff('hours', D, D + 1 / 24)));\n"
      "QuorvelLog(IntToStr(QuorvelDateDiff('year', D, D + 400)));"),
      QStringLiteral("D: Double")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, (QStringList{"1", "1", "3600", "0"}));
}

TEST(RoutinesScript, StringListFromStringListNew) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("list.txt"));
  // Both %1 marks receive the same path, so the list is loaded back from the very file it was
  // saved to.
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "L := Quorvel.StringListNew;\n"
      "L.Add('pear'); L.Add('apple'); L.Insert(0, 'fig');\n"
      "QuorvelLog(IntToStr(L.Count) + ' ' + L.Strings[0] + ' ' + IntToStr(L.IndexOf('apple')));\n"
      "L.Delete(0);\n"
      "L.Sorted := True;\n"
      "QuorvelLog(L.Strings[0] + ' ' + L.Strings[1]);\n"
      "QuorvelLog(Quorvel.StringListItemString(L, 1) + '|' + Quorvel.StringListItemString(L, 5) + '|');\n"
      "L.SaveToFile('%1');\n"
      "L.Clear;\n"
      "L.LoadFromFile('%1');\n"
      "QuorvelLog(IntToStr(L.Count));\n"
      "L.Free;").arg(file),
      QStringLiteral("L: TStringList")));
  EXPECT_EQ(r.Error, QString());
  // Inserting at 0 gives fig, pear, apple, so "apple" has index 2. After the first item is
  // deleted, sorting gives apple, pear. Item 5 does not exist and yields an empty text instead of
  // an error, and two items come back from the file.
  EXPECT_EQ(r.Log, (QStringList{"3 fig 2", "apple pear", "pear||", "2"}));
}

TEST(RoutinesScript, TypedArrays) {
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "A := TQvArrayInteger.Create;\n"
      "A.Add(5); A.Add(7);\n"
      "QuorvelLog(IntToStr(A.SetItem(5, 9)) + ' ' + IntToStr(A.Count) + ' ' + IntToStr(A.GetItem(-1)));\n"
      "if A.RemoveAt(0) then QuorvelLog(IntToStr(A.GetItem(0)));\n"
      "A.Free;\n"
      "S := TQvArrayString.Create;\n"
      "QuorvelLog('[' + S.GetItem(0) + ']' + IntToStr(S.Count));\n"
      "S.Free;"),
      QStringLiteral("A: TQvArrayInteger; S: TQvArrayString")));
  EXPECT_EQ(r.Error, QString());
  // SetItem past the end returns the value 9 but stores nothing, so the count stays 2. GetItem
  // outside the range gives the type's empty value, 0 or an empty text. Removing item 0 moves 7
  // into its place.
  EXPECT_EQ(r.Log, (QStringList{"9 2 0", "7", "[]0"}));
}

TEST(RoutinesScript, CompatibilityPropertiesAndResetProjectState) {
  // Held in a variable so that the scripter is still alive when the global object is read after
  // the run.
  TRegisteredScripter s;
  // FormCount starts as Null, not 0, and takes whatever the script assigns.
  const TScriptRun r = s.Run(Pas(QStringLiteral(
      "if VarIsNull(Quorvel.FormCount) then QuorvelLog('null');\n"
      "Quorvel.FormCount := 3;\n"
      "QuorvelLog(IntToStr(Quorvel.FORMCOUNT));\n"
      "if Quorvel.ExecScriptInNewScript('x', 'y', nil, 'z') = False then QuorvelLog('false');")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, (QStringList{"null", "3", "false"}));
  ASSERT_NE(QvGlobalObject(), nullptr);
  // Lookup ignores case: the value was written as FormCount, read by the script as FORMCOUNT and
  // is found here as "formcount".
  EXPECT_EQ(VarToInt(QvGlobalObject()->CompatValue(QStringLiteral("formcount"))), 3);
  // Resetting the project state drops the assigned value, so the property is Null again, as it was
  // before the script ran.
  TQvSystemGlobals::ResetProjectState();
  EXPECT_TRUE(VarIsNull(QvGlobalObject()->CompatValue(QStringLiteral("FormCount"))));
}

TEST(RoutinesScript, CloudQueryWithoutServiceRaisesInTheUiLanguage) {
  // The same program is run under both languages, so the error text has to be chosen when the call
  // fails.
  const QString code = Pas(QStringLiteral("Quorvel.DBCloudQueryWith(1, '', '');"));
  Qv::SetUiLang(QStringLiteral("en"));
  EXPECT_EQ(RunScript(code).Error.contains(QStringLiteral("DBCloudQueryWith: The cloud data service is not connected.")),
            true);
  Qv::SetUiLang(QStringLiteral("tr"));
  const QString tr = RunScript(code).Error;
  // The language is put back before the checks below, so that it holds for the runs that follow.
  Qv::SetUiLang(QStringLiteral("en"));
  EXPECT_TRUE(tr.contains(QStringLiteral("DBCloudQueryWith: Cloud veri servisi bağlı değil."))) << tr.toStdString();
  EXPECT_FALSE(tr.contains(u'|'));
  // Without a service these calls do not raise: sending mail answers False and opening a form
  // answers 0, so a script can carry on.
  const TScriptRun quiet = RunScript(Pas(QStringLiteral(
      "if Quorvel.SendMailNoReplay('t', 'b', 'u') = False then QuorvelLog('no mail');\n"
      "QuorvelLog(IntToStr(Quorvel.OpenForm(1, 2, 3, 4)));")));
  EXPECT_EQ(quiet.Error, QString());
  EXPECT_EQ(quiet.Log, (QStringList{"no mail", "0"}));
}

TEST(RoutinesScript, ShellExecStartsNoShell) {
  QTemporaryDir dir;
  const QString marker = dir.filePath(QStringLiteral("touched"));
  // The marker path goes into each %1. Besides the semicolon, the second call tries backquotes and
  // $(...), two forms that a shell would run even inside an argument.
  const TScriptRun r = RunScript(Pas(QStringLiteral("QuorvelShellExec('echo', 'x; touch %1');\n"
                                                    "Quorvel.ShellExec('true', '`touch %1` $(touch %1)');").arg(marker)));
  EXPECT_EQ(r.Error, QString());
  // A shell, had one been started, would need a moment to create the file; checking at once could
  // pass too early.
  QThread::msleep(200);
  EXPECT_FALSE(QFile::exists(marker));
}

TEST(RoutinesScript, SleepAndCallRejectsANegativeDelayFirst) {
  QStringList calls;
  // Only the address counts: it is the key that Clear needs at the end to remove this hook.
  const int installer = 0;
  GCallRoutineHook.Install(&installer, [&](const QString& r) { calls << r; });
  // The delay is checked before the first routine is called, so a rejected call leaves no
  // half-done work: "Before" must not appear in calls.
  const TScriptRun bad = RunScript(Pas(QStringLiteral("Quorvel.SleepAndCall(-1, 'Before', 'After');")));
  EXPECT_TRUE(bad.Error.contains(QStringLiteral("SleepAndCall: bekleme süresi negatif olamaz."))) << bad.Error.toStdString();
  EXPECT_TRUE(calls.isEmpty());
  // The blanks around the name are cut before the hook receives it. "Before" runs during the
  // script itself, while "After" is queued even with a delay of 0.
  const TScriptRun ok = RunScript(Pas(QStringLiteral("Quorvel.SleepAndCall(0, ' Before ', 'After');")));
  EXPECT_EQ(ok.Error, QString());
  EXPECT_EQ(calls, QStringList{QStringLiteral("Before")});  // the after-routine waits for the queue
  EXPECT_TRUE(MainQueue::PumpUntil([&] { return calls.size() == 2; }, 5000, 5));
  EXPECT_EQ(calls.last(), QStringLiteral("After"));
  // The hook writes into the local calls list, so it has to go before the test returns.
  GCallRoutineHook.Clear(&installer);
}

} // namespace
