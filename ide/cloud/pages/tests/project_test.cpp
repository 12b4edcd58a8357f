// The project page against a local cloud: cards of the selected firm's projects, JavaScript
// projects that cannot be chosen, search with kind and sort, create / rename / delete through the
// overlays (the delete asks about one project), opening and the card's parts.
#include "cardpagefixture.h"

#include "ide/cloud/feedback/confirmmodal.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/pages/editentity.h"
#include "ide/cloud/pages/project.h"
#include "ide/model/appcontext.h"
#include "platform/kit/kitbutton.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/shapes.h"
#include "platform/ui/containers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <functional>

using namespace qvidecloud::test;

namespace {

// These two repeat GUIDs written out in ProjectsReply; a change in one place has to be made in the
// other.
const QString kWeb = QStringLiteral("E2000000-0000-4000-8000-0000000000B2");
const QString kTables = QStringLiteral("E2000000-0000-4000-8000-0000000000B3");

// Three records chosen to differ: Demo is the dated one and uses 1000 bytes, Web is a JavaScript
// project without sizes, and Atlas has tables, members and 4000 bytes. The disk bars expected
// later follow from it, 1000 / 4000 = 0.25 for Demo.
QByteArray ProjectsReply()
{
  return QByteArray(R"({"status":true,"message":"","data":[)"
                    R"({"Project_GUID":"E1000000-0000-4000-8000-0000000000A1","Project_Name":"Demo","Units":2,)"
                    R"("Rec_Date":"2024-05-01T10:00:00Z","StorageBytes":1000,"TrafficBytes":0},)"
                    R"({"Project_GUID":"E2000000-0000-4000-8000-0000000000B2","Project_Name":"Web","ProjectType":"JavaScript"},)"
                    R"({"Project_GUID":"E2000000-0000-4000-8000-0000000000B3","Project_Name":"Atlas","IsTable":true,)"
                    R"("StorageBytes":4000,"Members":3}]})");
}

class ProjectPageTest : public CardPageTest<TFrameProject> {
protected:
  // The firm has to be in the context before the page is activated, because the page lists the
  // projects of that firm and shows its name as the subtitle.
  void SetUp() override
  {
    CardPageTest::SetUp();
    TAppFirm acme;
    acme.GUID = kAcme;
    acme.Name = QStringLiteral("Acme");
    AppContext().SelectFirm(acme);
    ShowPage([this](TFrameProject* APage) {
      APage->FOnOpenIDE = TNotifyEvent::Make(&FOpened, [](void* d, TObject*) { ++*static_cast<int*>(d); });
    });
  }
  // Waits for idle only. A page that refuses to load and does not turn busy gets through at once.
  void Activate()
  {
    FPage->ActivatePage();
    ASSERT_TRUE(PumpUntil([&] { return !FPage->IsBusy(); }));
  }
  // For use after a save or a delete. The tests read both the change and the reload right
  // afterwards, so busy has to last across the two requests.
  void Settle()
  {
    ASSERT_TRUE(PumpUntil([&] { return !FPage->IsBusy(); }));
  }
  QStringList Names() const
  {
    QStringList out;
    for (const TAppProject& p : FPage->Projects())
      out << p.Name;
    return out;
  }
  // Leaves the session checks out, so that a test can compare the exact list of calls whether or
  // not a check came in between.
  QStringList Calls() const
  {
    QStringList out;
    for (const TSeen& s : Seen())
      if (s.Path != kSessionCheckResource)
        out << s.Method + QLatin1Char(' ') + s.Path;
    return out;
  }
  // Gives the body of the first request to that path, or an empty string when there was none.
  // Clear the log first if the path was used before.
  QString BodyOf(const QString& path) const
  {
    for (const TSeen& s : Seen())
      if (s.Path == path)
        return s.Body;
    return QString();
  }
  // The tag may be on the label itself or on a control that holds one. In the second case the
  // first label among its direct children counts. An unknown tag gives an empty string, just as an
  // empty label does.
  static QString TextOf(TControl* card, qint64 tag)
  {
    auto* l = dynamic_cast<TLabel*>(TFrameProject::FindTagged(card, tag));
    if (!l) {
      TControl* c = TFrameProject::FindTagged(card, tag);
      for (TControl* p : c ? c->ChildControls() : QList<TControl*>())
        if (auto* x = dynamic_cast<TLabel*>(p))
          return x->Text();
      return QString();
    }
    return l->Text();
  }

  int FOpened = 0;
};

TEST_F(ProjectPageTest, ListsTheFirmsProjectsAndOpensTheSelectedOne)
{
  ClearLog();
  Activate();
  EXPECT_EQ(Calls(), QStringList{"POST Projects/GetProjectsByFirm"});
  EXPECT_EQ(FPage->LblTitle->Text(), "Projects");
  EXPECT_EQ(FPage->LblSubtitle->Text(), "Acme");
  EXPECT_EQ(Names(), QStringList{"Demo"});
  EXPECT_TRUE(SameText(FPage->SelectedGUID(), kDemo));
  EXPECT_EQ(FPage->CboSort->Count(), 9);
  EXPECT_EQ(FPage->CboSort->ItemIndex(), 0);
  EXPECT_EQ(FPage->BtnKindAll->FillColor(), 0xFF1F61B0u);  // the chosen kind is primary
  ASSERT_TRUE(FPage->BtnOpen->Enabled());
  auto* body = dynamic_cast<TRectangle*>(TFrameProject::FindTagged(FPage->CardOf(kDemo), TFrameProject::kTagBody));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->Stroke()->Color(), 0xFF1F61B0u);
  // A double click both selects the project into the context and raises FOnOpenIDE, which is
  // counted in FOpened.
  body->OnDblClick.Invoke(body);
  EXPECT_EQ(FOpened, 1);
  EXPECT_TRUE(AppContext().HasProject());
  EXPECT_EQ(AppContext().SelectedProject().Name, "Demo");

  // Going back also takes the firm out of the context, so the firm page starts without an old
  // choice.
  FPage->BtnBackClick();
  EXPECT_EQ(FWent, std::vector<TAppPage>{apFirm});
  EXPECT_EQ(AppContext().SelectedFirm().GUID, QString());
}

TEST_F(ProjectPageTest, JavaScriptProjectsAreShownFadedAndAnswerWithANotice)
{
  // The scripted reply answers every load until ClearFaults removes it.
  Reply(QStringLiteral("POST"), QStringLiteral("Projects/GetProjectsByFirm"), 200, ProjectsReply());
  Activate();
  EXPECT_EQ(Names(), (QStringList{"Demo", "Web", "Atlas"}));
  TControl* web = FPage->CardOf(kWeb);
  ASSERT_NE(web, nullptr);
  EXPECT_FLOAT_EQ(web->Opacity(), 0.62f);
  EXPECT_EQ(web->Tag(), TFrameProject::kTagDisabledHost);
  // Without a gear a JavaScript project offers neither rename nor delete from its card.
  EXPECT_EQ(TFrameProject::FindTagged(web, TFrameProject::kTagAction), nullptr);  // no gear
  const QString before = FPage->SelectedGUID();
  auto* body = TFrameProject::FindTagged(web, TFrameProject::kTagBody);
  // The body does react to the click, but with a notice in place of a selection.
  body->OnClick.Invoke(body);
  EXPECT_EQ(FPage->SelectedGUID(), before);
  ASSERT_EQ(AppToastService().History().size(), 1);
  EXPECT_EQ(AppToastService().History()[0].Kind, atkInfo);
  EXPECT_EQ(AppToastService().History()[0].Text, "This project opens in Quorvel Web IDE.");
  EXPECT_EQ(FOpened, 0);

  // Only JavaScript projects: none selected, Open disabled.
  FPage->BtnKindClick(FPage->BtnKindJs);
  EXPECT_EQ(Names(), QStringList{"Web"});
  // With only a card on show that cannot be chosen there is nothing to fall back to, so the
  // selection is empty.
  EXPECT_EQ(FPage->SelectedGUID(), QString());
  EXPECT_FALSE(FPage->BtnOpen->Enabled());
  EXPECT_EQ(FPage->BtnKindJs->FillColor(), 0xFF1F61B0u);
  EXPECT_NE(FPage->BtnKindAll->FillColor(), 0xFF1F61B0u);
}

TEST_F(ProjectPageTest, SearchKindAndSortCombineAndTheCardShowsItsParts)
{
  Reply(QStringLiteral("POST"), QStringLiteral("Projects/GetProjectsByFirm"), 200, ProjectsReply());
  Activate();
  FPage->CboSort->SetItemIndex(pcsName);
  EXPECT_EQ(Names(), (QStringList{"Atlas", "Demo", "Web"}));
  // The word is not in the name Atlas. The search also looks at words for the kind of project,
  // which is how the table project is found.
  FPage->EdtSearch->SetText(QStringLiteral("TABLO"));  // a cloud-table project matches the word
  EXPECT_EQ(Names(), QStringList{"Atlas"});
  EXPECT_EQ(FPage->CboSort->ItemIndex(), pcsName);  // typing keeps the order
  FPage->EdtSearch->SetText(QStringLiteral("a"));
  // Standard leaves out the project with tables but keeps the JavaScript one. Neither Demo nor Web
  // has an "a" in its name, so the search matches on more than names here as well.
  FPage->BtnKindClick(FPage->BtnKindStandard);
  EXPECT_EQ(Names(), (QStringList{"Demo", "Web"}));  // both filters: Atlas has tables
  FPage->EdtSearch->SetText(QStringLiteral("nothing"));
  EXPECT_TRUE(FPage->LblEmpty->Visible());
  EXPECT_EQ(FPage->LblEmpty->Text(), "No projects match your search.");
  EXPECT_EQ(FPage->LblCount->Text(), "0");

  FPage->EdtSearch->SetText(QString());
  FPage->BtnKindClick(FPage->BtnKindAll);
  TControl* demo = FPage->CardOf(kDemo);
  EXPECT_EQ(TextOf(demo, TFrameProject::kTagUnits), "2 units");
  EXPECT_FALSE(TFrameProject::FindTagged(demo, TFrameProject::kTagMembers)->Visible());  // no members: no line
  // A hidden line also gives up its height, so no gap stays on the card.
  EXPECT_EQ(TFrameProject::FindTagged(demo, TFrameProject::kTagMembers)->Height(), 0);
  EXPECT_EQ(TextOf(demo, TFrameProject::kTagCreated), "Created 1 May 2024");
  EXPECT_EQ(TextOf(demo, TFrameProject::kTagDiskCaption), "Disk");
  // The bar's share is kept in TagFloat and is relative to the largest project on show: 1000 of
  // 4000 bytes.
  EXPECT_FLOAT_EQ(float(TFrameProject::FindTagged(demo, TFrameProject::kTagDiskBar)->TagFloat()), 0.25f);  // of Atlas
  // No project in the reply has traffic, so there is no largest one to measure against, and the
  // value is a dash.
  EXPECT_EQ(TextOf(demo, TFrameProject::kTagTrafficValue), QStringLiteral("\u2014"));
  TControl* atlas = FPage->CardOf(kTables);
  EXPECT_FLOAT_EQ(float(TFrameProject::FindTagged(atlas, TFrameProject::kTagDiskBar)->TagFloat()), 1.f);

  AppContext().SetLanguage(QStringLiteral("tr"));
  // The strings on the cards change too, so the cards are looked up again below. "Disk" reads the
  // same in both languages; the traffic caption is the one that shows the change.
  FPage->ApplyStrings();
  EXPECT_EQ(FPage->LblTitle->Text(), "Projeler");
  EXPECT_EQ(FPage->CboSort->ItemIndex(), pcsName);  // refilled, the chosen order kept
  EXPECT_EQ(FPage->CboSort->Items()->Strings(1), "Ad A-Z");
  EXPECT_EQ(TextOf(FPage->CardOf(kDemo), TFrameProject::kTagDiskCaption), "Disk");
  EXPECT_EQ(TextOf(FPage->CardOf(kDemo), TFrameProject::kTagTrafficCaption), "Trafik");
  // The context is shared, and other tests compare English texts.
  AppContext().SetLanguage(QStringLiteral("en"));
}

// Typing only shows and hides the cards made for the load (the same card for a GUID, in the
// order of the list, bars relative to what is shown); a reload with a changed record makes it anew.
TEST_F(ProjectPageTest, CardsAreKeptByGuidWhileFilteringAndMadeAgainWhenTheirRecordChanges)
{
  Reply(QStringLiteral("POST"), QStringLiteral("Projects/GetProjectsByFirm"), 200, ProjectsReply());
  Activate();
  FPage->CboSort->SetItemIndex(pcsName);
  // Reads the child order of the layout, with the GUID from TagString, and skips hidden cards.
  // Comparing it with listOrder checks that the controls stand in the order of the list, not just
  // that they exist.
  auto shownOrder = [&] {
    QStringList out;
    for (TControl* c : FPage->LytCards->ChildControls())
      if (c->Visible())
        out << c->TagString();
    return out;
  };
  auto listOrder = [&] {
    QStringList out;
    for (const TAppProject& p : FPage->Projects())
      out << p.GUID;
    return out;
  };
  auto diskBar = [&](const QString& AGuid) {
    return float(TFrameProject::FindTagged(FPage->CardOf(AGuid), TFrameProject::kTagDiskBar)->TagFloat());
  };
  // Kept as a plain pointer to compare with later: finding the same address after a filter proves
  // that the card was not made anew.
  TControl* demo = FPage->CardOf(kDemo);
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(shownOrder(), listOrder());
  EXPECT_FLOAT_EQ(diskBar(kDemo), 0.25f);

  FPage->EdtSearch->SetText(QStringLiteral("dem"));
  EXPECT_EQ(Names(), QStringList{"Demo"});
  EXPECT_EQ(FPage->CardOf(kDemo), demo);
  EXPECT_EQ(FPage->CardOf(kTables), nullptr);  // hidden cards are not on show
  EXPECT_EQ(FPage->LblCount->Text(), "1");
  EXPECT_EQ(shownOrder(), QStringList{kDemo});
  // With Atlas filtered out Demo is measured against itself, 1000 / 1000.
  EXPECT_FLOAT_EQ(diskBar(kDemo), 1.f);  // the largest shown now
  // Demo was second by name and now moves up into the first cell.
  EXPECT_EQ(demo->Position()->X(), 0);
  EXPECT_EQ(demo->Position()->Y(), 0);

  FPage->EdtSearch->SetText(QString());
  EXPECT_EQ(FPage->CardOf(kDemo), demo);
  EXPECT_EQ(shownOrder(), listOrder());
  EXPECT_FLOAT_EQ(diskBar(kDemo), 0.25f);
  EXPECT_EQ(FPage->LblCount->Text(), "3");
  // By name Atlas comes first, so Demo at the front shows that the new order took effect.
  FPage->CboSort->SetItemIndex(pcsCreatedDesc);  // Demo, the only dated one, first
  EXPECT_EQ(Names().value(0), "Demo");
  EXPECT_EQ(shownOrder(), listOrder());
  EXPECT_EQ(FPage->CardOf(kDemo), demo);
  FPage->SelectCard(FPage->CardOf(kTables));
  // Atlas stays on show through this filter while Demo is hidden and shown again, so the outlines
  // below test both a kept card and a returning one.
  FPage->EdtSearch->SetText(QStringLiteral("atl"));
  FPage->EdtSearch->SetText(QString());
  EXPECT_EQ(FPage->SelectedGUID(), kTables);
  auto* atlasBody = dynamic_cast<TRectangle*>(TFrameProject::FindTagged(FPage->CardOf(kTables), TFrameProject::kTagBody));
  auto* demoBody = dynamic_cast<TRectangle*>(TFrameProject::FindTagged(demo, TFrameProject::kTagBody));
  EXPECT_EQ(atlasBody->Stroke()->Thickness(), 2);  // a shown-again card takes the selection look
  EXPECT_EQ(demoBody->Stroke()->Thickness(), 1);

  QByteArray renamed = ProjectsReply();
  // Same GUID, other name: the record differs, so its card may not be reused.
  renamed.replace("\"Project_Name\":\"Demo\"", "\"Project_Name\":\"Demo 2\"");
  // Takes away the first scripted reply, so that the renamed list is the one that answers.
  Cloud().ClearFaults();
  Reply(QStringLiteral("POST"), QStringLiteral("Projects/GetProjectsByFirm"), 200, renamed);
  Activate();
  // From here on the demo pointer must not be used, since its card was replaced in the reload. The
  // new one is looked up by GUID.
  ASSERT_NE(FPage->CardOf(kDemo), nullptr);
  bool named = false;
  // Goes through the labels at any depth, because the name's label is not looked up by a tag here.
  std::function<void(TControl*)> find = [&](TControl* c) {
    for (TControl* cc : c->ChildControls()) {
      if (auto* l = dynamic_cast<TLabel*>(cc); l && l->Text() == QLatin1String("Demo 2"))
        named = true;
      find(cc);
    }
  };
  find(FPage->CardOf(kDemo));
  EXPECT_TRUE(named);
  EXPECT_EQ(shownOrder(), listOrder());
  EXPECT_EQ(FPage->LytCards->ChildControls().size(), 3);  // the old card went with its record
}

// Many projects: the cards down to a screen below the view show at once, the rest in later loop
// turns; a rebuild in between drops what was still to come.
TEST_F(ProjectPageTest, CardsBelowTheViewFollowInLaterTurns)
{
  QByteArray reply(R"({"status":true,"message":"","data":[)");
  // Numbers are padded with zeros, so order by name equals order by number: 7 gives P007 and a
  // GUID ending in 000000000007.
  for (int i = 1; i <= 120; ++i)
    reply += QStringLiteral(R"(%1{"Project_GUID":"E3000000-0000-4000-8000-%2","Project_Name":"P%3"})")
                 .arg(i > 1 ? QStringLiteral(",") : QString())
                 .arg(i, 12, 10, QLatin1Char('0'))
                 .arg(i, 3, 10, QLatin1Char('0'))
                 .toUtf8();
  reply += "]}";
  Reply(QStringLiteral("POST"), QStringLiteral("Projects/GetProjectsByFirm"), 200, reply);
  FPage->CboSort->SetItemIndex(pcsName);
  FPage->ActivatePage();
  // The end of the load is not enough, as cards below the view are still to come then.
  ASSERT_TRUE(PumpUntil([&] { return !FPage->IsBusy() && !FPage->RevealPending(); }));
  EXPECT_EQ(FPage->LblCount->Text(), "120");
  auto shown = [&] {
    QStringList out;
    for (TControl* c : FPage->LytCards->ChildControls())
      if (c->Visible())
        out << c->TagString();
    return out;
  };
  auto listed = [&] {
    QStringList out;
    for (const TAppProject& p : FPage->Projects())
      out << p.GUID;
    return out;
  };
  EXPECT_EQ(shown(), listed());
  // The layout's width decides the columns, with at least one. Rows are rounded up: with 3 columns
  // (120 + 2) / 3 = 40.
  const int columns = std::max(1, int(FPage->LytCards->Width() / TFrameProject::kItemWidth));
  EXPECT_EQ(FPage->LytCards->Height(), ((120 + columns - 1) / columns) * TFrameProject::kItemHeight);

  FPage->EdtSearch->SetText(QStringLiteral("P0"));  // P001..P099
  EXPECT_EQ(FPage->LblCount->Text(), "99");
  EXPECT_FALSE(FPage->RevealPending());  // all already shown: nothing to follow
  EXPECT_EQ(shown(), listed());
  FPage->EdtSearch->SetText(QString());
  // P100 to P120 were hidden and have to come back. The loop has not turned since the text
  // changed, so part of them is still waiting.
  EXPECT_TRUE(FPage->RevealPending());
  EXPECT_LT(shown().size(), 120);
  EXPECT_EQ(FPage->LblCount->Text(), "120");  // the count is the list's, not what is shown yet
  // The full height is set at once, so the scroll range does not grow while cards are still
  // arriving.
  EXPECT_EQ(FPage->LytCards->Height(), ((120 + columns - 1) / columns) * TFrameProject::kItemHeight);
  // Filters again while cards are pending. The list must end at exactly these 21, so none of the
  // cards waiting from before may turn up.
  FPage->EdtSearch->SetText(QStringLiteral("P1"));  // P100..P120, before the rest came
  ASSERT_TRUE(PumpUntil([&] { return !FPage->RevealPending(); }));
  EXPECT_EQ(shown(), listed());
  EXPECT_EQ(FPage->LblCount->Text(), "21");
  FPage->EdtSearch->SetText(QString());
  ASSERT_TRUE(PumpUntil([&] { return !FPage->RevealPending(); }));
  EXPECT_EQ(shown(), listed());
  EXPECT_NE(FPage->CardOf(QStringLiteral("E3000000-0000-4000-8000-000000000120")), nullptr);

  // Changed records: their cards are made again, those below the view in later turns.
  QList<TAppProject> renamed = FPage->AllProjects();
  // Every record changes, so none of the 120 cards can be reused.
  for (TAppProject& p : renamed)
    p.Name += QStringLiteral("x");
  // Hands the list to the page directly, without a request, so the state before the next loop turn
  // can be checked.
  FPage->ShowProjects(renamed);
  EXPECT_TRUE(FPage->RevealPending());
  // Counts children, hidden ones included: cards below the view do not exist yet, and the old ones
  // are already gone.
  EXPECT_EQ(FPage->LytCards->ChildControls().size(), std::min(120, FPage->CardsShownAtOnce()));
  EXPECT_EQ(FPage->LblCount->Text(), "120");
  // What is there so far must be the front part of the list, without holes.
  EXPECT_EQ(shown(), listed().mid(0, shown().size()));
  ASSERT_TRUE(PumpUntil([&] { return !FPage->RevealPending(); }));
  EXPECT_EQ(FPage->LytCards->ChildControls().size(), 120);
  EXPECT_EQ(shown(), listed());
}

TEST_F(ProjectPageTest, CreateRenameAndDeleteSendTheirRequestsAndReload)
{
  Activate();
  FPage->BtnNewClick();
  TFrameEditEntity* dlg = FPage->EditDialog();
  ASSERT_TRUE(dlg->Visible());
  EXPECT_EQ(dlg->LblTitle->Text(), "New project");
  dlg->EdtName->SetText(QStringLiteral("Zeta"));
  ClearLog();
  dlg->BtnSaveClick();
  Settle();
  EXPECT_EQ(Calls(), (QStringList{"POST Projects/AddNewProject", "POST Projects/GetProjectsByFirm"}));
  EXPECT_TRUE(BodyOf(QStringLiteral("Projects/AddNewProject")).contains(R"("Zeta")"));
  ASSERT_EQ(Names().size(), 2);
  // The service gives out the new GUID, so the test takes it from the selection and follows the
  // project by it through rename and delete.
  const QString zeta = FPage->SelectedGUID();
  EXPECT_FALSE(SameText(zeta, kDemo));  // the created project is the selection

  FPage->BtnEditClick();
  EXPECT_EQ(dlg->EdtName->Text(), "Zeta");
  dlg->EdtName->SetText(QStringLiteral("Aardvark"));
  ClearLog();
  dlg->BtnSaveClick();
  Settle();
  EXPECT_EQ(Calls(), (QStringList{"PUT Projects/UpdateProject", "POST Projects/GetProjectsByFirm"}));
  EXPECT_EQ(FPage->SelectedGUID(), zeta);  // kept though it sorts elsewhere now
  EXPECT_TRUE(Names().contains("Aardvark"));

  // Delete asks about the selected project; typing and reselecting under the overlay change nothing.
  TAppProject held;
  // The context gets the project that is about to be deleted; the GUID is enough to recognise it
  // afterwards.
  held.GUID = zeta;
  AppContext().SelectProject(held);
  // Puts the focus in the search box first, so the check below shows that opening the question
  // took it away.
  FPage->EdtSearch->SetFocus();
  FPage->BtnDeleteClick();
  TFrameConfirmModal* confirm = FPage->ConfirmDialog();
  ASSERT_TRUE(confirm->Visible());
  EXPECT_EQ(confirm->LblTitle->Text(), "Delete project");
  EXPECT_EQ(confirm->LblMessage->Text(), "Delete this project?\r\nAardvark");
  EXPECT_EQ(confirm->BtnConfirm->Text(), "Delete");
  EXPECT_FALSE(FPage->EdtSearch->IsFocused());
  // Sent to the window and not to the box. It would reach the search text if the focus were still
  // there, and filter the list under the overlay.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("D"));
  QApplication::sendEvent(FForm->Peer()->window(), &key);
  EXPECT_EQ(FPage->EdtSearch->Text(), QString());
  // Moves the selection to Demo while the question is open. The delete must still go to the
  // project it asked about, as the path below shows.
  FPage->SelectCard(TFrameProject::FindTagged(FPage->CardOf(kDemo), TFrameProject::kTagBody));
  ClearLog();
  confirm->BtnConfirmClick();
  Settle();
  EXPECT_EQ(Calls(), (QStringList{"DELETE Projects/" + kAcme + "/" + zeta, "POST Projects/GetProjectsByFirm"}));
  EXPECT_EQ(Names(), QStringList{"Demo"});
  EXPECT_FALSE(AppContext().HasProject());  // the context's project went with it
}

TEST_F(ProjectPageTest, EscapeClosesTheConfirmationBeforeTheEditorAndFailuresShowTwice)
{
  Activate();
  EXPECT_FALSE(FPage->HandleEscape());
  // Opens the editor and then the question on top of it, so one Escape has to choose between them.
  FPage->BtnEditClick();
  FPage->BtnDeleteClick();
  EXPECT_TRUE(FPage->HandleEscape());
  EXPECT_FALSE(FPage->ConfirmDialog()->Visible());
  EXPECT_TRUE(FPage->EditDialog()->Visible());
  EXPECT_TRUE(FPage->HandleEscape());
  EXPECT_FALSE(FPage->EditDialog()->Visible());

  // A failure without a message of its own: the page still has to show a text, and the same one in
  // the toast.
  Reply(QStringLiteral("POST"), QStringLiteral("Projects/GetProjectsByFirm"), 500, R"({"status":false})");
  Activate();
  EXPECT_TRUE(FPage->LblError->Visible());
  ASSERT_FALSE(AppToastService().History().isEmpty());
  EXPECT_EQ(AppToastService().History().last().Text, FPage->LblError->Text());
  EXPECT_FALSE(FPage->BtnOpen->Enabled());

  AppContext().ClearFirm();
  // Without a firm there is nothing to request. The page refuses inside the call, so the checks
  // need no wait, and the subtitle falls back to its general text.
  FPage->ActivatePage();
  EXPECT_EQ(FPage->LblError->Text(), "Please select a firm first.");
  EXPECT_FALSE(FPage->BtnNew->Enabled());
  EXPECT_EQ(FPage->LblSubtitle->Text(), "Manage and open projects");
}

}  // namespace
