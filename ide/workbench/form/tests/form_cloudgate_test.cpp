// The cloud-table gate of the IDE form against a local cloud: the SQL panel is offered only for a
// project with tables, and an answer for an earlier binding changes nothing.
#include "formfixture.h"

#include "cloud/testing/localcloud.h"
#include "ide/cloud/apiauth.h"
#include "ide/cloud/busyservice.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/model/apiconfig.h"
#include "ide/model/appcontext.h"
#include "ide/workbench/panels/frameunits.h"
#include "platform/json/json.h"
#include "platform/net/httpclient.h"
#include "platform/os/mainqueue.h"

namespace {

// Runs the form against a local cloud server that the suite starts once and resets before each
// test. SetUp signs in through the API client and then clears the recorded requests and toasts, so
// a test sees just what it caused itself. A test selects a project, arranges any server fault, and
// binds, because binding is what sends the table check. Settle then waits for the answer before
// the gate is examined.
const QString kFirm = QStringLiteral("F1000000-0000-4000-8000-00000000000A");
const QString kDemo = QStringLiteral("E1000000-0000-4000-8000-0000000000A1");   // has tables
const QString kPlain = QStringLiteral("E1000000-0000-4000-8000-0000000000A2");  // has none
const QString kIsTablePath = QStringLiteral("/services/Projects/ProjectIsTable");

class CloudGate : public FormFixture {
protected:
  // A failed start leaves FCloud set but not running, which is why SetUp tests IsRunning as well
  // as the pointer.
  static void SetUpTestSuite()
  {
    if (FCloud) return;
    FCloud = std::make_unique<qvcloud::TLocalCloud>();
    if (!FCloud->Start(QStringLiteral(QV_TEST_DATA_DIR "/core_seed.json")))
      FAIL() << FCloud->Error().toStdString() << FCloud->Output().toStdString();
  }
  static void TearDownTestSuite()
  {
    // The client is shut down and its requests get up to five seconds to end before the server
    // they talk to is destroyed.
    ShutdownQuorvelApiClient();
    THttpClient::WaitForAsyncIdle(5000);
    FCloud.reset();
  }

  void SetUp() override
  {
    FormFixture::SetUp();
    ASSERT_TRUE(FCloud && FCloud->IsRunning());
    ASSERT_TRUE(FCloud->Reset());
    ResetSettingsForTesting();
    ResetAppContextForTesting();
    ShutdownQuorvelApiClient();
    QuorvelApiClient().SetBaseUrl(FCloud->BaseUrl());
    bool finished = false;
    // Login answers asynchronously. Both callbacks set the flag, so a refused login ends the wait
    // too, and the token check below tells the two apart.
    QuorvelApiClient().Auth().Login(
        QStringLiteral("dev@example.com"), QStringLiteral("Secret123"),
        [&](TObject*, const TQuorvelLoginResult&) { finished = true; },
        [&](TObject*, const TQuorvelApiError&) { finished = true; }, false);
    ASSERT_TRUE(Pump([&] { return finished; }));
    ASSERT_FALSE(QuorvelApiClient().BearerToken().isEmpty());
    AppToastService().ClearHistory();
    FCloud->ClearRequests();
  }

  void TearDown() override
  {
    // The form lets go of the engine and is destroyed before it, since it holds pointers to the
    // engine's objects. The client follows, and then the queue runs whatever the last requests
    // left for the main thread.
    if (FForm) FForm->Detach();
    FForm.reset();
    FEngine.reset();
    ShutdownQuorvelApiClient();
    MainQueue::PumpUntil([] { return THttpClient::AsyncInFlight() == 0; }, 5000, 10);
    MainQueue::CheckSynchronize();
    while (AppBusyService().WaitCount() > 0) AppBusyService().EndWait();
    FCloud->ClearFaults();
    AppToastService().ClearHistory();
    FormFixture::TearDown();
  }

  // Runs the main-thread queue while it waits, so request callbacks can arrive. Returns false on a
  // timeout.
  static bool Pump(const std::function<bool()>& ADone, int ATimeoutMs = 15000)
  {
    return MainQueue::PumpUntil(ADone, ATimeoutMs, 10);
  }
  // Drops Pump's result, so a request that never ends shows up just in the expectations that
  // follow.
  static void Settle()
  {
    Pump([] { return QuorvelApiClient().InFlightCount() == 0; });
  }

  void Select(const QString& AProject, const QString& AType = QString())
  {
    TAppFirm firm;
    firm.GUID = kFirm;
    firm.Name = QStringLiteral("Acme");
    AppContext().SelectFirm(firm);
    TAppProject project;
    project.GUID = AProject;
    project.FirmGUID = kFirm;
    project.Name = QStringLiteral("Demo");
    project.ProjectType = AType;
    AppContext().SelectProject(project);
  }

  // Swaps the engine but keeps the same form object, so an answer to the earlier binding can still
  // reach a live form.
  void Rebind()
  {
    FForm->Detach();
    FEngine.reset();
    BindDemo();
  }

  // A request log that cannot be read counts as 0, so an expected 0 proves less than an expected
  // 1.
  int IsTableRequests() const
  {
    int n = 0;
    auto json = FCloud->Requests();
    const JsonArray* items = json ? json->GetArray(QStringLiteral("requests")) : nullptr;
    for (qsizetype i = 0; items && i < items->Count(); ++i)
      if (items->At(i)->AsObject()->GetString(QStringLiteral("path")) == kIsTablePath) ++n;
    return n;
  }

  // The assertion returns from this helper alone: if the fault is refused, the test is marked
  // failed but runs on without the delay.
  void DelayIsTable(int AMs) const
  {
    JsonObject action;
    action.AddString(QStringLiteral("action"), QStringLiteral("delay"));
    action.AddInteger(QStringLiteral("ms"), AMs);
    ASSERT_TRUE(FCloud->AddFault({QStringLiteral("POST"), kIsTablePath, QString()}, action, 1));
  }

  static std::unique_ptr<qvcloud::TLocalCloud> FCloud;
};

std::unique_ptr<qvcloud::TLocalCloud> CloudGate::FCloud;

}  // namespace

TEST_F(CloudGate, AProjectWithTablesOffersTheSqlPanel)
{
  Select(kDemo);
  BindDemo();
  TFrmIDE* f = Form();
  EXPECT_FALSE(f->CloudTablesAvailable());  // closed until the answer
  Settle();
  EXPECT_EQ(IsTableRequests(), 1);
  ASSERT_TRUE(f->CloudTablesAvailable());
  EXPECT_TRUE(f->RightRail()->Available());

  // Opening the SQL panel from the debug view hides the session and the units go back left.
  Engine()->Project()->SetActiveIndex(1);
  // Changing the active index alters just the project; this call makes the form follow it.
  f->UpdateDesignAvailability();
  f->SetPanelVisible(dpDebug, true);
  ASSERT_TRUE(f->DebugSessionShown());
  f->SetPanelVisible(dpUnits, true);
  f->SetPanelVisible(dpCloudQuery, true);
  EXPECT_TRUE(f->CloudQueryShown());
  EXPECT_FALSE(f->Dock()->GetPanel(dpDebugSession).Visible);
  EXPECT_FALSE(f->UnitsOnRight());
  EXPECT_EQ(f->PanelRegion(dpUnits), drLeft);
  EXPECT_TRUE(f->RightRail()->CloudOpen());
  // And opening the debug view hides the SQL panel again.
  f->ActivityChange(nullptr, avDebug);
  EXPECT_FALSE(f->CloudQueryShown());
  EXPECT_FALSE(f->Dock()->GetPanel(dpCloudQuery).Visible);
  EXPECT_TRUE(f->DebugSessionShown());
  // The rail button toggles: the first click opens the panel and the second closes it.
  f->RightRailCloudClick(nullptr);
  EXPECT_TRUE(f->CloudQueryShown());
  f->RightRailCloudClick(nullptr);
  EXPECT_FALSE(f->CloudQueryShown());
}

TEST_F(CloudGate, NoTablesOrAJavaScriptProjectKeepTheGateClosed)
{
  Select(kPlain);
  BindDemo();
  Settle();
  EXPECT_EQ(IsTableRequests(), 1);
  EXPECT_FALSE(Form()->CloudTablesAvailable());
  EXPECT_FALSE(Form()->RightRail()->Available());

  // Forgets the first binding's request, so the 0 below speaks for the second binding alone. That
  // one uses the project that has tables, which leaves the project type as the sole reason for a
  // closed gate.
  FCloud->ClearRequests();
  Select(kDemo, QStringLiteral("javascript"));
  Rebind();
  Settle();
  EXPECT_EQ(IsTableRequests(), 0);
  EXPECT_FALSE(Form()->CloudTablesAvailable());
  Form()->SetPanelVisible(dpCloudQuery, true);
  EXPECT_FALSE(Form()->CloudQueryShown());
}

TEST_F(CloudGate, AnAnswerAfterDetachChangesNothingAndShowsNoToast)
{
  Select(kDemo);
  DelayIsTable(400);
  BindDemo();
  // The 400 ms delay keeps the answer out until after this call. The count of 1 below shows that
  // the request really was sent and not just skipped.
  Form()->Detach();
  Settle();
  EXPECT_EQ(IsTableRequests(), 1);
  EXPECT_FALSE(Form()->CloudTablesAvailable());
  EXPECT_TRUE(AppToastService().History().isEmpty());
}

TEST_F(CloudGate, AnAnswerForTheEarlierBindingIsIgnored)
{
  Select(kDemo);
  DelayIsTable(400);
  BindDemo();
  // The next project is bound before the first answer: it sends no request of its own.
  Select(kDemo, QStringLiteral("JavaScript"));
  Rebind();
  Settle();
  // The one request belongs to the first binding, and its project has tables. If the form took
  // that late answer for the current binding, the gate would open.
  EXPECT_EQ(IsTableRequests(), 1);
  EXPECT_TRUE(Form()->IsBoundAlive());
  EXPECT_FALSE(Form()->CloudTablesAvailable());
}

TEST_F(CloudGate, AFailedCheckClosesTheGateWithAnErrorToast)
{
  Select(kDemo);
  JsonObject action;
  action.AddString(QStringLiteral("action"), QStringLiteral("reply"));
  action.AddInteger(QStringLiteral("status"), 500);
  action.AddString(QStringLiteral("body"), QStringLiteral("{\"message\":\"boom\"}"));
  // The fault makes the server answer the check with status 500. The form must treat that as no
  // tables, but unlike a plain "no" it has to tell the user.
  ASSERT_TRUE(FCloud->AddFault({QStringLiteral("POST"), kIsTablePath, QString()}, action, 1));
  BindDemo();
  Settle();
  EXPECT_FALSE(Form()->CloudTablesAvailable());
  ASSERT_FALSE(AppToastService().History().isEmpty());
}
