// Firm and project operations: a tour against the local cloud, and the record readers.
#include "cloudfixture.h"

#include "ide/cloud/apifirm.h"
#include "ide/cloud/busyservice.h"
#include "ide/model/apppaths.h"

#include <QFile>

using namespace qvidecloud::test;

namespace {

// Collects one event of an operation.
template <typename T>
struct TResult {
  // Either event sets Done, but only success sets Ok, so Done without Ok means that the error
  // event ran.
  bool Done = false;
  bool Ok = false;
  T Value{};
  TQuorvelApiError Error;
  std::function<void(TObject*, const T&)> Success()
  {
    // The event captures this, so the TResult has to stay in place until the operation has
    // finished. The tests pump until Done before they leave the scope.
    return [this](TObject*, const T& v) {
      Done = Ok = true;
      Value = v;
    };
  }
  TQuorvelApiErrorEvent Failure()
  {
    // Ok is left as it was, so a fresh TResult stays false after a failure and Value keeps its
    // default.
    return [this](TObject*, const TQuorvelApiError& e) {
      Done = true;
      Error = e;
    };
  }
};

// The result owns the object. Keep it in a variable when pointers taken from it, such as its data
// array, are used in a later statement.
std::unique_ptr<JsonObject> Obj(const char* text) { return ParseJsonObject(QByteArray(text)); }

}  // namespace

TEST_F(CloudClientTest, FirmAndProjectTour)
{
  SignIn();
  TResult<QList<TAppFirm>> firms;
  Api().Firm().List(firms.Success(), firms.Failure());
  ASSERT_TRUE(PumpUntil([&] { return firms.Done; }));
  ASSERT_TRUE(firms.Ok) << firms.Error.Message.toStdString();
  ASSERT_EQ(firms.Value.size(), 1);
  EXPECT_EQ(firms.Value[0].GUID, kAcme);
  EXPECT_EQ(firms.Value[0].Name, "Acme");
  // A successful list also writes its item count to the app log, which is read back here.
  QFile log(AppLogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains("Firms list: 1 item(s)"));

  // Emptying the log makes the count below cover the rename alone: the session check at index 0
  // and the update at index 1.
  ClearLog();
  TResult<TQuorvelFirmMessageResult> renamed;
  Api().Firm().UpdateFirm(kAcme, QStringLiteral("Acme Çarşı"), renamed.Success(), renamed.Failure());
  ASSERT_TRUE(PumpUntil([&] { return renamed.Done; }));
  EXPECT_TRUE(renamed.Ok) << renamed.Error.Message.toStdString();
  auto seen = Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].Path, "Firms/UpdateFirm");
  EXPECT_EQ(seen[1].Body, QStringLiteral(R"({"firmGuid":"%1","firmName":"Acme \u00C7ar\u015F\u0131"})").arg(kAcme));

  TResult<TAppProject> added;
  // Both arguments carry spaces on purpose. The request body and the returned record must show
  // them trimmed.
  Api().Project().AddNewProject(QStringLiteral("  ") + kAcme + QStringLiteral(" "), QStringLiteral("  Shop "),
                                added.Success(), added.Failure());
  ASSERT_TRUE(PumpUntil([&] { return added.Done; }));
  ASSERT_TRUE(added.Ok) << added.Error.Message.toStdString();
  EXPECT_EQ(added.Value.Name, "Shop");
  // The reply may spell the id in either case, so it is raised to upper case before it is compared
  // with the constant.
  EXPECT_EQ(added.Value.FirmGUID.toUpper(), kAcme);
  // The later steps send this id back for the update and the delete, so the test stops here if it
  // is no GUID.
  ASSERT_TRUE(IsGuidText(added.Value.GUID)) << added.Value.GUID.toStdString();
  seen = Seen();
  EXPECT_EQ(seen.back().Body, QStringLiteral(R"({"firmGuid":"%1","projectName":"Shop"})").arg(kAcme));

  TResult<QList<TAppProject>> projects;
  Api().Project().ListByFirm(QStringLiteral(" ") + kAcme, projects.Success(), projects.Failure());
  ASSERT_TRUE(PumpUntil([&] { return projects.Done; }));
  ASSERT_TRUE(projects.Ok) << projects.Error.Message.toStdString();
  // The seeded Demo and the Shop added above make two.
  ASSERT_EQ(projects.Value.size(), 2);
  QStringList names;
  for (const TAppProject& p : projects.Value)
    names << p.Name;
  // Sorting keeps the check free of the order in which the service returns the projects.
  names.sort();
  EXPECT_EQ(names, (QStringList{"Demo", "Shop"}));

  TResult<TQuorvelProjectMessageResult> updated;
  // The last two arguments are the join group and the visibility. They are sent even when empty
  // and 0, as the expected body shows.
  Api().Project().UpdateProject(kAcme, added.Value.GUID, QStringLiteral("Shop 2"), updated.Success(),
                                updated.Failure(), QString(), 0);
  ASSERT_TRUE(PumpUntil([&] { return updated.Done; }));
  EXPECT_TRUE(updated.Ok) << updated.Error.Message.toStdString();
  seen = Seen();
  EXPECT_EQ(seen.back().Method, "PUT");
  EXPECT_EQ(seen.back().Body, QStringLiteral(R"({"firmGuid":"%1","projectGuid":"%2","projectName":"Shop 2",)"
                                             R"("projectJoinGroup":"","projectVisibility":0})")
                                  .arg(kAcme, added.Value.GUID));

  TResult<QList<TQuorvelProjectLastError>> errors;
  // The wait count is read right after the call and before the queue is pumped, while the
  // operation is still pending. After the pump a count of zero would prove nothing.
  Api().Project().GetProjectLastError(kAcme, kDemo, errors.Success(), errors.Failure());
  EXPECT_EQ(AppBusyService().WaitCount(), 0);  // no overlay for this one, nor for the check
  ASSERT_TRUE(PumpUntil([&] { return errors.Done; }));
  EXPECT_TRUE(errors.Ok) << errors.Error.Message.toStdString();

  TResult<TQuorvelProjectMessageResult> deleted;
  // Deletes only the project this test has added; the seeded Demo is left alone.
  Api().Project().DeleteProject(kAcme, added.Value.GUID, deleted.Success(), deleted.Failure());
  ASSERT_TRUE(PumpUntil([&] { return deleted.Done; }));
  EXPECT_TRUE(deleted.Ok) << deleted.Error.Message.toStdString();
  seen = Seen();
  EXPECT_EQ(seen.back().Method, "DELETE");
  // For a delete the two ids travel in the path, which is why DeleteProject has to check their
  // form before it sends anything.
  EXPECT_EQ(seen.back().Path, QStringLiteral("Projects/%1/%2").arg(kAcme, added.Value.GUID));
}

TEST_F(CloudClientTest, AFailedCheckAndRepliesThatAreNoJsonReachTheErrorEvent)
{
  // A check answered 500 fails the operation with the check's status: the user reads the
  // unavailable text. A reply that is no JSON fails with its text, or the operation's fallback.
  struct TCase {
    const char* Name;
    const char* Method;
    const char* Path;
    int Status;
    QByteArray Body;
    bool Rename;  // Firm.UpdateFirm (fixed fallback) rather than Firm.List (the reply text)
    // The status the error event must carry. It can be 200, because a reply that arrived well but
    // cannot be read as JSON is a failure too.
    int ExpectedStatus;
    // Message holds the detail taken from the reply or the fallback, while UserMessage is what the
    // user reads. They differ in the rows with status 500 and 503, where "oops" and "down" are
    // replaced by the unavailable text.
    QString Message;
    QString UserMessage;
  };
  const QString unavailable = QStringLiteral("Quorvel service is temporarily unavailable.");
  // The first row puts the fault on the session check and not on the list, to show that a failed
  // check ends the operation with its own status. The two rows with HTML use the same reply, so
  // the different messages come from the operation alone.
  const TCase cases[] = {
      {"check500", "GET", "Auth/SessionKontrol", 500, "oops", false, 500, QStringLiteral("oops"), unavailable},
      {"listHtml", "GET", "Firms", 200, "<html>busy</html>", false, 200, QStringLiteral("<html>busy</html>"),
       QStringLiteral("<html>busy</html>")},
      {"renameHtml", "POST", "Firms/UpdateFirm", 200, "<html>busy</html>", true, 200, QStringLiteral("Update failed"),
       QStringLiteral("Update failed")},
      {"list503", "GET", "Firms", 503, R"({"status":false,"message":"down"})", false, 503, QStringLiteral("down"),
       unavailable},
  };
  SignIn();
  for (const TCase& c : cases) {
    // Drops the rule of the previous case, so that an unused one cannot answer a request of this
    // case.
    FCloud->ClearFaults();
    Reply(QString::fromLatin1(c.Method), QString::fromLatin1(c.Path), c.Status, c.Body, 1);
    // These are new for each case and captured by reference, so the pump below has to see the
    // operation end before the loop goes on.
    TQuorvelApiError error;
    bool done = false, ok = false;
    auto fail = [&](TObject*, const TQuorvelApiError& e) {
      error = e;
      done = true;
    };
    // Both success events set ok as well as done. The wait then ends on an unexpected success too,
    // and the check of ok reports it.
    if (c.Rename)
      Api().Firm().UpdateFirm(kAcme, QStringLiteral("Acme"), [&](TObject*, const TQuorvelFirmMessageResult&) { done = ok = true; }, fail);
    else
      Api().Firm().List([&](TObject*, const QList<TAppFirm>&) { done = ok = true; }, fail);
    ASSERT_TRUE(PumpUntil([&] { return done; })) << c.Name;
    EXPECT_FALSE(ok) << c.Name;
    EXPECT_EQ(error.HttpStatus, c.ExpectedStatus) << c.Name;
    EXPECT_EQ(error.Message, c.Message) << c.Name;
    EXPECT_EQ(error.UserMessage(), c.UserMessage) << c.Name;
  }
}

TEST_F(CloudClientTest, DeleteProjectRefusesIdsThatAreNoGuids)
{
  SignIn();
  // The log must be empty before the refusals, since the test ends by checking that nothing was
  // sent.
  ClearLog();
  // Each pair would change the request path if it were pasted in: a step up to another resource,
  // an extra slash, a query string, and a missing last part.
  const QString bad[][2] = {{kAcme, QStringLiteral("../Firms")},
                            {QStringLiteral("x/y"), kDemo},
                            {kAcme, kDemo + QStringLiteral("?a=1")},
                            {kAcme, QString()}};
  for (const auto& ids : bad) {
    TResult<TQuorvelProjectMessageResult> r;
    Api().Project().DeleteProject(ids[0], ids[1], r.Success(), r.Failure());
    // There is no pump here: the refusal has to reach the error event before DeleteProject
    // returns.
    ASSERT_TRUE(r.Done);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error.Message, "Invalid firm or project id");
    // Status 0 tells that no HTTP reply was involved.
    EXPECT_EQ(r.Error.HttpStatus, 0);
    // The endpoint quotes the ids just as they were passed, so the error shows which value was
    // refused.
    EXPECT_EQ(r.Error.Endpoint, QStringLiteral("Projects/") + ids[0] + "/" + ids[1]);
  }
  // Not even the session check may go out, so the ids are tested before it.
  EXPECT_TRUE(Seen().empty());
  // Braces around the id and lower-case digits are accepted forms.
  EXPECT_TRUE(IsGuidText(QStringLiteral("{") + kAcme + QStringLiteral("}")));
  EXPECT_TRUE(IsGuidText(kAcme.toLower()));
}

TEST_F(CloudClientTest, DeleteProjectFailureNamesThePathAndItsFallback)
{
  SignIn();
  // The pattern stands for any project path, and the empty body leaves no message to read, so the
  // operation's own fallback text must appear.
  Reply("DELETE", QStringLiteral("Projects/*"), 404, "");
  TResult<TQuorvelProjectMessageResult> r;
  Api().Project().DeleteProject(kAcme, kDemo, r.Success(), r.Failure());
  ASSERT_TRUE(PumpUntil([&] { return r.Done; }));
  // The error names the path that was requested, with both ids filled in, not a general
  // "Projects".
  EXPECT_EQ(r.Error.Endpoint, QStringLiteral("Projects/%1/%2").arg(kAcme, kDemo));
  EXPECT_EQ(r.Error.Message, "Delete failed");
  EXPECT_EQ(r.Error.HttpStatus, 404);
}

TEST(FirmReaders, ShapesOfTheFirmList)
{
  struct TCase {
    const char* Reply;
    QStringList Guids;
  };
  // The firms may come as an array, as an array inside the data object, or as a data object that
  // is itself one firm. An object without an id gives no firm, so "nobody" is dropped. A member
  // such as "items":3 is no array, so the object around it is read as the firm.
  const TCase cases[] = {
      {R"({"status":true,"data":[{"Firm_GUID":"a"},"x",{"firmGuid":"b"}]})", {"a", "b"}},
      {R"({"status":true,"data":{"firms":[{"guid":"a"},{"GUID":"b"}]}})", {"a", "b"}},
      {R"({"status":true,"data":{"Firm_GUID":"one","Firm_Name":"One"}})", {"one"}},
      {R"({"status":true,"data":{"name":"nobody"}})", {}},
      {R"({"status":true,"data":{"items":3,"Firm_GUID":"z"}})", {"z"}},
      {R"({"status":true})", {}},
  };
  for (const TCase& c : cases) {
    auto reply = Obj(c.Reply);
    QStringList got;
    // The reader gets the whole reply beside the array, because data can also be an object.
    for (const TAppFirm& f : ParseFirmList(reply.get(), reply->GetArray(QStringLiteral("data"))))
      got << f.GUID;
    EXPECT_EQ(got, c.Guids) << c.Reply;
  }
  // A numeric package type becomes text, and a missing one reads as "0".
  EXPECT_EQ(ParseFirm(Obj(R"({"Firm_Package_Type":3})").get()).PackageType, "3");
  EXPECT_EQ(ParseFirm(Obj(R"({})").get()).PackageType, "0");
}

TEST(ProjectReaders, MemberNamesInTheirOrder)
{
  // Numbers may arrive as text ("7" gives 7), fractions are cut off (2.9 gives 2), and text that
  // is no number gives 0. "Units" is preferred to "units", so 4 wins over 9.
  TAppProject p = ParseProject(Obj(R"({"Units":4,"units":9,"members":"7","DiskUsage":"1048576","disk":5,)"
                                   R"("isTable":"1","Traffic":2.9,"TotalCharCount":"x"})")
                                   .get(),
                               QStringLiteral("F"));
  EXPECT_EQ(p.Units, 4);
  EXPECT_EQ(p.Members, 7);
  EXPECT_EQ(p.DiskBytes, 1048576);
  EXPECT_EQ(p.TrafficBytes, 2);
  EXPECT_EQ(p.TotalCharCount, 0);
  EXPECT_TRUE(p.IsTable);
  // The firm id passed in fills the gap when the record has none. The next record brings "own",
  // and that one wins.
  EXPECT_EQ(p.FirmGUID, "F");
  p = ParseProject(Obj(R"({"Project_GUID":"g","firmGuid":"own","Rec_Update":"r","projectType":"t"})").get(),
                   QStringLiteral("F"));
  EXPECT_EQ(p.GUID, "g");
  EXPECT_EQ(p.FirmGUID, "own");
  EXPECT_EQ(p.RecUpdate, "r");
  EXPECT_EQ(p.ProjectType, "t");
  // Preference follows the alias order, not the member order; an empty or null preferred alias
  // gives way to the next; of two members with one name the first counts.
  p = ParseProject(Obj(R"({"projectGuid":"late","Project_GUID":"first","Project_Name":"","projectName":null,)"
                       R"("ProjectName":"named","Units":"3","Units":8,"IsTable":false,"isTable":true,)"
                       R"("Project_Title":"a","Project_Title":"b","Disk":null,"disk":4})")
                       .get(),
                   QStringLiteral("F"));
  EXPECT_EQ(p.GUID, "first");
  EXPECT_EQ(p.Name, "named");
  EXPECT_EQ(p.Units, 3);
  // False is a present value like any other, so "isTable":true is not looked at.
  EXPECT_FALSE(p.IsTable);
  EXPECT_EQ(p.Title, "a");
  EXPECT_EQ(p.DiskBytes, 0);  // the first present alias decides, even when it is null
}

TEST(ProjectReaders, AddNewProjectWithEmptyDataUsesTheRequestValues)
{
  // The completion is called directly with a ready reply, so no client is needed and nothing has
  // to be pumped.
  TQuorvelApiProject project(nullptr);
  auto reply = Obj(R"({"status":true,"data":[]})");
  TResult<TAppProject> r;
  project.AddNewProjectDone(QStringLiteral(" F "), QStringLiteral(" N "), r.Success(), r.Failure(), true, 200,
                            QString(), reply.get());
  ASSERT_TRUE(r.Ok);
  // An empty data array holds no record, so the project is built from the trimmed request values.
  // Its GUID stays empty because only the service could supply one, and callers must be ready for
  // that.
  EXPECT_EQ(r.Value.FirmGUID, "F");
  EXPECT_EQ(r.Value.Name, "N");
  EXPECT_EQ(r.Value.GUID, "");
}
