// TProjectScriptService: the pure steps on row tables, and the live paths against A's project.
#include "runtime/cloud/project_script_service.h"
#include "runtime/cloud/tests/live_fixture.h"
#include "runtime/core/ui_language.h"

using namespace rtcloudtest;

namespace {

// Puts the kind into ValueStr and the script or design text into ValueText, the two fields by
// which the row steps sort and read rows. Fields not set here keep TParamRow's own defaults, and a
// row counts as live unless a test passes 1 for deleted.
TParamRow Row(const char* guid, const char* name, const char* kind, const char* text, int deleted = 0) {
  TParamRow r;
  r.ParamGuid = QString::fromUtf8(guid);
  r.ParamName = QString::fromUtf8(name);
  r.ValueStr = QString::fromUtf8(kind);
  r.ValueText = QString::fromUtf8(text);
  r.RecDeleted = deleted;
  return r;
}

// MainSource prefers a usable MAIN row and otherwise falls back to another WyxCode row. Usable
// means not deleted and with text that is more than blanks.
TEST(ProjectScriptRows, MainSourceSkipsDeletedAndBlankRows) {
  EXPECT_EQ(TProjectScriptService::MainSource({Row("", " main ", "WyxCode", "m")}), QStringLiteral("m"));
  // Both MAIN rows drop out, the first because it is deleted and the second because its text is
  // two spaces. The row Other is the one left, so the result is "o" and not the old text.
  EXPECT_EQ(TProjectScriptService::MainSource({Row("", "MAIN", "WyxCode", "old", 1), Row("", "Other", "WyxCode", "o"),
                                               Row("", "MAIN", "WyxCode", "  ")}),
            QStringLiteral("o"));
  // With MAIN deleted and A blank no candidate remains, and the answer is an empty string.
  EXPECT_TRUE(TProjectScriptService::MainSource({Row("", "MAIN", "WyxCode", "x", 1), Row("", "A", "WyxCode", " ")}).isEmpty());
}

TEST(ProjectScriptRows, UnitsAreNamedAndMergedInRowOrder) {
  // Eight rows give three units. The WyxCode row, the deleted row and the row with a blank name
  // add nothing; the others are merged by unit name, and a unit takes its place where its name
  // first turns up. The kind is compared without regard to case, as "wyxformcode" shows.
  const QVector<TParamRow> rows = {
      Row("G1", "G1_Form2", "WyxFormCode", "code2"),
      Row("", "Form1.dfm", "WyxFormDesign", "object Form1: TForm end"),
      Row("", "Form1", "wyxformcode", "code1"),
      Row("", "Ignored", "WyxCode", "x"),
      Row("", "Gone", "WyxObject", "x", 1),
      Row("", "   ", "WyxObject", "x"),
      Row("", "Form2.dfm", "WyxFormCode", "kept name"),
      Row("", "Form1", "WyxFormCode", "code1b"),
  };
  const QVector<TQvScriptUnit> units = TProjectScriptService::CollectUnits(rows);
  ASSERT_EQ(units.size(), 3);
  // The row's own GUID and an underscore in front of the name are cut off: G1 with G1_Form2 gives
  // Form2.
  EXPECT_EQ(units[0].UnitName, QStringLiteral("Form2"));
  EXPECT_EQ(units[0].SourceCode, QStringLiteral("code2"));
  EXPECT_EQ(units[1].UnitName, QStringLiteral("Form1"));
  // The design row came first and opened the unit, "code1" filled its source and the later
  // "code1b" replaced it. A repeated code row therefore overwrites, while the design text from the
  // other kind of row stays.
  EXPECT_EQ(units[1].SourceCode, QStringLiteral("code1b"));
  EXPECT_EQ(units[1].DesignResource, QStringLiteral("object Form1: TForm end"));
  // The .dfm ending is cut for a design row but kept for a code row, so this row makes a third
  // unit instead of overwriting Form2's source.
  EXPECT_EQ(units[2].UnitName, QStringLiteral("Form2.dfm"));
}

TEST(ProjectScriptRows, FindParamIgnoresDeletedRows) {
  // The name would match, but a deleted row counts as not found, so a removed parameter does not
  // come back with its old value.
  EXPECT_FALSE(TProjectScriptService::FindParam({Row("", "Greeting", "s", "t", 1)}, QStringLiteral("greeting")).Found);
  // The row's name is trimmed and compared without regard to case: " Greeting " answers to
  // GREETING.
  const TQvProjectParam p = TProjectScriptService::FindParam({Row("", " Greeting ", "s", "t")}, QStringLiteral("GREETING"));
  EXPECT_TRUE(p.Found);
  EXPECT_EQ(p.ValueText, QStringLiteral("t"));
}

TEST(ProjectScriptRows, IdentityErrorsAndUserDataTexts) {
  // The expected texts below are the English ones, so the language is fixed before any message is
  // asked for.
  Qv::SetUiLang(QStringLiteral("en"));
  EXPECT_TRUE(TProjectScriptService::IsIdentityErrorText(QStringLiteral("bad member id")));
  EXPECT_TRUE(TProjectScriptService::IsIdentityErrorText(QStringLiteral("Project ID is invalid.")));
  EXPECT_TRUE(TProjectScriptService::IsIdentityErrorText(QStringLiteral("firm id ... invalid")));
  EXPECT_TRUE(TProjectScriptService::IsIdentityErrorText(QStringLiteral("project id: invalid")));
  // An id by itself is not enough, nor is the word invalid: this text names an id without calling
  // it invalid, and the next one says invalid without naming an id.
  EXPECT_FALSE(TProjectScriptService::IsIdentityErrorText(QStringLiteral("firm id missing")));
  EXPECT_FALSE(TProjectScriptService::IsIdentityErrorText(QStringLiteral("Invalid JSON body.")));
  const QString denied = TProjectScriptService::AccessDeniedMessage();
  struct Case { const char* raw; int status; QString text; };
  // The order of choice runs through the cases. Status 0 means no answer came, and the raw text is
  // ignored. An identity error becomes the access-denied text, any other server message is shown
  // as it is, and JSON without a message or an empty body gives the general text. A body that is
  // not JSON is shown itself.
  const Case cases[] = {
      {"anything", 0, QStringLiteral("Could not connect to the server. Check your connection.")},
      {R"({"status":false,"message":"Project ID is invalid."})", 403, denied},
      {R"({"status":false,"message":"Kota doldu"})", 429, QStringLiteral("Kota doldu")},
      {R"({"status":false})", 500, QStringLiteral("Could not load project user data.")},
      {"plain failure", 500, QStringLiteral("plain failure")},
      {"", 500, QStringLiteral("Could not load project user data.")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TProjectScriptService::UserDataErrorMessage(QString::fromUtf8(c.raw), c.status), c.text) << c.raw;
    // The raw answer is kept even when the user sees another text. Each call replaces it, so it
    // has to be read before the next one.
    EXPECT_EQ(TProjectScriptService::LastUserDataErrorRaw(), QString::fromUtf8(c.raw));
  }
}

class ProjectScriptLiveTest : public LiveCloudTest {
protected:
  void SetUp() override {
    LiveCloudTest::SetUp();
    Qv::SetUiLang(QStringLiteral("en"));
    // Comes after the base set-up and has to be repeated whenever a test changes the token, as the
    // test with Bob's token does.
    TApiClient::TrustCurrentToken();
  }
};

TEST_F(ProjectScriptLiveTest, BuildsMainAndForm1InRowOrder) {
  bool done = false;
  TQvProject project;
  QString error;
  // Both callbacks set done, so a failure ends the wait at once and is reported by the check on
  // error instead of by a timeout.
  TProjectScriptService::BuildProject(kFirmA, kProjectA, QStringLiteral("Demo"),
                                      [&](const TQvProject& p) { done = true; project = p; },
                                      [&](const QString& e) { done = true; error = e; });
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
  EXPECT_EQ(project.Guid, kProjectA);
  EXPECT_EQ(project.FirmGuid, kFirmA);
  EXPECT_EQ(project.Name, QStringLiteral("Demo"));
  ASSERT_EQ(project.Units.size(), 2);
  EXPECT_EQ(project.Units[0].UnitName, QStringLiteral("Main"));
  EXPECT_FALSE(project.Units[0].SourceCode.isEmpty());
  EXPECT_EQ(project.Units[1].UnitName, QStringLiteral("Form1"));
  EXPECT_FALSE(project.Units[1].SourceCode.isEmpty());
  EXPECT_TRUE(project.Units[1].DesignResource.contains(QStringLiteral("Form1"))) << qPrintable(project.Units[1].DesignResource);
  auto log = Log();
  const auto posts = RequestsTo(*log, QStringLiteral("/Params/MemberListOfFirmProjectParams"));
  // The build asks twice, first for the main script's module and then for the units' module. The
  // order of the log entries is checked along with their number.
  ASSERT_EQ(posts.size(), 2u);
  // The whole body is compared as text, so the order of the keys and the empty paramName are fixed
  // too. A changed serialisation fails here even if the JSON means the same.
  EXPECT_EQ(posts[0]->GetString(QStringLiteral("body")),
            QStringLiteral(R"({"firmGuid":"%1","projectGuid":"%2","moduleName":"PROJECT.SCRIPT","paramName":"","client":"QUORVELAPP"})")
                .arg(kFirmA, kProjectA));
  EXPECT_TRUE(posts[1]->GetString(QStringLiteral("body")).contains(QStringLiteral("\"moduleName\":\"PROJECT.SCRIPT.UNIT\"")));
}

TEST_F(ProjectScriptLiveTest, FetchesAParameterAndUserData) {
  bool done = false;
  TQvProjectParam param;
  // The error callback keeps no text; a failure would show as Found still being false.
  TProjectScriptService::FetchParam(kFirmA, kProjectA, QStringLiteral("SETTINGS"), QStringLiteral("greeting"),
                                    [&](const TQvProjectParam& p) { done = true; param = p; }, [&](const QString&) { done = true; });
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  EXPECT_TRUE(param.Found);
  EXPECT_EQ(param.ValueStr, QStringLiteral("Merhaba"));
  EXPECT_EQ(param.ValueText, QStringLiteral("Merhaba dünya"));

  // Without this reset the next PumpUntil would return at once on the flag left by the parameter
  // fetch.
  done = false;
  QString json, error;
  TProjectScriptService::FetchProjectUserData(kFirmA, kProjectA, QStringLiteral("profile"),
                                              [&](const QString& j) { done = true; json = j; },
                                              [&](const QString& e) { done = true; error = e; });
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
  EXPECT_FALSE(json.isEmpty());
  auto log = Log();
  const auto gets = RequestsTo(*log, QStringLiteral("/Params/ProjectUserData"));
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(gets[0]->GetString(QStringLiteral("method")), QStringLiteral("GET"));
  EXPECT_EQ(gets[0]->GetString(QStringLiteral("query")),
            QStringLiteral("firmGuid=%1&projectGuid=%2&dataId=profile").arg(kFirmA, kProjectA));

  // "data": null is a success with "null"; no "data" is a failure
  ASSERT_TRUE(Fault(QStringLiteral("GET"), QStringLiteral("/services/Params/ProjectUserData"),
                    R"({"action":"reply","status":200,"type":"application/json","body":"{\"status\":true,\"data\":null}"})", 1));
  done = false;
  TProjectScriptService::FetchProjectUserData(kFirmA, kProjectA, QStringLiteral("x"), [&](const QString& j) { done = true; json = j; },
                                              [&](const QString& e) { done = true; error = e; });
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  // json still held the profile from the first fetch, so this value also proves that the success
  // callback ran again.
  EXPECT_EQ(json, QStringLiteral("null"));
}

TEST_F(ProjectScriptLiveTest, AnotherMembersTokenGetsTheAccessDeniedText) {
  // The new token must be in place before TrustCurrentToken, which acts on the token of that
  // moment. The firm and project stay Alice's, so the token and the identity no longer belong
  // together.
  SetSessionToken(cloud->Token(kBobEmail));
  TApiClient::TrustCurrentToken();
  bool done = false;
  QString json, error;
  TProjectScriptService::FetchProjectUserData(kFirmA, kProjectA, QStringLiteral("profile"),
                                              [&](const QString& j) { done = true; json = j; },
                                              [&](const QString& e) { done = true; error = e; });
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  // Nothing but the success callback writes json, so an empty value means that no user data was
  // handed out.
  EXPECT_TRUE(json.isEmpty());
  EXPECT_EQ(error, TProjectScriptService::AccessDeniedMessage());
  done = false;
  TProjectScriptService::BuildProject(kFirmA, kProjectA, QStringLiteral("Demo"), [&](const TQvProject&) { done = true; },
                                      [&](const QString& e) { done = true; error = e; });
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  EXPECT_FALSE(error.contains(QStringLiteral("begin"))) << "nothing of A comes back";
}

}  // namespace
