/*
 * Asks for a name in a card laid over the page, either to create an entity or to rename one.
 * ShowCreate and ShowEdit both run Prepare, set the mode, the GUID, the button text and the name,
 * and finish with Present, which makes the frame visible. Save or Enter hides it and raises
 * FOnConfirmed, provided the name is not blank; Cancel or Escape hides it and raises FOnCancelled.
 * Nothing is stored here: the name stays in the edit after hiding, so the confirm handler can
 * still read it through EntityName.
 */
#include "ide/cloud/pages/editentity.h"

#include "ide/cloud/pages/pageframe.h"
#include "ide/model/applib.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/edits.h"
#include "platform/ui/shapes.h"

using namespace pagekit;

namespace {
constexpr TAlphaColor kScrim = 0x99000000;
constexpr quint16 kEnter = 13, kEscape = 27;
}  // namespace

TFrameEditEntity::TFrameEditEntity(TComponent* AOwner) : TFrame(AOwner)
{
  SetAlign(TAlignLayout::Contents);
  SetVisible(false);

  RectOverlay = Add<TRectangle>(this, this, "RectOverlay");
  RectOverlay->SetAlign(TAlignLayout::Contents);
  RectOverlay->Fill()->SetKind(TBrushKind::Solid);
  RectOverlay->Fill()->SetColor(kScrim);
  RectOverlay->Stroke()->SetKind(TBrushKind::None);
  // The lambda captures nothing; the frame comes back as the untyped d, so the cast must name the
  // type that was passed to Make.
  RectOverlay->OnClick =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameEditEntity*>(d)->RectOverlayClick(); });

  LytCenter = Add<TLayout>(this, this, "LytCenter");
  LytCenter->SetAlign(TAlignLayout::Center);
  LytCenter->SetWidth(kCardWidth);
  LytCenter->SetHeight(kHeight);
  LytCenter->SetHitTest(true);  // clicks on the card do not reach the scrim

  RectCard = Add<TRectangle>(LytCenter, this, "RectCard");
  RectCard->SetAlign(TAlignLayout::Client);
  RectCard->SetHeight(kHeight);
  RectCard->Fill()->SetKind(TBrushKind::Solid);
  RectCard->Fill()->SetColor(TAlphaColors::White);
  RectCard->Stroke()->SetKind(TBrushKind::Solid);
  RectCard->Stroke()->SetColor(kCardStroke);
  RectCard->SetXRadius(kCardRadius);
  RectCard->SetYRadius(kCardRadius);
  // The card leaves the mouse to LytCenter, which takes the clicks.
  RectCard->SetHitTest(false);

  LytContent = Add<TLayout>(RectCard, this, "LytContent");
  LytContent->SetAlign(TAlignLayout::Client);
  LytContent->Padding()->SetAll(24, 24, 24, 24);

  LytButtons = Add<TLayout>(LytContent, this, "LytButtons");
  LytButtons->SetAlign(TAlignLayout::Bottom);
  LytButtons->SetHeight(40);

  LblTitle = AddTitle(LytContent, this, "LblTitle");
  LblTitle->TextSettings()->Font()->SetSize(18);
  LblTitle->TextSettings()->Font()->SetStyle(TFontStyles{});
  LblTitle->Margins()->SetBottom(16);
  LblName = AddFieldLabel(LytContent, this, "LblName");
  LblName->TextSettings()->SetFontColor(kMuted);
  LblName->Margins()->SetBottom(6);
  EdtName = AddInput(LytContent, this, "EdtName", 12);
  EdtName->SetHeight(32);
  LblDescription = AddFieldLabel(LytContent, this, "LblDescription");
  EdtDescription = AddInput(LytContent, this, "EdtDescription", 12);

  BtnSave = Add<TKitButton>(LytButtons, this, "BtnSave");
  BtnSave->SetAlign(TAlignLayout::Right);
  BtnSave->SetWidth(120);
  BtnSave->SetHeight(40);
  BtnSave->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameEditEntity*>(d)->BtnSaveClick(); });
  BtnCancel = Add<TKitButton>(LytButtons, this, "BtnCancel");
  BtnCancel->SetAlign(TAlignLayout::Right);
  BtnCancel->SetWidth(120);
  BtnCancel->SetHeight(40);
  BtnCancel->Margins()->SetRight(10);
  // Right-aligned controls line up by their X, so 0 puts Cancel to the left of Save; its right
  // margin is the gap between them.
  BtnCancel->Position()->SetX(0);
  BtnCancel->OnClick =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameEditEntity*>(d)->BtnCancelClick(); });

  using TKeyHandler = TEventOf<TObject*, quint16&, QChar&, TShiftState>;
  const auto keys = TKeyHandler::Make(this, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState) {
    static_cast<TFrameEditEntity*>(d)->EditKeyDown(key, ch);
  });
  // Assigning through TMethod does not compare signatures, so the parameter list of TKeyHandler
  // has to be kept equal to that of OnKeyDown by hand.
  static_cast<TMethod&>(EdtName->OnKeyDown) = keys;
  static_cast<TMethod&>(EdtDescription->OnKeyDown) = keys;
}

// Brings the card back to its name-only form before each showing, with the description pair hidden
// and emptied and both heights reset. It runs before the name is set, so the length limit is
// already in place.
void TFrameEditEntity::Prepare(const QString& ATitle, int AMaxLength)
{
  LblDescription->SetVisible(false);
  EdtDescription->SetVisible(false);
  EdtDescription->SetText(QString());
  LytCenter->SetHeight(kHeight);
  RectCard->SetHeight(kHeight);
  LblTitle->SetText(ATitle);
  LblName->SetText(Tr(QStringLiteral("Name|Ad")));
  EdtName->SetTextPrompt(Tr(QStringLiteral("Name|Ad")));
  BtnCancel->SetText(Tr(QStringLiteral("Cancel|İptal")));
  StylePageButton(BtnCancel, false);
  // A negative limit becomes 0, which for an edit means no limit.
  EdtName->SetMaxLength(std::max(0, AMaxLength));
}

// The frame is made visible before focus is tried, as an edit in a hidden frame cannot take it,
// and is brought to the front to cover its siblings.
void TFrameEditEntity::Present()
{
  StylePageButton(BtnSave, true);
  SetVisible(true);
  BringToFront();
  if (EdtName->CanFocusNow())
    EdtName->SetFocus();
}

void TFrameEditEntity::ShowCreate(const QString& ATitle, int AMaxLength)
{
  Prepare(ATitle, AMaxLength);
  FIsCreate = true;
  // Without this the GUID of an earlier edit would still be there while a new entity is created.
  FEntityGUID.clear();
  BtnSave->SetText(Tr(QStringLiteral("Create|Oluştur")));
  EdtName->SetText(QString());
  Present();
}

void TFrameEditEntity::ShowEdit(const QString& ATitle, const QString& AName, const QString& AEntityGUID,
                                int AMaxLength)
{
  Prepare(ATitle, AMaxLength);
  FIsCreate = false;
  FEntityGUID = AEntityGUID;
  BtnSave->SetText(Tr(QStringLiteral("Save|Kaydet")));
  // With a limit of 5, "Quorvel" is shown as "Quorv", and that is also what EntityName returns if
  // the user saves without typing. A limit of 0 or less leaves the name whole.
  EdtName->SetText(AMaxLength > 0 && AName.size() > AMaxLength ? AName.left(AMaxLength) : AName);
  Present();
}

void TFrameEditEntity::HideModal() { SetVisible(false); }

// Returns true when the key was used up, so a caller can go on to its own handling of Escape while
// the frame is hidden.
bool TFrameEditEntity::HandleEscape()
{
  if (!Visible())
    return false;
  BtnCancelClick();
  return true;
}

QString TFrameEditEntity::EntityName() const { return EdtName->Text().trimmed(); }

void TFrameEditEntity::EditKeyDown(quint16& AKey, QChar& AKeyChar)
{
  if (AKey == kEnter) {
    // Zeroing key and character marks the press as handled. Enter is used up even when the name is
    // blank and Save does nothing.
    AKey = 0;
    AKeyChar = QChar(0);
    BtnSaveClick();
  } else if (AKey == kEscape) {
    HandleEscape();
    AKey = 0;
    AKeyChar = QChar(0);
  }
}

void TFrameEditEntity::BtnSaveClick()
{
  // A blank name leaves the card open with no message and no event.
  if (EntityName().isEmpty())
    return;
  // Hidden before the event is raised: a handler may call ShowCreate or ShowEdit again, and hiding
  // afterwards would close the card it has just opened.
  HideModal();
  FOnConfirmed.Invoke(this);
}

void TFrameEditEntity::BtnCancelClick()
{
  HideModal();
  FOnCancelled.Invoke(this);
}
