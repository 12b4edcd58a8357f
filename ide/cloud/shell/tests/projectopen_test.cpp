// Opening a project into the IDE engine and saving its units, on a local cloud, with an IDE form
// that records what the shell asks of it: the engine bound, the code record then the form text
// sent, one save at a time, never-stored records inserted, failures cancelling save-all, and the
// engine ended when the IDE is left.
#include "cloudfixture.h"

#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/shell/ideformlink.h"
#include "ide/cloud/shell/mainform.h"
#include "ide/cloud/shell/navigator.h"
#include "ide/model/appcontext.h"
#include "ide/model/document.h"
#include "ide/model/project.h"
#include "ide/model/runhost/quorvelide.h"
#include "ide/model/runhost/scripterservice.h"
#include "platform/kit/kitbutton.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"

using namespace qvidecloud::test;

namespace {

// The IDE form as the shell sees it; every call the shell makes is written down in order.
class TRecordingIDE : public TIDEFormLink {
public:
  using TIDEFormLink::TIDEFormLink;
  void ApplyStrings() override { ++Strings; }
  void ActivatePage() override {}
  void SyncBoundsFrom(TForm*) override {}
  // Clearing Project matters to the fixture as well: Open waits for it to be set, so a non-null
  // value means the form is bound to a running engine.
  void Detach() override
  {
    Calls << QStringLiteral("Detach");
    Project = nullptr;
  }
  // Keeps the engine's objects as borrowed pointers, to be compared with the engine's own. They
  // are valid only until the engine ends.
  void Bind(TIDEProject* AProject, TIDEComponentCatalog*, TIDECommandHost* ACommands, TIDEScripterService* AScripter,
            TIDETheme* ATheme) override
  {
    Calls << QStringLiteral("Bind");
    Project = AProject;
    Commands = ACommands;
    Scripter = AScripter;
    Theme = ATheme;
  }
  void ConfigureVersionControl(const QString& AWorkspace, const QString& ATitle, const QString& ADescription) override
  {
    Calls << QStringLiteral("Vcs");
    Workspace = AWorkspace;
    Title = ATitle;
    Description = ADescription;
  }
  void StartPublishToApi() override { Calls << QStringLiteral("Publish"); }
  void SetPersistBusy(bool ABusy) override { Calls << (ABusy ? QStringLiteral("Busy") : QStringLiteral("Idle")); }
  // The entry is written before OnSaved runs, so whatever a handler starts appears after its
  // "Saved" entry. The order checked in the save-all test rests on this.
  void HandlePersistSuccess(int AIndex) override
  {
    Calls << QStringLiteral("Saved %1").arg(AIndex);
    if (OnSaved)
      OnSaved(AIndex);
  }
  void CancelSaveAll() override { Calls << QStringLiteral("Cancel"); }
  // Answers that no git save took place; the tests only need to see that the question was asked,
  // and when.
  bool TrySaveToGitWorkspace() override
  {
    Calls << QStringLiteral("Git");
    return false;
  }

  QStringList Calls;
  int Strings = 0;
  TIDEProject* Project = nullptr;
  TIDECommandHost* Commands = nullptr;
  TIDEScripterService* Scripter = nullptr;
  TIDETheme* Theme = nullptr;
  QString Workspace, Title, Description;
  // Empty unless a test sets it; it stands in for the work a real form would do after a save, such
  // as starting the next one.
  std::function<void(int)> OnSaved;
};

// Runs the real main form against the local cloud, signed in with a firm and a project chosen.
// Only the IDE form is replaced, so its call log and the cloud's request log together show what a
// save did.
class ProjectOpenTest : public CloudClientTest {
protected:
  void SetUp() override
  {
    CloudClientTest::SetUp();
    // The address is set before the main form is made, so that requests go to the local cloud from
    // the start.
    qputenv("QUORVEL_API_BASE_URL", Cloud().BaseUrl().toUtf8());
    AppToastService().ClearHistory();
    SetIDEFormFactory([this](TComponent* AOwner) {
      FIDE = new TRecordingIDE(AOwner);
      return FIDE;
    });
    FMain = std::make_unique<TFrmMain>(nullptr);
    Application()->SetMainForm(FMain.get());
    FMain->Show();
    SignIn();
    TAppFirm acme;
    acme.GUID = kAcme;
    acme.Name = QStringLiteral("Acme");
    // The firm is chosen before the project, and both are needed: without them a save is refused
    // with a message and sends nothing.
    AppContext().SelectFirm(acme);
    TAppProject demo;
    demo.GUID = kDemo;
    demo.Name = QStringLiteral("Demo");
    demo.Title = QStringLiteral("The demo");
    AppContext().SelectProject(demo);
  }
  void TearDown() override
  {
    FMain.reset();  // its navigator frees the IDE form
    FIDE = nullptr;
    Application()->SetMainForm(nullptr);
    SetIDEFormFactory({});
    qunsetenv("QUORVEL_API_BASE_URL");
    CloudClientTest::TearDown();
  }
  // Loading finishes through the event loop, so the events are pumped until Bind has set Project.
  // On a timeout the message lists the requests that did go out.
  void Open()
  {
    FMain->LoadProjectAndOpenIDE();
    ASSERT_TRUE(PumpUntil([&] { return FIDE && FIDE->Project; })) << Calls().join(", ").toStdString();
  }
  // Looks a unit up by name, so that no test relies on the order of the documents. Gives -1 when
  // there is none, and needs a running engine, since QvIDE is null without one.
  int IndexOf(const QString& AName) const
  {
    TIDEProject* p = FMain->QvIDE()->Project();
    for (int i = 0; i < p->Count(); ++i)
      if (p->GetDocument(i)->Name == AName)
        return i;
    return -1;
  }
  QStringList Calls() const
  {
    QStringList out;
    for (const TSeen& s : Seen())
      if (s.Path.startsWith(QLatin1String("Params/")))  // the client's session checks aside
        out << s.Method + QLatin1Char(' ') + s.Path;
    return out;
  }
  // Takes the same "PUT Params/Unit" form that Calls produces and gives the bodies in the order
  // they were logged.
  QStringList Bodies(const QString& AMethodPath) const
  {
    QStringList out;
    for (const TSeen& s : Seen())
      if (s.Method + QLatin1Char(' ') + s.Path == AMethodPath)
        out << s.Body;
    return out;
  }
  // True at once when no save is running, false when the wait runs out.
  bool WaitIdle() { return PumpUntil([&] { return !FMain->SaveBusy(); }); }

  std::unique_ptr<TFrmMain> FMain;
  TRecordingIDE* FIDE = nullptr;
};

TEST_F(ProjectOpenTest, OpeningStartsTheEngineAndBindsTheForm)
{
  Open();
  TQuorvelIDE* engine = FMain->QvIDE();
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(engine->IsRunning());
  EXPECT_EQ(Application()->MainForm(), FIDE);
  // The list is compared whole, so opening must bind first, then configure version control, and do
  // nothing else to the form: no busy state and no save.
  EXPECT_EQ(FIDE->Calls, (QStringList{"Bind", "Vcs"}));
  EXPECT_EQ(FIDE->Project, engine->Project());
  EXPECT_EQ(FIDE->Commands, engine->Commands());
  EXPECT_EQ(FIDE->Scripter, engine->Scripter());
  EXPECT_EQ(FIDE->Theme, engine->Theme());
  // MAIN and Form1. A form is one document although it is stored as two records, its code and its
  // Form1.dfm text.
  EXPECT_EQ(engine->Project()->Count(), 2);
  ASSERT_GE(IndexOf("Form1"), 0);
  EXPECT_EQ(engine->Project()->GetDocument(IndexOf("Form1"))->Kind, ukForm);
  EXPECT_TRUE(engine->ScripterEnabled());
  EXPECT_EQ(engine->Scripter()->FirmGuid(), kAcme);
  EXPECT_EQ(engine->Scripter()->ProjectGuid(), kDemo);
  EXPECT_EQ(engine->Scripter()->ProjectName(), "Demo");
  EXPECT_EQ(FIDE->Title, "Demo");
  EXPECT_EQ(FIDE->Description, "The demo");
  EXPECT_TRUE(FIDE->Workspace.contains(kDemo, Qt::CaseInsensitive)) << FIDE->Workspace.toStdString();
  EXPECT_TRUE(FIDE->FOnPublishToQuorvel.Assigned());
  // The event goes out from the form to the shell, which answers by calling StartPublishToApi on
  // the form; the "Publish" entry shows the full circle.
  FIDE->FOnPublishToQuorvel.Invoke(FIDE, QStringLiteral("[]"));
  EXPECT_EQ(FIDE->Calls.last(), "Publish");
  EXPECT_TRUE(engine->DoGetGuid()(QString(), QString()).startsWith('{'));

  // Leaving for the project page ends the engine and unbinds the form, which stays.
  FIDE->Calls.clear();
  FMain->Navigator()->GoTo(apProject);
  // The engine is gone from here, so the engine pointer taken above and the objects compared with
  // it must not be used any more.
  EXPECT_EQ(FMain->QvIDE(), nullptr);
  EXPECT_TRUE(FIDE->Calls.contains("Detach"));
  EXPECT_EQ(Application()->MainForm(), FMain.get());
}

TEST_F(ProjectOpenTest, SavingSendsTheCodeRecordThenTheFormText)
{
  Open();
  const int main = IndexOf("MAIN"), form = IndexOf("Form1");
  TIDEProject* p = FMain->QvIDE()->Project();
  // The text is set without a final line break, yet the body expected below ends in "end.\r\n":
  // one is added on the way to the cloud.
  p->GetDocument(main)->ContentCod().SetText(QStringLiteral("begin\r\n  QuorvelLog('x');\r\nend."));

  // Drops the requests made by opening the project, so the lists below hold those of this save
  // alone.
  ClearLog();
  FIDE->Calls.clear();
  // This save goes in through the engine's command host, the next one straight through the main
  // form. Both must lead to the same calls on the IDE form.
  FMain->QvIDE()->Commands()->SaveDocument(main);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Calls(), QStringList{"PUT Params/Unit"});
  const QStringList code = Bodies("PUT Params/Unit");
  ASSERT_EQ(code.size(), 1);
  // The whole body is compared, so the order of the fields is fixed along with their values. In
  // the raw strings \r\n is the JSON escape as sent, not a real line break.
  EXPECT_EQ(code[0], QStringLiteral(R"({"firmGuid":")") + kAcme + QStringLiteral(R"(","projectGuid":")") + kDemo +
                         QStringLiteral(R"(","moduleName":"PROJECT.SCRIPT","paramName":"MAIN","valueStr":"WyxCode",)"
                                        R"("paramGuid":"D1000000-0000-4000-8000-000000000001",)"
                                        R"("valueText":"begin\r\n  QuorvelLog('x');\r\nend.\r\n"})"))
      << code[0].toStdString();
  // "Idle" comes before "Saved": the busy state is lifted before the form hears of the success, so
  // its handler can start another save.
  EXPECT_EQ(FIDE->Calls, (QStringList{"Busy", "Idle", QStringLiteral("Saved %1").arg(main), "Git"}));

  ClearLog();
  FIDE->Calls.clear();
  FMain->SaveUnitToApi(form);
  ASSERT_TRUE(WaitIdle());
  const QStringList both = Bodies("PUT Params/Unit");
  // One save of a form sends two records, and the code must come first. "Busy" and "Idle" still
  // appear once each, around the pair.
  ASSERT_EQ(both.size(), 2);
  EXPECT_TRUE(both[0].contains(R"("paramName":"Form1")")) << both[0].toStdString();
  EXPECT_TRUE(both[0].contains(R"("valueText":"//{$FORM TForm1, Form1.dfm}\r\n)")) << both[0].toStdString();
  EXPECT_TRUE(both[1].contains(R"("paramName":"Form1.dfm","valueStr":"WyxFormDesign")")) << both[1].toStdString();
  EXPECT_TRUE(both[1].contains(R"("paramGuid":"D1000000-0000-4000-8000-000000000003")"));
  EXPECT_TRUE(both[1].contains(R"("valueText":"object Form1: TForm1\r\nend\r\n")")) << both[1].toStdString();
  EXPECT_EQ(FIDE->Calls, (QStringList{"Busy", "Idle", QStringLiteral("Saved %1").arg(form), "Git"}));
}

TEST_F(ProjectOpenTest, ASecondSaveWhileOneIsInFlightSendsNothing)
{
  Open();
  // The first matching PUT is held for up to 1500 ms. Pumping for 400 ms with a condition that is
  // never met just lets the request leave, and ends well inside the hold.
  JsonObject stall;
  stall.AddString(QStringLiteral("action"), QStringLiteral("stall"));
  stall.AddInteger(QStringLiteral("maxMs"), 1500);
  ASSERT_TRUE(Cloud().AddFault({QStringLiteral("PUT"), QStringLiteral("/services/Params/Unit"), QString()}, stall, 1));
  ClearLog();
  FMain->SaveUnitToApi(IndexOf("MAIN"));
  PumpUntil([] { return false; }, 400);  // the PUT is on its way and held
  ASSERT_TRUE(FMain->SaveBusy());
  // Both calls are dropped, not queued: after the first save ends, the log still holds a single
  // PUT and the form was told "Busy" once.
  FMain->SaveUnitToApi(IndexOf("MAIN"));
  FMain->SaveUnitToApi(IndexOf("Form1"));
  EXPECT_EQ(FIDE->Calls.count("Busy"), 1);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Calls(), QStringList{"PUT Params/Unit"});
}

TEST_F(ProjectOpenTest, ANeverStoredUnitIsInsertedAndKeepsItsNewGuid)
{
  Open();
  int index = -1;
  ASSERT_TRUE(FMain->QvIDE()->Commands()->NewUnit(QStringLiteral("Helper"), ukCode, index));
  TIDEDocument* doc = FMain->QvIDE()->Project()->GetDocument(index);
  // An empty GuidCod is what marks a unit as never stored and turns the save into a POST. Once it
  // is filled, the same call sends a PUT.
  doc->GuidCod.clear();
  ClearLog();
  FMain->SaveUnitToApi(index);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Calls(), QStringList{"POST Params/Unit"});
  // An added code unit goes under PROJECT.SCRIPT.UNIT, whereas MAIN is stored under
  // PROJECT.SCRIPT.
  EXPECT_TRUE(Bodies("POST Params/Unit").value(0).contains(R"("moduleName":"PROJECT.SCRIPT.UNIT","paramName":"Helper")"));
  EXPECT_FALSE(doc->GuidCod.trimmed().isEmpty());
  EXPECT_TRUE(FIDE->Calls.contains(QStringLiteral("Saved %1").arg(index)));

  // The next save updates the stored record.
  ClearLog();
  FMain->SaveUnitToApi(index);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Calls(), QStringList{"PUT Params/Unit"});
}

TEST_F(ProjectOpenTest, AFailedSaveCancelsSaveAllAndShowsTheError)
{
  Open();
  // The failure is given for one request only, the PUT of the save below.
  Reply(QStringLiteral("PUT"), QStringLiteral("Params/Unit"), 500, R"({"status":false,"message":"boom","data":[]})", 1);
  FIDE->Calls.clear();
  AppToastService().ClearHistory();
  FMain->SaveUnitToApi(IndexOf("MAIN"));
  ASSERT_TRUE(WaitIdle());
  // "Idle" must come on failure too, or the form would stay busy. "Cancel" then takes the place of
  // "Saved" and "Git".
  EXPECT_EQ(FIDE->Calls, (QStringList{"Busy", "Idle", "Cancel"}));
  ASSERT_FALSE(AppToastService().History().isEmpty());
  EXPECT_EQ(AppToastService().History().last().Kind, atkError);
}

TEST_F(ProjectOpenTest, WithoutAProjectNothingIsSentAndTheUnitStaysDirty)
{
  Open();
  TIDEDocument* doc = FMain->QvIDE()->Project()->GetDocument(IndexOf("MAIN"));
  // The unit is made dirty first, so the check at the end shows that a refused save does not mark
  // it as saved.
  doc->MarkDirty();
  AppContext().ClearProject();
  ClearLog();
  FIDE->Calls.clear();
  AppToastService().ClearHistory();
  FMain->SaveUnitToApi(IndexOf("MAIN"));
  EXPECT_TRUE(Calls().empty());
  // The refusal comes before any request, so there is no "Busy" and nothing to wait for. "Idle"
  // and "Cancel" are still sent, which ends a save-all that was counting on this unit.
  EXPECT_EQ(FIDE->Calls, (QStringList{"Idle", "Cancel"}));
  EXPECT_TRUE(doc->IsDirty());
  ASSERT_EQ(AppToastService().History().size(), 1);
  EXPECT_EQ(AppToastService().History()[0].Text, "Select a firm and project first.");
}

TEST_F(ProjectOpenTest, SaveAllChainsTheNextSaveFromTheSuccessHandler)
{
  Open();
  const int main = IndexOf("MAIN"), form = IndexOf("Form1");
  // Only the success of MAIN starts another save; the one for Form1 does nothing, which ends the
  // chain.
  FIDE->OnSaved = [&](int AIndex) {
    if (AIndex == main)
      FMain->QvIDE()->Commands()->SaveDocument(form);  // as save-all does, from inside the handler
  };
  ClearLog();
  FIDE->Calls.clear();
  FMain->SaveUnitToApi(main);
  ASSERT_TRUE(PumpUntil([&] { return FIDE->Calls.contains(QStringLiteral("Saved %1").arg(form)); }));
  EXPECT_EQ(Calls().size(), 3);  // MAIN, then Form1 and Form1.dfm
  // The second "Busy" stands before the first "Git" because the handler runs inside the first
  // save: it starts the save of Form1 and returns, and only then does the first save go on to its
  // git step.
  EXPECT_EQ(FIDE->Calls.mid(0, 5), (QStringList{"Busy", "Idle", QStringLiteral("Saved %1").arg(main), "Busy", "Git"}));
}

TEST_F(ProjectOpenTest, TheFormsLanguageSwitchRetextsTheShell)
{
  Open();
  const int before = FIDE->Strings;
  AppContext().SetLanguage(QStringLiteral("tr"));
  FIDE->FOnLanguageChanged.Invoke(FIDE);
  EXPECT_GT(FIDE->Strings, before);
  EXPECT_EQ(FMain->LblCrumbFirms->Text(), "Firmalar");
  // The button names the language it would switch to, so it reads "EN" while Turkish is on.
  EXPECT_EQ(FMain->BtnLanguage->Text(), "EN");
  AppContext().SetLanguage(QStringLiteral("en"));
  FIDE->FOnLanguageChanged.Invoke(FIDE);
  EXPECT_EQ(FMain->LblCrumbFirms->Text(), "Firms");
}

}  // namespace
