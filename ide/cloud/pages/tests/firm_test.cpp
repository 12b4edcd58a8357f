// The firm page against a local cloud: the cards of the member's firms, selection, search, the
// count badge, continuing, renaming through the gear menu and the name editor, failures.
#include "cardpagefixture.h"

#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/pages/cardstyle.h"
#include "ide/cloud/pages/editentity.h"
#include "ide/cloud/pages/firm.h"
#include "ide/model/appcontext.h"
#include "platform/kit/kitbutton.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/containers.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/shapes.h"

#include <QApplication>
#include <QMenu>

using namespace qvidecloud::test;

namespace {

// Answers in the list call's shape. The index fills the last twelve digits of the GUID, so
// names[3] gets one ending in 000000000003, and an empty list gives an empty data array. Names go
// in without JSON escaping, so they must hold no quote or backslash.
QByteArray FirmsReply(const QStringList& names)
{
  QByteArray items;
  for (int i = 0; i < names.size(); ++i) {
    if (i)
      items += ',';
    items += QStringLiteral(R"({"Firm_GUID":"F2000000-0000-4000-8000-%1","Firm_Name":"%2"})")
                 .arg(i, 12, 10, QLatin1Char('0'))
                 .arg(names[i])
                 .toUtf8();
  }
  return R"({"status":true,"message":"","data":[)" + items + "]}";
}

class FirmPageTest : public CardPageTest<TFrameFirm> {
protected:
  // The base signs in first, because activating the page sends requests that carry the session's
  // token. FOnBack is wired inside ShowPage, before the form is shown.
  void SetUp() override
  {
    CardPageTest::SetUp();
    ShowPage([this](TFrameFirm* APage) {
      // Make takes a plain function and a data pointer, so the lambda captures nothing and reaches
      // the counter through d. The counter outlives the page, which goes with the form in
      // TearDown.
      APage->FOnBack = TNotifyEvent::Make(&FBacks, [](void* d, TObject*) { ++*static_cast<int*>(d); });
    });
  }
  // Busy has to be on as soon as ActivatePage returns; without that check the wait could end
  // before a load had begun. The reply arrives while PumpUntil turns the event loop. A failed
  // assertion leaves this helper but not the calling test.
  void Activate()
  {
    FPage->ActivatePage();
    ASSERT_TRUE(FPage->IsBusy());
    ASSERT_TRUE(PumpUntil([&] { return !FPage->IsBusy(); }));
  }
  // Looks at direct children only and trusts the tag for the cast, so kTagBody must stay on a
  // TRectangle. Gives null when no child has the tag.
  static TRectangle* Body(TControl* card)
  {
    for (TControl* c : card->ChildControls())
      if (c->Tag() == TFrameFirm::kTagBody)
        return static_cast<TRectangle*>(c);
    return nullptr;
  }
  // The dot sits one level deeper than the body: first the child tagged as badge, then the first
  // circle inside it.
  static TCircle* BadgeDot(TControl* card)
  {
    for (TControl* c : card->ChildControls())
      if (c->Tag() == TFrameFirm::kTagBadge)
        for (TControl* p : c->ChildControls())
          if (auto* dot = dynamic_cast<TCircle*>(p))
            return dot;
    return nullptr;
  }
  // Searches depth first at any depth. Both type and tag must match, so another button on the card
  // is passed over; null means the card has no such button.
  static TKitButton* Gear(TControl* card)
  {
    // A std::function, because the lambda calls itself by name.
    std::function<TKitButton*(TControl*)> find = [&](TControl* c) -> TKitButton* {
      for (TControl* p : c->ChildControls()) {
        if (auto* b = dynamic_cast<TKitButton*>(p); b && b->Tag() == TFrameFirm::kTagAction)
          return b;
        if (TKitButton* b = find(p))
          return b;
      }
      return nullptr;
    };
    return find(card);
  }
  // Follows Firms(), which holds what the search leaves over and not all that was loaded.
  QStringList Names() const
  {
    QStringList out;
    for (const TAppFirm& f : FPage->Firms())
      out << f.Name;
    return out;
  }

  int FBacks = 0;
};

TEST_F(FirmPageTest, LoadsTheFirmsSelectsTheFirstAndContinues)
{
  // Drops what signing in has logged, so the count below covers the activation alone.
  ClearLog();
  Activate();
  const auto seen = Seen();
  ASSERT_EQ(seen.size(), 2u);  // the session check, then the list
  EXPECT_EQ(seen[1].Method + QLatin1Char(' ') + seen[1].Path, "GET Firms");
  EXPECT_TRUE(seen[1].Authorization.startsWith("Bearer "));
  EXPECT_EQ(Names(), QStringList{"Acme"});
  EXPECT_TRUE(SameText(FPage->SelectedGUID(), kAcme));
  TControl* card = FPage->CardOf(kAcme);
  ASSERT_NE(card, nullptr);
  // The first firm is selected by the load itself, without a click. Its look is the blue outline
  // at thickness 2, in the same opaque AARRGGBB blue as the badge dot.
  EXPECT_EQ(Body(card)->Stroke()->Color(), 0xFF1F61B0u);
  EXPECT_EQ(Body(card)->Stroke()->Thickness(), 2);
  EXPECT_EQ(BadgeDot(card)->Fill()->Color(), 0xFF1F61B0u);
  EXPECT_EQ(FPage->LblCount->Text(), "1");
  EXPECT_EQ(FPage->RectCount->Width(), 28);
  EXPECT_EQ(FPage->LblTitle->Text(), "Select firm");
  EXPECT_FALSE(FPage->LblEmpty->Visible());
  EXPECT_FALSE(FPage->BtnNew->Visible());
  // Asserted because the click further down needs an enabled button.
  ASSERT_TRUE(FPage->BtnContinue->Enabled());
  EXPECT_EQ(FPage->BtnContinue->FillColor(), 0xFF1F61B0u);
  // The card's colours follow only its GUID.
  const pagekit::TCardColors colors = pagekit::CardColors(pagekit::CardHash(kAcme));
  // The hash picks one accent out of these four. The test accepts any of them, so it does not
  // depend on which one this GUID hits.
  EXPECT_TRUE(colors.Accent == 0xFF1F61B0u || colors.Accent == 0xFF2E9F6Au || colors.Accent == 0xFF7C3AEDu ||
              colors.Accent == 0xFFC4892Cu);

  FPage->BtnContinue->Click();
  EXPECT_EQ(FWent, std::vector<TAppPage>{apProject});
  // Continuing also stores the firm in the shared context, which is where the project page reads
  // it.
  EXPECT_EQ(AppContext().SelectedFirm().Name, "Acme");
  FPage->BtnBack->Click();
  EXPECT_EQ(FBacks, 1);
}

TEST_F(FirmPageTest, SearchFiltersRebuildsAndMovesTheSelection)
{
  // Eleven firms give a two-digit count and an odd last row: 11 in 2 columns make 6 rows, 6 * 148
  // = 888 high.
  Reply(QStringLiteral("GET"), QStringLiteral("Firms"), 200,
        FirmsReply({"Alpha", "Beta", "İstanbul", "Delta", "Echo", "Fox", "Golf", "Hotel", "India", "Juliet", "Kilo"}));
  Activate();
  EXPECT_EQ(FPage->LblCount->Text(), "11");
  EXPECT_EQ(FPage->RectCount->Width(), 36);  // two digits widen the badge
  EXPECT_EQ(FPage->LytCards->Height(), 148 * 6);  // 1020 wide inside the padding: 2 columns
  // Beta is chosen so that the selection differs from the default first card before the filters
  // start to move it.
  FPage->SelectCard(FPage->CardOf(FPage->Firms()[1].GUID));
  EXPECT_EQ(FPage->SelectedGUID(), FPage->Firms()[1].GUID);

  // Setting the text filters the loaded list at once, so the checks follow without turning the
  // event loop.
  FPage->EdtSearch->SetText(QStringLiteral("ZZZ"));
  EXPECT_TRUE(FPage->LblEmpty->Visible());
  EXPECT_EQ(FPage->LblEmpty->Text(), "No firms match your search.");
  EXPECT_EQ(FPage->LblCount->Text(), "0");
  EXPECT_EQ(FPage->RectCount->Width(), 28);
  EXPECT_EQ(FPage->SelectedGUID(), QString());
  EXPECT_FALSE(FPage->BtnContinue->Enabled());
  // Calls the handler directly because the button is disabled now. The handler checks the
  // selection itself and answers with the error text.
  FPage->BtnContinueClick();
  EXPECT_EQ(FPage->LblError->Text(), "Please select a firm.");

  FPage->EdtSearch->SetText(QStringLiteral("ECHO"));  // A to Z ignore case
  EXPECT_EQ(Names(), QStringList{"Echo"});
  EXPECT_EQ(FPage->SelectedGUID(), FPage->Firms()[0].GUID);  // the filtered-out selection moved
  // Echo is fifth in the full list, so finding it selected after clearing shows that the selection
  // went back neither to Alpha nor to Beta.
  const QString echo = FPage->SelectedGUID();
  FPage->EdtSearch->SetText(QString());
  EXPECT_EQ(FPage->SelectedGUID(), echo);  // clearing keeps the new selection
  EXPECT_EQ(FPage->Firms().size(), 11);

  // Only A to Z are folded. A plain i therefore does not match the dotted capital, while the same
  // character typed as it stands does, as the next search shows.
  FPage->EdtSearch->SetText(QStringLiteral("istanbul"));  // dotted capital I is not an ASCII letter
  EXPECT_TRUE(FPage->Firms().isEmpty());
  FPage->EdtSearch->SetText(QStringLiteral("İst"));
  EXPECT_EQ(Names(), QStringList{"İstanbul"});
}

TEST_F(FirmPageTest, DoubleClickContinuesButNotWhileBusy)
{
  Activate();
  TControl* card = FPage->CardOf(kAcme);
  // Busy is set by hand in place of a running request. The double click is invoked on the body,
  // the control that carries the handler, and must leave FWent empty until busy is off again.
  FPage->SetBusy(true);
  Body(card)->OnDblClick.Invoke(Body(card));
  EXPECT_TRUE(FWent.empty());
  FPage->SetBusy(false);
  Body(card)->OnDblClick.Invoke(Body(card));
  EXPECT_EQ(FWent, std::vector<TAppPage>{apProject});
}

TEST_F(FirmPageTest, RenameFromTheGearMenuSendsAndReloadsKeepingTheSelection)
{
  Activate();
  TKitButton* gear = Gear(FPage->CardOf(kAcme));
  ASSERT_NE(gear, nullptr);
  gear->Click();
  ASSERT_NE(FPage->CardMenu(), nullptr);
  EXPECT_TRUE(FPage->CardMenu()->IsOpen());
  // The menu belongs at the lower left corner of the gear. Rounding to whole pixels may shift it a
  // little on both axes, hence the tolerance of 2 in total.
  const QPoint expected = gear->LocalToScreen(QPointF(0, gear->Height())).toPoint();
  EXPECT_LE((FPage->CardMenu()->Menu()->pos() - expected).manhattanLength(), 2);
  FPage->CardMenu()->CloseMenu();
  // The first entry's handler is invoked by hand once the menu is closed, so no popup is open
  // while the editor is checked.
  FPage->CardMenu()->Items(0)->OnClick.Invoke(FPage->CardMenu()->Items(0));
  // The page keeps one editor and shows it again for later edits, so this pointer serves the whole
  // test.
  TFrameEditEntity* dlg = FPage->EditDialog();
  ASSERT_TRUE(dlg->Visible());
  EXPECT_EQ(dlg->LblTitle->Text(), "Edit firm");
  EXPECT_EQ(dlg->EdtName->Text(), "Acme");
  EXPECT_EQ(dlg->BtnSave->Text(), "Save");

  // Longer than the limit reaching the page: refused before any request.
  dlg->EdtName->SetMaxLength(0);
  // With the limit of 0 just set the editor does not cut the text, and all 51 characters reach the
  // page's own length check.
  dlg->EdtName->SetText(QString(51, QLatin1Char('n')));
  ClearLog();
  dlg->BtnSaveClick();
  EXPECT_EQ(FPage->LblError->Text(), "Firm name cannot exceed 50 characters.");
  EXPECT_TRUE(Seen().empty());

  const QString fifty(50, QLatin1Char('r'));
  // Opening the editor again puts back the limit of 50 that was lifted above.
  FPage->BtnEditClick();
  EXPECT_EQ(dlg->EdtName->MaxLength(), 50);
  dlg->EdtName->SetText(fifty + QLatin1Char('x'));  // the editor holds 50 at most
  EXPECT_EQ(dlg->EdtName->Text(), fifty);
  ClearLog();
  dlg->BtnSaveClick();
  EXPECT_FALSE(dlg->Visible());
  // Saving starts the update and then the reload. Waiting for a filled list as well as for idle
  // makes sure the reloaded firms are there to check.
  ASSERT_TRUE(PumpUntil([&] { return !FPage->IsBusy() && !FPage->Firms().isEmpty(); }));
  QStringList paths;
  QString body;
  // Collects the calls in order. The update may stand anywhere among them, but the list request
  // has to be last, or the page would show the old name.
  for (const TSeen& s : Seen()) {
    paths << s.Method + QLatin1Char(' ') + s.Path;
    if (s.Path == QLatin1String("Firms/UpdateFirm"))
      body = s.Body;
  }
  EXPECT_TRUE(paths.contains("POST Firms/UpdateFirm")) << paths.join(", ").toStdString();
  EXPECT_EQ(paths.last(), "GET Firms");
  // The closing quote is part of the match, so a name of 51 characters would fail here.
  EXPECT_TRUE(body.contains(QStringLiteral(R"("firmName":")") + fifty + QLatin1Char('"'))) << body.toStdString();
  EXPECT_EQ(Names(), QStringList{fifty});
  EXPECT_TRUE(SameText(FPage->SelectedGUID(), kAcme));
}

TEST_F(FirmPageTest, FailedLoadShowsTheTextTwiceAndBuildsNoCards)
{
  Reply(QStringLiteral("GET"), QStringLiteral("Firms"), 503, R"({"status":false,"message":"down"})");
  Activate();
  EXPECT_TRUE(FPage->LblError->Visible());
  // ShowPage cleared the history, so this one entry comes from the failed load. Asserted because
  // the next lines index it.
  ASSERT_EQ(AppToastService().History().size(), 1);
  EXPECT_EQ(AppToastService().History()[0].Kind, atkError);
  EXPECT_EQ(AppToastService().History()[0].Text, FPage->LblError->Text());
  EXPECT_EQ(FPage->LytCards->ChildControls().size(), 0);
  EXPECT_FALSE(FPage->BtnContinue->Enabled());
  EXPECT_TRUE(FPage->EdtSearch->Enabled());
}

// HandleEscape answers true when it closed something and false when nothing was open, which leaves
// the key to the caller.
TEST_F(FirmPageTest, EscapeClosesTheNameEditorOnly)
{
  Activate();
  EXPECT_FALSE(FPage->HandleEscape());
  FPage->BtnEditClick();
  EXPECT_TRUE(FPage->EditDialog()->Visible());
  EXPECT_TRUE(FPage->HandleEscape());
  EXPECT_FALSE(FPage->EditDialog()->Visible());
  EXPECT_FALSE(FPage->HandleEscape());
}

// The name editor alone.
class NameEditorTest : public ::testing::Test {
protected:
  // Needs no cloud and no sign-in, since the editor only reports through its two events, both
  // counted here.
  void SetUp() override
  {
    FForm = std::make_unique<TForm>(nullptr);
    FForm->SetClientWidth(800);
    FForm->SetClientHeight(600);
    FDlg = new TFrameEditEntity(FForm.get());
    FDlg->SetParent(FForm.get());
    FDlg->FOnConfirmed = TNotifyEvent::Make(&FConfirmed, [](void* d, TObject*) { ++*static_cast<int*>(d); });
    FDlg->FOnCancelled = TNotifyEvent::Make(&FCancelled, [](void* d, TObject*) { ++*static_cast<int*>(d); });
    FForm->Show();
  }
  // EditKeyDown takes the key by reference and sets it to 0 once handled, so each key sent through
  // here is also checked as consumed.
  void Key(quint16 key)
  {
    QChar ch;
    FDlg->EditKeyDown(key, ch);
    EXPECT_EQ(key, 0);
  }
  std::unique_ptr<TForm> FForm;
  TFrameEditEntity* FDlg = nullptr;
  int FConfirmed = 0, FCancelled = 0;
};

TEST_F(NameEditorTest, ModesBlankNamesEnterAndEscape)
{
  FDlg->ShowEdit(QStringLiteral("Edit"), QStringLiteral("abcdef"), QStringLiteral("G1"), 4);
  EXPECT_TRUE(FDlg->Visible());
  EXPECT_EQ(FDlg->EdtName->Text(), "abcd");  // cut to the limit
  EXPECT_FALSE(FDlg->IsCreate());
  EXPECT_EQ(FDlg->EntityGUID(), "G1");
  EXPECT_EQ(FDlg->LytCenter->Height(), 200);
  EXPECT_FALSE(FDlg->EdtDescription->Visible());

  FDlg->ShowCreate(QStringLiteral("New"), 0);
  EXPECT_TRUE(FDlg->IsCreate());
  // The G1 of the edit before must be gone, or a new entity would carry the GUID of an old one.
  EXPECT_EQ(FDlg->EntityGUID(), QString());
  EXPECT_EQ(FDlg->BtnSave->Text(), "Create");
  FDlg->EdtName->SetText(QStringLiteral("   "));
  Key(13);  // blank: refused silently, the overlay stays
  EXPECT_TRUE(FDlg->Visible());
  EXPECT_EQ(FConfirmed, 0);
  FDlg->EdtName->SetText(QStringLiteral("  New one "));
  Key(13);
  EXPECT_FALSE(FDlg->Visible());
  EXPECT_EQ(FConfirmed, 1);
  // The name is trimmed when read: "  New one " comes out as "New one".
  EXPECT_EQ(FDlg->EntityName(), "New one");
  EXPECT_TRUE(FDlg->IsCreate());  // readable after hiding

  FDlg->ShowCreate(QStringLiteral("New"), 0);
  Key(27);
  EXPECT_FALSE(FDlg->Visible());
  EXPECT_EQ(FCancelled, 1);
  // A hidden editor does not take Escape, so the key does not count as a second cancel.
  EXPECT_FALSE(FDlg->HandleEscape());
  FDlg->ShowCreate(QStringLiteral("New"), 0);
  // A click beside the editor cancels just as Escape does, which brings the counter to 2.
  FDlg->RectOverlay->OnClick.Invoke(FDlg->RectOverlay);
  EXPECT_EQ(FCancelled, 2);
}

TEST(CardStyle, HashIsStableAndMasked)
{
  // The hash is multiplied by 31 before a character is added: 97 * 31 + 98 = 3105 for "ab".
  EXPECT_EQ(pagekit::CardHash(QStringLiteral("ab")), 97u * 31u + 98u);
  EXPECT_EQ(pagekit::CardHash(QString()), 0u);
  // 200 of the largest code units overflow 32 bits many times over. The top bit must still come
  // out clear, so the hash also fits a signed int.
  EXPECT_LT(pagekit::CardHash(QString(200, QChar(0xFFFF))), 0x80000000u);
  // A hash of 2 gives the third of the four accents listed in the firm test.
  EXPECT_EQ(pagekit::CardColors(2).Accent, 0xFF7C3AEDu);
  EXPECT_EQ(pagekit::FirmIconName(4), "users");
}

}  // namespace
