/*
 * Builds the account-page card and its stacked controls, and gives the pages their shared button
 * styling, error display, password checks and Enter handling. BuildAccountCard makes the nested
 * backdrop, centring layout, card and padded content layout. The Add functions then each create
 * one top-aligned control in that content and finish with StackBelow, which puts it under its
 * siblings, so the order of calls is the order on screen. Nothing is kept between calls: the page
 * owns the controls and holds the pointers it gets back.
 */
#include "ide/cloud/pages/pageframe.h"

#include "ide/cloud/feedback/toastservice.h"
#include "ide/model/applib.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/edits.h"
#include "platform/ui/shapes.h"

namespace pagekit {

namespace {
// Shared base of the text lines. It only creates and formats the label; the caller must still pass
// it to StackBelow to give it its place.
TLabel* AddLabel(TLayout* AContent, TComponent* AOwner, const char* AName, float AHeight, float ASize, bool ABold,
                 TAlphaColor AColor, float AMarginBelow)
{
  TLabel* l = Add<TLabel>(AContent, AOwner, AName);
  l->SetAlign(TAlignLayout::Top);
  l->SetHeight(AHeight);
  l->Margins()->SetBottom(AMarginBelow);
  // With no setting left to the style, the size, weight and colour set below take effect.
  l->SetStyledSettings(TStyledSettings{});
  l->TextSettings()->Font()->SetSize(ASize);
  if (ABold)
    l->TextSettings()->Font()->SetStyle(TFontStyles{fsBold});
  l->TextSettings()->SetFontColor(AColor);
  return l;
}
}  // namespace

// Takes the lowest bottom edge among the other top-aligned children, margin included, and adds 1
// so the new control sorts strictly after them. A sibling at Y 0 with height 28 and bottom margin
// 8 gives 0 + 28 + 8 + 1 = 37; with no siblings Y is 0. Hidden siblings count too, so an error
// line holds its place before it is shown.
void StackBelow(TLayout* AContent, TControl* AControl)
{
  float y = 0;
  for (TControl* c : AContent->ChildControls())
    if (c != AControl && c->Align() == TAlignLayout::Top)
      y = std::max(y, float(c->Position()->Y() + c->Height() + c->Margins()->Bottom() + 1));
  AControl->Position()->SetY(y);
}

// Every control is owned by the page, while the parents nest: page, centring layout, card,
// content. The backdrop is made first so that it lies behind the card. The height is fixed by the
// caller and must hold the whole stack plus 28 above and below; the side paddings leave 420 - 64 =
// 356 for the content.
TAccountCard BuildAccountCard(TControl* APage, float ACardHeight)
{
  TAccountCard c;
  c.RectBg = Add<TRectangle>(APage, APage, "RectBg");
  c.RectBg->SetAlign(TAlignLayout::Contents);
  c.RectBg->Fill()->SetKind(TBrushKind::Solid);
  c.RectBg->Fill()->SetColor(kPageBg);
  c.RectBg->Stroke()->SetKind(TBrushKind::None);
  c.RectBg->SetHitTest(false);

  c.LytCenter = Add<TLayout>(APage, APage, "LytCenter");
  c.LytCenter->SetAlign(TAlignLayout::Center);
  c.LytCenter->SetWidth(kCardWidth);
  c.LytCenter->SetHeight(ACardHeight);

  c.RectCard = Add<TRectangle>(c.LytCenter, APage, "RectCard");
  c.RectCard->SetAlign(TAlignLayout::Client);
  c.RectCard->Fill()->SetKind(TBrushKind::Solid);
  c.RectCard->Fill()->SetColor(TAlphaColors::White);
  c.RectCard->Stroke()->SetKind(TBrushKind::Solid);
  c.RectCard->Stroke()->SetColor(kCardStroke);
  c.RectCard->Stroke()->SetThickness(1);
  c.RectCard->SetXRadius(kCardRadius);
  c.RectCard->SetYRadius(kCardRadius);
  c.RectCard->SetHitTest(false);

  c.LytContent = Add<TLayout>(c.RectCard, APage, "LytContent");
  c.LytContent->SetAlign(TAlignLayout::Client);
  c.LytContent->Padding()->SetAll(32, 28, 32, 28);
  return c;
}

TLabel* AddBrand(TLayout* AContent, TComponent* AOwner, const char* AName)
{
  TLabel* l = AddLabel(AContent, AOwner, AName, 28, 20, true, kBrand, 8);
  StackBelow(AContent, l);
  return l;
}

TLabel* AddTitle(TLayout* AContent, TComponent* AOwner, const char* AName)
{
  TLabel* l = AddLabel(AContent, AOwner, AName, 28, 22, true, kTitle, 4);
  StackBelow(AContent, l);
  return l;
}

TLabel* AddSubtitle(TLayout* AContent, TComponent* AOwner, const char* AName)
{
  TLabel* l = AddLabel(AContent, AOwner, AName, 20, 13, false, kMuted, 16);
  StackBelow(AContent, l);
  return l;
}

TLabel* AddFieldLabel(TLayout* AContent, TComponent* AOwner, const char* AName)
{
  TLabel* l = AddLabel(AContent, AOwner, AName, 18, 12, false, kTitle, 4);
  StackBelow(AContent, l);
  return l;
}

TEdit* AddInput(TLayout* AContent, TComponent* AOwner, const char* AName, float AMarginBelow)
{
  TEdit* e = Add<TEdit>(AContent, AOwner, AName);
  e->SetAlign(TAlignLayout::Top);
  e->SetHeight(36);
  e->Margins()->SetBottom(AMarginBelow);
  StackBelow(AContent, e);
  return e;
}

TLabel* AddErrorLine(TLayout* AContent, TComponent* AOwner, const char* AName)
{
  TLabel* l = AddLabel(AContent, AOwner, AName, 20, 12, false, kError, 8);
  l->SetWordWrap(true);
  // Starts hidden; ShowErrorLine makes it visible once there is text.
  l->SetVisible(false);
  StackBelow(AContent, l);
  return l;
}

TKitButton* AddPrimaryButton(TLayout* AContent, TComponent* AOwner, const char* AName)
{
  TKitButton* b = Add<TKitButton>(AContent, AOwner, AName);
  b->SetAlign(TAlignLayout::Top);
  b->SetHeight(40);
  b->Margins()->SetBottom(10);
  StackBelow(AContent, b);
  return b;
}

TKitButton* AddSecondaryButton(TLayout* AContent, TComponent* AOwner, const char* AName)
{
  TKitButton* b = Add<TKitButton>(AContent, AOwner, AName);
  b->SetAlign(TAlignLayout::Top);
  b->SetHeight(32);
  b->Margins()->SetBottom(6);
  StackBelow(AContent, b);
  return b;
}

// Neither the primary button nor an entry of the list may be null here, since each is used before
// StylePageButton makes its null check.
void SetPageButtonsBusy(bool ABusy, TKitButton* APrimary, std::initializer_list<TKitButton*> AOthers)
{
  APrimary->SetEnabled(!ABusy);
  StylePageButton(APrimary, true);
  for (TKitButton* b : AOthers) {
    b->SetEnabled(!ABusy);
    StylePageButton(b, false);
  }
}

// Copies the current theme's colours into the button, so it has to run again for a button to pick
// up another theme. A null button is skipped.
void StylePageButton(TKitButton* ABtn, bool APrimary)
{
  if (!ABtn)
    return;
  const TIDETheme& theme = *IDETheme();
  const TIDEButtonColors n = ButtonColors(theme, APrimary, bsNormal);
  const TIDEButtonColors h = ButtonColors(theme, APrimary, bsHover);
  const TIDEButtonColors p = ButtonColors(theme, APrimary, bsPressed);
  ABtn->SetFillColor(n.Fill);
  ABtn->SetFillColorHover(h.Fill);
  ABtn->SetFillColorPressed(p.Fill);
  ABtn->SetStrokeColor(n.Stroke);
  ABtn->SetStrokeColorHover(h.Stroke);
  ABtn->SetStrokeColorPressed(p.Stroke);
  ABtn->SetFontColorNormal(n.Text);
  ABtn->SetFontColorHover(h.Text);
  ABtn->SetFontColorPressed(p.Text);
  ABtn->SetCornerRadius(kButtonRadius);
  ABtn->SetCursor(crHandPoint);
}

void ShowErrorLine(TLabel* ALabel, const QString& AText)
{
  ALabel->SetText(AText);
  ALabel->SetVisible(!AText.isEmpty());
}

void ShowFailure(TLabel* AErrorLine, const QString& AUserText)
{
  ShowErrorLine(AErrorLine, AUserText);
  AppToastService().Error(AUserText);
}

void ToastSuccess(const QString& AReplyMessage, const QString& AOwnText)
{
  AppToastService().Success(AReplyMessage.isEmpty() ? AOwnText : AReplyMessage);
}

// Trimming serves only the emptiness tests; the rule and the comparison see the password as typed,
// so "abc " and "abc" differ. The rule comes before the match, so a weak password reports the rule
// even when the confirmation differs as well.
QString NewPasswordRuleError(const QString& ACode, const QString& APassword, const QString& AConfirm)
{
  if (ACode.trimmed().isEmpty())
    return Tr(QStringLiteral("Code is required.|Kod gerekli."));
  if (APassword.trimmed().isEmpty())
    return Tr(QStringLiteral("Password is required.|Şifre gerekli."));
  if (!IsStrongPassword(APassword))
    return PasswordRuleText();
  if (APassword != AConfirm)
    return Tr(QStringLiteral("Passwords do not match.|Şifreler eşleşmiyor."));
  return QString();
}

// Clearing both values marks the key as used, so it is not handled again after the page has acted
// on it.
bool TakeEnter(quint16& AKey, QChar& AKeyChar)
{
  if (AKey != 13)
    return false;
  AKey = 0;
  AKeyChar = QChar(0);
  return true;
}

}  // namespace pagekit
