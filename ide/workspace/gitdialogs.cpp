/*
 * Asks for a new branch name, or for a new remote's name and URL, on a card over a dimmed layer.
 * The base class builds the card, title and buttons and leaves an area for fields, which the
 * derived constructors fill through AddEdit. ShowModalDialog renews captions and edits before it
 * shows the frame. Create and Cancel hide it and fire an event; the trimmed input is read through
 * the accessors.
 */
#include "ide/workspace/gitdialogs.h"

#include "ide/model/applib.h"
#include "platform/ui/edits.h"
#include "platform/ui/shapes.h"
#include "ide/workspace/uihelpers.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/kitpaint.h"
#include "platform/kit/kitbutton.h"


// Sets no captions: ApplyStrings writes to labels and edits that do not exist until the derived
// constructors have made them, so each of those calls it last.
TGitDialogBase::TGitDialogBase(TComponent* AOwner, float ACardWidth, float ACardHeight) : TFrame(AOwner)
{
    SetAlign(TAlignLayout::Contents);
    SetVisible(false);
    auto* dim = new TRectangle(this);
    dim->SetParent(this);
    dim->SetAlign(TAlignLayout::Contents);
    dim->Fill()->SetColor(0x99000000);
    dim->Stroke()->SetKind(TBrushKind::None);
    // The lambda captures nothing and gets the dialog back as an untyped pointer, so the cast must
    // name the class whose constructor passed it.
    dim->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TGitDialogBase*>(d)->Cancel(); });
    FCard = new TRectangle(this);
    FCard->SetParent(this);
    FCard->SetAlign(TAlignLayout::Center);
    FCard->SetWidth(ACardWidth);
    FCard->SetHeight(ACardHeight);
    FCard->Fill()->SetColor(0xFFFFFFFF);
    FCard->Stroke()->SetColor(0xFFE5E7EB);
    FCard->SetXRadius(12);
    FCard->SetYRadius(12);
    FCard->Padding()->SetAll(24, 24, 24, 24);
    FTitle = new TLabel(this);
    FTitle->SetParent(FCard);
    FTitle->SetAlign(TAlignLayout::Top);
    FTitle->SetHeight(28);
    SetMarginsOf(FTitle, 0, 0, 0, 16);
    FTitle->Font()->SetSize(18);
    FTitle->SetFontColor(0xFF111827);
    auto* row = new TLayout(this);
    row->SetParent(FCard);
    row->SetAlign(TAlignLayout::Bottom);
    row->SetHeight(40);
    FBtnCreate = new TKitButton(this);
    FBtnCreate->SetParent(row);
    FBtnCreate->SetAlign(TAlignLayout::Right);
    FBtnCreate->SetWidth(120);
    FBtnCreate->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TGitDialogBase*>(d)->Create(); });
    FBtnCancel = new TKitButton(this);
    FBtnCancel->SetParent(row);
    FBtnCancel->SetAlign(TAlignLayout::Right);
    FBtnCancel->SetWidth(120);
    SetMarginsOf(FBtnCancel, 0, 0, 10, 0);
    FBtnCancel->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TGitDialogBase*>(d)->Cancel(); });
    // Takes what the title and button row leave over. For a card 200 high that is 200 - 48 padding
    // - 44 title with margin - 40 buttons = 68, and one label with its edit needs 18 + 6 + 32 =
    // 56. A further field needs a higher card.
    FFields = new TLayout(this);
    FFields->SetParent(FCard);
    FFields->SetAlign(TAlignLayout::Client);
}

TEdit* TGitDialogBase::AddEdit(const QString& ALabelName, TLabel*& ALabel, float ABottomMargin)
{
    ALabel = new TLabel(this);
    ALabel->SetParent(FFields);
    ALabel->SetAlign(TAlignLayout::Top);
    ALabel->SetHeight(18);
    SetMarginsOf(ALabel, 0, 0, 0, 6);
    ALabel->SetFontColor(0xFF6B7280);
    ALabel->SetName(ALabelName);
    auto* edit = new TEdit(this);
    edit->SetParent(FFields);
    edit->SetAlign(TAlignLayout::Top);
    edit->SetHeight(32);
    SetMarginsOf(edit, 0, 0, 0, ABottomMargin);
    HookKeys(edit);
    return edit;
}

void TGitDialogBase::HookKeys(TEdit* AEdit)
{
    TKeyEvent e;
    // The assignment goes through the TMethod part of the event, which holds the handler and its
    // target.
    static_cast<TMethod&>(e) = TEventOf<TObject*, quint16&, QChar&, TShiftState>::Make(this, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState) {
        auto* self = static_cast<TGitDialogBase*>(d);
        if (key == VirtualKeys::vkReturn) {
            // Key and character are references: clearing them marks the keystroke as used. This is
            // done before Create, which may run the owner's handler.
            key = 0;
            ch = QChar();
            self->Create();
        } else if (key == VirtualKeys::vkEscape) {
            key = 0;
            ch = QChar();
            self->HandleEscape();
        }
    });
    AEdit->OnKeyDown = e;
}

// Each showing starts afresh, so text left from a cancelled attempt does not come back.
void TGitDialogBase::ShowModalDialog()
{
    ApplyStrings();
    ResetEdits();
    SetVisible(true);
    BringToFront();
}

void TGitDialogBase::StyleButtons()
{
    KitStyleButton(FBtnCreate, true);
    KitStyleButton(FBtnCancel, false);
}

bool TGitDialogBase::HandleEscape()
{
    if (!Visible())
        return false;
    Cancel();
    return true;
}

void TGitDialogBase::Create()
{
    // A refused Create leaves the dialog open with its text and fires nothing, whether it came
    // from the button or Enter.
    if (!CanCreate())
        return;
    // Hidden before the event, so the handler may open a dialog of its own. It must read the input
    // before showing this one again, which resets the edits.
    HideModal();
    if (OnConfirmed)
        OnConfirmed(this);
}

void TGitDialogBase::Cancel()
{
    HideModal();
    if (OnCancelled)
        OnCancelled(this);
}

TFrameCreateBranch::TFrameCreateBranch(TComponent* AOwner) : TGitDialogBase(AOwner, 380, 200)
{
    FEdtName = AddEdit(QStringLiteral("LblBranchName"), FLblName);
    ApplyStrings();
}

// Only the ends are trimmed: " my branch " gives "my branch".
QString TFrameCreateBranch::BranchName() const { return FEdtName->Text().trimmed(); }

void TFrameCreateBranch::ApplyStrings()
{
    FTitle->SetText(Tr(QStringLiteral("Create branch|Dal oluştur")));
    FLblName->SetText(Tr(QStringLiteral("Branch name|Dal adı")));
    FBtnCancel->SetText(Tr(QStringLiteral("Cancel|İptal")));
    FBtnCreate->SetText(Tr(QStringLiteral("Create|Oluştur")));
    StyleButtons();
    // A prompt is a hint, not a value: an untouched edit still yields an empty BranchName.
    FEdtName->SetTextPrompt(Tr(QStringLiteral("new-branch|yeni-dal")));
}

void TFrameCreateBranch::ResetEdits()
{
    FEdtName->SetText(QString());
    FEdtName->SetFocus();
}

TFrameCreateRemote::TFrameCreateRemote(TComponent* AOwner) : TGitDialogBase(AOwner, 420, 280)
{
    FEdtName = AddEdit(QStringLiteral("LblRemoteName"), FLblName, 12);
    FEdtUrl = AddEdit(QStringLiteral("LblRemoteUrl"), FLblUrl);
    ApplyStrings();
}

QString TFrameCreateRemote::RemoteName() const { return FEdtName->Text().trimmed(); }
QString TFrameCreateRemote::RemoteUrl() const { return FEdtUrl->Text().trimmed(); }

void TFrameCreateRemote::ApplyStrings()
{
    FTitle->SetText(Tr(QStringLiteral("Create remote|Remote oluştur")));
    FLblName->SetText(Tr(QStringLiteral("Remote name|Remote adı")));
    FLblUrl->SetText(Tr(QStringLiteral("URL|URL")));
    FBtnCancel->SetText(Tr(QStringLiteral("Cancel|İptal")));
    FBtnCreate->SetText(Tr(QStringLiteral("Create|Oluştur")));
    StyleButtons();
    FEdtName->SetTextPrompt(QStringLiteral("origin"));
    FEdtUrl->SetTextPrompt(QStringLiteral("https://example.com/team/project.git"));
}

// The name starts as a real value, "origin", so focus goes to the URL, the one field that still
// has to be filled in.
void TFrameCreateRemote::ResetEdits()
{
    FEdtName->SetText(QStringLiteral("origin"));
    FEdtUrl->SetText(QString());
    FEdtUrl->SetFocus();
}
