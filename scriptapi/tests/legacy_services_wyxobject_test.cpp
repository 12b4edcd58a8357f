// The legacy service objects from a WyxObject unit on the whole registration: the constants,
// the console name, the value box, Base64, the address rules, the word service's errors and
// the printer's sequence errors print what the WyxPascal tests print.
#include "scriptapi/tests/script_api_test_support.h"

#include "platform/os/shellopen.h"
#include "platform/ui/printer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Replaces two ways out of the process before a script runs: SetUp installs an image printer in
// place of the current one, and an opener that records each address and reports success. The
// script then uses the service objects, and its log, the recorded addresses and the printer's
// pages are compared with fixed results. TearDown removes the opener, which captures the fixture,
// and puts the previous printer back, so neither is used after the fixture has gone.
struct LegacyWyxObject : ::testing::Test {
  QStringList Opened;
  TImagePrinter Printer{{QStringLiteral("Office")}, 200, 100};
  TPrinter* FPrevious = nullptr;
  void SetUp() override {
    FPrevious = Printers::SetPrinter(&Printer);
    ShellOpen::SetOpener([this](const QUrl& u) {
      Opened << u.toString(QUrl::FullyEncoded);
      return true;
    });
  }
  void TearDown() override {
    ShellOpen::SetOpener({});
    Printers::SetPrinter(FPrevious);
  }
};

}  // namespace

TEST_F(LegacyWyxObject, TheServiceObjectsAnswerAsInWyxPascal) {
  QTemporaryDir dir;
  const QString abc = dir.filePath(QStringLiteral("abc.txt"));
  {
    QFile f(abc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
  }
  const TScriptRun r = RunScript(QStringLiteral(
      "var V, M, G, P;\n{\n"
      "  QuorvelLog(IntToStr(tbeOnFormShow) + ' ' + IntToStr(tbeOnKeyDown));\n"
      "  QuorvelLog(Console.ClassName);\n"
      "  V = TqvValue.Create;\n"
      "  V.SourceValue = 42;\n"
      "  QuorvelLog(IntToStr(V.AsInteger + 1));\n"
      "  V.Free;\n"
      "  M = TQVMemoryStream.Create;\n"
      "  M.LoadFromFile('%1');\n"
      "  QuorvelLog(M.AsBase64);\n"
      "  M.Free;\n"
      "  TQuorvelOS.OpenSMS('+905551112233', 'a b+c');\n"
      "  try\n    TQuorvelOS.OpenURL('file:///etc/passwd');\n  except\n    QuorvelLog(LastExceptionClassName);\n  }\n"
      "  G = TqvGameEngine.Create;\n"
      "  try\n    G.WordService('GETWORD:1', '');\n  except\n    QuorvelLog(LastExceptionMessage);\n  }\n"
      "  G.Free;\n"
      "  P = TqvPrinterServices.Create;\n"
      "  try\n    P.EndDoc;\n  except\n    QuorvelLog(LastExceptionMessage);\n  }\n"
      "  P.BeginDoc;\n"
      "  try\n    P.BeginDoc;\n  except\n    QuorvelLog(LastExceptionMessage);\n  }\n"
      "  P.EndDoc;\n"
      "  P.Free;\n"
      "}\n").arg(abc));
  EXPECT_EQ(r.Error, QString());
  // 43 is the stored 42 plus 1, and YWJj is Base64 for the three bytes 'abc' written above.
  EXPECT_EQ(r.Log, (QStringList{"14 39", "TQuorvelGlobalObj", "43", "YWJj", "EArgumentException",
                                "WordService: komut GETWORD:2 ile GETWORD:11 arasında olmalıdır.",
                                "EndDoc: başlatılmış belge yok.", "BeginDoc: belge zaten başlatılmış."}));
  // The file address raised an error and never reached the opener, so the message stands alone. In
  // its body the blank becomes %20 and the plus %2B, while the plus before the number stays.
  EXPECT_EQ(Opened, QStringList{QStringLiteral("sms:+905551112233?body=a%20b%2Bc")});
  // The refused second BeginDoc leaves the first document open, and the EndDoc after it finishes
  // that one with a single page.
  EXPECT_EQ(Printer.Pages.size(), 1);
}
