/*
 * Shows who is signed in and leads on to the password page or back. The constructor stacks the
 * controls on the shared account card without texts. ActivatePage has to run on each showing,
 * since it sets the captions and reads the name and e-mail from the application context. Both
 * buttons leave through GoTo, which hands the target page to FOnGoTo.
 */
#include "ide/cloud/pages/profile.h"

#include "ide/cloud/pages/pageframe.h"
#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/shapes.h"

using namespace pagekit;

TFrameProfile::TFrameProfile(TComponent* AOwner) : TFrame(AOwner)
{
  SetAlign(TAlignLayout::Client);
  // The stack needs 338 with its margins (36 brand, 48 title, 88 avatar, 32 name, 46 e-mail, 50
  // and 38 for the buttons) and the padding 56, so 394 of the 420 are used. A further row needs a
  // higher kCardHeight.
  const TAccountCard card = BuildAccountCard(this, kCardHeight);
  RectBg = card.RectBg;
  LytCenter = card.LytCenter;
  RectCard = card.RectCard;
  LytContent = card.LytContent;
  LblBrand = AddBrand(LytContent, this, "LblBrand");
  LblTitle = AddTitle(LytContent, this, "LblTitle");
  LblTitle->Margins()->SetBottom(20);

  RectAvatar = Add<TRectangle>(LytContent, this, "RectAvatar");
  RectAvatar->SetAlign(TAlignLayout::Top);
  RectAvatar->SetHeight(72);
  // Only has to be greater than the title's Y, to sort after it; the controls added later are
  // stacked below this one.
  RectAvatar->Position()->SetY(200);
  // Half the height of 72, which makes the ends half circles.
  RectAvatar->SetXRadius(36);
  RectAvatar->SetYRadius(36);
  RectAvatar->Fill()->SetKind(TBrushKind::Solid);
  RectAvatar->Fill()->SetColor(kBrand);
  RectAvatar->Stroke()->SetKind(TBrushKind::None);
  RectAvatar->Margins()->SetBottom(16);
  LblInitials = Add<TLabel>(RectAvatar, this, "LblInitials");
  LblInitials->SetAlign(TAlignLayout::Client);
  LblInitials->SetStyledSettings(TStyledSettings{});
  LblInitials->TextSettings()->Font()->SetSize(28);
  LblInitials->TextSettings()->Font()->SetStyle(TFontStyles{fsBold});
  LblInitials->TextSettings()->SetFontColor(TAlphaColors::White);
  LblInitials->TextSettings()->SetHorzAlign(TTextAlign::Center);
  LblInitials->TextSettings()->SetVertAlign(TTextAlign::Center);

  LblName = AddFieldLabel(LytContent, this, "LblName");
  // Changing the height after stacking is fine as long as the next control is not yet added,
  // because StackBelow reads the current height and margin.
  LblName->SetHeight(28);
  LblName->TextSettings()->Font()->SetSize(18);
  LblName->TextSettings()->SetFontColor(kTitle);
  LblName->Margins()->SetBottom(4);
  LblEmail = AddFieldLabel(LytContent, this, "LblEmail");
  LblEmail->SetHeight(22);
  LblEmail->TextSettings()->SetFontColor(kMuted);
  LblEmail->Margins()->SetBottom(24);
  BtnChangePassword = AddPrimaryButton(LytContent, this, "BtnChangePassword");
  BtnBack = AddSecondaryButton(LytContent, this, "BtnBack");
  BtnChangePassword->OnClick =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameProfile*>(d)->BtnChangePasswordClick(); });
  BtnBack->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameProfile*>(d)->BtnBackClick(); });
}

void TFrameProfile::ApplyStrings()
{
  LblBrand->SetText(Tr(QStringLiteral("Quorvel IDE|Quorvel IDE")));
  LblTitle->SetText(Tr(QStringLiteral("Profile|Profil")));
  BtnChangePassword->SetText(Tr(QStringLiteral("Change password|Şifre değiştir")));
  BtnBack->SetText(Tr(QStringLiteral("Back|Geri")));
  StylePageButton(BtnChangePassword, true);
  StylePageButton(BtnBack, false);
}

// Takes the first character of the name, or of the e-mail when the name is empty, and "?" when
// both are. Only a to z are raised, by 32 in code: "a" (97) becomes "A" (65), while a letter such
// as "ş" stays as it is.
QString TFrameProfile::InitialOf(const QString& ADisplayName, const QString& AEmail)
{
  const QString source = ADisplayName.isEmpty() ? AEmail : ADisplayName;
  if (source.isEmpty())
    return QStringLiteral("?");
  const QChar c = source.at(0);
  return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QString(QChar(c.unicode() - 32)) : QString(c);
}

void TFrameProfile::ActivatePage()
{
  ApplyStrings();
  const QString name = AppContext().UserDisplayName();
  const QString email = AppContext().UserEmail();
  // Without a name the e-mail stands in, so it then appears on both lines.
  LblName->SetText(name.isEmpty() ? email : name);
  LblEmail->SetText(email);
  LblInitials->SetText(InitialOf(name, email));
}

void TFrameProfile::BtnChangePasswordClick() { GoTo(apChangePassword); }

// Whoever opens the page sets FReturnPage beforehand; otherwise it leads to apFirm.
void TFrameProfile::BtnBackClick() { GoTo(FReturnPage); }

void TFrameProfile::GoTo(TAppPage APage)
{
  if (FOnGoTo)
    FOnGoTo(this, APage);
}
