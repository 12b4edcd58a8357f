// Utilities, files, streams and lists as scripts call them.
#include "scriptapi/tests/script_api_test_support.h"

#include "platform/os/clipboard.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/stdctrls.h"
#include "scriptapi/bridge/json_query.h"
#include "scriptapi/globals/global_object.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "engine/values/reflected_objects.h"

namespace {

// Runs utility routines from scripts and checks the logged lines, the error texts and what the
// calls leave behind in files, the clipboard, the global list and the objects they touch.
// HostClassForTest finds the script class of a native object so that a test can hand the object to
// a script, Pas wraps a body into a program, and ReadAll reads a file back. Where a routine would
// ask the user or create components, the test installs its own answerer or hook before the run and
// removes it afterwards.
const TwsHostClass* HostClassForTest(TObject* o) { return wsHostClassOf(o->ClassType()); }

QString Pas(const QString& body, const QString& vars = QString()) {
  return (vars.isEmpty() ? QString() : QStringLiteral("var ") + vars + QStringLiteral(";\n")) + QStringLiteral("begin\n") +
         body + QStringLiteral("\nend.");
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(UtilityMembers, RandomAndPaths) {
  // For qvPathCombine the file name comes first and the folder second; a name that is already
  // absolute is returned without the folder.
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "QuorvelLog(IntToStr(QuorvelRandom(1, 2)) + IntToStr(QuorvelRandom(5, 5)));\n"
      "QuorvelLog(qvPathCombine('a.txt', '/data'));\n"
      "QuorvelLog(qvPathCombine('/abs/b.txt', '/data'));")));
  EXPECT_EQ(r.Error, QString());
  // In "15" the 1 comes from QuorvelRandom(1, 2), whose upper bound is not part of the range, so 1
  // is the only possible result. The 5 comes from an empty range, which returns its lower bound.
  EXPECT_EQ(r.Log, (QStringList{"15", "/data/a.txt", "/abs/b.txt"}));
}

TEST(UtilityMembers, StreamsFilesAndBase64) {
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("in.bin"));
  {
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 100 bytes need 136 Base64 characters; with one line break of two characters that makes the
    // 138 expected below.
    f.write(QByteArray(100, 'z'));
  }
  const QString out = dir.filePath(QStringLiteral("out.bin"));
  // The three paths are filled in by one arg call, so a percent sign inside one path is not taken
  // for the next placeholder.
  const TScriptRun r = RunScript(
      Pas(QStringLiteral("S := QuorvelFileToStream('%1');\n"
                         "B := QuorvelStreamToBase64(S);\n"
                         "QuorvelLog(IntToStr(Length(B)) + ' ' + IntToStr(Pos(#13#10, B)));\n"
                         "if B = Quorvel.FileToBase64('%1') then QuorvelLog('same');\n"
                         "S.Free;\n"
                         "QuorvelBase64ToFile('%2', 'aGVs' + #13#10 + 'bG8=');\n"
                         "S := QuorvelBase64ToStream('aGVsbG8=');\n"
                         "QuorvelLog(IntToStr(S.Size));\n"
                         "S.Free;\n"
                         "if QuorvelDeleteFileFromPath('%1') then QuorvelLog('deleted');\n"
                         "if not Quorvel.DeleteFileFromPath('%1') then QuorvelLog('gone');\n"
                         "if not QuorvelDeleteFileFromPath('%3') then QuorvelLog('folder kept');")
              .arg(in, out, dir.path()),
          QStringLiteral("S: TMemoryStream; B: String")));
  EXPECT_EQ(r.Error, QString());
  // The line break starts at position 77, right after 76 characters, as script strings count from
  // 1. The second delete answers False because the file is gone, and a folder is refused rather
  // than removed.
  EXPECT_EQ(r.Log, (QStringList{"138 77", "same", "5", "deleted", "gone", "folder kept"}));
  EXPECT_TRUE(QDir(dir.path()).exists());
  // The Base64 text was split by a line break in the middle, and decoding skipped it.
  EXPECT_EQ(ReadAll(out), QByteArray("hello"));
  const TScriptRun bad = RunScript(Pas(QStringLiteral("QuorvelStreamToBase64(nil);")));
  EXPECT_TRUE(bad.Error.contains(QStringLiteral("StreamToBase64: gecersiz veya atanmamis stream nesnesi."))) << bad.Error.toStdString();
  // The script above has deleted this file, so the call meets a missing file and must raise
  // instead of returning an empty text.
  const TScriptRun missing = RunScript(Pas(QStringLiteral("QuorvelFileToBase64('%1');").arg(in)));
  EXPECT_FALSE(missing.Error.isEmpty());
}

TEST(UtilityMembers, ClipboardKeepsItsTextForBlanks) {
  if (!Clipboard::Available()) GTEST_SKIP() << "no clipboard";
  Clipboard::SetText(QStringLiteral("kept"));
  // A text of blanks only does not replace the clipboard's content, while the blanks around a real
  // text are kept.
  const TScriptRun r = RunScript(Pas(QStringLiteral("QuorvelSaveToClipboard('   ');\n"
                                                    "QuorvelLog(Quorvel.GetClipBoard);\n"
                                                    "Quorvel.SetClipBoard(' new ');\n"
                                                    "QuorvelLog('[' + Quorvel.GetClipBoard + ']');")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, (QStringList{"kept", "[ new ]"}));
}

TEST(UtilityMembers, ListItemsAndTheGlobalList) {
  TRegisteredScripter s;
  ASSERT_NE(QvGlobalObject(), nullptr);
  // The list belongs to the global object and not to one script, so it is cleared before use and
  // again at the end.
  QvGlobalObject()->FGlobalVariableStringList.Clear();
  QvGlobalObject()->FGlobalVariableStringList.Add(QStringLiteral("g0"));
  // The failing call stands last because an error ends the script; the lines logged before it can
  // still be compared.
  const TScriptRun r = s.Run(Pas(QStringLiteral(
      "L := Quorvel.StringListNew; L.Add('a'); L.Add('b'); L.Add('c');\n"
      "QuorvelLog('[' + Quorvel.StringListItemString(L, 5) + ']');\n"
      "QuorvelLog(Quorvel.GetGlobalVarStringListItemString(0));\n"
      "if Quorvel.StringListItemObject(L, 1) = nil then QuorvelLog('no object');\n"
      "L.Free;\n"
      "Quorvel.GetGlobalVarStringListItemString(5);"),
      QStringLiteral("L: TStringList")));
  EXPECT_EQ(r.Log, (QStringList{"[]", "g0", "no object"}));
  // The two lookups treat a bad index differently: StringListItemString gives an empty text, while
  // the global list raises an error that names the index.
  EXPECT_TRUE(r.Error.contains(QStringLiteral("GetGlobalVarStringListItemString: indeks aralık dışında (5)."))) << r.Error.toStdString();
  const TScriptRun nil = RunScript(Pas(QStringLiteral("Quorvel.StringListItemObject(nil, 0);")));
  EXPECT_TRUE(nil.Error.contains(QStringLiteral("StringListItemObject: AStringList boş olamaz."))) << nil.Error.toStdString();
  QvGlobalObject()->FGlobalVariableStringList.Clear();
}

TEST(UtilityMembers, GlobalBitmapSaveChecksTheBitmapFirst) {
  TRegisteredScripter s;
  ASSERT_NE(QvGlobalObject(), nullptr);
  QvGlobalObject()->FreeGlobalBitmap();
  // The file name is empty as well, so the message about the bitmap shows which of the two is
  // checked first.
  const TScriptRun r = s.Run(Pas(QStringLiteral("Quorvel.GlobalBitmapSaveToFile('');")));
  EXPECT_TRUE(r.Error.contains(QStringLiteral("GlobalBitmapSaveToFile: kaydedilecek GlobalBitmap boş."))) << r.Error.toStdString();
}

// Answers the question box: records what it was asked and answers Yes or No.
class TQuestionAnswerer : public TDialogAnswerer {
public:
  // Takes over the dialogs and remembers who answered before; the destructor hands them back, so
  // the takeover lasts exactly as long as the object.
  TQuestionAnswerer() { FPrevious = DialogService::SetAnswerer(this); }
  ~TQuestionAnswerer() override { DialogService::SetAnswerer(FPrevious); }
  void ShowMessage(const QString&) override {}
  TModalResult MessageDialog(const QString& m, TMsgDlgType t, TMsgDlgButtons b, TMsgDlgBtn d) override {
    // Both kinds of box end up in the same record. One without a caption would appear as "|text"
    // and so differ from the expected "Soru|text".
    return CaptionedMessageDialog(QString(), m, t, b, d);
  }
  TModalResult CaptionedMessageDialog(const QString& caption, const QString& message, TMsgDlgType type,
                                      TMsgDlgButtons buttons, TMsgDlgBtn) override {
    Asked << caption + u'|' + message;
    // Checked for each box as it is asked; a wrong type or button set fails the test but still
    // gets an answer, so the script can finish.
    EXPECT_EQ(type, mtConfirmation);
    EXPECT_EQ(buttons, (TMsgDlgButtons{mbYes, mbNo}));
    return Yes ? mrYes : mrNo;
  }
  bool InputQuery(const QString&, const QString&, QString&) override { return false; }
  bool OpenFile(const QString&, const QString&, QString&) override { return false; }
  QStringList Asked;
  // May be changed between runs to alter the answer given from then on.
  bool Yes = true;

private:
  TDialogAnswerer* FPrevious = nullptr;
};

TEST(UtilityMembers, AskIsAYesNoQuestionCaptionedSoru) {
  TQuestionAnswerer answers;
  const TScriptRun r = RunScript(Pas(QStringLiteral("if QuorvelAsk('Devam?') then QuorvelLog('yes');\n"
                                                    "if not Quorvel.Ask('Again?') then QuorvelLog('no');")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(answers.Asked, (QStringList{"Soru|Devam?", "Soru|Again?"}));
  answers.Yes = false;
  EXPECT_EQ(RunScript(Pas(QStringLiteral("if not QuorvelAsk('x') then QuorvelLog('no');"))).Log, QStringList{"no"});
  // Both questions were answered Yes in the first run, so the "not" branch of the second one
  // logged nothing.
  EXPECT_EQ(r.Log, QStringList{"yes"});
}

// The button is never shown and has no form; the handler is called directly, with the button as
// sender.
TEST(UtilityMembers, DoClickRunsTheHandlerOnly) {
  struct Clicks {
    int Count = 0;
    TObject* Sender = nullptr;
    // A static function with a data pointer has the shape TNotifyEvent::Make takes; d is the
    // Clicks object given along with it.
    static void On(void* d, TObject* s) {
      auto* c = static_cast<Clicks*>(d);
      ++c->Count;
      c->Sender = s;
    }
  } clicks;
  TRegisteredScripter s;
  // Created without an owner, so the test has to free it itself at the end.
  auto* button = new TButton(nullptr);
  button->SetName(QStringLiteral("Btn"));
  button->OnClick = TNotifyEvent::Make(&clicks, &Clicks::On);
  s.Scripter().AddObject(QStringLiteral("Btn"), static_cast<TObject*>(button), HostClassForTest(button));
  // Clicking nil is quietly ignored: no error is raised and the count stays at 1.
  const TScriptRun r = s.Run(Pas(QStringLiteral("qvDoClick(Btn); qvDoClick(nil);")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(clicks.Count, 1);
  EXPECT_EQ(clicks.Sender, static_cast<TObject*>(button));
  TObject::Free(button);
}

// The same name is asked for twice, yet the script must get two separate objects, each of which it
// has to free.
TEST(UtilityMembers, UserDefParamGivesANewEmptyDatasetEachTime) {
  QList<TObject*> created;
  const int installer = 0;
  GComponentCreatedHook.Install(&installer, [&](TObject* o) { created << o; });
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "A := Quorvel.GetProjectUserDefParam('p'); B := Quorvel.GetProjectUserDefParam('p');\n"
      "if A <> B then QuorvelLog(A.GetJSONString + B.GetJSONString);\n"
      "A.Free; B.Free;"), QStringLiteral("A, B: TQvJsonQuery")));
  GComponentCreatedHook.Clear(&installer);
  EXPECT_EQ(r.Error, QString());
  // Each dataset without rows turns into an empty JSON array, and the script joins the two.
  EXPECT_EQ(r.Log, QStringList{"[][]"});
  // The script has freed both objects by now, so only their number is looked at and the stored
  // pointers are not followed.
  EXPECT_EQ(created.size(), 2);
}

} // namespace
