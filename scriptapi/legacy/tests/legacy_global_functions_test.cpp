// The routines older scripts call, as scripts on a fully registered scripter see them.
#include "scriptapi/tests/script_api_test_support.h"

#include "engine/registry/classes.h"
#include "engine/scripter/scripter.h"
#include "platform/ui/dialogservice.h"
#include "scriptapi/legacy/legacy_global_functions.h"

#include "runtime/core/blocking_wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Wraps statements into a whole Pascal script: `vars` "V: Integer" puts "var V: Integer;" before
// "begin", and without `vars` there is no var section.
QString Pas(const QString& body, const QString& vars = QString()) {
  return (vars.isEmpty() ? QString() : QStringLiteral("var ") + vars + QStringLiteral(";\n")) +
         QStringLiteral("begin\n") + body + QStringLiteral("\nend.");
}

// One expression of the legacy routines and the text QuorvelLog receives for it.
struct TExprCase {
  const char* Name;
  // Placed as the argument of QuorvelLog, so it has to yield a text; numbers go through IntToStr
  // or FormatFloat.
  const char* Expr;
  const char* Expected;
};

// GoogleTest finds this overload by the argument's type and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const TExprCase& c, std::ostream* os) { *os << c.Name; }

const TExprCase kExprCases[] = {
    {"GetStringToMissing", "qvGetStringTo('abc', 'x')", "abc"},
    {"GetStringToFound", "qvGetStringTo('key=value', '=')", "key"},
    {"GetStringAfterMissing", "'[' + qvGetStringAfter('abc', 'x') + ']'", "[]"},
    {"GetStringAfterFirstOnly", "qvGetStringAfter('a=b=c', '=')", "b=c"},
    {"GetStringToCaseSensitive", "qvGetStringTo('aXbxc', 'x')", "aXb"},
    {"ReplaceIgnoresCase", "qvGetStringReplace('xABxab', 'ab', '-')", "x-x-"},
    {"QuotedStrDoublesQuote", "QuotedStr('it''s')", "'it''s'"},
    {"SearchBooksEmpty", "'[' + APISearchBooks('q') + ']'", "[]"},
    {"StrToLanNotTurkish", "qvStrToLan('Hello|Merhaba|x')", "Hello"},
    {"StrToLanWithoutBar", "qvStrToLan('Hello')", "Hello"},
    {"UpperCaseAsciiOnly", "UpperCase('abçzı')", "ABçZı"},
    {"BoolToStr", "BoolToStr(True) + BoolToStr(False)", "TrueFalse"},
    {"StrToBoolWords", "BoolToStr(StrToBool('true')) + BoolToStr(StrToBool('0'))", "TrueFalse"},
    {"IfThenStrChooses", "IfThenStr(False, 'a', 'b')", "b"},
    {"IfThenInt", "IntToStr(IfThenInt(True, 3, 4))", "3"},
    {"IfThenFloat", "FormatFloat('0.0', IfThenFloat(False, 1.5, 2.5))", "2.5"},
    {"QvInteger", "IntToStr(qvInteger('42') + 1)", "43"},
    {"IntToHexPads", "IntToHex(255, 4)", "00FF"},
    {"IntToHexNegative", "IntToHex(-1, 2)", "FFFFFFFF"},
    {"RoundHalfDown", "IntToStr(Round(2.5))", "2"},
    {"RoundHalfUp", "IntToStr(Round(3.5))", "4"},
    {"RoundNegativeHalf", "IntToStr(Round(-2.5))", "-2"},
    {"StrToInt", "IntToStr(StrToInt('-17'))", "-17"},
    {"StrToIntHexPrefix", "IntToStr(StrToInt('x1F') + StrToInt('$10'))", "47"},
    {"FormatFloat", "FormatFloat('#,##0.00', 1234.5)", "1,234.50"},
    {"IncSecond", "FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', IncSecond(46000.0, 1))", "2025-12-09 00:00:01.000"},
    {"IncMinute", "FormatDateTime('hh:nn:ss.zzz', IncMinute(46000.0, 90))", "01:30:00.000"},
    {"IncHourBack", "FormatDateTime('yyyy-mm-dd hh:nn', IncHour(46000.0, -1))", "2025-12-08 23:00"},
    {"IncDay", "FormatDateTime('yyyy-mm-dd', IncDay(46000.0, 23))", "2026-01-01"},
    {"IncRoundsToMilliseconds", "FormatDateTime('hh:nn:ss.zzz', IncSecond(46000.0 + 0.4 / 86400000, 0))",
     "00:00:00.000"},
    {"DaysBetweenAbsolute", "IntToStr(DaysBetween(46001.9, 46000.0))", "1"},
    {"HoursBetween", "IntToStr(HoursBetween(46000.0, 46001.5))", "36"},
    {"MinutesBetween", "IntToStr(MinutesBetween(46000.0, 46000.0 + 1 / 24))", "60"},
    {"SecondsBetween", "IntToStr(SecondsBetween(46000.0, 46000.0 + 1 / 1440))", "60"},
    {"DateParts",
     "IntToStr(YearOf(46000.7604166667)) + '-' + IntToStr(MonthOf(46000.7604166667)) + '-' + "
     "IntToStr(DayOf(46000.7604166667)) + ' ' + IntToStr(HourOf(46000.7604166667)) + ':' + "
     "IntToStr(MinuteOf(46000.7604166667)) + ':' + IntToStr(SecondOf(46000.7604166667))",
     "2025-12-9 18:15:0"},
    {"DateTimeToUnixAsUtc", "IntToStr(DateTimeToUnix(25570.5))", "129600"},
    {"UnixToDateTimeAsUtc", "FormatDateTime('yyyy-mm-dd hh:nn:ss', UnixToDateTime(129600))", "1970-01-02 12:00:00"},
    {"DateToISO8601AsUtc", "DateToISO8601(25570.5)", "1970-01-02T12:00:00.000Z"},
    {"ISO8601ToDateToUtc", "FormatDateTime('yyyy-mm-dd hh:nn', ISO8601ToDate('1970-01-02T14:00:00+02:00'))",
     "1970-01-02 12:00"},
    {"DateTimeToStr", "DateTimeToStr(46000.75)", "09.12.2025 18:00:00"},
    {"StrToDateTime", "FormatFloat('0.00', StrToDateTime('09.12.2025 18:00:00'))", "46000.75"},
    {"LastExceptionMessageOutsideHandler", "'[' + LastExceptionMessage + ']'", "[]"},
};

class LegacyExpression : public testing::TestWithParam<TExprCase> {};

TEST_P(LegacyExpression, Value) {
  const TExprCase& c = GetParam();
  const TScriptRun r = RunScript(Pas(QStringLiteral("QuorvelLog(%1);").arg(QString::fromUtf8(c.Expr))));
  // Checked before the log, so a script that fails shows its message and not just a missing line.
  EXPECT_EQ(r.Error, QString());
  // The whole list is compared: one line, neither more nor fewer.
  EXPECT_EQ(r.Log, QStringList{QString::fromUtf8(c.Expected)});
}

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Routines, LegacyExpression, testing::ValuesIn(kExprCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Errors raised by the routines reach the script's handler with their message.
struct TErrorCase {
  const char* Name;
  // Written without a semicolon, because the script template adds it.
  const char* Statement;
  const char* Message;
};

// Each message quotes the rejected text, which shows that the input reaches the exception
// unchanged.
const TErrorCase kErrorCases[] = {
    {"StrToInt", "V := StrToInt('1.5')", "'1.5' is not a valid integer value"},
    {"StrToBool", "StrToBool('maybe')", "'maybe' is not a valid boolean value"},
    {"StrToDateTime", "StrToDateTime('99.99.2025')", "'99.99.2025' is not a valid date and time"},
    {"ISO8601ToDate", "ISO8601ToDate('soon')", "'soon' is not a valid ISO 8601 date"},
};

class LegacyError : public testing::TestWithParam<TErrorCase> {};

TEST_P(LegacyError, ReachesTheHandler) {
  const TErrorCase& c = GetParam();
  // V is declared for the StrToInt case, which assigns its result; the other statements do not use
  // it.
  const TScriptRun r = RunScript(Pas(QStringLiteral("try\n  %1;\nexcept\n  QuorvelLog(LastExceptionMessage);\nend;")
                                         .arg(QString::fromUtf8(c.Statement)), QStringLiteral("V: Integer")));
  // Empty because the script's own handler dealt with the exception.
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, QStringList{QString::fromUtf8(c.Message)});
}

INSTANTIATE_TEST_SUITE_P(Routines, LegacyError, testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Each failing conversion is followed by printing the variable, which must hold the earlier value:
// V stays 7 after 'zz' and F stays 1.5 after 'x'. D is first 46000, then 46000.75 with the time of
// day, and remains so after 'never'.
TEST(LegacyGlobals, TryStrToKeepsTheVariableOnFailure) {
  const TScriptRun r = RunScript(
      Pas(QStringLiteral("V := 7;\n"
                         "QuorvelLog(BoolToStr(TryStrToInt('zz', V)) + ' ' + IntToStr(V));\n"
                         "QuorvelLog(BoolToStr(TryStrToInt('12', V)) + ' ' + IntToStr(V));\n"
                         "F := 1.5;\n"
                         "QuorvelLog(BoolToStr(TryStrToFloat('x', F)) + ' ' + FormatFloat('0.0', F));\n"
                         "QuorvelLog(BoolToStr(TryStrToFloat('2.25', F)) + ' ' + FormatFloat('0.00', F));\n"
                         "QuorvelLog(BoolToStr(TryStrToDate('09.12.2025', D)) + ' ' + FormatFloat('0', D));\n"
                         "QuorvelLog(BoolToStr(TryStrToDateTime('09.12.2025 18:00:00', D)) + ' ' + "
                         "FormatFloat('0.00', D));\n"
                         "QuorvelLog(BoolToStr(TryStrToDate('never', D)) + ' ' + FormatFloat('0.00', D));"),
          QStringLiteral("V: Integer; F: Double; D: TDateTime")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, (QStringList{"False 7", "True 12", "False 1.5", "True 2.25", "True 46000", "True 46000.75",
                                "False 46000.75"}));
}

// The same routines called from the brace-style script language, where V has no declared type. The
// out argument of TryStrToInt must still leave it at 5 on failure, and the values match those of
// the Pascal cases.
TEST(LegacyGlobals, WyxObjectReachesTheSameRoutines) {
  const TScriptRun r = RunScript(QStringLiteral(
      "var V;\n{\n"
      "  V = 5;\n"
      "  QuorvelLog(BoolToStr(TryStrToInt('no', V)) + ' ' + IntToStr(V));\n"
      "  QuorvelLog(qvGetStringAfter('a=b=c', '=') + ' ' + IntToHex(255, 4) + ' ' + IntToStr(Round(2.5)));\n"
      "  QuorvelLog(UpperCase('çay') + ' ' + DateToISO8601(25570.5));\n"
      "}\n"));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, (QStringList{"False 5", "b=c 00FF 2", "çAY 1970-01-02T12:00:00.000Z"}));
}

// The message is read inside the handler; the expression table covers the other side, where it is
// empty outside one.
TEST(LegacyGlobals, LastExceptionMessageIsTheOneBeingHandled) {
  const TScriptRun r = RunScript(Pas(QStringLiteral("try\n  StrToBool('first');\nexcept\n"
                                                    "  QuorvelLog(LastExceptionMessage);\nend;")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, QStringList{QStringLiteral("'first' is not a valid boolean value")});
}

// Covers saving, loading and the existence check on real files, with a byte-order mark written
// once and skipped once.
TEST(LegacyGlobals, FilesKeepTheirByteOrderMarkRules) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("note.txt"));
  {
    // The enclosing block closes the file before the script reads it, so the bytes are on disk by
    // then.
    QFile f(dir.filePath(QStringLiteral("bom.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two marks and an "x". Loading drops the first mark and keeps the second as a character, so
    // the script sees a length of 2.
    f.write("\xEF\xBB\xBF\xEF\xBB\xBFx");
  }
  // %1 is the full path of the note and %2 its folder. qvFileExists is tried with a name plus
  // folder and with a full path plus an empty folder.
  const TScriptRun r = RunScript(Pas(
      QStringLiteral("QuorvelLog(qvSaveToFile('%1', 'çay' + #13#10 + 'iki'));\n"
                     "QuorvelLog(qvLoadFromFile('%1'));\n"
                     "QuorvelLog(BoolToStr(qvFileExists('note.txt', '%2')) + BoolToStr(qvFileExists('none.txt', '%2')) +"
                     " BoolToStr(qvFileExists('%1', '')));\n"
                     "QuorvelLog(IntToStr(Length(qvLoadFromFile('%2/bom.txt'))));\n"
                     "try qvLoadFromFile('%2/none.txt'); except QuorvelLog(LastExceptionClassName); end;")
          .arg(file, dir.path())));
  EXPECT_EQ(r.Error, QString());
  // The first entry shows that qvSaveToFile returns the file name. The last one is the class name
  // of the exception for a missing file.
  EXPECT_EQ(r.Log, (QStringList{file, QStringLiteral("çay\r\niki"), "TrueFalseTrue", "2", "EFOpenError"}));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Read back as raw bytes, because qvLoadFromFile would hide whether the mark was written.
  EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("çay\r\niki").toUtf8());
}

// Missing folders are not created: the save fails and the temporary directory has to stay empty.
TEST(LegacyGlobals, SaveToFileIntoAMissingFolderLeavesNothing) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("no/such/f.txt"));
  const TScriptRun r = RunScript(Pas(QStringLiteral("qvSaveToFile('%1', 'x');").arg(file)));
  // The path and the system's reason follow in the message; only the fixed beginning is compared,
  // as the reason depends on the platform.
  EXPECT_TRUE(r.Error.contains(QStringLiteral("Cannot create file"))) << r.Error.toStdString();
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// A is changed after B was made from it, so B can show 3, -4 and both lines only if the
// constructor copied them.
TEST(LegacyGlobals, SuperRecordCopiesFromAnother) {
  const TScriptRun r = RunScript(Pas(QStringLiteral("A := TSuperRecord.Create;\n"
                                                    "A.X := 3; A.Y := -4; A.Def.Add('one'); A.Def.Add('two');\n"
                                                    "B := TSuperRecord.Create(A);\n"
                                                    "A.Def.Clear; A.X := 0;\n"
                                                    "QuorvelLog(IntToStr(B.X) + ' ' + IntToStr(B.Y) + ' ' + B.Def.CommaText);\n"
                                                    "QuorvelLog(IntToStr(B.ObjToRec.Y) + ' ' + IntToStr(A.Def.Count));\n"
                                                    "A.Free; B.Free;"),
                                     QStringLiteral("A, B: TSuperRecord")));
  EXPECT_EQ(r.Error, QString());
  // The second line reads Y through ObjToRec, which returns the object itself, and shows that A's
  // list is empty while B's still has its lines.
  EXPECT_EQ(r.Log, (QStringList{"3 -4 one,two", "-4 0"}));
}

// An answerer that records what it was asked and answers from the test's choices.
class TRecordingAnswerer : public TDialogAnswerer {
public:
  QStringList Seen;
  // False stands for a cancelled input query, which then leaves the caller's value alone.
  bool ConfirmInput = true;
  QString Typed;
  TModalResult Answer = mrYes;
  void ShowMessage(const QString& message) override { Seen << QStringLiteral("message ") + message; }
  TModalResult MessageDialog(const QString& message, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) override {
    Seen << QStringLiteral("dialog ") + message;
    return Answer;
  }
  TModalResult CaptionedMessageDialog(const QString& caption, const QString& message, TMsgDlgType type,
                                      TMsgDlgButtons buttons, TMsgDlgBtn) override {
    // The two flags print as 1 or 0: whether it is a confirmation, and whether the buttons are
    // exactly Yes and No. "dialog Soru: Sure? 1 1" therefore checks the kind of dialog as well as
    // its texts.
    Seen << QStringLiteral("dialog %1: %2 %3 %4")
                .arg(caption, message)
                .arg(type == mtConfirmation)
                .arg(buttons == TMsgDlgButtons{mbYes, mbNo});
    return Answer;
  }
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override {
    // Recorded before `value` is overwritten, so the entry shows the default that was offered.
    Seen << QStringLiteral("input %1|%2|%3").arg(caption, prompt, value);
    if (ConfirmInput) value = Typed;
    return ConfirmInput;
  }
  // File dialogs count as cancelled.
  bool OpenFile(const QString&, const QString&, QString&) override { return false; }
};

// Replaces the dialogs and the two routine hooks with recorders for the length of a test.
// Answerer.Seen lists what the user would have been asked, and Calls what the host would have been
// told to run.
class LegacyDialogs : public testing::Test {
protected:
  void SetUp() override {
    // The previous answerer is remembered so that TearDown can put it back.
    FPrevious = DialogService::SetAnswerer(&Answerer);
    // The hook receives the routine name alone; nothing is run, so the names need not exist in the
    // script.
    GCallRoutineHook.Install(&kInstaller, [this](const QString& r) { Calls << QStringLiteral("call ") + r; });
    GAskAndCallHook.Install(&kInstaller, [this](const QString& q, const QString& y, const QString& n) {
      Calls << QStringLiteral("ask %1|%2|%3").arg(q, y, n);
    });
  }
  void TearDown() override {
    // The answerer is a member and the hooks capture `this`, so they have to be taken out before
    // the fixture is destroyed.
    DialogService::SetAnswerer(FPrevious);
    GCallRoutineHook.Clear(&kInstaller);
    GAskAndCallHook.Clear(&kInstaller);
  }
  // Its address is the key for installing and clearing the hooks; the value is not used.
  static inline const int kInstaller = 0;
  TRecordingAnswerer Answerer;
  QStringList Calls;

private:
  TDialogAnswerer* FPrevious = nullptr;
};

// After a confirmed input the typed text is both the result and Quorvel.GlobalResult, and the
// first routine is the one called.
TEST_F(LegacyDialogs, InputAndCallConfirmed) {
  Answerer.Typed = QStringLiteral("typed");
  const TScriptRun r = RunScript(Pas(QStringLiteral("QuorvelLog(InputAndCall('Title', 'def', 'Main.OnOk', 'OnCancel'));\n"
                                                    "QuorvelLog(Quorvel.GlobalResult);")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, (QStringList{"typed", "typed"}));
  // Nothing stands between the two bars: the query is made with an empty prompt.
  EXPECT_EQ(Answerer.Seen, QStringList{QStringLiteral("input Title||def")});
  EXPECT_EQ(Calls, QStringList{QStringLiteral("call Main.OnOk")});
}

// GlobalResult is set beforehand, so an unwanted write on cancel would show.
TEST_F(LegacyDialogs, InputAndCallCancelledKeepsTheDefaultAndTheGlobalResult) {
  Answerer.ConfirmInput = false;
  const TScriptRun r = RunScript(Pas(QStringLiteral("Quorvel.GlobalResult := 'before';\n"
                                                    "QuorvelLog(InputAndCall('T', 'def', 'OnOk', ''));\n"
                                                    "QuorvelLog(Quorvel.GlobalResult);")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, (QStringList{"def", "before"}));
  // The cancel routine is requested even though its name is empty; it is then up to the hook to
  // deal with an empty name.
  EXPECT_EQ(Calls, QStringList{QStringLiteral("call ")});
}

TEST_F(LegacyDialogs, AskMessagesAndRoutineCalls) {
  // The answer "no" has to turn into False for Ask.
  Answerer.Answer = mrNo;
  const TScriptRun r = RunScript(Pas(QStringLiteral("QuorvelLog(BoolToStr(Ask('Sure?')));\n"
                                                    "qvShowMessage('hi');\n"
                                                    "AskAndCall('Q');\n"
                                                    "AskAndCall('Q2', 'Yes', 'No');\n"
                                                    "CallProc('Unit1.Run');")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, QStringList{QStringLiteral("False")});
  // Only Ask and qvShowMessage get to the answerer; the AskAndCall questions are not among the
  // entries.
  EXPECT_EQ(Answerer.Seen, (QStringList{"dialog Soru: Sure? 1 1", "message hi"}));
  // AskAndCall hands its question to the hook. Routine names left out by the script arrive as
  // empty texts, hence "ask Q||".
  EXPECT_EQ(Calls, (QStringList{"ask Q||", "ask Q2|Yes|No", "call Unit1.Run"}));
}

// Runs without the fixture, so this test installs no hooks. The calls must pass silently and the
// script must reach its last statement.
TEST(LegacyGlobals, HooksMissingDoNothing) {
  const TScriptRun r = RunScript(Pas(QStringLiteral("AskAndCall('a', 'b', 'c'); CallProc('x'); QuorvelLog('ok');")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, QStringList{QStringLiteral("ok")});
}

// The animation routines pass over what is not a visual object.
TEST(LegacyGlobals, AnimationIgnoresNonVisualObjects) {
  // A string list and nil stand for unsuitable targets, spread over the three animation routines.
  // The final log line proves that none of them stopped the script.
  const TScriptRun r = RunScript(Pas(QStringLiteral("L := TStringList.Create;\n"
                                                    "qvAnimateFloat(L, 'Opacity', 0.5, 0.1, 0, 0);\n"
                                                    "qvAnimateFloatWait(nil, 'Opacity', 0.5, 0.1, 0, 0);\n"
                                                    "qvAnimateFloatDelay(L, 'Opacity', 0.5, 0.1, 0.1, 0, 0);\n"
                                                    "L.Free; QuorvelLog('ok');"),
                                     QStringLiteral("L: TStringList")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, QStringList{QStringLiteral("ok")});
}

}  // namespace

namespace {

// The names the system library also has. Its routines are found first; the routines here
// take every argument as optional and the system library's do not, so a call without
// arguments tells which one a prepared runtime reaches. The values of the shared names on the
// legacy edge cases are pinned by the expression table above (Round halves to even,
// UpperCase changes ASCII letters only, ...).
QStringList SharedNames() {
  TRegisteredScripter s;
  TwsClass* system = s.Scripter().SystemLibrary();
  QStringList out;
  // An empty list makes the comparison in the test below fail, so a missing system library does
  // not go unnoticed.
  if (!system) return out;
  // Follows the order of RoutineNames, and the expected list has to be written in that order.
  for (const QString& n : TQvLegacyGlobalFunctions::RoutineNames())
    if (system->Methods().MethodByName(n)) out << n;
  return out;
}

TEST(LegacySharedNames, TheLegacyRoutineIsReached) {
  const QStringList shared = SharedNames();
  // Pins the overlap itself: a name added to or removed from either library fails here and asks
  // for a decision on which routine should win.
  EXPECT_EQ(shared, (QStringList{"FormatFloat", "DateTimeToStr", "UpperCase", "IntToStr", "IntToHex", "StrToInt",
                                 "FormatDateTime", "StrToDateTime", "Round"}));
  // The legacy set is registered after the system library, so its routine wins: every argument
  // is optional, where the system library's routine would refuse the call at compile time.
  for (const QString& name : shared) {
    // The script's try block swallows run-time errors, such as converting an empty text, but not a
    // refusal by the compiler. What is left in r.Error therefore comes from compiling.
    const TScriptRun r = RunScript(QStringLiteral("begin\n  try %1; except end;\nend.").arg(name));
    // Tested apart from the general check below, so that a call reaching the system library's
    // routine is named as such.
    EXPECT_FALSE(r.Error.contains(QStringLiteral("Not enough actual parameters")))
        << name.toStdString() << ": " << r.Error.toStdString();
    EXPECT_EQ(r.Error, QString()) << name.toStdString();
  }
  // The names only the legacy set has take their arguments as optional.
  const TScriptRun r = RunScript(QStringLiteral("begin\n  QuorvelLog(qvGetStringTo + '|' + IntToStr(YearOf) + '|' + BoolToStr(IfThenStr = ''));\nend."));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, QStringList{QStringLiteral("|1899|True")});
}

}  // namespace

namespace {

// The waiting call returns with Opacity at its target, 0.25. The plain call returns at once, so
// the next line still reads 0.25 although the target is 1. The rectangle is then freed while that
// second animation may still be running.
TEST(LegacyAnimation, WaitRunsTheAnimationToItsEnd) {
  const TScriptRun r = RunScript(QStringLiteral(
      "var R: TRectangle;\nbegin\n"
      "  R := TRectangle.Create(nil);\n"
      "  qvAnimateFloatWait(R, 'Opacity', 0.25, 0.05, 1, 1);\n"
      "  QuorvelLog(FormatFloat('0.00', R.Opacity));\n"
      "  qvAnimateFloat(R, 'Opacity', 1, 0.05, 0, 0);\n"
      "  QuorvelLog(FormatFloat('0.00', R.Opacity));\n"
      "  R.Free;\nend."));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, (QStringList{"0.25", "0.25"}));
}

// A stop request has to end the wait early, long before the 30 seconds are over.
TEST(LegacyAnimation, WaitEndsWhenTheRunIsAskedToStop) {
  // A 30-second animation; the stop request comes 100 ms in.
  QTimer::singleShot(100, [] { QvRequestStop(); });
  QElapsedTimer clock;
  clock.start();
  const TScriptRun r = RunScript(QStringLiteral(
      "var R: TRectangle;\nbegin\n"
      "  R := TRectangle.Create(nil);\n"
      "  qvAnimateFloatWait(R, 'Opacity', 0.25, 30, 0, 0);\n"
      "  R.Free;\nend."));
  const qint64 took = clock.elapsed();
  // The request would otherwise remain set and could halt the scripts of later tests.
  QvClearStopRequest();
  // Slightly below the 100 ms of the timer to allow for its tolerance; a much shorter time would
  // mean that there was no wait at all.
  EXPECT_GE(took, 90);
  // Generous for a slow machine, yet well under the length of the animation.
  EXPECT_LT(took, 10000);
  (void)r;  // the halted run may report its halt; it must not wait the animation out
}

}  // namespace
