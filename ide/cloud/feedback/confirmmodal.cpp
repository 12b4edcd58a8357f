/*
 * Builds the confirmation card once, hidden, and reuses it for both kinds of question. A Show call
 * sets the mode's sizes and colours, then the captions, then presents the frame. Clicks, the scrim
 * and the Enter and Escape keys all end in one of three button methods, which hide the frame
 * before raising their own event. Visibility doubles as the state "a question is open", and the
 * key handlers report whether they used the key.
 */
#include "ide/cloud/feedback/confirmmodal.h"

#include "ide/model/applib.h"
#include "ide/workbench/kit/kitchrome.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"

#include <QWidget>

namespace {
constexpr TAlphaColor kScrim = 0x99000000;
constexpr TAlphaColor kCardStroke = 0xFFD4DBE4;
constexpr TAlphaColor kAccent = 0xFFC4892C;
constexpr TAlphaColor kTitle = 0xFF141A24;
constexpr TAlphaColor kMessage = 0xFF64748B;

// Owner and parent are separate: the calls below pass the frame as owner of each piece, however
// deep in the tree its parent sits.
template <class T>
T* Add(TFmxObject* AParent, TComponent* AOwner, const char* AName)
{
  auto* c = new T(AOwner);
  c->SetName(QString::fromLatin1(AName));
  c->SetParent(AParent);
  return c;
}

void SetBoxSize(TControl* AControl, float AWidth, float AHeight)
{
  AControl->SetWidth(AWidth);
  AControl->SetHeight(AHeight);
}
}  // namespace

TFrameConfirmModal::TFrameConfirmModal(TComponent* AOwner) : TFrame(AOwner)
{
  SetAlign(TAlignLayout::Contents);
  SetVisible(false);

  RectOverlay = Add<TRectangle>(this, this, "RectOverlay");
  RectOverlay->SetAlign(TAlignLayout::Contents);
  RectOverlay->Fill()->SetKind(TBrushKind::Solid);
  RectOverlay->Stroke()->SetKind(TBrushKind::None);
  RectOverlay->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameConfirmModal*>(d)->BtnCancelClick(); });

  LytCenter = Add<TLayout>(this, this, "LytCenter");
  LytCenter->SetAlign(TAlignLayout::Center);
  LytCenter->SetHitTest(true);  // clicks on the card do not reach the scrim

  RectCard = Add<TRectangle>(LytCenter, this, "RectCard");
  RectCard->SetAlign(TAlignLayout::Contents);
  RectCard->Fill()->SetKind(TBrushKind::Solid);
  RectCard->Stroke()->SetKind(TBrushKind::Solid);
  RectCard->SetXRadius(12);
  RectCard->SetYRadius(12);
  // The card takes no mouse hits itself; LytCenter, which has the same bounds, is what holds them
  // back from the scrim.
  RectCard->SetHitTest(false);

  RectAccent = Add<TRectangle>(RectCard, this, "RectAccent");
  RectAccent->SetAlign(TAlignLayout::Top);
  RectAccent->SetHeight(10);
  RectAccent->SetCorners(TCorners{TCorner::TopLeft, TCorner::TopRight});
  RectAccent->SetXRadius(5);
  RectAccent->SetYRadius(5);
  RectAccent->Fill()->SetKind(TBrushKind::Solid);
  RectAccent->Stroke()->SetKind(TBrushKind::None);
  RectAccent->SetHitTest(false);

  LytContent = Add<TLayout>(RectCard, this, "LytContent");
  LytContent->SetAlign(TAlignLayout::Client);
  LytContent->Padding()->SetAll(24, 20, 24, 20);

  LblTitle = Add<TLabel>(LytContent, this, "LblTitle");
  LblTitle->SetAlign(TAlignLayout::Top);
  LblTitle->SetHeight(32);
  LblTitle->Margins()->SetBottom(12);
  LblTitle->SetStyledSettings(TStyledSettings{});
  LblTitle->TextSettings()->Font()->SetStyle(TFontStyles{fsBold});

  LytButtons = Add<TLayout>(LytContent, this, "LytButtons");
  LytButtons->SetAlign(TAlignLayout::Bottom);

  // The message takes whatever height the title and the button row leave, so a long text wraps
  // inside that space and does not push the buttons.
  LblMessage = Add<TLabel>(LytContent, this, "LblMessage");
  LblMessage->SetAlign(TAlignLayout::Client);
  LblMessage->Margins()->SetBottom(16);
  LblMessage->SetStyledSettings(TStyledSettings{});
  LblMessage->SetWordWrap(true);

  BtnSaveExit = Add<TButton>(LytButtons, this, "BtnSaveExit");
  BtnSaveExit->SetAlign(TAlignLayout::Right);
  BtnSaveExit->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameConfirmModal*>(d)->BtnSaveExitClick(); });
  BtnConfirm = Add<TButton>(LytButtons, this, "BtnConfirm");
  BtnConfirm->SetAlign(TAlignLayout::Right);
  BtnConfirm->Margins()->SetRight(8);
  BtnConfirm->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameConfirmModal*>(d)->BtnConfirmClick(); });
  BtnCancel = Add<TButton>(LytButtons, this, "BtnCancel");
  BtnCancel->SetAlign(TAlignLayout::Right);
  BtnCancel->Margins()->SetLeft(8);
  BtnCancel->Margins()->SetRight(8);
  BtnCancel->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameConfirmModal*>(d)->BtnCancelClick(); });

  // Gives the pieces their sizes and colours before the first question, since the lines above
  // leave most of them unset.
  SetUpMode(false);
}

// Sets looks only, never captions, and can be repeated freely. The widths are tight: the
// dirty-exit buttons take 130 + 160 + 96 plus 24 of margins, 410 in all, and the card leaves 460 -
// 48 = 412. Ask mode needs 264 of 332. Check these sums before changing a width, margin or
// padding.
void TFrameConfirmModal::SetUpMode(bool ADirtyExit)
{
  FDirtyExitMode = ADirtyExit;
  RectOverlay->Fill()->SetColor(kScrim);
  RectCard->Fill()->SetColor(TAlphaColors::White);
  RectCard->Stroke()->SetColor(kCardStroke);
  LblTitle->TextSettings()->SetFontColor(kTitle);
  LblTitle->TextSettings()->Font()->SetSize(18);
  LblMessage->TextSettings()->SetFontColor(kMessage);
  LblMessage->TextSettings()->Font()->SetSize(14);
  RectAccent->Fill()->SetColor(kAccent);
  RectAccent->SetVisible(ADirtyExit);
  BtnSaveExit->SetVisible(ADirtyExit);
  if (ADirtyExit) {
    SetBoxSize(LytCenter, 460, 260);
    LytButtons->SetHeight(44);
    SetBoxSize(BtnSaveExit, 130, 44);
    SetBoxSize(BtnConfirm, 160, 44);
    SetBoxSize(BtnCancel, 96, 44);
    // The button styled with true is the one HandleEnter presses in that mode, so the two choices
    // must change together.
    KitStyleButton(BtnSaveExit, true);
    KitStyleButton(BtnConfirm, false);
  } else {
    SetBoxSize(LytCenter, 380, 220);
    LytButtons->SetHeight(40);
    SetBoxSize(BtnConfirm, 120, 40);
    SetBoxSize(BtnCancel, 120, 40);
    KitStyleButton(BtnConfirm, true);
  }
  KitStyleButton(BtnCancel, false);
}

// Expects the mode and captions to be set already, because it makes the frame visible.
void TFrameConfirmModal::Present(const QString& ATitle, const QString& AMessage)
{
  LblTitle->SetText(ATitle);
  LblMessage->SetText(AMessage);
  SetVisible(true);
  BringToFront();
  if (TControl* p = ParentControl())
    p->Realign();
  // Typing while the question shows must not reach the inputs under it.
  if (TForm* form = ParentForm()) {
    // The form's active control and the Qt widget with the keyboard focus are separate, so both
    // are let go. The window may have no focus widget, hence the check.
    form->SetActiveControl(nullptr);
    if (QWidget* w = form->Peer()->window()->focusWidget())
      w->clearFocus();
  }
}

// A caption of spaces counts as none and gives "Sign out"; any other caption is shown as passed,
// without trimming.
void TFrameConfirmModal::ShowAsk(const QString& ATitle, const QString& AMessage, const QString& AConfirmCaption)
{
  SetUpMode(false);
  BtnCancel->SetText(Tr(QStringLiteral("Cancel|İptal")));
  BtnConfirm->SetText(AConfirmCaption.trimmed().isEmpty() ? Tr(QStringLiteral("Sign out|Çıkış yap")) : AConfirmCaption);
  Present(ATitle, AMessage);
}

void TFrameConfirmModal::ShowDirtyExit(const QString& ATitle, const QString& AMessage)
{
  SetUpMode(true);
  BtnCancel->SetText(Tr(QStringLiteral("Cancel|İptal")));
  BtnConfirm->SetText(Tr(QStringLiteral("Leave without saving|Kaydetmeden ayrıl")));
  BtnSaveExit->SetText(Tr(QStringLiteral("Save and exit|Kaydet ve çık")));
  Present(ATitle, AMessage);
}

// Rewrites the button captions in the current language. The title and message stay as the caller
// passed them, and in ask mode a caption given to ShowAsk gives way to "Sign out".
void TFrameConfirmModal::ApplyStrings()
{
  BtnCancel->SetText(Tr(QStringLiteral("Cancel|İptal")));
  if (FDirtyExitMode) {
    BtnConfirm->SetText(Tr(QStringLiteral("Leave without saving|Kaydetmeden ayrıl")));
    BtnSaveExit->SetText(Tr(QStringLiteral("Save and exit|Kaydet ve çık")));
  } else {
    BtnConfirm->SetText(Tr(QStringLiteral("Sign out|Çıkış yap")));
  }
  SetUpMode(FDirtyExitMode);
}

// The early return keeps OnHidden to one call per showing. The frame is hidden before the event,
// so a handler that looks at Visible sees the final state.
void TFrameConfirmModal::HideModal()
{
  if (!Visible())
    return;
  SetVisible(false);
  OnHidden.Invoke(this);
}

bool TFrameConfirmModal::HandleEscape()
{
  if (!Visible())
    return false;
  BtnCancelClick();
  return true;
}

// Enter takes the highlighted choice, so in dirty-exit mode it saves and never leaves without
// saving. While hidden it returns false, and the key stays free for the form.
bool TFrameConfirmModal::HandleEnter()
{
  if (!Visible())
    return false;
  if (FDirtyExitMode)
    BtnSaveExitClick();
  else
    BtnConfirmClick();
  return true;
}

// Hiding comes first, so a handler of OnCancelled can open the next question without this click
// closing it again. The frame is still used after OnHidden, so a handler of that event must not
// free it. Called while hidden, this would still raise OnCancelled, which is why the key handlers
// check Visible. The other two button methods work the same way.
void TFrameConfirmModal::BtnCancelClick()
{
  HideModal();
  OnCancelled.Invoke(this);
}

void TFrameConfirmModal::BtnConfirmClick()
{
  HideModal();
  OnConfirmed.Invoke(this);
}

void TFrameConfirmModal::BtnSaveExitClick()
{
  HideModal();
  OnSaveAndExit.Invoke(this);
}
