// Unit commands, saving and publishing of the IDE form: the rows and names on their own, then a
// form bound to the units of a real local cloud (quorvel-cloud on 127.0.0.1), with the shell's
// unit save played by a small stand-in that speaks the same persist calls.

#include "cloud/testing/localcloud.h"
#include "ide/cloud/apiauth.h"
#include "ide/cloud/apiparam.h"
#include "ide/cloud/busyservice.h"
#include "ide/cloud/feedback/confirmmodal.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/model/apiconfig.h"
#include "ide/model/appcontext.h"
#include "ide/model/apppaths.h"
#include "ide/model/commands.h"
#include "ide/model/directives.h"
#include "ide/model/formaccess.h"
#include "ide/model/project.h"
#include "ide/editor/frameeditor.h"
#include "ide/model/runhost/quorvelide.h"
#include "ide/workbench/form/frmide.h"
#include "ide/workbench/form/units_rows.h"
#include "ide/workbench/kit/alertmodal.h"
#include "ide/workbench/kit/dlgnewunit.h"
#include "ide/workbench/kit/idedialogs.h"
#include "ide/workbench/panels/frametoolbar.h"
#include "ide/workbench/panels/frameunits.h"
#include "ide/workbench/panels/frameunittabs.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kittabs.h"
#include "platform/json/json.h"
#include "platform/net/httpclient.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/edits.h"
#include "platform/ui/stdctrls.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

// Readable QStrings in failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The ids have to match the rows in units_seed.json. Several tests follow the result of Row for
// these ids without a null check, so an id changed on one side only would crash the test rather
// than fail an expectation.
const QString kFirm = QStringLiteral("F1000000-0000-4000-8000-00000000000A");
const QString kProject = QStringLiteral("E1000000-0000-4000-8000-0000000000A1");
const QString kMainGuid = QStringLiteral("D1000000-0000-4000-8000-000000000001");
const QString kForm1Guid = QStringLiteral("D1000000-0000-4000-8000-000000000002");
const QString kForm1DfmGuid = QStringLiteral("D1000000-0000-4000-8000-000000000003");

// ---------------------------------------------------------------- rows and names on their own

TIDEDocument* AddDoc(TIDEProject& AProject, const QString& AName, TIDEUnitKind AKind, const QString& AModule,
                     const QString& AGuidCod = QString(), const QString& AGuidDes = QString())
{
  // AddDoc fills a document by hand, without any command of the form. With the ids left out, the
  // unit counts as never stored, which is what the local-only tests need.
  TIDEDocument* doc = AProject.AddDocument();
  doc->Name = AName;
  doc->Kind = AKind;
  doc->ModName = AModule;
  doc->GuidCod = AGuidCod;
  doc->GuidDes = AGuidDes;
  // Only open documents are named in the unsaved-changes text, so a helper document left closed
  // would drop out of the names the tests expect.
  doc->IsOpen = true;
  // The text ends without a line break on purpose. The upload adds one, as the form-text check
  // further down shows.
  doc->ContentCod().SetText(QStringLiteral("begin\r\nend."));
  if (AKind == ukForm)
    doc->ContentDes().SetText(QStringLiteral("object ") + AName + QStringLiteral(": TForm1\r\nend"));
  return doc;
}

TEST(UnitRows, CodeAndFormTextRowsTakeTheDefaultsOfTheirUse)
{
  TIDEProject project;
  TIDEDocument* main = AddDoc(project, QStringLiteral("MAIN"), ukCode, QString(), QStringLiteral("G1"));
  // The name, the module and, below, the value string carry outer spaces, so the checks can tell
  // which fields are trimmed and for which use.
  TIDEDocument* form = AddDoc(project, QStringLiteral(" Form1 "), ukForm, QStringLiteral(" PROJECT.SCRIPT.UNIT "),
                              QStringLiteral("G2"), QStringLiteral("G3"));
  form->ValStr = QStringLiteral(" WyxFormCode ");
  TIDEDocument* cls = AddDoc(project, QStringLiteral("Shape"), ukClass, kUnitModule, QStringLiteral("G4"));

  // Writing: a blank module is a unit's; publishing a blank-module MAIN puts it in the main module.
  EXPECT_EQ(UnitCodeRow(main, TUnitRowUse::Write).Module, kUnitModule);
  // The same blank module gives two answers. Write falls back to kUnitModule, while Publish sends
  // a unit called MAIN to kMainModule.
  EXPECT_EQ(UnitCodeRow(main, TUnitRowUse::Publish).Module, kMainModule);
  EXPECT_EQ(UnitCodeRow(main, TUnitRowUse::Write).ValueStr, QStringLiteral("WyxObject"));
  EXPECT_EQ(UnitCodeRow(cls, TUnitRowUse::Write).ValueStr, QStringLiteral("WyxClass"));

  const TUnitRow code = UnitCodeRow(form, TUnitRowUse::Write);
  EXPECT_EQ(code.Module, kUnitModule);
  // Writing keeps the name exactly as the document has it, spaces included, while the module and
  // the value string are trimmed. The row for Delete trims the name as well.
  EXPECT_EQ(code.Name, QStringLiteral(" Form1 "));
  EXPECT_EQ(code.ValueStr, QStringLiteral("WyxFormCode"));
  EXPECT_EQ(code.Guid, QStringLiteral("G2"));
  EXPECT_EQ(code.Text, CodeForUpload(form));
  EXPECT_EQ(UnitCodeRow(form, TUnitRowUse::Delete).Name, QStringLiteral("Form1"));
  const TUnitRow des = UnitFormTextRow(form, TUnitRowUse::Publish);
  EXPECT_EQ(des.Name, QStringLiteral("Form1.dfm"));
  EXPECT_EQ(des.ValueStr, QStringLiteral("WyxFormDesign"));
  EXPECT_EQ(des.Guid, QStringLiteral("G3"));
  // The form text is sent as it stands apart from the closing line break. "object " plus " Form1 "
  // plus ": TForm1" gives the two spaces before the name and the one after it, and "end" becomes
  // "end\r\n".
  EXPECT_EQ(des.Text, QStringLiteral("object  Form1 : TForm1\r\nend\r\n"));

  // A nameless main-module unit publishes as MAIN.
  TIDEDocument* nameless = AddDoc(project, QString(), ukCode, kMainModule, QStringLiteral("G5"));
  EXPECT_EQ(UnitCodeRow(nameless, TUnitRowUse::Publish).Name, QStringLiteral("MAIN"));
  // Only publishing supplies the name MAIN. A plain write leaves the name empty.
  EXPECT_EQ(UnitCodeRow(nameless, TUnitRowUse::Write).Name, QString());

  EXPECT_TRUE(UnitHasFormTextRow(form));
  // An id made only of spaces counts as no id. The form then has no stored form-text row, although
  // its kind and its text are unchanged.
  form->GuidDes = QStringLiteral("  ");
  EXPECT_FALSE(UnitHasFormTextRow(form));
  EXPECT_FALSE(UnitHasFormTextRow(main));
  main->GuidCod = QStringLiteral(" ");
  EXPECT_FALSE(UnitHasCodeRow(main));
}

TEST(UnitRows, NamesAUnitMayTake)
{
  // A name starts with a letter or an underscore and goes on without spaces or dots. The word main
  // is refused in any casing, but only as the whole name, so "Mainly" passes.
  struct {
    const char* Name;
    bool Ok;
  } cases[] = {{"Unit2", true}, {"_x1", true}, {"a b", false}, {"main", false}, {"Main", false}, {"MAIN", false},
               {"", false},     {"1abc", false}, {"Form.1", false}, {"Mainly", true}};
  for (const auto& c : cases)
    EXPECT_EQ(IsAcceptableUnitName(QString::fromUtf8(c.Name)), c.Ok) << c.Name;
}

TEST(UnitRows, DirtyNamesListFourThenAnEllipsis)
{
  TIDEProject project;
  EXPECT_EQ(DirtyUnitNamesOf(&project), QString());
  const char* names[] = {"MAIN", "U1", "U2", "U3", "U4", "U5"};
  for (const char* n : names)
    AddDoc(project, QString::fromUtf8(n), ukCode, kUnitModule)->MarkDirty();
  // Index 1 is U1, still dirty but closed. Five names are left, MAIN, U2, U3, U4 and U5, so four
  // are listed and the ellipsis stands for U5.
  project.GetDocument(1)->IsOpen = false;  // closed documents are not named
  EXPECT_EQ(DirtyUnitNamesOf(&project), QStringLiteral("MAIN, U2, U3, U4, \u2026"));
  // With U5 clean exactly four names remain, and the ellipsis has to go. This is the edge between
  // a full list and a cut one.
  project.GetDocument(5)->ClearDirty();
  EXPECT_EQ(DirtyUnitNamesOf(&project), QStringLiteral("MAIN, U2, U3, U4"));
  project.GetDocument(0)->ClearDirty();
  EXPECT_EQ(DirtyUnitNamesOf(&project), QStringLiteral("U2, U3, U4"));
  // The part before the bar is taken and the name replaces %s. The name is not searched again for
  // %s, so "A%sB" comes through whole. A blank name, in the next check, selects the second text.
  EXPECT_EQ(NamedUnitText(QStringLiteral("Unit \"%s\" saved.|x"), QStringLiteral("Unit saved.|y"), QStringLiteral("A%sB")),
            QStringLiteral("Unit \"A%sB\" saved."));
  EXPECT_EQ(NamedUnitText(QStringLiteral("Unit \"%s\" saved.|x"), QStringLiteral("Unit saved.|y"), QStringLiteral(" ")),
            QStringLiteral("Unit saved."));
}

// ---------------------------------------------------------------- the bound form on a local cloud

struct TSeen {
  QString Method;
  QString Path;
  // The parsed body is owned here, which makes TSeen movable but not copyable. Code that collects
  // these entries has to move them.
  std::unique_ptr<JsonObject> Body;
  QString Str(const char* AName) const { return Body ? Body->GetString(QString::fromUtf8(AName)) : QString(); }
};

// Answers the new-unit and rename dialogs from a queue of answers.
class TScriptedDialogs : public TIDEDialogAnswerer {
public:
  // Taken from the front; none left: the dialog is cancelled.
  std::vector<TIDENewUnitAnswer> NewUnits;
  std::vector<QString> Renames;
  // Counts each new-unit or rename question, cancelled ones included. A command refused before its
  // dialog leaves the count as it was, and the tests use that to prove no dialog came up.
  int Asked = 0;
  std::optional<TIDENewUnitAnswer> AskNewUnit(TComponent*, TIDETheme*) override
  {
    ++Asked;
    if (NewUnits.empty())
      return std::nullopt;
    // The answer is copied before the erase, because erasing the front element ends the life of
    // the object a reference would point to.
    TIDENewUnitAnswer a = NewUnits.front();
    NewUnits.erase(NewUnits.begin());
    return a;
  }
  std::optional<QString> AskRenameUnit(TComponent*, TIDETheme*, const QString&) override
  {
    ++Asked;
    // An empty queue stands for the user pressing Cancel, so a test that asks for more dialogs
    // than it queued gets cancelled commands and not a hang.
    if (Renames.empty())
      return std::nullopt;
    QString a = Renames.front();
    Renames.erase(Renames.begin());
    return a;
  }
  void ShowOptions(TComponent*, TIDEOptionsRequest&) override {}
  std::optional<TIDEFindInFilesAnswer> AskFindInFiles(TComponent*, TIDETheme*, const QString&) override
  {
    return std::nullopt;
  }
  std::optional<int> AskUnit(TComponent*, TIDETheme*, TIDEProject*, int) override { return std::nullopt; }
};

// Each test runs a real form and engine against one local cloud shared by the suite. SetUp resets
// the cloud, signs in, loads the project from the cloud's rows and binds the form. A save leaves
// the form through the engine's OnSave into ShellSave, whose replies come back on the main queue,
// so a test has to pump before it looks at a result. Seen and Toasts then tell what was sent and
// what the user was told.
class FormUnitsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    // The service is started once and kept for the suite. Tests are kept apart by the Reset in
    // SetUp and not by a new process.
    if (FCloud)
      return;
    FCloud = std::make_unique<qvcloud::TLocalCloud>();
    if (!FCloud->Start(QStringLiteral(QV_TEST_DATA_DIR "/units_seed.json")))
      FAIL() << FCloud->Error().toStdString() << FCloud->Output().toStdString();
  }
  static void TearDownTestSuite()
  {
    // The client goes first and its background requests get up to five seconds to end, so that
    // none is still talking to the service when FCloud is destroyed.
    ShutdownQuorvelApiClient();
    THttpClient::WaitForAsyncIdle(5000);
    FCloud.reset();
  }

  void SetUp() override
  {
    // A fatal failure here makes the test framework skip the test body but still run TearDown.
    // That is why TearDown checks FForm before it uses it.
    ASSERT_TRUE(FCloud && FCloud->IsRunning());
    ASSERT_TRUE(FCloud->Reset());
    qputenv("TZ", "UTC");
    // Both directories belong to this fixture object and are temporary. They are set before the
    // settings and the context are reset and before the client and the form are built, so one
    // test's files do not reach the next.
    qputenv("QUORVEL_DATA_DIR", FData.path().toLocal8Bit());
    qputenv("QUORVEL_CONFIG_DIR", FConfig.path().toLocal8Bit());
    ResetSettingsForTesting();
    ResetAppContextForTesting();
    ShutdownQuorvelApiClient();
    // The address has to be set before SignIn, since the login already goes to the local service.
    QuorvelApiClient().SetBaseUrl(FCloud->BaseUrl());
    SignIn();
    TAppFirm firm;
    firm.GUID = kFirm;
    firm.Name = QStringLiteral("Acme");
    AppContext().SelectFirm(firm);
    TAppProject project;
    project.GUID = kProject;
    project.FirmGUID = kFirm;
    project.Name = QStringLiteral("Demo");
    AppContext().SelectProject(project);
    // The answerer is global to the process. The former one is kept so that TearDown can put it
    // back before FDialogs is destroyed.
    FPrevious = IDEDialogs::SetAnswerer(&FDialogs);

    FEngine = std::make_unique<TQuorvelIDE>();
    // The project is built from the rows the cloud really holds, so the documents carry the same
    // ids as those rows and later updates and deletes find them.
    FEngine->IDE(LoadProjectJson());
    FEngine->SetOnSave([this](int AIndex) { ShellSave(AIndex); });
    FForm = std::make_unique<TFrmIDE>(nullptr);
    // Make takes a plain function and a data pointer, so the fixture travels as AData and is cast
    // back to raise FBackCalls.
    FForm->FOnBack = TNotifyEvent::Make(this, [](void* AData, TObject*) { ++static_cast<FormUnitsTest*>(AData)->FBackCalls; });
    FForm->Bind(FEngine->Project(), FEngine->Catalog(), FEngine->Commands(), FEngine->Scripter(), FEngine->Theme());
    ASSERT_TRUE(FForm->IsBoundAlive());
    // Signing in and loading may leave toasts and requests behind. Clearing both last lets each
    // test count from zero.
    AppToastService().ClearHistory();
    FCloud->ClearRequests();
  }

  void TearDown() override
  {
    // The form is bound to the engine's project, catalog, commands, scripter and theme. It is
    // detached and destroyed before the engine, so it never holds pointers to freed objects.
    if (FForm)
      FForm->Detach();
    FForm.reset();
    FEngine.reset();
    IDEDialogs::SetAnswerer(FPrevious);
    // The order matters: stop the client, wait for its running requests, then run what they queued
    // for the main thread. Skipping the last step would leave callbacks for the next test to run.
    ShutdownQuorvelApiClient();
    MainQueue::PumpUntil([] { return THttpClient::AsyncInFlight() == 0; }, 5000, 10);
    MainQueue::CheckSynchronize();
    // A request cut off by the shutdown may not have ended its wait. The counter is shared by the
    // process, so it is brought down to zero here.
    while (AppBusyService().WaitCount() > 0)
      AppBusyService().EndWait();
    // A test can end with faults it never used up. Left in place, they would hit the first
    // matching requests of another test.
    FCloud->ClearFaults();
    AppToastService().ClearHistory();
  }

  static bool PumpUntil(const std::function<bool()>& ADone, int ATimeoutMs = 30000)
  {
    // Waiting by pumping is essential, because the replies are handed over on this same thread. A
    // plain sleep would block the very callbacks the condition waits for.
    return MainQueue::PumpUntil(ADone, ATimeoutMs, 10);
  }
  // Waits until the client has no request on its way. Tests call it before checking that nothing
  // was sent, so that a request started by mistake has time to reach the service's record.
  void Settle() { PumpUntil([] { return QuorvelApiClient().InFlightCount() == 0; }); }

  void SignIn()
  {
    // Success and failure both set the flag, so the wait ends either way. Whether the login worked
    // is told by the bearer token checked afterwards.
    bool finished = false;
    QuorvelApiClient().Auth().Login(
        QStringLiteral("dev@example.com"), QStringLiteral("Secret123"),
        [&](TObject*, const TQuorvelLoginResult&) { finished = true; }, [&](TObject*, const TQuorvelApiError&) { finished = true; },
        false);
    ASSERT_TRUE(PumpUntil([&] { return finished; }));
    ASSERT_FALSE(QuorvelApiClient().BearerToken().isEmpty());
  }

  // The project's rows as the shell reads them.
  QList<TQuorvelParamItem> CloudRows()
  {
    // A failed request also ends the wait and leaves this list empty. The caller sees missing
    // rows, not a timeout.
    QList<TQuorvelParamItem> rows;
    bool done = false;
    QuorvelApiClient().Param().ListProjectScripts(
        kFirm, kProject,
        [&](TObject*, const QList<TQuorvelParamItem>& AItems) {
          rows = AItems;
          done = true;
        },
        [&](TObject*, const TQuorvelApiError&) { done = true; });
    EXPECT_TRUE(PumpUntil([&] { return done; }));
    return rows;
  }
  QString LoadProjectJson() { return TQuorvelApiParam::ParamsToJsonArray(CloudRows()); }
  // Rows marked deleted count as absent and the id is compared without regard to case. The pointer
  // refers into ARows and lives no longer than that list. Using it on a temporary list within one
  // expression is fine, because the temporary lasts until the expression ends.
  const TQuorvelParamItem* Row(const QList<TQuorvelParamItem>& ARows, const QString& AGuid)
  {
    for (const auto& r : ARows)
      if (r.RecDeleted != 1 && r.ParamGuid.compare(AGuid, Qt::CaseInsensitive) == 0)
        return &r;
    return nullptr;
  }

  // The unit requests since the last ClearRequests.
  std::vector<TSeen> Seen() const
  {
    std::vector<TSeen> out;
    auto json = FCloud->Requests();
    // No reply, or a reply without the array, gives a null pointer here. The loop condition tests
    // it first, so the result is simply an empty list.
    const JsonArray* items = json ? json->GetArray(QStringLiteral("requests")) : nullptr;
    for (qsizetype i = 0; items && i < items->Count(); ++i) {
      const JsonObject* o = items->At(i)->AsObject();
      const QString path = o->GetString(QStringLiteral("path"));
      if (!path.startsWith(QLatin1String("/services/Params/Unit")))
        continue;
      TSeen s;
      s.Method = o->GetString(QStringLiteral("method"));
      // Ten characters is the length of "/services/", so "/services/Params/Unit" is kept as
      // "Params/Unit".
      s.Path = path.mid(10);
      s.Body = ParseJsonObject(o->GetString(QStringLiteral("body")));
      out.push_back(std::move(s));
    }
    return out;
  }
  void Fault(const QString& AMethod, const JsonObject& AAction, int ATimes) const
  {
    // A fault is used up after ATimes matching requests. The method is part of the match, so a
    // fault for PUT leaves the DELETE of the same test alone.
    ASSERT_TRUE(FCloud->AddFault({AMethod, QStringLiteral("/services/Params/Unit"), QString()}, AAction, ATimes));
  }
  // The next write of that method passes, the one after answers 500.
  void FailSecond(const QString& AMethod) const
  {
    // A delay of 0 ms changes nothing for the request, but it uses up the first match. The failure
    // added after it therefore meets the second write. A further FailNext for the same method then
    // hits the third.
    JsonObject pass;
    pass.AddString(QStringLiteral("action"), QStringLiteral("delay"));
    pass.AddInteger(QStringLiteral("ms"), 0);
    Fault(AMethod, pass, 1);
    FailNext(AMethod);
  }
  void FailNext(const QString& AMethod, int ATimes = 1) const
  {
    JsonObject fail;
    fail.AddString(QStringLiteral("action"), QStringLiteral("reply"));
    fail.AddInteger(QStringLiteral("status"), 500);
    fail.AddString(QStringLiteral("type"), QStringLiteral("application/json"));
    // The word "boom" never has to appear in a toast. For a 500 the tests expect the general text
    // that the service is temporarily unavailable.
    fail.AddString(QStringLiteral("body"), QStringLiteral("{\"status\":false,\"message\":\"boom\"}"));
    Fault(AMethod, fail, ATimes);
  }
  void Stall(const QString& AMethod) const
  {
    JsonObject stall;
    stall.AddString(QStringLiteral("action"), QStringLiteral("stall"));
    // The hold may last 60 seconds, twice the default 30 seconds of PumpUntil. A test that fails
    // to release it therefore runs into its own timeout before the service lets go by itself.
    stall.AddInteger(QStringLiteral("maxMs"), 60000);
    Fault(AMethod, stall, 1);
  }

  // The write is on its way (the service holds it until released).
  bool WaitStalled() { return QuorvelApiClient().InFlightCount() > 0; }

  // Releases until the stalled request has really gone (a release can come before the stall
  // starts waiting).
  bool ReleaseStalled() const
  {
    FCloud->Release();
    // The constant result lets the call stand inside a PumpUntil condition. It is then repeated on
    // each round, about every 10 ms, until the rest of the condition holds.
    return true;
  }

  QStringList TabCaptions() const
  {
    // Without tabs the list stays empty. Tests read it with value(0), which gives an empty string
    // for a missing entry, so they fail on the comparison and do not crash.
    QStringList out;
    TKitTabSet* tabs = FForm->Tabs() ? FForm->Tabs()->Tabs() : nullptr;
    for (int i = 0; tabs && i < tabs->TabCount(); ++i)
      out << tabs->Tabs(i)->Caption();
    return out;
  }

  QStringList Toasts() const
  {
    QStringList out;
    for (const auto& r : AppToastService().History())
      out << r.Text;
    return out;
  }
  // Compares whole texts. A toast that merely contains AText does not count.
  bool Toasted(const QString& AText) const { return Toasts().contains(AText); }
  QString AppLog() const
  {
    QFile f(AppLogPath());
    // A log that does not exist yet or cannot be opened reads as empty text.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  TIDEProject* Project() const { return FEngine->Project(); }
  TIDEDocument* Doc(const QString& AName) const
  {
    // Null means that no unit has this name. The lookup runs anew at each call, so after a rename
    // or a delete the answer follows the project.
    const int i = Project()->IndexOfName(AName);
    return i >= 0 ? Project()->GetDocument(i) : nullptr;
  }
  int IndexOf(const QString& AName) const { return Project()->IndexOfName(AName); }
  void Edit(const QString& AName, const QString& ACode)
  {
    TIDEDocument* doc = Doc(AName);
    ASSERT_NE(doc, nullptr);
    // The unit is made active first, because LoadActiveDocument at the end loads whichever unit is
    // active then.
    FForm->ActivateUnit(nullptr, IndexOf(AName));
    // The text goes straight into the document, past the editor. So the dirty mark has to be set
    // by hand, and the editor has to be loaded again to show the new code.
    doc->ContentCod().SetText(ACode);
    doc->MarkDirty();
    FForm->RefreshUnitViews();
    FForm->LoadActiveDocument();
  }

  // The shell's unit save: code row, then form-text row, then the persist calls.
  void ShellSave(int AIndex)
  {
    // Counted before any check, so a call that is turned away below still shows.
    // OneCloudWriteAtATime expects zero, which means the form itself must not ask for the save.
    ++FShellSaves;
    if (FShellBusy || AIndex < 0 || AIndex >= Project()->Count())
      return;
    TIDEDocument* doc = Project()->GetDocument(AIndex);
    // The flag stays set over both rows of a form and falls in the last reply or in the error.
    // Until then a second save request returns without writing.
    FShellBusy = true;
    FForm->SetPersistBusy(true);
    ShellWriteRow(AIndex, UnitCodeRow(doc, TUnitRowUse::Write), UnitHasFormTextRow(doc));
  }
  void ShellWriteRow(int AIndex, const TUnitRow& ARow, bool AThenDfm)
  {
    QuorvelApiClient().Param().UpdateUnit(
        kFirm, kProject, ARow.Module, ARow.Name, ARow.ValueStr, ARow.Guid, ARow.Text,
        [this, AIndex, AThenDfm](TObject*, const TQuorvelParamInsertResult&) {
          // The form text is written only after the code row was accepted, and the second call
          // passes false, so the chain ends after two rows. Its row is built at that moment from
          // the document at AIndex, not from a copy taken when the save began.
          if (AThenDfm) {
            ShellWriteRow(AIndex, UnitFormTextRow(Project()->GetDocument(AIndex), TUnitRowUse::Write), false);
            return;
          }
          // Both busy marks fall before the form is told of the success. A Save all goes on to its
          // next unit from here and comes back into ShellSave, which would turn it away while
          // FShellBusy is still set.
          FShellBusy = false;
          FForm->SetPersistBusy(false);
          FForm->HandlePersistSuccess(AIndex);
          FForm->TrySaveToGitWorkspace();
        },
        [this](TObject*, const TQuorvelApiError& AError) {
          FShellBusy = false;
          FForm->SetPersistBusy(false);
          // A failed row ends a running Save all. HandlePersistSuccess is not called, so the unit
          // keeps its dirty mark for another try.
          FForm->CancelSaveAll();
          AppToastService().ApiError(AError);
        });
  }

  // Static because it serves the whole suite. The framework creates a new fixture object for each
  // test, so the counters and flags below start afresh every time.
  static std::unique_ptr<qvcloud::TLocalCloud> FCloud;
  QTemporaryDir FData, FConfig;
  TScriptedDialogs FDialogs;
  TIDEDialogAnswerer* FPrevious = nullptr;
  std::unique_ptr<TQuorvelIDE> FEngine;
  std::unique_ptr<TFrmIDE> FForm;
  int FBackCalls = 0;
  int FShellSaves = 0;
  bool FShellBusy = false;
};

std::unique_ptr<qvcloud::TLocalCloud> FormUnitsTest::FCloud;

const QString kInvalid = QStringLiteral("Invalid unit name.");
const QString kExists = QStringLiteral("Unit already exists.");
const QString kWait = QStringLiteral("Wait for the current save to finish.");

// ---------------------------------------------------------------- new unit

TEST_F(FormUnitsTest, NewUnitNamesAreCheckedBeforeAnythingIsSent)
{
  struct {
    const char* Typed;
    // " Main " shows that the typed name is trimmed before it is judged, and "form1" that an
    // existing Form1 is found whatever the casing.
    QString Toast;
  } cases[] = {{"a b", kInvalid}, {"main", kInvalid}, {" Main ", kInvalid}, {"9lives", kInvalid}, {"form1", kExists}};
  for (const auto& c : cases) {
    AppToastService().ClearHistory();
    FDialogs.NewUnits.push_back(TIDENewUnitAnswer{QString::fromUtf8(c.Typed), ukCode});
    FForm->NewUnit(nullptr);
    EXPECT_EQ(Toasts(), QStringList{c.Toast}) << c.Typed;
  }
  Settle();
  EXPECT_TRUE(Seen().empty());
  // The seed holds two units, MAIN and Form1. Later tests count from this number too.
  EXPECT_EQ(Project()->Count(), 2);
  // Cancelled: nothing.
  FForm->NewUnit(nullptr);
  EXPECT_EQ(Project()->Count(), 2);
}

TEST_F(FormUnitsTest, TextsFollowTheInterfaceLanguage)
{
  AppContext().SetLanguage(QStringLiteral("tr"));
  FDialogs.NewUnits.push_back(TIDENewUnitAnswer{QStringLiteral("a b"), ukCode});
  FForm->NewUnit(nullptr);
  Edit(QStringLiteral("MAIN"), QStringLiteral("begin\r\nend."));
  ASSERT_TRUE(FForm->ConfirmUnsavedChanges(1, -1));
  EXPECT_EQ(FForm->ConfirmModal()->LblTitle->Text(), QString::fromUtf8("Kaydedilmemiş değişiklikler"));
  EXPECT_EQ(FForm->ConfirmModal()->LblMessage->Text(),
            QString::fromUtf8("Kaydedilmemiş değişiklikler: MAIN. Ayrılmadan önce kaydedin veya kaydetmeden ayrılın."));
  FForm->ConfirmCancelled(nullptr);
  FForm->ToolbarSaveClick(nullptr);
  // The first toast is the refusal of "a b", which is there at once. The second comes only with
  // the save's reply, hence the wait for two.
  ASSERT_TRUE(PumpUntil([&] { return Toasts().size() >= 2; }));
  EXPECT_EQ(Toasts(), (QStringList{QString::fromUtf8("Geçersiz birim adı."), QString::fromUtf8("\"MAIN\" birimi kaydedildi.")}));
  AppContext().SetLanguage(QStringLiteral("en"));
}

TEST_F(FormUnitsTest, NewCodeUnitInsertsItsRowThenAppears)
{
  FDialogs.NewUnits.push_back(TIDENewUnitAnswer{QStringLiteral(" Unit2 "), ukCode});
  FForm->NewUnit(nullptr);
  // The form is busy as soon as the command returns, but the unit does not exist yet. It is added
  // only when the insert has been answered.
  EXPECT_TRUE(FForm->CloudWriteBusy());
  ASSERT_TRUE(PumpUntil([&] { return Doc(QStringLiteral("Unit2")) != nullptr; }));
  const auto seen = Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Method, QStringLiteral("POST"));
  EXPECT_EQ(seen[0].Str("moduleName"), kUnitModule);
  EXPECT_EQ(seen[0].Str("paramName"), QStringLiteral("Unit2"));
  EXPECT_EQ(seen[0].Str("valueStr"), QStringLiteral("WyxObject"));
  EXPECT_EQ(seen[0].Str("valueText"), UnitCodeTemplate(QStringLiteral("Unit2"), ukCode));
  const TIDEDocument* doc = Doc(QStringLiteral("Unit2"));
  // The id in the new document must be the one the cloud stored. With another id, later saves of
  // this unit would not find their row.
  EXPECT_NE(Row(CloudRows(), doc->GuidCod), nullptr);
  EXPECT_FALSE(doc->IsDirty());
  EXPECT_EQ(Project()->ActiveDocument(), doc);
  EXPECT_TRUE(Toasted(QStringLiteral("Unit \"Unit2\" created.")));
  EXPECT_FALSE(FForm->CloudWriteBusy());
}

TEST_F(FormUnitsTest, NewFormUnitWritesBothRowsAndShowsHowToOpenIt)
{
  FDialogs.NewUnits.push_back(TIDENewUnitAnswer{QStringLiteral("Form2"), ukForm});
  FForm->NewUnit(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Doc(QStringLiteral("Form2")) != nullptr; })) << Toasts().join(u'|').toStdString();
  const auto seen = Seen();
  // The code row comes first and the form-text row second. The rollback tests below depend on this
  // order when they fail the second POST.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Str("paramName"), QStringLiteral("Form2"));
  EXPECT_EQ(seen[0].Str("valueStr"), QStringLiteral("WyxFormCode"));
  EXPECT_EQ(seen[1].Str("paramName"), QStringLiteral("Form2.dfm"));
  EXPECT_EQ(seen[1].Str("valueStr"), QStringLiteral("WyxFormDesign"));
  EXPECT_EQ(seen[1].Str("valueText"), FormDesignTemplate(QStringLiteral("Form2")));
  const TIDEDocument* doc = Doc(QStringLiteral("Form2"));
  const auto rows = CloudRows();
  ASSERT_NE(Row(rows, doc->GuidCod), nullptr);
  ASSERT_NE(Row(rows, doc->GuidDes), nullptr);
  EXPECT_EQ(Row(rows, doc->GuidDes)->ParamName, QStringLiteral("Form2.dfm"));
  ASSERT_NE(FForm->SnippetModal(), nullptr);
  EXPECT_TRUE(FForm->SnippetModal()->Visible());
  EXPECT_EQ(FForm->SnippetModal()->LblTitle->Text(), QStringLiteral("How to open this form"));
  // The memo keeps its lines; the break between them is its own.
  EXPECT_EQ(FForm->SnippetModal()->MemoSnippet->Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(),
            FormAccessSnippet(QStringLiteral("Form2")).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

TEST_F(FormUnitsTest, NewFormWhoseFormTextInsertFailsLeavesNoRowAndNoUnit)
{
  // The code row is accepted and the form-text row refused. The third request must then delete the
  // code row again, so that no half of a form stays in the cloud.
  FailSecond(QStringLiteral("POST"));
  FDialogs.NewUnits.push_back(TIDENewUnitAnswer{QStringLiteral("Form2"), ukForm});
  FForm->NewUnit(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !FForm->CloudWriteBusy(); }));
  const auto seen = Seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].Method, QStringLiteral("DELETE"));
  EXPECT_EQ(seen[2].Str("paramName"), QStringLiteral("Form2"));
  EXPECT_EQ(Doc(QStringLiteral("Form2")), nullptr);
  // The list may still hold rows that are marked deleted, so a Form2 row is wrong only when
  // RecDeleted is 0.
  for (const auto& r : CloudRows())
    EXPECT_FALSE(r.ParamName.startsWith(QLatin1String("Form2")) && r.RecDeleted == 0) << r.ParamName.toStdString();
  EXPECT_TRUE(Toasted(QStringLiteral("Quorvel service is temporarily unavailable.")));
  EXPECT_FALSE(FForm->SnippetModal() && FForm->SnippetModal()->Visible());
}

TEST_F(FormUnitsTest, ANewUnitThatCannotBeMadeHereTakesItsRowsBack)
{
  Stall(QStringLiteral("POST"));
  FDialogs.NewUnits.push_back(TIDENewUnitAnswer{QStringLiteral("Unit2"), ukCode});
  FForm->NewUnit(nullptr);
  ASSERT_TRUE(WaitStalled());
  // Meanwhile the name was taken here.
  AddDoc(*Project(), QStringLiteral("Unit2"), ukCode, kUnitModule);
  // The insert succeeds in the cloud, but by then the name is taken in the project. The form has
  // to refuse the unit and delete the row it has just written.
  ASSERT_TRUE(PumpUntil([&] { return ReleaseStalled() && !FForm->CloudWriteBusy(); }));
  Settle();
  EXPECT_TRUE(Toasted(QStringLiteral("Unit already exists: Unit2")));
  const auto seen = Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].Method, QStringLiteral("DELETE"));
  for (const auto& r : CloudRows())
    EXPECT_FALSE(r.ParamName == QStringLiteral("Unit2") && r.RecDeleted == 0);
  // Two seeded units plus the one added by hand. The unit from the dialog must not be a fourth.
  EXPECT_EQ(Project()->Count(), 3);
}

TEST_F(FormUnitsTest, AFailedRollbackIsLoggedAsAWarning)
{
  FailSecond(QStringLiteral("POST"));
  // Three answers in a row: the first POST passes, the second fails and the DELETE that should
  // undo the first fails too. The user gets no unit, and the row left behind is mentioned only in
  // the log.
  FailNext(QStringLiteral("DELETE"));
  FDialogs.NewUnits.push_back(TIDENewUnitAnswer{QStringLiteral("Form2"), ukForm});
  FForm->NewUnit(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !FForm->CloudWriteBusy(); }));
  EXPECT_EQ(Doc(QStringLiteral("Form2")), nullptr);
  EXPECT_TRUE(AppLog().contains(QStringLiteral("[WARN] New unit rollback failed: "))) << AppLog().toStdString();
}

// ---------------------------------------------------------------- rename

TEST_F(FormUnitsTest, RenameWritesBothRowsUnderTheNewName)
{
  FDialogs.Renames.push_back(QStringLiteral(" Form3 "));
  FForm->RenameUnit(nullptr, IndexOf(QStringLiteral("Form1")));
  ASSERT_TRUE(PumpUntil([&] { return Toasted(QStringLiteral("Unit \"Form3\" renamed.")); }));
  const auto seen = Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Method, QStringLiteral("PUT"));
  EXPECT_EQ(seen[0].Str("paramName"), QStringLiteral("Form3"));
  EXPECT_EQ(seen[0].Str("paramGuid"), kForm1Guid);
  // A rename changes the contents as well as the row names. The form directive in the code and the
  // object line of the form text must carry the new name, or the two halves would no longer belong
  // together.
  EXPECT_TRUE(seen[0].Str("valueText").startsWith(QStringLiteral("//{$FORM TForm3, Form3.dfm}")));
  EXPECT_EQ(seen[1].Str("paramName"), QStringLiteral("Form3.dfm"));
  EXPECT_TRUE(seen[1].Str("valueText").startsWith(QStringLiteral("object Form3: TForm3")));
  const auto rows = CloudRows();
  EXPECT_EQ(Row(rows, kForm1Guid)->ParamName, QStringLiteral("Form3"));
  EXPECT_EQ(Row(rows, kForm1DfmGuid)->ParamName, QStringLiteral("Form3.dfm"));
  EXPECT_EQ(IndexOf(QStringLiteral("Form1")), -1);
  EXPECT_FALSE(FForm->CloudWriteBusy());
}

TEST_F(FormUnitsTest, ARenamedFormOpenInTheDesignerSavesUnderItsNewName)
{
  FForm->ActivateUnit(nullptr, IndexOf(QStringLiteral("Form1")));
  // With the designer open, the form also exists as live controls. A save takes the form text from
  // there, so a designer still holding the old name would write Form1 back over the rename.
  FForm->ChangeViewMode(nullptr, vmDesign);
  ASSERT_EQ(FForm->ViewMode(), vmDesign);
  FDialogs.Renames.push_back(QStringLiteral("Form3"));
  FForm->RenameUnit(nullptr, IndexOf(QStringLiteral("Form1")));
  ASSERT_TRUE(PumpUntil([&] { return Toasted(QStringLiteral("Unit \"Form3\" renamed.")); }));
  // Drops the two writes of the rename, so the two requests counted below belong to the save
  // alone.
  FCloud->ClearRequests();
  Doc(QStringLiteral("Form3"))->MarkDirty();
  FForm->ToolbarSaveClick(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Toasted(QStringLiteral("Unit \"Form3\" saved.")); }));
  const auto seen = Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].Str("valueText").startsWith(QStringLiteral("//{$FORM TForm3, Form3.dfm}")));
  EXPECT_TRUE(seen[1].Str("valueText").startsWith(QStringLiteral("object Form3: TForm3"))) << seen[1].Str("valueText").toStdString();
}

TEST_F(FormUnitsTest, RenameRefusalsSendNothing)
{
  struct {
    const char* Typed;
    // "form1" typed for Form1 is treated as no change, so there is neither a toast nor a request.
    // The other names break the naming rule and say so.
    QStringList Toasts;
  } cases[] = {{"form1", {}}, {"Main", {kInvalid}}, {"a b", {kInvalid}}, {"MAIN", {kInvalid}}};
  for (const auto& c : cases) {
    AppToastService().ClearHistory();
    FDialogs.Renames.push_back(QString::fromUtf8(c.Typed));
    FForm->RenameUnit(nullptr, IndexOf(QStringLiteral("Form1")));
    EXPECT_EQ(Toasts(), c.Toasts) << c.Typed;
  }
  // The main unit is never renamed: no dialog.
  const int asked = FDialogs.Asked;
  FForm->RenameUnit(nullptr, IndexOf(QStringLiteral("MAIN")));
  // An unchanged count proves that the command stopped before the dialog, not merely that the
  // dialog was cancelled.
  EXPECT_EQ(FDialogs.Asked, asked);
  Settle();
  EXPECT_TRUE(Seen().empty());
  EXPECT_NE(Doc(QStringLiteral("Form1")), nullptr);
}

TEST_F(FormUnitsTest, AFailingFormTextUpdateKeepsTheOldNameHereAndInTheCodeRow)
{
  TIDEDocument* doc = Doc(QStringLiteral("Form1"));
  // The texts are copied before the rename starts, so the comparison would catch a document that
  // was altered and not put back.
  const QString oldCod = doc->ContentCod().Text();
  const QString oldDes = doc->ContentDes().Text();
  FailSecond(QStringLiteral("PUT"));
  FDialogs.Renames.push_back(QStringLiteral("Form3"));
  FForm->RenameUnit(nullptr, IndexOf(QStringLiteral("Form1")));
  ASSERT_TRUE(PumpUntil([&] { return !FForm->CloudWriteBusy(); }));
  Settle();
  EXPECT_EQ(doc->Name, QStringLiteral("Form1"));
  EXPECT_EQ(doc->ContentCod().Text(), oldCod);
  EXPECT_EQ(doc->ContentDes().Text(), oldDes);
  const auto seen = Seen();
  // The three writes are the code row under the new name, the refused form-text row, and the code
  // row once more under its old name and text.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].Str("paramName"), QStringLiteral("Form1"));
  EXPECT_EQ(seen[2].Str("valueText"), CodeForUpload(doc));
  const auto rows = CloudRows();
  EXPECT_EQ(Row(rows, kForm1Guid)->ParamName, QStringLiteral("Form1"));
  EXPECT_EQ(Row(rows, kForm1Guid)->ValueText, CodeForUpload(doc));
  EXPECT_EQ(Row(rows, kForm1DfmGuid)->ParamName, QStringLiteral("Form1.dfm"));
  EXPECT_TRUE(Toasted(QStringLiteral("Quorvel service is temporarily unavailable.")));
  // After the write-back the cloud and the project agree again, so there is nothing left to save.
  EXPECT_FALSE(doc->IsDirty());
}

TEST_F(FormUnitsTest, AFailingWriteBackLeavesTheUnitDirtyForTheNextSave)
{
  FailSecond(QStringLiteral("PUT"));
  FailNext(QStringLiteral("PUT"));
  FDialogs.Renames.push_back(QStringLiteral("Form3"));
  FForm->RenameUnit(nullptr, IndexOf(QStringLiteral("Form1")));
  // The wait also asks for three requests, so that the failed write-back is part of what is
  // checked and not only the failed form-text write.
  ASSERT_TRUE(PumpUntil([&] { return !FForm->CloudWriteBusy() && Seen().size() == 3u; }));
  Settle();
  // The cloud now holds the code row under the new name while the project kept the old one. The
  // dirty mark makes the next save write the row again and close that gap.
  EXPECT_TRUE(Doc(QStringLiteral("Form1"))->IsDirty());
  EXPECT_TRUE(AppLog().contains(QStringLiteral("[WARN] Rename write-back failed: "))) << AppLog().toStdString();
}

// ---------------------------------------------------------------- delete

TEST_F(FormUnitsTest, DeleteAsksThenRemovesBothRowsAndTheUnit)
{
  FForm->DeleteUnit(nullptr, IndexOf(QStringLiteral("Form1")));
  ASSERT_NE(FForm->ConfirmModal(), nullptr);
  ASSERT_TRUE(FForm->ConfirmModal()->Visible());
  EXPECT_EQ(FForm->ConfirmModal()->LblTitle->Text(), QStringLiteral("Delete unit"));
  EXPECT_EQ(FForm->ConfirmModal()->LblMessage->Text(), QStringLiteral("Delete unit \"Form1\" from the project?"));
  EXPECT_EQ(FForm->ConfirmModal()->BtnConfirm->Text(), QStringLiteral("Delete"));
  EXPECT_EQ(FForm->PendingConfirm(), pcDelete);
  FForm->ConfirmModal()->BtnConfirmClick();
  ASSERT_TRUE(PumpUntil([&] { return Doc(QStringLiteral("Form1")) == nullptr; }));
  const auto seen = Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Method, QStringLiteral("DELETE"));
  EXPECT_EQ(seen[0].Str("paramGuid"), kForm1Guid);
  EXPECT_EQ(seen[1].Str("paramGuid"), kForm1DfmGuid);
  EXPECT_TRUE(Toasted(QStringLiteral("Unit \"Form1\" deleted.")));
  const auto rows = CloudRows();
  // Row skips rows marked deleted, so null here covers both a row that was removed and one that
  // was only marked.
  EXPECT_EQ(Row(rows, kForm1Guid), nullptr);
}

TEST_F(FormUnitsTest, DeleteFinishesHereOnceTheCodeRowIsGone)
{
  // The first DELETE removes the code row and the second, for the form text, fails. With its code
  // gone the unit could not be kept, so it leaves the project and the failure is only logged.
  FailSecond(QStringLiteral("DELETE"));
  Edit(QStringLiteral("Form1"), QStringLiteral("begin\r\n  x;\r\nend."));
  FForm->DeleteUnit(nullptr, IndexOf(QStringLiteral("Form1")));
  EXPECT_EQ(FForm->ConfirmModal()->LblMessage->Text(),
            QStringLiteral("\"Form1\" has unsaved changes. Delete this unit from the project?"));
  FForm->ConfirmConfirmed(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !FForm->CloudWriteBusy(); }));
  EXPECT_EQ(Doc(QStringLiteral("Form1")), nullptr);
  EXPECT_TRUE(AppLog().contains(QStringLiteral("[WARN] Form text delete failed: ")));
}

TEST_F(FormUnitsTest, ADeleteInFlightRemovesItsOwnUnitWhateverTabIsActive)
{
  Stall(QStringLiteral("DELETE"));
  FForm->DeleteUnit(nullptr, IndexOf(QStringLiteral("Form1")));
  FForm->ConfirmConfirmed(nullptr);
  ASSERT_TRUE(WaitStalled());
  // The active unit changes while the delete is held. The reply has to remove the unit the
  // question was about, not the one active when it arrives.
  FForm->ActivateUnit(nullptr, IndexOf(QStringLiteral("MAIN")));
  ASSERT_EQ(Project()->ActiveDocument(), Doc(QStringLiteral("MAIN")));
  ASSERT_TRUE(PumpUntil([&] { return ReleaseStalled() && !FForm->CloudWriteBusy(); }));
  EXPECT_EQ(Doc(QStringLiteral("Form1")), nullptr);
  ASSERT_NE(Doc(QStringLiteral("MAIN")), nullptr);
  EXPECT_EQ(Project()->Count(), 1);
}

TEST_F(FormUnitsTest, AFailedCodeRowDeleteKeepsTheUnit)
{
  FailNext(QStringLiteral("DELETE"));
  FForm->DeleteUnit(nullptr, IndexOf(QStringLiteral("Form1")));
  FForm->ConfirmConfirmed(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !FForm->CloudWriteBusy(); }));
  EXPECT_NE(Doc(QStringLiteral("Form1")), nullptr);
  // One request only: when the code row cannot be deleted, the form-text row is not touched, so
  // the unit stays complete in the cloud.
  EXPECT_EQ(Seen().size(), 1u);
  EXPECT_TRUE(Toasted(QStringLiteral("Quorvel service is temporarily unavailable.")));
}

TEST_F(FormUnitsTest, AUnitNeverStoredGoesAtOnce)
{
  TIDEDocument* local = AddDoc(*Project(), QStringLiteral("Scratch"), ukCode, kUnitModule);
  FForm->RefreshUnitViews();
  FForm->DeleteUnit(nullptr, Project()->IndexOfName(local->Name));
  FForm->ConfirmConfirmed(nullptr);
  // Checked without pumping. With no stored row there is no reply to wait for, and the unit must
  // be gone when the call returns.
  EXPECT_EQ(Doc(QStringLiteral("Scratch")), nullptr);
  EXPECT_TRUE(Toasted(QStringLiteral("Unit \"Scratch\" deleted.")));
  Settle();
  EXPECT_TRUE(Seen().empty());
}

// ---------------------------------------------------------------- saving and leaving

TEST_F(FormUnitsTest, SaveWritesTheActiveUnitAndCleansIt)
{
  Edit(QStringLiteral("MAIN"), QStringLiteral("begin\r\n  QuorvelLog('x');\r\nend."));
  FForm->ToolbarSaveClick(nullptr);
  // The star stays until the reply has come. Losing it on the click would show the unit as saved
  // while the write could still fail.
  EXPECT_EQ(TabCaptions().value(0), QStringLiteral("*MAIN - Code"));
  ASSERT_TRUE(PumpUntil([&] { return Toasted(QStringLiteral("Unit \"MAIN\" saved.")); }));
  EXPECT_FALSE(Doc(QStringLiteral("MAIN"))->IsDirty());
  EXPECT_EQ(TabCaptions().value(0), QStringLiteral("MAIN - Code"));
  // The text was set as "end." and arrives as "end.\r\n", because the upload closes the last line.
  EXPECT_EQ(Row(CloudRows(), kMainGuid)->ValueText, QStringLiteral("begin\r\n  QuorvelLog('x');\r\nend.\r\n"));
}

TEST_F(FormUnitsTest, EditsMadeWhileTheSaveIsOnItsWayKeepTheUnitDirty)
{
  Stall(QStringLiteral("PUT"));
  Edit(QStringLiteral("MAIN"), QStringLiteral("begin\r\n  a;\r\nend."));
  FForm->ToolbarSaveClick(nullptr);
  ASSERT_TRUE(WaitStalled());
  // The held request carries the version with a, and this edit makes it b. The reply may report
  // the save but must not clear the dirty mark, since the cloud does not have b yet.
  Edit(QStringLiteral("MAIN"), QStringLiteral("begin\r\n  b;\r\nend."));
  ASSERT_TRUE(PumpUntil([&] { return ReleaseStalled() && Toasted(QStringLiteral("Unit \"MAIN\" saved.")); }));
  TIDEDocument* main = Doc(QStringLiteral("MAIN"));
  EXPECT_TRUE(main->IsDirty());
  EXPECT_EQ(TabCaptions().value(0), QStringLiteral("*MAIN - Code"));
  // Leaving asks, and the next save cleans it.
  EXPECT_TRUE(FForm->ConfirmUnsavedChanges(1, -1));
  FForm->ConfirmCancelled(nullptr);
  FForm->ToolbarSaveClick(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !main->IsDirty(); }));
  EXPECT_EQ(Row(CloudRows(), kMainGuid)->ValueText, CodeForUpload(main));
}

TEST_F(FormUnitsTest, SaveAndExitSavesAUnitEditedOnItsWayOnceMore)
{
  Stall(QStringLiteral("PUT"));
  Edit(QStringLiteral("MAIN"), QStringLiteral("begin\r\n  a;\r\nend."));
  ASSERT_TRUE(FForm->ConfirmUnsavedChanges(1, -1));
  FForm->ConfirmSaveAndExit(nullptr);
  ASSERT_TRUE(WaitStalled());
  Edit(QStringLiteral("MAIN"), QStringLiteral("begin\r\n  b;\r\nend."));
  ASSERT_TRUE(PumpUntil([&] { return ReleaseStalled() && FBackCalls > 0; }));
  EXPECT_FALSE(Doc(QStringLiteral("MAIN"))->IsDirty());
  // The first write holds a. The edit to b leaves the unit dirty when the reply comes, so a second
  // write follows before the form goes back. Leaving after the first would lose b.
  EXPECT_EQ(Seen().size(), 2u);
  EXPECT_EQ(Row(CloudRows(), kMainGuid)->ValueText, CodeForUpload(Doc(QStringLiteral("MAIN"))));
  EXPECT_TRUE(CodeForUpload(Doc(QStringLiteral("MAIN"))).contains(QStringLiteral("  b;")));
}

TEST_F(FormUnitsTest, SavingAFormDropsEmptyHandlersWithTheirBindings)
{
  for (TIDEViewMode mode : {vmCode, vmDesign}) {
    SCOPED_TRACE(int(mode));
    AppToastService().ClearHistory();
    FCloud->ClearRequests();
    TIDEDocument* form = Doc(QStringLiteral("Form1"));
    FForm->ActivateUnit(nullptr, IndexOf(QStringLiteral("Form1")));
    // Both rounds start in the code view, and the wanted view is chosen only after the new texts
    // have been loaded. The designer round therefore builds its controls from these texts.
    FForm->ChangeViewMode(nullptr, vmCode);
    // Form1Click has an empty body and is the one to be dropped. Form1Show holds a statement and
    // must stay, together with its binding.
    form->ContentCod().SetText(QStringLiteral("procedure Form1Click(Sender: TObject);\r\nbegin\r\nend;\r\n\r\n"
                                              "procedure Form1Show(Sender: TObject);\r\nbegin\r\n  Log('x');\r\nend;\r\n\r\n"
                                              "begin\r\nend."));
    form->ContentDes().SetText(QStringLiteral("object Form1: TForm1\r\n  Caption = 'Form1'\r\n  ClientHeight = 240\r\n"
                                              "  ClientWidth = 360\r\n  OnClick = Form1Click\r\n  OnShow = Form1Show\r\nend"));
    form->ContentEvents().SetText(QStringLiteral("Form1.OnClick = Form1Click\r\nForm1.OnShow = Form1Show\r\n"));
    form->MarkDirty();
    FForm->RefreshUnitViews();
    FForm->LoadActiveDocument();
    FForm->ChangeViewMode(nullptr, mode);
    ASSERT_EQ(FForm->ViewMode(), mode);
    FForm->ToolbarSaveClick(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Toasted(QStringLiteral("Unit \"Form1\" saved.")); }));
    const auto seen = Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].Str("valueText").contains(QStringLiteral("Form1Click")));
    EXPECT_TRUE(seen[0].Str("valueText").contains(QStringLiteral("procedure Form1Show(Sender: TObject);")));
    // The handler has to vanish from three places at once: the code, this event list and the form
    // text. A binding left behind would name a procedure that no longer exists.
    EXPECT_EQ(form->ContentEvents().Text(), QStringLiteral("Form1.OnShow = Form1Show\r\n"));
    EXPECT_FALSE(seen[1].Str("valueText").contains(QStringLiteral("OnClick")));
    EXPECT_TRUE(seen[1].Str("valueText").contains(QStringLiteral("  OnShow = Form1Show"))) << seen[1].Str("valueText").toStdString();
    // The editor shows the code as saved.
    if (mode == vmCode) {
      EXPECT_FALSE(FForm->Editor()->GetContent().contains(QStringLiteral("Form1Click")));
    }
  }
}

TEST_F(FormUnitsTest, SaveAllChainsTheDirtyUnitsAndSaysSoOnce)
{
  FForm->ToolbarSaveAllClick(nullptr);
  EXPECT_EQ(Toasts(), QStringList{QStringLiteral("No unsaved changes.")});
  Edit(QStringLiteral("MAIN"), QStringLiteral("begin\r\nend."));
  Edit(QStringLiteral("Form1"), QStringLiteral("begin\r\n  y;\r\nend."));
  AppToastService().ClearHistory();
  FForm->ToolbarSaveAllClick(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Toasted(QStringLiteral("All units saved.")); }));
  // One row for MAIN and two for Form1, its code and its form text.
  EXPECT_EQ(Seen().size(), 3u);
  EXPECT_EQ(FForm->NextDirtyIndex(-1), -1);
  // During a Save all the units do not report one by one. The single closing toast stands for the
  // whole run.
  EXPECT_FALSE(Toasted(QStringLiteral("Unit \"MAIN\" saved.")));
}

TEST_F(FormUnitsTest, ASaveAskedForDuringSaveAllWaitsAndTheRunGoesOn)
{
  Stall(QStringLiteral("PUT"));
  Edit(QStringLiteral("MAIN"), QStringLiteral("begin\r\nend."));
  Edit(QStringLiteral("Form1"), QStringLiteral("begin\r\n  y;\r\nend."));
  FForm->ToolbarSaveAllClick(nullptr);
  ASSERT_TRUE(WaitStalled());
  FForm->ToolbarSaveClick(nullptr);
  // The refused save must not disturb the run. MAIN is still held at this point, and after the
  // release the run goes on to Form1 and ends as usual.
  EXPECT_TRUE(Toasted(kWait));
  ASSERT_TRUE(PumpUntil([&] { return ReleaseStalled() && Toasted(QStringLiteral("All units saved.")); }));
  EXPECT_EQ(FForm->NextDirtyIndex(-1), -1);
}

TEST_F(FormUnitsTest, SaveAllStopsAtTheFirstFailureAndStartsOverNextTime)
{
  FailNext(QStringLiteral("PUT"));
  Edit(QStringLiteral("MAIN"), QStringLiteral("begin\r\nend."));
  Edit(QStringLiteral("Form1"), QStringLiteral("begin\r\n  y;\r\nend."));
  FForm->ToolbarSaveAllClick(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !FForm->SaveAllActive() && !FShellBusy; }));
  Settle();
  EXPECT_FALSE(Toasted(QStringLiteral("All units saved.")));
  // Only MAIN was tried. Form1 was dirty too, but the run ended with the failure.
  EXPECT_EQ(Seen().size(), 1u);
  EXPECT_TRUE(Doc(QStringLiteral("MAIN"))->IsDirty());
  FCloud->ClearRequests();
  FForm->ToolbarSaveAllClick(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Toasted(QStringLiteral("All units saved.")); }));
  const auto seen = Seen();
  ASSERT_EQ(seen.size(), 3u);
  // The second run begins with MAIN again and not with the unit after the one that failed, so it
  // sends all three rows.
  EXPECT_EQ(seen[0].Str("paramName"), QStringLiteral("MAIN"));
}

TEST_F(FormUnitsTest, LeavingWithSixDirtyUnitsNamesFourAndAnEllipsis)
{
  // Four added units plus MAIN and Form1 make six dirty ones. The names follow the order of the
  // project, so U3 and U4 are what the ellipsis hides.
  for (int i = 1; i <= 4; ++i)
    AddDoc(*Project(), QStringLiteral("U%1").arg(i), ukCode, kUnitModule)->MarkDirty();
  Doc(QStringLiteral("MAIN"))->MarkDirty();
  Doc(QStringLiteral("Form1"))->MarkDirty();
  Doc(QStringLiteral("Form1"))->IsOpen = true;
  EXPECT_TRUE(FForm->ConfirmUnsavedChanges(1, -1));
  EXPECT_EQ(FForm->PendingConfirm(), pcBack);
  ASSERT_TRUE(FForm->ConfirmModal()->Visible());
  EXPECT_TRUE(FForm->ConfirmModal()->DirtyExitMode());
  EXPECT_EQ(FForm->ConfirmModal()->LblTitle->Text(), QStringLiteral("Unsaved changes"));
  EXPECT_EQ(FForm->ConfirmModal()->LblMessage->Text(),
            QStringLiteral("Unsaved changes in: MAIN, Form1, U1, U2, \u2026. Save before leaving, or leave without saving?"));
  FForm->ConfirmModal()->BtnCancelClick();
  // Cancelling also has to clear the pending question. Otherwise a later confirmation could carry
  // out the abandoned leave.
  EXPECT_EQ(FForm->PendingConfirm(), pcNone);
  EXPECT_EQ(FBackCalls, 0);
}

TEST_F(FormUnitsTest, SaveAndExitLeavesAfterAllUnitsSaved)
{
  Edit(QStringLiteral("MAIN"), QStringLiteral("begin\r\nend."));
  Edit(QStringLiteral("Form1"), QStringLiteral("begin\r\n  y;\r\nend."));
  ASSERT_TRUE(FForm->ConfirmUnsavedChanges(1, -1));
  FForm->ConfirmModal()->BtnSaveExitClick();
  EXPECT_TRUE(Toasted(QStringLiteral("Saving before leave\u2026")));
  ASSERT_TRUE(PumpUntil([&] { return FBackCalls > 0; }));
  // Two units were saved in this run, but the form may go back only once, after the last of them.
  EXPECT_EQ(FBackCalls, 1);
  EXPECT_TRUE(Toasted(QStringLiteral("All units saved.")));
  EXPECT_EQ(Seen().size(), 3u);
}

TEST_F(FormUnitsTest, SaveAndExitWithNothingDirtyLeavesAtOnceAndAFailureStays)
{
  FForm->ConfirmSaveAndExit(nullptr);
  EXPECT_EQ(FBackCalls, 1);
  FailNext(QStringLiteral("PUT"));
  Edit(QStringLiteral("MAIN"), QStringLiteral("begin\r\nend."));
  ASSERT_TRUE(FForm->ConfirmUnsavedChanges(1, -1));
  FForm->ConfirmSaveAndExit(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Toasted(QStringLiteral("Save failed \u2014 still in the IDE with unsaved changes.")); }));
  // The 1 comes from the first exit at the top of this test. The failed save must not add another.
  EXPECT_EQ(FBackCalls, 1);
  EXPECT_FALSE(Toasted(QStringLiteral("All units saved.")));
}

TEST_F(FormUnitsTest, LeavingWithoutSavingClearsTheDraftsAndGoesBack)
{
  Edit(QStringLiteral("MAIN"), QStringLiteral("begin\r\nend."));
  FForm->WriteDrafts();
  const QString drafts = ProjectDraftsPath(kFirm, kProject);
  EXPECT_TRUE(QFile::exists(drafts)) << drafts.toStdString();
  ASSERT_TRUE(FForm->ConfirmUnsavedChanges(1, -1));
  FForm->ConfirmConfirmed(nullptr);
  EXPECT_EQ(FBackCalls, 1);
  // Drafts that outlived the choice to leave without saving would bring back changes the user
  // threw away.
  EXPECT_FALSE(QFile::exists(drafts));
  EXPECT_FALSE(FForm->ConfirmUnsavedChanges(2, IndexOf(QStringLiteral("Form1"))));
}

TEST_F(FormUnitsTest, ClosingTabs)
{
  // A clean tab closes without a question; the main unit never closes and asks nothing.
  const int form1 = IndexOf(QStringLiteral("Form1"));
  FForm->ActivateUnit(nullptr, form1);
  FForm->TabsTabClose(nullptr, form1);
  // Closing a tab only clears IsOpen. The document stays in the project, so the index in form1
  // remains valid for the rest of the test.
  EXPECT_FALSE(Doc(QStringLiteral("Form1"))->IsOpen);
  EXPECT_FALSE(FForm->ConfirmModal() && FForm->ConfirmModal()->Visible());
  Edit(QStringLiteral("MAIN"), QStringLiteral("begin\r\n  z;\r\nend."));
  FForm->TabsTabClose(nullptr, IndexOf(QStringLiteral("MAIN")));
  EXPECT_FALSE(FForm->ConfirmModal() && FForm->ConfirmModal()->Visible());
  EXPECT_TRUE(Doc(QStringLiteral("MAIN"))->IsOpen);
  EXPECT_TRUE(Doc(QStringLiteral("MAIN"))->IsDirty());

  // A dirty tab asks; confirming throws its changes away and closes it.
  const QString saved = Doc(QStringLiteral("Form1"))->ContentCod().Text();
  Edit(QStringLiteral("Form1"), QStringLiteral("begin\r\n  gone;\r\nend."));
  FForm->TabsTabClose(nullptr, form1);
  ASSERT_TRUE(FForm->ConfirmModal()->Visible());
  EXPECT_EQ(FForm->PendingConfirm(), pcCloseTab);
  EXPECT_EQ(FForm->PendingCloseIndex(), form1);
  EXPECT_EQ(FForm->ConfirmModal()->LblMessage->Text(),
            QStringLiteral("\"Form1\" has unsaved changes. Close this tab without saving?"));
  EXPECT_EQ(FForm->ConfirmModal()->BtnConfirm->Text(), QStringLiteral("Close"));
  FForm->ConfirmModal()->BtnConfirmClick();
  EXPECT_FALSE(Doc(QStringLiteral("Form1"))->IsOpen);
  EXPECT_FALSE(Doc(QStringLiteral("Form1"))->IsDirty());
  // Closing without saving brings back the text from before the edit, so opening the unit again
  // does not show the discarded line.
  EXPECT_EQ(Doc(QStringLiteral("Form1"))->ContentCod().Text(), saved);
  EXPECT_EQ(FForm->PendingConfirm(), pcNone);
}

TEST_F(FormUnitsTest, TheCommandsArriveFromTheUnitListTheTabsAndTheToolbar)
{
  TFrameUnits* units = FForm->Units();
  ASSERT_NE(units, nullptr);
  ASSERT_TRUE(units->OnNew && units->OnRename && units->OnDelete);
  FDialogs.NewUnits.push_back(TIDENewUnitAnswer{QStringLiteral("Unit2"), ukCode});
  units->OnNew(units);
  // Waiting for the unit alone would not do. The rename that follows is refused while the form is
  // still busy with the insert.
  ASSERT_TRUE(PumpUntil([&] { return Doc(QStringLiteral("Unit2")) != nullptr && !FForm->CloudWriteBusy(); }));
  FDialogs.Renames.push_back(QStringLiteral("Unit3"));
  units->OnRename(units, IndexOf(QStringLiteral("Unit2")));
  ASSERT_TRUE(PumpUntil([&] { return Doc(QStringLiteral("Unit3")) != nullptr && !FForm->CloudWriteBusy(); }));
  units->OnDelete(units, IndexOf(QStringLiteral("Unit3")));
  ASSERT_TRUE(FForm->ConfirmModal() && FForm->ConfirmModal()->Visible());
  FForm->ConfirmModal()->BtnConfirmClick();
  ASSERT_TRUE(PumpUntil([&] { return Doc(QStringLiteral("Unit3")) == nullptr && !FForm->CloudWriteBusy(); }));

  Edit(QStringLiteral("MAIN"), QStringLiteral("begin\r\n  t;\r\nend."));
  FForm->Toolbar()->BtnSave()->OnClick.Invoke(FForm->Toolbar()->BtnSave());
  ASSERT_TRUE(PumpUntil([&] { return Toasted(QStringLiteral("Unit \"MAIN\" saved.")); }));

  Edit(QStringLiteral("Form1"), QStringLiteral("begin\r\n  t;\r\nend."));
  ASSERT_TRUE(FForm->Tabs()->OnTabClose);
  // This only raises the question and nothing confirms it, so the dirty Form1 adds no write to the
  // list checked below.
  FForm->Tabs()->OnTabClose(FForm->Tabs(), IndexOf(QStringLiteral("Form1")));
  EXPECT_EQ(FForm->PendingConfirm(), pcCloseTab);
  const QStringList methods = [&] {
    QStringList out;
    for (const auto& r : Seen())
      out << r.Method + u' ' + r.Str("paramName");
    return out;
  }();
  EXPECT_EQ(methods, (QStringList{QStringLiteral("POST Unit2"), QStringLiteral("PUT Unit3"), QStringLiteral("DELETE Unit3"),
                                  QStringLiteral("PUT MAIN")}));
}

// The real new-unit dialog, filled by a step queued before its modal run.
template <class T>
T* FindOwned(TComponent* AOwner)
{
  // Searches from the end of the list, so of several components of the type the one added last is
  // found. A form can own more than one dialog of the same type over time.
  for (int i = AOwner->ComponentCount() - 1; i >= 0; --i)
    if (auto* c = dynamic_cast<T*>(AOwner->Components(i)))
      return c;
  return nullptr;
}

TEST_F(FormUnitsTest, CommandsAndLeavingThroughTheRealDialogsAndButtons)
{
  // Without an answerer the commands open the real dialogs. TearDown sets the former one again.
  IDEDialogs::SetAnswerer(nullptr);
  auto fill = [this](const QString& AName, bool AForm) {
    // The step has to be queued first, because the command returns only after its dialog has
    // closed. The name and the flag are copied into it, since fill has returned long before the
    // step runs.
    MainQueue::ForceQueue([this, AName, AForm] {
      TFrmIDENewUnit* dlg = FindOwned<TFrmIDENewUnit>(FForm.get());
      ASSERT_NE(dlg, nullptr);
      dlg->EdtName->SetText(AName);
      if (AForm)
        dlg->RadioForm->SetIsChecked(true);
      dlg->BtnOKClick();
    });
  };
  // New form: both rows, then the snippet.
  fill(QStringLiteral("Form2"), true);
  FForm->Units()->OnNew(FForm->Units());
  ASSERT_TRUE(PumpUntil([&] { return Doc(QStringLiteral("Form2")) != nullptr; }));
  EXPECT_TRUE(FForm->SnippetModal()->Visible());
  FForm->SnippetModal()->BtnClose->OnClick.Invoke(FForm->SnippetModal()->BtnClose);
  EXPECT_FALSE(FForm->SnippetModal()->Visible());
  // "a b" typed: refused, nothing sent.
  FCloud->ClearRequests();
  fill(QStringLiteral("a b"), false);
  FForm->Units()->OnNew(FForm->Units());
  EXPECT_TRUE(Toasted(kInvalid));
  // Rename through the dialog in rename mode.
  MainQueue::ForceQueue([this] {
    TFrmIDENewUnit* dlg = FindOwned<TFrmIDENewUnit>(FForm.get());
    ASSERT_NE(dlg, nullptr);
    // Renaming uses the same dialog class as creating, so the mode and the old name already in the
    // edit show that the right one is open.
    EXPECT_TRUE(dlg->RenameMode());
    EXPECT_EQ(dlg->EdtName->Text(), QStringLiteral("Form2"));
    dlg->EdtName->SetText(QStringLiteral("Form4"));
    dlg->BtnOKClick();
  });
  FForm->Units()->OnRename(FForm->Units(), IndexOf(QStringLiteral("Form2")));
  ASSERT_TRUE(PumpUntil([&] { return Toasted(QStringLiteral("Unit \"Form4\" renamed.")); }));

  // The tab's close button asks for a dirty unit.
  Edit(QStringLiteral("Form4"), QStringLiteral("begin\r\n  c;\r\nend."));
  TKitTabSet* tabs = FForm->Tabs()->Tabs();
  // A tab's position can differ from the unit's index in the project, as closed units have no tab.
  // The tag holds the project index and leads to the tab.
  const int tab = tabs->IndexOfTag(IndexOf(QStringLiteral("Form4")));
  ASSERT_GE(tab, 0);
  FForm->Tabs()->RequestClose(tab);
  // Pumping lets the close request arrive even when the tab control hands it on later than the
  // call itself.
  ASSERT_TRUE(PumpUntil([&] { return FForm->PendingConfirm() == pcCloseTab; }));
  FForm->ConfirmModal()->BtnCancelClick();
  EXPECT_TRUE(Doc(QStringLiteral("Form4"))->IsOpen);

  // Back with dirty units: the question, then Save and exit leaves after "All units saved.".
  Edit(QStringLiteral("MAIN"), QStringLiteral("begin\r\n  m;\r\nend."));
  FForm->BtnBack->OnClick.Invoke(FForm->BtnBack);
  ASSERT_TRUE(FForm->ConfirmModal()->Visible());
  EXPECT_EQ(FForm->ConfirmModal()->LblMessage->Text(),
            QStringLiteral("Unsaved changes in: MAIN, Form4. Save before leaving, or leave without saving?"));
  EXPECT_EQ(FBackCalls, 0);
  FForm->ConfirmModal()->BtnSaveExit->OnClick.Invoke(FForm->ConfirmModal()->BtnSaveExit);
  ASSERT_TRUE(PumpUntil([&] { return FBackCalls == 1; }));
  EXPECT_TRUE(Toasted(QStringLiteral("All units saved.")));
  EXPECT_EQ(FForm->NextDirtyIndex(-1), -1);
}

// ---------------------------------------------------------------- publish and one write at a time

TEST_F(FormUnitsTest, PublishWritesEveryRowAndLeavesTheUnitsClean)
{
  Edit(QStringLiteral("MAIN"), QStringLiteral("begin\r\n  p;\r\nend."));
  Edit(QStringLiteral("Form1"), QStringLiteral("begin\r\n  q;\r\nend."));
  FForm->StartPublishToApi();
  EXPECT_TRUE(Toasted(QStringLiteral("Publishing units to Quorvel\u2026")));
  ASSERT_TRUE(PumpUntil([&] { return Toasted(QStringLiteral("Published units to Quorvel.")); }));
  const auto seen = Seen();
  ASSERT_EQ(seen.size(), 3u);
  // Publishing places MAIN in the main module, while its plain save uses the unit module when the
  // document names none.
  EXPECT_EQ(seen[0].Str("moduleName"), kMainModule);
  EXPECT_EQ(seen[0].Str("paramName"), QStringLiteral("MAIN"));
  EXPECT_EQ(seen[1].Str("paramName"), QStringLiteral("Form1"));
  EXPECT_EQ(seen[2].Str("paramName"), QStringLiteral("Form1.dfm"));
  EXPECT_EQ(FForm->NextDirtyIndex(-1), -1);
  // Publishing writes the same contents a save would, so it also clears the dirty marks and the
  // stars on the tabs.
  EXPECT_FALSE(FForm->HasUnsavedChanges());
  EXPECT_EQ(TabCaptions(), (QStringList{QStringLiteral("MAIN - Code"), QStringLiteral("Form1 - Form")}));
  EXPECT_EQ(Row(CloudRows(), kMainGuid)->ValueText, CodeForUpload(Doc(QStringLiteral("MAIN"))));
}

TEST_F(FormUnitsTest, PublishSkipsUnitsNeverStored)
{
  // Without the id of its code row the whole form counts as never stored. Its form-text row is
  // skipped as well, although that one still has an id, so only MAIN is written.
  Doc(QStringLiteral("Form1"))->GuidCod.clear();
  FForm->StartPublishToApi();
  ASSERT_TRUE(PumpUntil([&] { return Toasted(QStringLiteral("Published units to Quorvel.")); }));
  const auto seen = Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Str("moduleName"), kMainModule);
  EXPECT_EQ(seen[0].Str("paramGuid"), kMainGuid);
}

TEST_F(FormUnitsTest, WithoutFirmAndProjectCommandsStayLocal)
{
  // The context is emptied after the form was bound. The commands must look at the firm and
  // project when they run and not rely on what was selected earlier.
  ResetAppContextForTesting();
  int guids = 0;
  // No cloud row supplies an id here, so the hook hands out numbered ones. The lambda keeps a
  // reference to guids, which works because the engine does not call it after this test body.
  FEngine->Commands()->DoGetGuid = [&](const QString&, const QString&) {
    return QStringLiteral("00000000-0000-4000-8000-00000000000%1").arg(++guids);
  };
  FDialogs.NewUnits.push_back(TIDENewUnitAnswer{QStringLiteral("Unit5"), ukCode});
  FForm->NewUnit(nullptr);
  ASSERT_NE(Doc(QStringLiteral("Unit5")), nullptr);
  EXPECT_TRUE(Toasted(QStringLiteral("Unit \"Unit5\" created.")));
  FDialogs.Renames.push_back(QStringLiteral("Unit6"));
  FForm->RenameUnit(nullptr, IndexOf(QStringLiteral("Unit5")));
  ASSERT_NE(Doc(QStringLiteral("Unit6")), nullptr);
  // The rename is stored nowhere, so the unit has to stay dirty.
  EXPECT_TRUE(Doc(QStringLiteral("Unit6"))->IsDirty());
  EXPECT_TRUE(Toasted(QStringLiteral("Unit \"Unit6\" renamed.")));
  FForm->StartPublishToApi();
  EXPECT_TRUE(Toasted(QStringLiteral("Select a firm and project first.")));
  EXPECT_FALSE(FForm->CloudWriteBusy());
  Settle();
  EXPECT_TRUE(Seen().empty());
}

TEST_F(FormUnitsTest, APublishFailureStopsAtThatUnit)
{
  FailSecond(QStringLiteral("PUT"));
  Edit(QStringLiteral("Form1"), QStringLiteral("begin\r\n  q;\r\nend."));
  FForm->StartPublishToApi();
  ASSERT_TRUE(PumpUntil([&] { return !FForm->CloudWriteBusy(); }));
  Settle();
  // MAIN passes, the code row of Form1 fails, and the form text of Form1 is not sent any more.
  EXPECT_EQ(Seen().size(), 2u);
  EXPECT_FALSE(Toasted(QStringLiteral("Published units to Quorvel.")));
  EXPECT_TRUE(Doc(QStringLiteral("Form1"))->IsDirty());
}

TEST_F(FormUnitsTest, OneCloudWriteAtATime)
{
  Stall(QStringLiteral("PUT"));
  Edit(QStringLiteral("MAIN"), QStringLiteral("begin\r\nend."));
  FForm->StartPublishToApi();
  ASSERT_TRUE(FForm->CloudWriteBusy());
  AppToastService().ClearHistory();
  FForm->ToolbarSaveClick(nullptr);
  FForm->ToolbarSaveAllClick(nullptr);
  FForm->StartPublishToApi();
  FDialogs.Renames.push_back(QStringLiteral("Form3"));
  FForm->RenameUnit(nullptr, IndexOf(QStringLiteral("Form1")));
  FForm->DeleteUnit(nullptr, IndexOf(QStringLiteral("Form1")));
  // Five refusals for five commands: save, save all, publish, rename and delete. The new unit
  // below is refused with a text of its own.
  EXPECT_EQ(Toasts(), (QStringList{kWait, kWait, kWait, kWait, kWait}));
  FDialogs.NewUnits.push_back(TIDENewUnitAnswer{QStringLiteral("Unit9"), ukCode});
  FForm->NewUnit(nullptr);
  EXPECT_EQ(Toasts().last(), QStringLiteral("A new unit is already being created."));
  // All refusals come before a dialog opens, so the answers queued here stay unused.
  EXPECT_EQ(FDialogs.Asked, 0);
  EXPECT_EQ(FShellSaves, 0);
  ASSERT_TRUE(WaitStalled());
  ASSERT_TRUE(PumpUntil([&] { return ReleaseStalled() && Toasted(QStringLiteral("Published units to Quorvel.")); }));
  EXPECT_EQ(Seen().size(), 3u);
}

TEST_F(FormUnitsTest, ARenameReplyAfterDetachChangesNothing)
{
  Stall(QStringLiteral("PUT"));
  FDialogs.Renames.push_back(QStringLiteral("Form3"));
  FForm->RenameUnit(nullptr, IndexOf(QStringLiteral("Form1")));
  ASSERT_TRUE(WaitStalled()) << Toasts().join(u'|').toStdString();
  // The rename is cut off while its first write is held. The late reply must not show a toast,
  // send the form-text row or touch the project.
  FForm->Detach();
  AppToastService().ClearHistory();
  ASSERT_TRUE(PumpUntil([&] { return ReleaseStalled() && QuorvelApiClient().InFlightCount() == 0; }));
  EXPECT_TRUE(Toasts().isEmpty());
  EXPECT_FALSE(FForm->CloudWriteBusy());
  // One request means that the chain stopped after the code row. A second one would show the reply
  // still being handled by the detached form.
  EXPECT_EQ(Seen().size(), 1u);
}

}  // namespace
