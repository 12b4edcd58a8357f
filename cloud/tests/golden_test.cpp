// Every catalogue request over HTTPS through the platform HTTP client, against the fixed seed,
// compared with a golden file per case (tests/data/golden/<case>.txt: the status on the first
// line, the answer after it). Values that differ from run to run - tokens, new GUIDs, the
// current time, ports, signatures and random keys - are replaced by placeholders first.
//
// QV_UPDATE_GOLDEN=1 rewrites the golden files from the answers.
#include "cloud/testing/localcloud.h"

#include "cloud/files.h"
#include "platform/net/httpclient.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qvcloud;

namespace {

// One request of the catalogue. Name is also the name of the golden file, so it must be unique and
// usable as a file name; a repeated name would make two cases share one file.
struct TCase {
  const char* Name;
  const char* Method;
  const char* Path;  // after "<base>/"; ${var} is replaced
  const char* Who;   // "alice", "bob" or "" (no token)
  const char* Body;  // ${var} is replaced
  // The part before "=" names the variable, the part after it the member. An empty string keeps
  // nothing.
  const char* Capture = "";  // "var=member": data[0].member of the answer is kept as ${var}
};

// These are macros and not constants so that the compiler can join them with the raw string pieces
// around them: R"({"firmGuid":")" FA R"("})" becomes one literal,
// {"firmGuid":"F0000000-0000-4000-8000-00000000000A"}.
#define FA "F0000000-0000-4000-8000-00000000000A"
#define PA "P0000000-0000-4000-8000-0000000000A1"
#define FB "F0000000-0000-4000-8000-00000000000B"
#define PB "P0000000-0000-4000-8000-0000000000B1"
// Holds the two members without braces. A case adds "{" in front, and either "}" or a raw piece
// that starts with a comma and closes the object.
#define FP "\"firmGuid\":\"" FA "\",\"projectGuid\":\"" PA "\""

// The cases run from top to bottom against one running service, so the order is part of the test.
// "projects-add" keeps ${P1}, which the update and both deletes use, and the second delete records
// the answer for a project that is already gone. "params-insert-duplicate" needs the row of the
// case before it and differs from it only in the case of the name. A case that moves, or a new one
// that changes data, can change the answers recorded after it.
const TCase kCases[] = {
    {"auth-login", "POST", "Auth/Login", "", R"({"user":"alice@example.test","password":"Alice-Pass1","browser":"QuorvelIDE","longitude":"0","latitude":"0"})"},
    {"auth-login-wrong", "POST", "Auth/Login", "", R"({"user":"alice@example.test","password":"nope"})"},
    {"auth-login-inactive", "POST", "Auth/Login", "", R"({"user":"carol@example.test","password":"Carol-Pass3"})"},
    {"auth-login-missing", "POST", "Auth/Login", "", R"({"user":"alice@example.test"})"},
    {"auth-login-badjson", "POST", "Auth/Login", "", R"({"user":)"},
    {"auth-register-weak", "POST", "Auth/MemberRegister", "", R"({"displayName":"Dave","email":"dave@example.test","password":"short","inviterGuid":""})"},
    {"auth-register", "POST", "Auth/MemberRegister", "", R"({"displayName":"Dave","email":"dave@example.test","password":"Dave-Pass4","inviterGuid":""})"},
    {"auth-register-known", "POST", "Auth/MemberRegister", "", R"({"displayName":"Alice","email":"alice@example.test","password":"Alice-Pass1","inviterGuid":""})"},
    {"auth-resend", "POST", "Auth/ValMemResendActCode", "", R"({"email":"dave@example.test"})"},
    {"auth-activate-wrong", "POST", "Auth/ValMemActCode", "", R"({"email":"dave@example.test","activationCode":"abc"})"},
    {"auth-recover", "POST", "Auth/RecoverPassword", "", R"({"email":"nobody@example.test"})"},
    {"auth-change-wrong", "POST", "Auth/ChangePassword", "", R"({"email":"bob@example.test","confirmCode":"x","newPassword":"New-Pass99","reNewPassword":"New-Pass99"})"},
    {"auth-google", "POST", "Auth/GoogleLogin", "", "{}"},
    {"auth-apple", "POST", "Auth/AppleLogin", "", "{}"},
    {"auth-profile", "GET", "Auth/GetMemberProfile", "alice", ""},
    {"auth-profile-anonymous", "GET", "Auth/GetMemberProfile", "", ""},
    {"auth-kontrol", "GET", "auth/kontrol", "alice", ""},
    {"auth-session", "GET", "Auth/SessionKontrol", "alice", ""},
    {"wire-doubled-slash", "GET", "/Firms", "alice", ""},
    {"wire-wrong-method", "DELETE", "Firms", "alice", ""},
    {"firms", "GET", "Firms", "alice", ""},
    {"firms-update", "POST", "Firms/UpdateFirm", "alice", R"({"firmGuid":")" FA R"(","firmName":"Alice Ltd"})"},
    {"firms-update-other", "POST", "Firms/UpdateFirm", "bob", R"({"firmGuid":")" FA R"(","firmName":"Mine"})"},
    {"projects-by-firm", "POST", "Projects/GetProjectsByFirm", "alice", R"({"firmGuid":")" FA R"("})"},
    {"projects-by-firm-other", "POST", "Projects/GetProjectsByFirm", "bob", R"({"firmGuid":")" FA R"("})"},
    {"projects-add", "POST", "Projects/AddNewProject", "alice", R"({"firmGuid":")" FA R"(","projectName":"Blog"})", "P1=Project_GUID"},
    {"projects-update", "PUT", "Projects/UpdateProject", "alice", R"({"firmGuid":")" FA R"(","projectGuid":"${P1}","projectName":"Journal","projectJoinGroup":"","projectVisibility":0})"},
    {"projects-update-other", "PUT", "Projects/UpdateProject", "alice", R"({"firmGuid":")" FA R"(","projectGuid":")" PB R"(","projectName":"Mine","projectJoinGroup":"","projectVisibility":0})"},
    {"projects-delete", "DELETE", "Projects/" FA "/${P1}", "alice", ""},
    {"projects-delete-again", "DELETE", "Projects/" FA "/${P1}", "alice", ""},
    {"projects-is-table", "POST", "Projects/ProjectIsTable", "alice", "{" FP "}"},
    {"crash-report", "POST", "Diagnostics/CrashReport", "alice", R"({"reportId":"1","kind":"script_runtime","message":"EDivByZero: Division by zero",)" FP "}"},
    {"projects-last-error", "POST", "Projects/GetProjectLastError", "alice", "{" FP "}"},
    {"params-list", "POST", "Params/ListofFirmProjectParams", "alice", "{" FP R"(,"moduleName":"","paramName":""})"},
    {"params-member-list", "POST", "Params/MemberListOfFirmProjectParams", "alice", "{" FP R"(,"moduleName":"PROJECT.SCRIPT","paramName":"MAIN","client":"runner"})"},
    {"params-insert", "POST", "Params/Unit", "alice", "{" FP R"(,"moduleName":"PROJECT.SCRIPT.UNIT","paramName":"Helpers","valueStr":"WyxObject","valueText":"// \u00e7"})", "U1=PARAM_GUID"},
    {"params-insert-duplicate", "POST", "Params/Unit", "alice", "{" FP R"(,"moduleName":"PROJECT.SCRIPT.UNIT","paramName":"helpers","valueStr":"WyxObject","valueText":""})"},
    {"params-update", "PUT", "Params/Unit", "alice", "{" FP R"(,"moduleName":"PROJECT.SCRIPT.UNIT","paramName":"Helpers","valueStr":"WyxObject","paramGuid":"${U1}","valueText":"v2"})"},
    {"params-update-missing", "PUT", "Params/Unit", "alice", "{" FP R"(,"moduleName":"M","paramName":"N","valueStr":"","paramGuid":"D0000000-0000-4000-8000-000000000002","valueText":""})"},
    {"params-delete", "DELETE", "Params/Unit", "alice", "{" FP R"(,"moduleName":"PROJECT.SCRIPT.UNIT","paramName":"Helpers","valueStr":"","paramGuid":"${U1}","valueText":""})"},
    {"params-user-data", "GET", "Params/ProjectUserData?firmGuid=" FA "&projectGuid=" PA "&dataId=prefs", "alice", ""},
    {"params-user-data-none", "GET", "Params/ProjectUserData?firmGuid=" FA "&projectGuid=" PA "&dataId=", "alice", ""},
    {"params-user-data-other", "GET", "Params/ProjectUserData?firmGuid=" FB "&projectGuid=" PA "&dataId=prefs", "bob", ""},
    {"assets-post", "POST", "Assets/PostAsset", "alice", "{" FP R"(,"asset":{"fileName":"logo.png","physicalPath":"","fileType":"","fileSize":4,"storageType":2}})", "A1=Asset_Guid"},
    {"assets-post-link", "POST", "Assets/PostAsset", "alice", "{" FP R"(,"asset":{"fileName":"pic.jpg","physicalPath":"https://example.test/pic.jpg","fileType":"","fileSize":0,"storageType":0}})"},
    {"assets-post-bad-link", "POST", "Assets/PostAsset", "alice", "{" FP R"(,"asset":{"fileName":"x","physicalPath":"file:///etc/passwd","fileType":"","fileSize":0,"storageType":0}})"},
    {"assets-put", "PUT", "Assets/PutAsset", "alice", "{" FP R"(,"asset":{"assetGuid":"${A1}","fileName":"logo2.png","physicalPath":"","fileType":"image/png","fileSize":4,"storageType":2}})"},
    {"assets-list", "POST", "Assets/GetAssets", "alice", "{" FP "}"},
    {"assets-inspect", "POST", "Assets/InspectUrl", "alice", R"({"url":"https://example.test/docs/Guide.pdf"})"},
    {"assets-delete", "DELETE", "Assets/DelAsset", "alice", "{" FP R"(,"assetGuid":"${A1}"})"},
    {"template-tables", "POST", "Template/ProjectTables", "alice", "{" FP "}"},
    {"template-schema", "POST", "Template/TableSchema", "alice", "{" FP R"(,"tableName":"Orders"})"},
    {"template-query", "POST", "Template/ExecuteQuery", "alice", "{" FP R"(,"queryText":"SELECT TOP (1000) *\r\nFROM Orders;\r\n"})"},
    {"template-query-two", "POST", "Template/ExecuteQuery", "alice", "{" FP R"(,"queryText":"SELECT 1 AS a; SELECT 'x' AS b"})"},
    {"template-query-error", "POST", "Template/ExecuteQuery", "alice", "{" FP R"(,"queryText":"SELECT * FROM nowhere"})"},
    {"template-query-attach", "POST", "Template/ExecuteQuery", "alice", "{" FP R"(,"queryText":"ATTACH DATABASE 'x.db' AS x"})"},
    {"list-products", "POST", "Products/listoff", "alice", R"({"FirmGuid":")" FA R"(","ProjectGuid":")" PA R"(","FilterGuid":"","FilterStr":""})"},
    {"list-items", "POST", "Items/listof", "alice", R"({"FirmGuid":")" FA R"(","ProjectGuid":")" PA R"(","FilterGuid":"","FilterStr":""})"},
    {"list-save", "POST", "Tasks/insertupdate", "alice", R"([{"Title":"Call","FirmGuid":")" FA R"(","ProjectGuid":")" PA R"(","Rec_Deleted":0}])"},
    {"list-tasks", "POST", "Tasks/listoff", "alice", R"({"FirmGuid":")" FA R"(","ProjectGuid":")" PA R"(","FilterGuid":"","FilterStr":"Title=Call"})"},
    {"list-other", "POST", "Products/listoff", "bob", R"({"FirmGuid":")" FA R"(","ProjectGuid":")" PA R"(","FilterGuid":"","FilterStr":""})"},
    {"mail", "POST", "Mail/SendNoReplay", "alice", "{" FP R"(,"recipients":"x@example.test","subject":"Hi","bodyText":"Hello"})"},
    {"notify-project", "POST", "Notification/SendToProject", "alice", "{" FP R"(,"title":"Hi","body":"All"})"},
    {"notify-except", "POST", "Notification/SendToProjectExcept", "alice", "{" FP R"(,"excludedUserGuids":"A0000000-0000-4000-8000-000000000001","title":"Hi","body":"None"})"},
    {"notify-user", "POST", "Notification/SendToUser", "alice", "{" FP R"(,"toUserGuid":"A0000000-0000-4000-8000-000000000001","title":"Hi","body":"Me"})"},
    {"notify-register", "POST", "Notification/RegisterDeviceToken", "alice", R"({"deviceToken":"t","deviceId":"{D}","appType":"APP"})"},
    {"notify-unregister", "POST", "Notification/UnregisterDeviceToken", "alice", R"({"deviceToken":"t","deviceId":"{D}","appType":"APP"})"},
    {"notify-list", "GET", "Notification/GetNotifications?firmGuid=" FA "&projectGuid=" PA "&filterGuid=&filter=", "alice", ""},
};

// Makes an answer repeatable by replacing what differs from run to run. The fixed patterns are
// replaced in place, then two passes rebuild the text piece by piece, since there the new text
// depends on the value found. The caller keeps guids for the whole run, so a GUID has the same
// number in each golden file it appears in. A new case that brings in a new GUID therefore shifts
// the numbers in later files.
QString Normalize(QString text, QHash<QString, QString>& guids) {
  // A token is three base64url parts joined by dots. The first is a JSON object, and the bytes {"
  // that open it encode to "eyJ".
  static const QRegularExpression jwt(QStringLiteral("eyJ[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+"));
  static const QRegularExpression port(QStringLiteral("127\\.0\\.0\\.1:\\d+"));
  static const QRegularExpression sig(QStringLiteral("exp=\\d+&sig=[0-9a-f]{64}"));
  // Only 32 lower-case hex digits between two slashes count, so a bare hex string elsewhere in an
  // answer stays visible in the golden file.
  static const QRegularExpression key(QStringLiteral("/[0-9a-f]{32}/"));
  static const QRegularExpression now(QStringLiteral("20\\d\\d-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ"));
  static const QRegularExpression code(QStringLiteral("\"(Firm|Project)_Activation_Code\":\"\\d+\""));
  // Matches upper-case version 4 GUIDs only. The seed's project GUIDs begin with "P", which is no
  // hex digit, so they do not match and pass through unchanged.
  static const QRegularExpression guid(
      QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));
  text.replace(jwt, QStringLiteral("$JWT"));
  text.replace(port, QStringLiteral("127.0.0.1:$PORT"));
  text.replace(sig, QStringLiteral("exp=$EXP&sig=$SIG"));
  text.replace(key, QStringLiteral("/$KEY/"));
  // The group in the pattern puts the member's own prefix back: "Firm_Activation_Code":"123456"
  // becomes "Firm_Activation_Code":"$CODE".
  text.replace(code, QStringLiteral("\"\\1_Activation_Code\":\"$CODE\""));
  // Seed dates stay; others are the time of the run.
  QString out;
  // End of the last match. The text between it and the next match is copied as it stands, and the
  // tail after the final match is added behind the loop.
  qsizetype last = 0;
  for (auto it = now.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    out += text.mid(last, m.capturedStart() - last);
    // This one time belongs to the seed and is the same in each run, so it is kept and still
    // compared. Other times of this form become $NOW.
    out += m.captured() == u"2025-03-01T14:05:09Z" ? m.captured() : QStringLiteral("$NOW");
    last = m.capturedEnd();
  }
  out += text.mid(last);
  // The second pass has to read the result of the first, and out and last must start afresh, or
  // the text would be doubled.
  text = out;
  out.clear();
  last = 0;
  // GUIDs made during the run get numbers in order of appearance; the seed's are fixed.
  for (auto it = guid.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    out += text.mid(last, m.capturedStart() - last);
    // Seed GUIDs differ in their first letter and their last digits, so the first letter is
    // skipped: "A0000000-0000-4000-8000-000000000001" is tested as
    // "0000000-0000-4000-8000-000000000001" and kept.
    if (m.captured().mid(1).startsWith(QStringLiteral("0000000-0000-4000-8000-0000"))) {
      out += m.captured();  // a GUID of the seed
    } else {
      // The lookup inserts an empty entry for a new GUID before size() is read, so the numbers
      // start at 1: the first becomes $GUID1, the second $GUID2. A known GUID finds its name
      // already set.
      QString& name = guids[m.captured()];
      if (name.isEmpty()) name = QStringLiteral("$GUID%1").arg(guids.size());
      out += name;
    }
    last = m.capturedEnd();
  }
  out += text.mid(last);
  return out;
}

// Fills in ${name} for the variables captured so far. A name that has not been captured stays in
// the text as it is, and would be sent that way.
QString Substitute(QString text, const QHash<QString, QString>& vars) {
  for (auto it = vars.begin(); it != vars.end(); ++it) text.replace("${" + it.key() + "}", it.value());
  return text;
}

}  // namespace

// Sends each case in turn, keeps the captured values, and compares the normalized answer with the
// golden file, or writes that file in update mode.
TEST(GoldenCatalogue, EveryPathAnswersAsRecorded) {
  TLocalCloud cloud;
  ASSERT_TRUE(cloud.Start(QStringLiteral(QV_TEST_DATA_DIR "/seed.json"))) << cloud.Error().toStdString();
  // The tokens are issued once, before the first case, so the cases that sign in have no effect on
  // the ones that use a token.
  const QHash<QString, QString> tokens = {{"alice", cloud.Token("alice@example.test")},
                                          {"bob", cloud.Token("bob@example.test")}};
  // Only the value 1 switches to writing. With the variable unset, or set to text that is no
  // number, the conversion gives 0 and the answers are compared.
  const bool update = qEnvironmentVariableIntValue("QV_UPDATE_GOLDEN") == 1;
  const QString folder = QStringLiteral(QV_TEST_DATA_DIR "/golden");
  QDir().mkpath(folder);
  // Both tables outlive the loop: vars carries GUIDs from one request to later ones, and guids
  // keeps the placeholder numbers steady across files.
  QHash<QString, QString> vars, guids;
  THttpClient client;
  client.SetResponseTimeout(20000);
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    THttpRequest req;
    TryParseHttpMethod(QString::fromLatin1(c.Method), req.Method);
    // Variables are filled in before the address is built, so "Projects/<firm>/${P1}" asks for the
    // project that "projects-add" has just made.
    req.Url = cloud.Url(Substitute(QString::fromUtf8(c.Path), vars));
    req.Body = Substitute(QString::fromUtf8(c.Body), vars).toUtf8();
    if (!req.Body.isEmpty()) req.Headers.Add("Content-Type", "application/json");
    if (*c.Who) req.Headers.Add("Authorization", "Bearer " + tokens.value(QString::fromLatin1(c.Who)));
    const THttpResponse r = client.Execute(req);
    // Status 0 means that no HTTP answer came. The whole run stops here, since later cases build
    // on the effects of earlier ones.
    ASSERT_GT(r.StatusCode, 0) << r.ErrorMessage.toStdString();
    // The value is taken from the raw answer, before Normalize, because later requests need the
    // real GUID and not its placeholder.
    if (*c.Capture) {
      const QString capture = QString::fromLatin1(c.Capture);
      auto o = ParseJsonObject(r.Body);
      const JsonArray* d = o ? o->GetArray("data") : nullptr;
      const JsonObject* first = d && d->Count() ? d->At(0)->AsObject() : nullptr;
      // Without the value, later cases would send the literal text ${P1} and fail for a reason
      // that is hard to see, so the test ends here.
      ASSERT_TRUE(first) << r.Body.constData();
      // For "P1=Project_GUID" section 0 is "P1" and the rest is "Project_GUID", so vars["P1"] gets
      // that member of the first row.
      vars[capture.section(u'=', 0, 0)] = first->GetString(capture.section(u'=', 1));
    }
    // Normalize must run for each case, in update mode too, because it hands out the GUID numbers
    // as it goes. The result has the form "200", a line break, the answer and a final line break,
    // which is also the form of the file.
    const QString actual = QString::number(r.StatusCode) + u'\n' + Normalize(QString::fromUtf8(r.Body), guids) + u'\n';
    const QString file = folder + u'/' + QString::fromLatin1(c.Name) + QStringLiteral(".txt");
    // Update mode writes the file and compares nothing, so the difference in the golden files has
    // to be read by a person before it is kept.
    if (update) {
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
      out.write(actual.toUtf8());
      continue;
    }
    QByteArray expected;
    ASSERT_TRUE(ReadWholeFile(file, expected)) << "no golden file " << file.toStdString();
    // A difference does not stop the loop, so one run reports all the cases that differ. Both
    // sides are std::string so that the test library can print them.
    EXPECT_EQ(actual.toStdString(), QString::fromUtf8(expected).toStdString());
  }
}
