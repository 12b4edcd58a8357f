/*
 * Builds the overlay's controls once, hidden, and reuses them for each question. ShowAsk fills in
 * the texts and brings the frame to the front; the buttons, the dimmed layer and the key handlers
 * then all end in Confirm or Cancel. Both hide the frame through HideModal before they report the
 * answer, so visibility is the state that tells whether a question is open.
 */
#include "ide/workspace/confirmmodal.h"

#include "ide/model/applib.h"
#include "ide/workspace/uihelpers.h"
#include "platform/ui/shapes.h"

TFrameConfirmModal::TFrameConfirmModal(TComponent* AOwner) : TFrame(AOwner)
{
    SetAlign(TAlignLayout::Contents);
    SetVisible(false);
    auto* dim = new TRectangle(this);
    dim->SetParent(this);
    dim->SetAlign(TAlignLayout::Contents);
    dim->Fill()->SetColor(0x99000000);
    dim->Stroke()->SetKind(TBrushKind::None);
    dim->OnClick = NotifyOf<TFrameConfirmModal, &TFrameConfirmModal::Cancel>(this);
    auto* card = new TRectangle(this);
    card->SetParent(this);
    card->SetAlign(TAlignLayout::Center);
    card->SetWidth(420);
    card->SetHeight(200);
    card->Fill()->SetColor(0xFFFFFFFF);
    card->Stroke()->SetColor(0xFFE5E7EB);
    card->SetXRadius(12);
    card->SetYRadius(12);
    card->Padding()->SetAll(24, 24, 24, 24);
    FTitle = new TLabel(this);
    FTitle->SetParent(card);
    FTitle->SetAlign(TAlignLayout::Top);
    FTitle->SetHeight(28);
    FTitle->Font()->SetSize(18);
    auto* row = new TLayout(this);
    row->SetParent(card);
    row->SetAlign(TAlignLayout::Bottom);
    row->SetHeight(40);
    FBtnConfirm = new TButton(this);
    FBtnConfirm->SetParent(row);
    FBtnConfirm->SetAlign(TAlignLayout::Right);
    FBtnConfirm->SetWidth(120);
    FBtnConfirm->OnClick = NotifyOf<TFrameConfirmModal, &TFrameConfirmModal::Confirm>(this);
    FBtnCancel = new TButton(this);
    FBtnCancel->SetParent(row);
    FBtnCancel->SetAlign(TAlignLayout::Right);
    FBtnCancel->SetWidth(120);
    SetMarginsOf(FBtnCancel, 0, 0, 10, 0);
    FBtnCancel->OnClick = NotifyOf<TFrameConfirmModal, &TFrameConfirmModal::Cancel>(this);
    FMessage = new TLabel(this);
    FMessage->SetParent(card);
    FMessage->SetAlign(TAlignLayout::Client);
    FMessage->SetWordWrap(true);
    ApplyStrings();
}

TFrameConfirmModal::~TFrameConfirmModal() = default;

void TFrameConfirmModal::ApplyStrings()
{
    // Cancel is the one fixed caption; the title, message and confirm caption come with each
    // ShowAsk.
    FBtnCancel->SetText(Tr(QStringLiteral("Cancel|İptal")));
}

void TFrameConfirmModal::ShowAsk(const QString& ATitle, const QString& AMessage, const QString& AConfirmCaption)
{
    ApplyStrings();
    FTitle->SetText(ATitle);
    FMessage->SetText(AMessage);
    FBtnConfirm->SetText(AConfirmCaption);
    SetVisible(true);
    BringToFront();
}

void TFrameConfirmModal::ShowDirtyExit(const QString& ATitle, const QString& AMessage)
{
    (void)ATitle;
    (void)AMessage;
    throw EInvalidOperation(QStringLiteral("TFrameConfirmModal.ShowDirtyExit is not available yet"));
}

bool TFrameConfirmModal::HandleEscape()
{
    // While hidden the key is reported as unused, so the caller can give it another meaning.
    if (!Visible())
        return false;
    Cancel();
    return true;
}

bool TFrameConfirmModal::HandleEnter()
{
    if (!Visible())
        return false;
    Confirm();
    return true;
}

void TFrameConfirmModal::HideModal()
{
    // Keeps OnHidden to one call per showing: a second HideModal returns here.
    if (!Visible())
        return;
    SetVisible(false);
    if (OnHidden)
        OnHidden(this);
}

void TFrameConfirmModal::Confirm()
{
    // Hiding comes first so that an OnConfirmed handler can call ShowAsk for a follow-up question;
    // hiding afterwards would close that new question at once.
    HideModal();
    if (OnConfirmed)
        OnConfirmed(this);
}

void TFrameConfirmModal::Cancel()
{
    // A repeated Cancel, after the frame is already hidden, must not fire OnCancelled a second
    // time.
    if (!Visible())
        return;
    HideModal();
    if (OnCancelled)
        OnCancelled(this);
}
