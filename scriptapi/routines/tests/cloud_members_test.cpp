// The cloud and host members of the global object against fake hooks.
#include "scriptapi/tests/script_api_test_support.h"

#include "components/legacy/open_form_params.h"
#include "runtime/core/ui_language.h"
#include "scriptapi/globals/global_object.h"

namespace {

// Wraps statements into a complete Pascal program, so the tests write just the body.
QString Pas(const QString& body) { return QStringLiteral("begin\n") + body + QStringLiteral("\nend."); }

// Its address, not its value, identifies who installed a hook; Clear must be given the same
// address as Install.
const int kInstaller = 0;

// Installs hooks for one test and clears them afterwards.
class CloudMembers : public ::testing::Test {
protected:
  // Expected messages such as "Cloud save failed" are in English, so the language is set before
  // each test.
  void SetUp() override { Qv::SetUiLang(QStringLiteral("en")); }
  // The hooks are global and many of them capture a test's local variables by reference. Those
  // variables are gone once the test body ends, so a hook left installed would write to dead
  // memory in a later test.
  void TearDown() override {
    GCloudQueryHook.Clear(&kInstaller);
    GCloudPostHook.Clear(&kInstaller);
    GCloudSqlSelectHook.Clear(&kInstaller);
    GProjectUserDataHook.Clear(&kInstaller);
    GGetNotificationsHook.Clear(&kInstaller);
    GOpenLegacyFormHook.Clear(&kInstaller);
    GSaveProjectAsHook.Clear(&kInstaller);
    GReloadFormDataHook.Clear(&kInstaller);
    GSendMailNoReplayHook.Clear(&kInstaller);
    GComponentCreatedHook.Clear(&kInstaller);
  }
  // The fields are the success flag, the JSON, the error text and the GUID. Success leaves the
  // error empty, and failure fills nothing but the error.
  static TQvCloudQueryResult Ok(const QString& json, const QString& guid = QString()) { return {true, json, QString(), guid}; }
  static TQvCloudQueryResult Fail(const QString& error) { return {false, QString(), error, QString()}; }
};

TEST_F(CloudMembers, DatasetMembersPassTheirArgumentsAndHandTheDatasetOn) {
  QStringList seen;
  int created = 0;
  // Counts the datasets announced to the hook. The script makes four calls that each produce one,
  // hence the 4 at the end.
  GComponentCreatedHook.Install(&kInstaller, [&](TObject*) { ++created; });
  GCloudQueryHook.Install(&kInstaller, [&](int src, const QString& g, const QString& f) {
    seen << QStringLiteral("query %1 %2 %3").arg(src).arg(g, f);
    // The rows sit under "data" here, yet the script is expected to log the bare array, so this
    // also covers the unwrapping.
    return Ok(QStringLiteral(R"({"data":[{"a":1},{"a":2}]})"));
  });
  GProjectUserDataHook.Install(&kInstaller, [&](const QString& id) {
    seen << QStringLiteral("user ") + id;
    return Ok(QStringLiteral("[]"));
  });
  GGetNotificationsHook.Install(&kInstaller, [&](const QString& g, const QString& f) {
    seen << QStringLiteral("notes ") + g + u' ' + f;
    return Ok(QStringLiteral("[{}]"));
  });
  GCloudSqlSelectHook.Install(&kInstaller, [&](const QString& q) {
    seen << QStringLiteral("sql ") + q;
    return Ok(QStringLiteral("[]"));
  });
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "QuorvelLog(Quorvel.DBCloudQueryWith(7, 'G1', 'x=1').GetJSONString);\n"
      "Quorvel.GetProjectUserData(' id9 ');\n"
      "Quorvel.GetNotifications('N', 'F');\n"
      "Quorvel.DBCloudSQLSelectWith('select 1; drop table t');")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, QStringList{QStringLiteral(R"([{"a":1},{"a":2}])")});
  // The id was written with a space on both sides and arrives as "id9", so it is trimmed on the
  // way. The SQL text arrives whole, semicolon included.
  EXPECT_EQ(seen, (QStringList{"query 7 G1 x=1", "user id9", "notes N F", "sql select 1; drop table t"}));
  EXPECT_EQ(created, 4);
}

TEST_F(CloudMembers, DatasetFailuresRaiseAndTheSqlMemberKeepsTheError) {
  bool fail = true;
  // Reads fail by reference, so changing the flag later switches the answer without installing the
  // hook again.
  GCloudSqlSelectHook.Install(&kInstaller, [&](const QString&) { return fail ? Fail(QStringLiteral("bad sql")) : Ok(QStringLiteral("[]")); });
  GCloudQueryHook.Install(&kInstaller, [](int, const QString&, const QString&) { return Fail(QStringLiteral("no table")); });
  TRegisteredScripter s;
  const TScriptRun r = s.Run(Pas(QStringLiteral("Quorvel.DBCloudSQLSelectWith('x');")));
  EXPECT_TRUE(r.Error.contains(QStringLiteral("DBCloudSQLSelectWith: bad sql"))) << r.Error.toStdString();
  // An ASSERT, because the next line uses the pointer and a null has to end the test here.
  ASSERT_NE(QvGlobalObject(), nullptr);
  EXPECT_EQ(QvGlobalObject()->FDBLastError, QStringLiteral("bad sql"));
  fail = false;
  EXPECT_EQ(RunScript(Pas(QStringLiteral("Quorvel.DBCloudSQLSelectWith('x');"))).Error, QString());
  // A query that succeeds empties the stored error, so the "bad sql" of the earlier run does not
  // linger.
  EXPECT_EQ(QvGlobalObject()->FDBLastError, QString());
  const TScriptRun q = RunScript(Pas(QStringLiteral("Quorvel.DBCloudQueryWith(1, '', '');")));
  EXPECT_TRUE(q.Error.contains(QStringLiteral("DBCloudQueryWith: no table"))) << q.Error.toStdString();
  EXPECT_EQ(QvGlobalObject()->FDBLastError, QString());  // the other members leave it alone
}

TEST_F(CloudMembers, UserDataFallsBackToTheRunningUser) {
  QString asked;
  GProjectUserDataHook.Install(&kInstaller, [&](const QString& id) {
    asked = id;
    return Ok(QStringLiteral("[]"));
  });
  TRegisteredScripter s;
  ASSERT_NE(QvGlobalObject(), nullptr);
  // The script passes an id of two spaces, which counts as none, so this GUID is what the hook
  // should be asked for.
  QvGlobalObject()->FAppUserGUID = QStringLiteral("U-1");
  EXPECT_EQ(s.Run(Pas(QStringLiteral("Quorvel.GetProjectUserData('  ');"))).Error, QString());
  EXPECT_EQ(asked, QStringLiteral("U-1"));
  // With neither an id nor a running user there is nobody to ask about, and the member raises
  // instead.
  QvGlobalObject()->FAppUserGUID.clear();
  const TScriptRun r = RunScript(Pas(QStringLiteral("Quorvel.GetProjectUserData('');")));
  EXPECT_TRUE(r.Error.contains(QStringLiteral("GetProjectUserData: dataId boş olamaz."))) << r.Error.toStdString();
}

TEST_F(CloudMembers, SavesReportThroughTheGlobalObject) {
  QStringList sent;
  TQvCloudQueryResult answer = Ok(QStringLiteral(R"({"status":true})"), QStringLiteral("R-GUID"));
  GCloudPostHook.Install(&kInstaller, [&](int src, const QString& json) {
    sent << QString::number(src) + u' ' + json;
    // Returns the answer variable as it is at the time of the call, which lets the test swap in a
    // failure further down.
    return answer;
  });
  TRegisteredScripter s;
  // Covers both ways to save: JSON text goes to the hook as written, while a dataset is turned
  // back into JSON first. Each call gives the script a Boolean.
  const TScriptRun ok = s.Run(Pas(QStringLiteral(
      "if Quorvel.DBCloudPostJSON(3, '[{\"a\":1}]') then QuorvelLog('saved');\n"
      "if Quorvel.DBCloudPostQuery(4, QuorvelDataSetFromJSON('[{\"b\":2}]')) then QuorvelLog('saved again');")));
  EXPECT_EQ(ok.Error, QString());
  EXPECT_EQ(ok.Log, (QStringList{"saved", "saved again"}));
  EXPECT_EQ(sent, (QStringList{R"(3 [{"a":1}])", R"(4 [{"b":2}])"}));
  // The calls themselves return just success or failure, so the service's reply and the new GUID
  // are left on the global object.
  EXPECT_EQ(QvGlobalObject()->FGlobalResult, QStringLiteral(R"({"status":true})"));
  EXPECT_EQ(QvGlobalObject()->FLastResultGUID, QStringLiteral("R-GUID"));

  // An error text of two spaces counts as no detail, so the stored error becomes the general
  // sentence expected below. A refused save does not raise; the script sees False.
  answer = TQvCloudQueryResult{false, QString(), QStringLiteral("  "), QString()};
  const TScriptRun failed = RunScript(Pas(QStringLiteral("if not Quorvel.DBCloudPostJSON(3, '[]') then QuorvelLog('not saved');")));
  EXPECT_EQ(failed.Error, QString());
  EXPECT_EQ(failed.Log, QStringList{QStringLiteral("not saved")});
  EXPECT_EQ(QvGlobalObject()->FDBLastError, QStringLiteral("Cloud save failed; the service returned no error detail."));

  const TScriptRun wrong = RunScript(Pas(QStringLiteral("Quorvel.DBCloudPostQuery(-99, 'text');")));
  EXPECT_TRUE(wrong.Error.contains(QStringLiteral("DBCloudPostQuery: DataObject must be a TQvJsonQuery.")))
      << wrong.Error.toStdString();
  // Two saves and one refused save make 3. The call with a text in place of a dataset adds
  // nothing, which shows that the type is checked before the hook is called.
  EXPECT_EQ(sent.size(), 3);
}

// Installs no hooks, so each call must raise with its own name in front and the service it lacks
// after it.
TEST_F(CloudMembers, MissingDataHooksNameTheirService) {
  struct Case {
    const char* Call;
    const char* Text;
  };
  // DBCloudPostQuery gets nil here and still names the service, so the absent hook is reported
  // ahead of the dataset.
  const Case cases[] = {
      {"Quorvel.DBCloudSQLSelectWith('x');", "DBCloudSQLSelectWith: The SQL query service is not connected."},
      {"Quorvel.DBCloudPostQuery(1, nil);", "DBCloudPostQuery: The cloud save service is not connected."},
      {"Quorvel.DBCloudPostJSON(1, '[]');", "DBCloudPostJSON: The cloud save service is not connected."},
      {"Quorvel.GetProjectUserData('x');", "GetProjectUserData: The project user service is not connected."},
      {"Quorvel.GetNotifications('', '');", "GetNotifications: The notification service is not connected."},
  };
  for (const Case& c : cases) {
    const TScriptRun r = RunScript(Pas(QString::fromUtf8(c.Call)));
    // Prints the call on failure, because the cases share this line and its number would not tell
    // which one failed.
    EXPECT_TRUE(r.Error.contains(QString::fromUtf8(c.Text))) << c.Call << " -> " << r.Error.toStdString();
  }
}

TEST_F(CloudMembers, LegacyHooks) {
  QStringList seen;
  GOpenLegacyFormHook.Install(&kInstaller, [&](TOpenFormParams* p) {
    // The script passes 257 as the last argument and the hook sees 1, which is what the low 8 bits
    // of 257 hold (256 + 1).
    seen << QStringLiteral("form %1 %2 %3 %4").arg(p->OpenFormTemplate).arg(p->OpenDisplayType).arg(p->RecordOption).arg(p->FilterOption);
    return true;
  });
  GSaveProjectAsHook.Install(&kInstaller, [&](const QString& f) { seen << QStringLiteral("save ") + f; });
  GReloadFormDataHook.Install(&kInstaller, [&] { seen << QStringLiteral("reload"); });
  GSendMailNoReplayHook.Install(&kInstaller, [&](const QString& t, const QString& b, const QString& u) {
    seen << QStringLiteral("mail ") + t + u' ' + b + u' ' + u;
    return true;
  });
  const TScriptRun r = RunScript(Pas(QStringLiteral(
      "QuorvelLog(IntToStr(Quorvel.OpenForm(3, 1, 2, 257)));\n"
      "QuorvelLog(IntToStr(Quorvel.RunOpenForm(nil)));\n"
      "Quorvel.SaveAsProject('copy');\n"
      "Quorvel.ReloadFormData;\n"
      "if Quorvel.SendMailNoReplay('T', 'B', 'a@b;c@d') then QuorvelLog('mailed');")));
  EXPECT_EQ(r.Error, QString());
  // OpenForm gives 1 when the hook accepts the form. RunOpenForm(nil) gives 0 and does not reach
  // the hook, as seen holds a single form entry.
  EXPECT_EQ(r.Log, (QStringList{"1", "0", "mailed"}));
  EXPECT_EQ(seen, (QStringList{"form 3 1 2 1", "save copy", "reload", "mail T B a@b;c@d"}));
}

} // namespace
