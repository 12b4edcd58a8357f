// Firms, projects, units and user data, and that one member never reaches another's.
#include "cloudtest.h"

#include <QDir>

using namespace qvcloud;
using namespace qvcloud::test;

// Checks what a member can read and change among firms, projects, units and user data, looking at
// both the answers and the state left behind. Tests send requests with Alice's or Bob's token, and
// later requests in a test often use GUIDs or rows from earlier ones. The access test pairs Bob's
// token with Alice's GUIDs, then reads back as Alice to see that nothing changed. The seed test
// stands apart from the fixture and runs its own service in a temporary directory.
class TenantTest : public CloudTest {};

TEST_F(TenantTest, FirmsAndProjectsOfTheMember) {
  const QByteArray t = AliceToken();
  TAnswer firms = Call("GET", "Firms", {}, t);
  ASSERT_EQ(firms.Data()->Count(), 1);
  // The package type is expected as the string "0", not as a number, since the whole body is
  // compared as text.
  EXPECT_EQ(firms.Body, QByteArray(R"({"status":true,"message":"","data":[{"Firm_GUID":")") + kFirmA.toLatin1() +
                            R"(","Firm_Name":"Alice Firm","Firm_Activation_Code":"","Firm_Package_Type":"0"}]})");
  // The GUID is sent in braces and lower case and must still find the firm, so neither may matter
  // in the lookup.
  TAnswer projects = Post("Projects/GetProjectsByFirm", Body({{"firmGuid", "{" + kFirmA.toLower() + "}"}}), t);
  ASSERT_EQ(projects.Status, 200);
  ASSERT_EQ(projects.Data()->Count(), 1);
  const JsonObject* p = projects.First();
  EXPECT_EQ(p->GetString("Project_GUID"), kProjectA);
  EXPECT_EQ(p->GetString("Project_Name"), "Shop");
  EXPECT_EQ(p->GetInteger("Units"), 1);  // the deleted row does not count
  EXPECT_EQ(p->GetInteger("Members"), 1);
  EXPECT_EQ(p->GetString("ProjectType"), "Quorvel");
  EXPECT_EQ(p->GetString("Rec_Date"), "2025-03-01T14:05:09Z");
  EXPECT_TRUE(p->GetBoolean("IsTable"));
  // size() counts UTF-16 units, so Ç counts once although it takes two bytes in UTF-8: the text
  // has 34 characters but 35 bytes. Comparing with the byte length would fail.
  EXPECT_EQ(p->GetInteger("TotalCharCount"), QString::fromUtf8("begin\r\n  ShowMessage('Çay');\r\nend.").size());
  TAnswer isTable = Post("Projects/ProjectIsTable", Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA}}), t);
  EXPECT_TRUE(isTable.First()->GetBoolean("isTable"));
}

TEST_F(TenantTest, CreateRenameDeleteProject) {
  const QByteArray t = AliceToken();
  // The blanks around the name are trimmed: " Blog " comes back as "Blog".
  TAnswer a = Post("Projects/AddNewProject", Body({{"firmGuid", kFirmA}, {"projectName", " Blog "}}), t);
  ASSERT_EQ(a.Status, 200);
  const QString guid = a.First()->GetString("Project_GUID");
  EXPECT_EQ(a.First()->GetString("Project_Name"), "Blog");
  EXPECT_EQ(Post("Projects/AddNewProject", Body({{"firmGuid", kFirmA}, {"projectName", QString(51, 'x')}}), t).Status,
            400);
  // Uses the GUID from the create answer, so the rename hits the new project and leaves Shop
  // alone.
  TAnswer u = Call("PUT", "Projects/UpdateProject",
                   R"({"firmGuid":")" + kFirmA.toLatin1() + R"(","projectGuid":")" + guid.toLatin1() +
                       R"(","projectName":"Journal","projectJoinGroup":"","projectVisibility":0})",
                   t);
  ASSERT_EQ(u.Status, 200) << u.Body.constData();
  EXPECT_EQ(u.First()->GetString("Project_Name"), "Journal");
  // Gives the project a unit, so the delete below has to work on a project that is not empty.
  ASSERT_EQ(Post("Params/Unit", Body({{"firmGuid", kFirmA}, {"projectGuid", guid}, {"moduleName", "PROJECT.SCRIPT"},
                                      {"paramName", "MAIN"}, {"valueStr", "WyxCode"}, {"valueText", "x"}}),
                 t)
                .Status,
            200);
  EXPECT_EQ(Call("DELETE", "Projects/" + kFirmA + "/" + guid, {}, t).Status, 200);
  // Back to the one project that was there at the start.
  EXPECT_EQ(Post("Projects/GetProjectsByFirm", Body({{"firmGuid", kFirmA}}), t).Data()->Count(), 1);
  // A repeated delete gives 403, not 404: a deleted project is answered like one the member has no
  // access to.
  EXPECT_EQ(Call("DELETE", "Projects/" + kFirmA + "/" + guid, {}, t).Status, 403);
  TAnswer f = Post("Firms/UpdateFirm", Body({{"firmGuid", kFirmA}, {"firmName", "Alice & Co"}}), t);
  EXPECT_EQ(f.Status, 200);
  EXPECT_EQ(Post("Firms/UpdateFirm", Body({{"firmGuid", kFirmA}, {"firmName", ""}}), t).Status, 400);
}

TEST_F(TenantTest, UnitRowsInsertUpdateDelete) {
  const QByteArray t = AliceToken();
  // Builds the same body for insert, update and delete, so only the HTTP method tells them apart.
  // An empty guid leaves paramGuid out, as an insert has no row to name yet.
  auto unit = [&](const QString& method, const QString& name, const QString& guid, const QString& text) {
    JsonObject o;
    o.AddString("firmGuid", kFirmA);
    o.AddString("projectGuid", kProjectA);
    o.AddString("moduleName", "PROJECT.SCRIPT.UNIT");
    o.AddString("paramName", name);
    o.AddString("valueStr", "WyxObject");
    if (!guid.isEmpty()) o.AddString("paramGuid", guid);
    o.AddString("valueText", text);
    return Call(method, "Params/Unit", o.ToJson().toUtf8(), t);
  };
  TAnswer ins = unit("POST", "Helpers", {}, QString::fromUtf8("// çğış\r\n"));
  ASSERT_EQ(ins.Status, 200) << ins.Body.constData();
  // The service assigns the GUID on insert; the update and delete below need it to address this
  // row.
  const QString guid = ins.First()->GetString("PARAM_GUID");
  EXPECT_GT(ins.First()->GetInteger("RESULT_ID"), 0);
  // Names clash regardless of case: "helpers" collides with the "Helpers" just inserted.
  TAnswer dup = unit("POST", "helpers", {}, "x");
  EXPECT_EQ(dup.Status, 409);
  EXPECT_EQ(dup.Message(), "A unit with this name already exists.");
  EXPECT_EQ(unit("PUT", "Helpers", guid, "v2").Status, 200);
  // Neither this GUID nor the next leads to a unit that can be updated, and PUT then reports not
  // found instead of inserting a row.
  EXPECT_EQ(unit("PUT", "Helpers", "D0000000-0000-4000-8000-000000000002", "v").Message(), "Unit not found.");
  EXPECT_EQ(unit("PUT", "X", "E0000000-0000-4000-8000-000000000009", "v").Status, 404);
  EXPECT_EQ(unit("DELETE", "Helpers", guid, "").Status, 200);
  // The row still exists, marked as deleted, as the listing below shows. A second delete gets 404
  // all the same, because a deleted row no longer counts as a unit.
  EXPECT_EQ(unit("DELETE", "Helpers", guid, "").Status, 404);
  EXPECT_EQ(unit("POST", "Helpers", {}, "again").Status, 200);  // the deleted row frees the name

  // The module name is in lower case although the rows were stored under upper case, so this
  // filter ignores case. The empty paramName filters nothing out.
  TAnswer list = Post("Params/ListofFirmProjectParams",
                      Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA}, {"moduleName", "project.script.unit"},
                            {"paramName", ""}}),
                      t);
  // The three rows are Old, the first Helpers, now deleted, and the Helpers inserted again under
  // the freed name.
  ASSERT_EQ(list.Data()->Count(), 3);  // creation order, deleted rows too
  EXPECT_EQ(list.Data()->At(0)->AsObject()->GetString("Param_Name"), "Old");
  EXPECT_EQ(list.Data()->At(0)->AsObject()->GetInteger("Rec_Deleted"), 1);
  // The deleted row keeps the text of its last update, "v2"; the empty text sent with the DELETE
  // did not overwrite it.
  EXPECT_EQ(list.Data()->At(1)->AsObject()->GetString("Value_Text"), "v2");
  EXPECT_EQ(list.Data()->At(1)->AsObject()->GetInteger("Rec_Deleted"), 1);
  EXPECT_EQ(list.Data()->At(2)->AsObject()->GetString("Value_Text"), "again");
}

TEST_F(TenantTest, UserData) {
  const QByteArray t = AliceToken();
  TAnswer a = Call("GET", "Params/ProjectUserData", {}, t,
                   "firmGuid=" + kFirmA.toLatin1() + "&projectGuid=" + kProjectA.toLatin1() + "&dataId=prefs");
  // The stored JSON travels as a string inside the answer, so its quotes are escaped rather than
  // nested as an object.
  EXPECT_EQ(a.Body, R"({"status":true,"message":"","data":"{\"theme\":\"dark\"}"})");
  a = Call("GET", "Params/ProjectUserData", {}, t,
           "firmGuid=" + kFirmA.toLatin1() + "&projectGuid=" + kProjectA.toLatin1() + "&dataId=");
  // An empty dataId is not an error: the answer is a success with null data.
  EXPECT_EQ(a.Body, R"({"status":true,"message":"","data":null})");
}

// Bob's token with Alice's GUIDs: 403 everywhere, and Alice's data stays as it was.
TEST_F(TenantTest, OtherMembersGuidsAreRefused) {
  const QByteArray bob = BobToken();
  const QByteArray fa = kFirmA.toLatin1(), pa = kProjectA.toLatin1(), pb = kProjectB.toLatin1(),
                   fb = kFirmB.toLatin1();
  // One request and the status it must give. Query is filled only for the GET case, which has no
  // body.
  struct Case {
    const char* Method;
    QString Path;
    QByteArray Body;
    QByteArray Query;
    int Status;
  };
  // Some cases pair Alice's project with her own firm, others with Bob's firm. The second kind
  // would pass a check of the firm alone, so it is refused only if the project is also checked
  // against that firm. The two 404 cases go one level deeper: firm and project are Bob's, and only
  // the row GUID is foreign.
  const std::vector<Case> cases = {
      {"POST", "Projects/GetProjectsByFirm", R"({"firmGuid":")" + fa + "\"}", {}, 403},
      {"POST", "Firms/UpdateFirm", R"({"firmGuid":")" + fa + R"(","firmName":"Mine"})", {}, 403},
      {"POST", "Projects/AddNewProject", R"({"firmGuid":")" + fa + R"(","projectName":"Mine"})", {}, 403},
      {"PUT", "Projects/UpdateProject",
       R"({"firmGuid":")" + fa + R"(","projectGuid":")" + pa + R"(","projectName":"Mine"})", {}, 403},
      {"PUT", "Projects/UpdateProject",
       R"({"firmGuid":")" + fb + R"(","projectGuid":")" + pa + R"(","projectName":"Mine"})", {}, 403},
      {"DELETE", "Projects/" + kFirmA + "/" + kProjectA, {}, {}, 403},
      {"DELETE", "Projects/" + kFirmB + "/" + kProjectA, {}, {}, 403},
      {"POST", "Projects/GetProjectLastError", R"({"firmGuid":")" + fa + R"(","projectGuid":")" + pa + "\"}", {}, 403},
      {"POST", "Projects/ProjectIsTable", R"({"firmGuid":")" + fb + R"(","projectGuid":")" + pa + "\"}", {}, 403},
      {"POST", "Params/ListofFirmProjectParams",
       R"({"firmGuid":")" + fb + R"(","projectGuid":")" + pa + R"(","moduleName":"","paramName":""})", {}, 403},
      {"POST", "Params/MemberListOfFirmProjectParams",
       R"({"firmGuid":")" + fa + R"(","projectGuid":")" + pa + R"(","moduleName":"","paramName":""})", {}, 403},
      {"POST", "Params/Unit",
       R"({"firmGuid":")" + fa + R"(","projectGuid":")" + pa +
           R"(","moduleName":"M","paramName":"N","valueStr":"","valueText":""})",
       {}, 403},
      // Bob's own project, Alice's row: not found.
      {"PUT", "Params/Unit",
       R"({"firmGuid":")" + fb + R"(","projectGuid":")" + pb + R"(","moduleName":"M","paramName":"N","valueStr":"",)" +
           R"("paramGuid":")" + kMainRow.toLatin1() + R"(","valueText":"x"})",
       {}, 404},
      {"DELETE", "Params/Unit",
       R"({"firmGuid":")" + fb + R"(","projectGuid":")" + pb + R"(","moduleName":"M","paramName":"N","valueStr":"",)" +
           R"("paramGuid":")" + kMainRow.toLatin1() + R"(","valueText":""})",
       {}, 404},
      {"GET", "Params/ProjectUserData", {}, "firmGuid=" + fb + "&projectGuid=" + pa + "&dataId=prefs", 403},
      {"POST", "Diagnostics/CrashReport", R"({"firmGuid":")" + fa + R"(","projectGuid":")" + pa + R"(","message":"x"})",
       {}, 403},
  };
  for (const Case& c : cases) {
    TAnswer a = Call(c.Method, c.Path, c.Body, bob, c.Query);
    EXPECT_EQ(a.Status, c.Status) << c.Method << " " << c.Path.toStdString();
    // Both words occur in Alice's data, so a refusal must not give away her names in its message
    // either.
    EXPECT_FALSE(a.Body.contains("Shop")) << c.Path.toStdString();
    EXPECT_FALSE(a.Body.contains("Alice")) << c.Path.toStdString();
  }
  // A status alone cannot show that a refused request changed nothing, so the data is read back
  // with Alice's own token.
  const QByteArray alice = AliceToken();
  TAnswer firms = Call("GET", "Firms", {}, alice);
  EXPECT_EQ(firms.First()->GetString("Firm_Name"), "Alice Firm");
  TAnswer list = Post("Params/ListofFirmProjectParams",
                      Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA}, {"moduleName", ""}, {"paramName", ""}}),
                      alice);
  // Two rows, one of them deleted, are what the project started with; a third would mean that
  // Bob's insert got through.
  ASSERT_EQ(list.Data()->Count(), 2);
  EXPECT_EQ(list.First()->GetString("Value_Text"), QString::fromUtf8("begin\r\n  ShowMessage('Çay');\r\nend."));
  EXPECT_EQ(list.First()->GetInteger("Rec_Deleted"), 0);
}

TEST_F(TenantTest, CrashReportsFeedLastErrors) {
  const QByteArray t = AliceToken();
  // Numbers run from 0 to 11, two reports more than the ten returned below, so the list must be
  // cut and start with the newest.
  for (int i = 0; i < 12; ++i) {
    JsonObject o;
    o.AddString("message", QStringLiteral("EFoo: failure %1").arg(i));
    o.AddString("firmGuid", kFirmA);
    o.AddString("projectGuid", kProjectA);
    ASSERT_EQ(Post("Diagnostics/CrashReport", o.ToJson().toUtf8(), t).Status, 200);
  }
  // A report with empty GUIDs is accepted without a project. It comes after failure 11, so it
  // would head the list below if it were counted for Alice's project.
  EXPECT_EQ(Post("Diagnostics/CrashReport", R"({"message":"no project","firmGuid":"","projectGuid":""})", t).Status,
            200);
  // The message alone has 70000 bytes, and the report is refused as too large with 413. It must
  // not show up in the list either.
  EXPECT_EQ(Post("Diagnostics/CrashReport", "{\"message\":\"" + QByteArray(70000, 'x') + "\"}", t).Status, 413);
  TAnswer a = Post("Projects/GetProjectLastError", Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA}}), t);
  ASSERT_EQ(a.Data()->Count(), 10);
  EXPECT_EQ(a.First()->GetString("projectError"), "EFoo: failure 11");
}

TEST(Seed, AFailingSeedLeavesNothingBehind) {
  QTemporaryDir dir;
  TCloudService svc(dir.path() + "/data");
  // The tables text starts with a valid CREATE TABLE and goes on with words that are not SQL, so
  // the import cannot complete.
  auto seed = ParseJsonObject(QByteArray(R"({"members":[{"guid":"A0000000-0000-4000-8000-000000000001",
    "email":"a@x.test","displayName":"A","password":"Aa-123456"}],
    "firms":[{"guid":"F0000000-0000-4000-8000-00000000000A","name":"F","members":["A0000000-0000-4000-8000-000000000001"],
    "projects":[{"guid":"P0000000-0000-4000-8000-0000000000A1","name":"P","tables":"CREATE TABLE T(x); NOT SQL"}]}]})"));
  // The JSON itself has to parse, so that the exception below comes from seeding and not from
  // reading the text.
  ASSERT_TRUE(seed);
  EXPECT_THROW(svc.SeedFromJson(*seed), std::runtime_error);
  EXPECT_TRUE(svc.IsEmpty());
  // Project files lie on disk, where undoing changes in the store would not remove them, so the
  // folder is checked separately. The list is also empty if the folder was never made.
  EXPECT_TRUE(QDir(dir.path() + "/data/projects").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
  // An empty token shows that the seeded member is unknown to the service.
  EXPECT_TRUE(svc.IssueTokenFor("a@x.test").isEmpty());
}
