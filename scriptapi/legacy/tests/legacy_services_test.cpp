// The legacy service classes and their registrations, as scripts on a fully registered
// scripter see them.
#include "scriptapi/tests/script_api_test_support.h"

#include "platform/os/mainqueue.h"
#include "platform/os/shellopen.h"
#include "scriptapi/legacy/legacy_registries.h"
#include "scriptapi/legacy/legacy_services.h"

#include "services/legacy/core/basis_control.h"
#include "platform/ui/form.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Builds a whole script program around body. The vars text comes without the word var and without
// a closing semicolon, since both are added here: Pas("X;", "A: Integer") gives "var A: Integer;",
// "begin", "X;" and "end." on separate lines. An empty vars leaves the declaration section out.
QString Pas(const QString& body, const QString& vars = QString()) {
  return (vars.isEmpty() ? QString() : QStringLiteral("var ") + vars + QStringLiteral(";\n")) +
         QStringLiteral("begin\n") + body + QStringLiteral("\nend.");
}

// The address of this constant is the key for the hook: Install and Clear are given the same
// pointer, and the value 0 is not read.
const int kInstaller = 0;

TEST(LegacyRegistries, BasisEventConstants) {
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "QuorvelLog(IntToStr(tbeOnClick) + ' ' + IntToStr(tbeOnFormShow) + ' ' + IntToStr(tbeOnKeyDown));")));
  EXPECT_EQ(r.Error, QString());
  // The events are numbered from 0, so 39 is the last index in the list of 40 names checked next.
  // Adding or removing an event changes that count, and moving one changes the numbers scripts
  // see.
  EXPECT_EQ(r.Log, QStringList{QStringLiteral("0 14 39")});
  EXPECT_EQ(TQvLegacyInfrastructureRegistry::BasisEventNames().size(), 40);
}

TEST(LegacyRegistries, ConsoleNameIsTheGlobalObjectAfterTheWholeRegistration) {
  // The legacy console object has to exist here, yet the script below finds TQuorvelGlobalObj
  // under the name Console. The existence of that object therefore does not decide what the name
  // means to a script.
  ASSERT_NE(QvLegacyConsole(), nullptr);
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "QuorvelLog(Console.ClassName); QuorvelLog(CONSOLE.ClassName);\n"
      "C := TqvConsole.Create(nil); C.Text('to the log'); C.SetHeaderText('H');\n"
      "QuorvelLog(C.HeaderText + BoolToStr(C.IsReadOnly)); C.Show(True); QuorvelLog(BoolToStr(C.IsReadOnly)); C.Free;"),
      QStringLiteral("C: TqvConsole")));
  EXPECT_EQ(r.Error, QString());
  // C.Text writes into the same log as QuorvelLog, which is why "to the log" stands between the
  // script's own lines. "HFalse" is the header 'H' joined to IsReadOnly before Show(True), and the
  // last "True" is IsReadOnly after it.
  EXPECT_EQ(r.Log, (QStringList{"TQuorvelGlobalObj", "TQuorvelGlobalObj", "to the log", "HFalse", "True"}));
}

TEST(LegacyRegistries, ValueBoxSourceValue) {
  // One box is taken through empty, object, integer, string, boolean and freed object in turn. The
  // stream L is freed while the box still refers to it, so the last check has to come before
  // V.Free.
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "V := TqvValue.Create; L := TQVMemoryStream.Create;\n"
      "if V.SourceValue = nil then QuorvelLog('nil');\n"
      "if VarIsNull(V.AsVariant) then QuorvelLog('null');\n"
      "V.SourceValue := L;\n"
      "if V.SourceValue = L then QuorvelLog('same object');\n"
      "if V.AsObject = L then QuorvelLog('as object');\n"
      "V.SourceValue := 42;\n"
      "QuorvelLog(IntToStr(V.AsInteger + 1) + ' ' + V.ToString + ' ' + IntToStr(V.SourceValue));\n"
      "try V.AsObject; except QuorvelLog(LastExceptionClassName); end;\n"
      "try V.AsString; except QuorvelLog(LastExceptionClassName); end;\n"
      "V.SetVariant('txt'); QuorvelLog(V.AsString);\n"
      "V.SetVariant(True); QuorvelLog(BoolToStr(V.AsBoolean));\n"
      "V.SourceValue := L; L.Free;\n"
      "if V.SourceValue = nil then QuorvelLog('freed reads nil');\n"
      "V.Free;"),
      QStringLiteral("V: TqvValue; L: TQVMemoryStream")));
  EXPECT_EQ(r.Error, QString());
  // With 42 in the box, AsInteger + 1 gives 43, while ToString and SourceValue both give 42.
  // AsObject and AsString do not convert an integer and raise EInvalidCast, so ToString is the way
  // to get text from a number. After L.Free the box reads nil instead of a dangling object.
  EXPECT_EQ(r.Log, (QStringList{"nil", "null", "same object", "as object", "43 42 42", "EInvalidCast", "EInvalidCast",
                                "txt", "True", "freed reads nil"}));
}

TEST(LegacyRegistries, StreamsAsBase64) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("s.bin"));
  {
    // The inner block destroys the QFile, which flushes and closes it, before the script opens the
    // same path.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(60, 'x'));
  }
  // The single arg call fills all three %1 places. Sixty bytes encode to 60 / 3 * 4 = 80
  // characters, and the two of the line break make 82. Pos counts from 1, so a break after 76
  // characters is found at 77. After encoding, the memory stream stands at 0 and the file stream
  // at its end, 60.
  const TScriptRun r = RunScript(Pas(
      QStringLiteral("M := TQVMemoryStream.Create;\n"
                     "M.LoadFromFile('%1'); M.Clear;\n"
                     "S := TQVMemoryStream.Create; S.LoadFromFile('%1');\n"
                     "QuorvelLog(IntToStr(Length(S.AsBase64)) + ' ' + IntToStr(S.Position));\n"
                     "F := TQVFileStream.Create('%1', 0);\n"
                     "QuorvelLog(IntToStr(Pos(#13#10, F.AsBase64)) + ' ' + IntToStr(F.Position));\n"
                     "F.Free; S.Free; M.Free;")
          .arg(file),
      QStringLiteral("M, S: TQVMemoryStream; F: TQVFileStream")));
  EXPECT_EQ(r.Error, QString());
  // 60 bytes: 80 characters, a CR LF after the 76th.
  EXPECT_EQ(r.Log, (QStringList{"82 0", "77 60"}));
}

TEST(LegacyRegistries, MemoryStreamOfAbc) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("abc.txt"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
  }
  // Position is moved to 2 before encoding to show that AsBase64 takes the whole content: from
  // there on only "c" would be left, giving "Yw==" and not "YWJj". The position then reads 0, so
  // the caller's 2 is not kept.
  const TScriptRun r = RunScript(Pas(QStringLiteral("M := TQVMemoryStream.Create; M.LoadFromFile('%1'); M.Position := 2;\n"
                                                    "QuorvelLog(M.AsBase64 + ' ' + IntToStr(M.Position)); M.Free;")
                                         .arg(file),
                                     QStringLiteral("M: TQVMemoryStream")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, QStringList{QStringLiteral("YWJj 0")});
}

// Replaces the opener behind ShellOpen with one that records each address and reports success, so
// nothing is launched on the machine that runs the tests.
class OpenerCapture : public testing::Test {
protected:
  void SetUp() override {
    ShellOpen::SetOpener([this](const QUrl& u) {
      // FullyEncoded keeps the percent escapes as they were built. The default form of toString
      // would decode some of them, such as %20, and hide encoding mistakes.
      Opened << u.toString(QUrl::FullyEncoded);
      return true;
    });
  }
  // The opener is set through a static call and its lambda holds this fixture's pointer, so it has
  // to be dropped before the fixture is destroyed.
  void TearDown() override { ShellOpen::SetOpener({}); }
  QStringList Opened;
};

TEST_F(OpenerCapture, QuorvelOSAddresses) {
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "TQuorvelOS.OpenSMS('+905551112233', 'a b+c');\n"
      "TQuorvelOS.OpenSMS('+905551112233', '');\n"
      "TQuorvelOS.Dial('+905551112233');\n"
      "TQuorvelOS.OpenEmail('a@example.com', 'Hi there', 'x&y');\n"
      "TQuorvelOS.OpenURL('  ');\n"
      "TQuorvelOS.OpenURL('https://example.com/x?q=1');\n"
      "try TQuorvelOS.OpenURL('file:///etc/passwd'); except QuorvelLog(LastExceptionClassName + ': ' + LastExceptionMessage); end;\n"
      "try TQuorvelOS.OpenURL('/bin/sh'); except QuorvelLog(LastExceptionClassName); end;")));
  EXPECT_EQ(r.Error, QString());
  // Eight calls leave five addresses: the blank URL is passed over without an error, and the last
  // two raise. An empty SMS text drops the whole "?body=" part. In the SMS body "+" becomes %2B
  // while the one in the number stays, and "&" in the mail body becomes %26 so that it does not
  // start a new query field.
  EXPECT_EQ(Opened, (QStringList{"sms:+905551112233?body=a%20b%2Bc", "sms:+905551112233", "tel:+905551112233",
                                 "mailto:a@example.com?subject=Hi%20there&body=x%26y", "https://example.com/x?q=1"}));
  // A scheme outside the listed ones and a bare path with no scheme both raise EArgumentException,
  // and neither reaches the opener.
  EXPECT_EQ(r.Log, (QStringList{"EArgumentException: OpenURL: yalnızca http, https, mailto, tel ve sms adresleri açılabilir.",
                                "EArgumentException"}));
}

TEST(LegacyRegistries, BasisControlRecordsItsLastEvent) {
  // A new control reports event number 0, which is also the number of tbeOnClick, so the number
  // alone does not tell a fresh control from a clicked one.
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "B := TBasisControl.Create(nil);\n"
      "if B.OwnerForm = nil then QuorvelLog(IntToStr(Ord(B.LastBasisEvent)) + '|' + B.LastEventCode + '|nil');\n"
      "B.Event(tbeOnKeyDown, 'Enter');\n"
      "QuorvelLog(IntToStr(Ord(B.LastBasisEvent)) + '|' + B.LastEventCode);\n"
      "B.Event(tbeOnFormShow, '');\n"
      "QuorvelLog(IntToStr(Ord(B.LastBasisEvent)) + '|' + B.LastEventCode);\n"
      "B.Free;\n"
      "F := TForm.Create(nil);\n"
      "B := TBasisControl.Create(F);\n"
      "if B.OwnerForm = F then QuorvelLog('owner');\n"
      "F.Free;"), QStringLiteral("B: TBasisControl; F: TForm")));
  EXPECT_EQ(r.Error, QString());
  // Each Event call replaces both the event and its code: after the form-show event with an empty
  // code the log has "14|", and "Enter" is not carried over.
  EXPECT_EQ(r.Log, (QStringList{"0||nil", "39|Enter", "14|", "owner"}));
  // A control taken from its form and outliving it names no form that is gone.
  auto* form = new TForm(nullptr);
  auto* basis = new TBasisControl(form);
  EXPECT_EQ(basis->OwnerForm(), form);
  // Takes the control out of the form's ownership. Without this step, deleting the form would
  // delete the control too, and the two lines after it would use a dead object.
  form->RemoveComponent(basis);
  delete form;
  EXPECT_EQ(basis->OwnerForm(), nullptr);
  // The form no longer owns the control, so the test has to delete it.
  delete basis;
}

TEST(LegacyRegistries, KitClassesArePresent) { EXPECT_EQ(TQvLegacyKitRegistry::MissingClasses(), QStringList()); }

// ---- device manager ----

TEST(LegacyDeviceManager, ContactsAndErrors) {
  // Vibrate(10) stands outside a try on purpose: its message about missing hardware must arrive in
  // the log, and an exception would end the script and show up in r.Error.
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "D := TqvDeviceManager.Create;\n"
      "D.SetAddressBookContact(' Ali ', 'Veli ', ' +90 555 ');\n"
      "D.SetAddressBookContact('Ayşe', '', '+90 111');\n"
      "D.SetAddressBookContact('Mehmet', 'Can', '+90 555');\n"
      "QuorvelLog(IntToStr(D.ContactsList.Count) + ' ' + D.ContactsList.Strings[0] + ';' + D.ContactsList.Strings[1]);\n"
      "try D.SetAddressBookContact(' ', ' ', '1'); except QuorvelLog(LastExceptionMessage); end;\n"
      "try D.SetAddressBookContact('a', '', '  '); except QuorvelLog(LastExceptionMessage); end;\n"
      "try D.Vibrate(0); except QuorvelLog(LastExceptionClassName + ': ' + LastExceptionMessage); end;\n"
      "D.Vibrate(10);\n"
      "try D.GetAddressBookContacts('  '); except QuorvelLog(LastExceptionMessage); end;\n"
      "D.ContactsList := nil; QuorvelLog(IntToStr(D.ContactsList.Count));\n"
      "D.Free;"),
      QStringLiteral("D: TqvDeviceManager")));
  EXPECT_EQ(r.Error, QString());
  // Names and numbers are trimmed, and the number identifies the contact. ' +90 555 ' and '+90
  // 555' are the same entry, so Mehmet Can takes Ali Veli's place at index 0 and the count stays
  // 2. Assigning nil to ContactsList leaves an empty list that can still be read, hence the final
  // "0".
  EXPECT_EQ(r.Log, (QStringList{"2 Mehmet Can|+90 555;Ayşe|+90 111", "SetAddressBookContact: ad veya soyad gereklidir.",
                                "SetAddressBookContact: telefon numarası gereklidir.",
                                "EArgumentOutOfRangeException: Vibrate: titreşim süresi sıfırdan büyük olmalıdır.",
                                "Vibrate: Windows cihazında titreşim donanımı desteklenmiyor.",
                                "GetAddressBookContacts: callback prosedür adı boş olamaz.", "0"}));
}

TEST(LegacyDeviceManager, AddressBookCallsTheRoutineOnceLater) {
  QStringList calls;
  GCallRoutineHook.Install(&kInstaller, [&](const QString& routine) { calls << routine; });
  const TScriptRun r = RunScript(Pas(QStringLiteral("D := TqvDeviceManager.Create;\n"
                                                    "D.GetAddressBookContacts('Main.Listed');\n"
                                                    "QuorvelLog(IntToStr(D.ContactsList.Count)); D.Free;"),
                                     QStringLiteral("D: TqvDeviceManager")));
  EXPECT_EQ(r.Error, QString());
  // The script has ended and D is already freed, yet the routine has not run: the request is only
  // queued on the main queue.
  EXPECT_TRUE(calls.isEmpty());
  // Runs the queued work. The routine must still be called although the object that asked for it
  // is gone.
  MainQueue::CheckSynchronize(0);
  // The hook's lambda refers to the local list calls, so it must be removed before this test
  // returns.
  GCallRoutineHook.Clear(&kInstaller);
  EXPECT_EQ(calls, QStringList{QStringLiteral("Main.Listed")});
  EXPECT_EQ(r.Log, QStringList{QStringLiteral("0")});
}

TEST(LegacyDeviceManager, BatteryStatusFromPowerSupplies) {
  QTemporaryDir dir;
  // Creates the parent directory, then writes the file, which is closed when the lambda returns,
  // so the next BatteryStatus call sees the content. ASSERT_TRUE leaves the lambda here and not
  // the test.
  auto write = [&](const QString& rel, const QByteArray& text) {
    QDir().mkpath(QFileInfo(dir.filePath(rel)).path());
    QFile f(dir.filePath(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  TqvDeviceManager::SetPowerSupplyRootForTesting(dir.path());
  TqvDeviceManager d;
  EXPECT_EQ(d.BatteryStatus(), QStringLiteral("unavailable"));
  write(QStringLiteral("AC/type"), "Mains\n");
  write(QStringLiteral("AC/capacity"), "99\n");
  // The supply has a capacity of 99, but its type is Mains, so it is not taken for a battery.
  EXPECT_EQ(d.BatteryStatus(), QStringLiteral("unavailable"));
  write(QStringLiteral("BAT0/type"), "Battery\n");
  write(QStringLiteral("BAT0/capacity"), "57\n");
  // The result is the capacity as text without the file's line end: "57\n" becomes "57".
  EXPECT_EQ(d.BatteryStatus(), QStringLiteral("57"));
  // The root is static and outlives this test, while QTemporaryDir removes its directory at the
  // end, so the path must not stay set.
  TqvDeviceManager::SetPowerSupplyRootForTesting(QString());
}

// ---- word game ----

TEST(LegacyWordService, PicksAWordOfTheLength) {
  TqvGameEngine g;
  // The pool of five-letter words the answers must come from. Length is counted in letters and not
  // in bytes: "çiçek" takes seven bytes in UTF-8.
  const QStringList five = {"kalem", "kitap", "bulut", "deniz", "çiçek"};
  QSet<QString> seen;
  for (int i = 0; i < 200; ++i) {
    const QString json = g.WordService(QStringLiteral("getword:5"), QString());
    // The JSON must be compact. A space after a key's colon fails the check, while spaces inside
    // the meaning text are allowed.
    EXPECT_FALSE(json.contains(u' ') && json.contains(QStringLiteral("\": "))) << json.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    EXPECT_TRUE(five.contains(o.value(QStringLiteral("Word")).toString())) << json.toStdString();
    seen.insert(o.value(QStringLiteral("Word")).toString());
  }
  // The pick must vary between calls. Asking for four of the five words leaves room for one that
  // chance passes over in 200 draws.
  EXPECT_GE(seen.size(), 4);
  // The command is accepted in lower and upper case, and the category with mixed case and
  // surrounding spaces.
  const QString two = g.WordService(QStringLiteral("GETWORD:6"), QStringLiteral("  ForKids "));
  EXPECT_TRUE(two.startsWith(QStringLiteral("{\"Word\":\""))) << two.toStdString();
  // The Turkish letters are escaped with upper-case digits.
  QString yildiz;
  // The pick is random, so the loop draws until the wanted word turns up. If 400 draws miss it,
  // yildiz stays empty and the comparison below fails.
  for (int i = 0; i < 400 && yildiz.isEmpty(); ++i) {
    const QString j = g.WordService(QStringLiteral("GETWORD:6"), QString());
    if (j.contains(QStringLiteral("y\\u0131ld\\u0131z"))) yildiz = j;
  }
  // Compares the raw text, so key order and escapes count. QJsonDocument::toJson would not match:
  // it sorts MeanText before Word and writes the Turkish letters as plain UTF-8.
  EXPECT_EQ(yildiz, QStringLiteral("{\"Word\":\"y\\u0131ld\\u0131z\",\"MeanText\":\"Kendi \\u0131\\u015F\\u0131\\u011F\\u0131n\\u0131 "
                                   "\\u00FCreten g\\u00F6k cismi.\"}"));
}

TEST(LegacyWordService, Errors) {
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "G := TqvGameEngine.Create;\n"
      "try G.WordService('GETWORD:1', ''); except QuorvelLog(LastExceptionMessage); end;\n"
      "try G.WordService('GETWORD:12', ''); except QuorvelLog(LastExceptionMessage); end;\n"
      "try G.WordService('GETWORD:x', ''); except QuorvelLog(LastExceptionMessage); end;\n"
      "try G.WordService('GETWORDS:5', ''); except QuorvelLog(LastExceptionMessage); end;\n"
      "try G.WordService('GETWORD:5', 'animals'); except QuorvelLog(LastExceptionClassName + ': ' + LastExceptionMessage); end;\n"
      "QuorvelLog(IntToStr(Length(G.WordService('GETWORD:11', 'forkids'))));\n"
      "G.Free;"),
      QStringLiteral("G: TqvGameEngine")));
  EXPECT_EQ(r.Error, QString());
  // Lengths 1 and 12 lie just outside the range, "x" is no number and GETWORDS is another command;
  // all four give this one message.
  const QString cmd = QStringLiteral("WordService: komut GETWORD:2 ile GETWORD:11 arasında olmalıdır.");
  // Stops the test when entries are missing, since r.Log[5] is read below.
  ASSERT_EQ(r.Log.size(), 6);
  EXPECT_EQ(r.Log.mid(0, 5), (QStringList{cmd, cmd, cmd, cmd,
                                          "EArgumentException: WordService: desteklenmeyen kategori: animals"}));
  // Length 11 is the upper end of the range and must still give an answer. Only its size is
  // checked, not the word.
  EXPECT_GT(r.Log[5].toInt(), 20);
}

}  // namespace
