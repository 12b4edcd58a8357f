// The busy count while an operation's request is stalled: 1 for the operations that show the
// overlay, 0 for the others and for the session check.
#include "cloudfixture.h"

#include "ide/cloud/apiasset.h"
#include "ide/cloud/apifirm.h"
#include "ide/cloud/apiparam.h"
#include "ide/cloud/busyservice.h"

using namespace qvidecloud::test;

// Holds each operation's request at the cloud so the busy count can be read while it is in flight.
// The count is checked at three points: during the session check, during the stall and after the
// answer.
TEST_F(CloudClientTest, BusyCountWhileStalled)
{
  struct TCase {
    // The path is relative to /services/; Start takes the error handler first and the success
    // handler second.
    const char* Path;
    int Busy;
    std::function<void(const TQuorvelApiErrorEvent&, const std::function<void()>&)> Start;
  };
  TQuorvelApiClient* api = &Api();
  // The inner handlers copy ok because they run after Start has returned; only the client pointer
  // is shared.
  const TCase cases[] = {
      {"Firms", 1, [api](auto err, auto ok) { api->Firm().List([ok](TObject*, const QList<TAppFirm>&) { ok(); }, err); }},
      {"Projects/GetProjectLastError", 0,
       [api](auto err, auto ok) {
         api->Project().GetProjectLastError(kAcme, kDemo,
                                            [ok](TObject*, const QList<TQuorvelProjectLastError>&) { ok(); }, err);
       }},
      {"Params/ListofFirmProjectParams", 1,
       [api](auto err, auto ok) {
         api->Param().ListofFirmProjectParams(kAcme, kDemo, kModuleMain, QString(),
                                              [ok](TObject*, const QList<TQuorvelParamItem>&) { ok(); }, err);
       }},
      {"Assets/GetAssets", 0,
       [api](auto err, auto ok) {
         api->Asset().GetAssets(kAcme, kDemo, [ok](TObject*, const QList<TQuorvelProjectAsset>&) { ok(); }, err);
       }},
      {"Projects/ProjectIsTable", 1,
       [api](auto err, auto ok) { api->Template().ProjectIsTable(kAcme, kDemo, [ok](TObject*, bool) { ok(); }, err); }},
  };
  SignIn();
  JsonObject stall;
  stall.AddString(QStringLiteral("action"), QStringLiteral("stall"));
  stall.AddInteger(QStringLiteral("maxMs"), 1500);  // a release may come before the request arrives
  for (const TCase& c : cases) {
    const QString path = QString::fromLatin1(c.Path);
    // An empty method leaves the match to the path alone, and the stall applies to one request.
    ASSERT_TRUE(FCloud->AddFault({QString(), QStringLiteral("/services/") + path, QString()}, stall, 1));
    ClearLog();
    bool done = false;
    // The handlers refer to locals of this round, so the round must not end before done is set.
    c.Start([&](TObject*, const TQuorvelApiError& e) {
              ADD_FAILURE() << c.Path << ": " << e.Message.toStdString();
              done = true;
            },
            [&] { done = true; });
    EXPECT_EQ(AppBusyService().WaitCount(), 0) << c.Path << " (the check)";
    // The operation waits in the queue behind the session check, which is why the count above is
    // still 0.
    EXPECT_EQ(Api().GateQueueCount(), 1);
    // The check has answered and the stalled request is the one in flight.
    ASSERT_TRUE(PumpUntil([&] { return Api().GateQueueCount() == 0 && Api().InFlightCount() == 1; })) << c.Path;
    EXPECT_EQ(AppBusyService().WaitCount(), c.Busy) << c.Path;
    ASSERT_TRUE(FCloud->Release());
    ASSERT_TRUE(PumpUntil([&] { return done; })) << c.Path;
    EXPECT_EQ(AppBusyService().WaitCount(), 0) << c.Path;
    // Leaves no stall behind for the next case.
    FCloud->ClearFaults();
  }
}
