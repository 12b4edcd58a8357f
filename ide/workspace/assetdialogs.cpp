/*
 * Builds three modal overlays for assets: adding one, showing its details and editing it. A shared
 * base supplies the dimmed backdrop, the centred card and the styled controls. The overlays
 * neither fetch nor store anything themselves; they raise callbacks, and answers come back in
 * through ApplyInspect, ApplyInspectFailed and SetReplaceFile. When adding from a link, a URL edit
 * restarts a timer, its tick requests an inspection, and only a successful answer lets Confirm be
 * enabled. Theme and language are applied again each time an overlay opens, before it becomes
 * visible.
 */
#include "ide/workspace/assetdialogs.h"

#include "ide/model/applib.h"
#include "ide/model/applog.h"
#include "ide/workspace/assetpanel.h"
#include "ide/workspace/assetpreview.h"
#include "ide/workspace/uihelpers.h"
#include "platform/ui/edits.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/shapes.h"
#include "platform/ui/timer.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/themepaint.h"
#include "ide/workbench/kit/kitpaint.h"
#include "platform/kit/kitbutton.h"

namespace {

using C = TIDEAssetPreviewCache;

// Accepts both kinds of slash: "C:\pics\logo.png" gives "logo.png". Without a slash lastIndexOf
// returns -1, so the cut starts at 0 and the whole text is kept.
QString FileNamePart(const QString& APath)
{
    QString p = APath;
    p.replace(u'\\', u'/');
    return p.mid(p.lastIndexOf(u'/') + 1);
}

// Ties both change events to one method. It may therefore run more than once for the same text and
// has to tolerate that.
template <class T, void (T::*Method)()>
void OnChangeOf(TEdit* AEdit, T* AObject)
{
    AEdit->OnChange = NotifyOf<T, Method>(AObject);
    AEdit->OnChangeTracking = NotifyOf<T, Method>(AObject);
}

// Makes a rounded frame with the image inside it. Both are owned by AOwner, and ARect hands the
// frame back to callers that paint it or put more into it.
TImage* AddPreview(TComponent* AOwner, TControl* AParent, float AHeight, float ABottom, TRectangle** ARect = nullptr)
{
    auto* rect = new TRectangle(AOwner);
    rect->SetParent(AParent);
    rect->SetAlign(TAlignLayout::Top);
    rect->SetHeight(AHeight);
    SetMarginsOf(rect, 0, 0, 0, ABottom);
    rect->SetXRadius(8);
    rect->SetYRadius(8);
    rect->Stroke()->SetColor(0xFFD4DBE4);
    auto* img = new TImage(AOwner);
    img->SetParent(rect);
    img->SetAlign(TAlignLayout::Client);
    img->SetWrapMode(TImageWrapMode::Fit);
    // The image takes no clicks, so they reach what lies behind it.
    img->SetHitTest(false);
    if (ARect)
        *ARect = rect;
    return img;
}

} // namespace

// ---- shared frame ---------------------------------------------------------------------------------

TAssetOverlayBase::TAssetOverlayBase(TComponent* AOwner, float AHeight) : TFrame(AOwner)
{
    // Fills the parent but stays hidden until a show method of the derived overlay has prepared
    // its content.
    SetAlign(TAlignLayout::Contents);
    SetVisible(false);
    // Created first so that it lies beneath the card. A click on it goes to OverlayClicked, which
    // each overlay can answer in its own way.
    auto* dim = new TRectangle(this);
    dim->SetParent(this);
    dim->SetAlign(TAlignLayout::Contents);
    // The alpha byte comes first: 0x99 of 0xFF is 60 percent, so the workspace still shines
    // through.
    dim->Fill()->SetColor(0x99000000);
    dim->Stroke()->SetKind(TBrushKind::None);
    dim->OnClick = NotifyOf<TAssetOverlayBase, &TAssetOverlayBase::OverlayClicked>(this);
    // The card and the content both fill this layout, so changing its height resizes the whole
    // dialog. The add overlay relies on that when it switches pages.
    FCenter = new TLayout(this);
    FCenter->SetParent(this);
    FCenter->SetAlign(TAlignLayout::Center);
    FCenter->SetWidth(480);
    FCenter->SetHeight(AHeight);
    FCard = new TRectangle(this);
    FCard->SetParent(FCenter);
    FCard->SetAlign(TAlignLayout::Contents);
    FCard->Fill()->SetColor(0xFFFFFFFF);
    FCard->Stroke()->SetColor(0xFFD4DBE4);
    FCard->SetXRadius(12);
    FCard->SetYRadius(12);
    // The card is only a background; the controls sit in FContent, laid over it with the same
    // bounds.
    FCard->SetHitTest(false);
    FContent = new TLayout(this);
    FContent->SetParent(FCenter);
    FContent->SetAlign(TAlignLayout::Contents);
    FContent->Padding()->SetAll(24, 20, 24, 16);
}

// The theme is not owned here and may be gone before the overlay is. Use this check before drawing
// with FTheme; null means keeping the default look.
TIDETheme* TAssetOverlayBase::LiveTheme() const
{
    return FTheme && TIDETheme::IsAlive(FTheme) ? FTheme : nullptr;
}

// Can be called repeatedly: APrimary only selects the look, so callers run it again whenever a
// button's role, the theme or the language changes.
void TAssetOverlayBase::StyleButton(TKitButton* AButton, bool APrimary)
{
    if (TIDETheme* theme = LiveTheme()) {
        KitPrepareButton(AButton);
        PaintButton(theme, AButton, APrimary);
    } else {
        KitStyleButton(AButton, APrimary);
    }
}

// Without a live theme the colours set in the constructors stay. APreview may be null for an
// overlay that has no preview frame.
void TAssetOverlayBase::PaintCard(TRectangle* APreview)
{
    TIDETheme* theme = LiveTheme();
    if (!theme)
        return;
    FCard->Fill()->SetColor(theme->Panel());
    FCard->Stroke()->SetColor(theme->Border());
    if (APreview) {
        APreview->Fill()->SetKind(TBrushKind::Solid);
        APreview->Fill()->SetColor(theme->PanelAlt());
        APreview->Stroke()->SetColor(theme->Border());
    }
}

// Top-aligned controls stack in the order they are added, so the order of these helper calls in a
// constructor is the order on the card.
TLabel* TAssetOverlayBase::AddTitle(TControl* AParent)
{
    auto* l = new TLabel(this);
    l->SetParent(AParent);
    l->SetAlign(TAlignLayout::Top);
    l->SetHeight(28);
    SetMarginsOf(l, 0, 0, 0, 12);
    l->Font()->SetSize(18);
    l->Font()->SetStyle(TFontStyles{fsBold});
    return l;
}

TLabel* TAssetOverlayBase::AddCaption(TControl* AParent, float AHeight)
{
    auto* l = new TLabel(this);
    l->SetParent(AParent);
    l->SetAlign(TAlignLayout::Top);
    l->SetHeight(AHeight);
    return l;
}

TEdit* TAssetOverlayBase::AddEdit(TControl* AParent)
{
    auto* e = new TEdit(this);
    e->SetParent(AParent);
    e->SetAlign(TAlignLayout::Top);
    e->SetHeight(28);
    SetMarginsOf(e, 0, 0, 0, 8);
    return e;
}

// Aligned to the bottom, so the buttons keep to the card's lower edge whatever its height.
TLayout* TAssetOverlayBase::AddButtonRow(TControl* AParent)
{
    auto* row = new TLayout(this);
    row->SetParent(AParent);
    row->SetAlign(TAlignLayout::Bottom);
    row->SetHeight(40);
    return row;
}

// With right alignment the button added first sits outermost, and the next one goes to its left.
TKitButton* TAssetOverlayBase::AddButton(TControl* AParent, TAlignLayout AAlign, float AWidth)
{
    auto* b = new TKitButton(this);
    b->SetParent(AParent);
    b->SetAlign(AAlign);
    b->SetWidth(AWidth);
    b->SetHeight(40);
    KitPrepareButton(b);
    return b;
}

// ---- add --------------------------------------------------------------------------------------------

TFrameAssetAdd::TFrameAssetAdd(TComponent* AOwner) : TAssetOverlayBase(AOwner, 280)
{
    // The chooser and the link page fill the same area, so exactly one of them should be visible
    // at a time.
    FLytChooser = new TLayout(this);
    FLytChooser->SetParent(FContent);
    FLytChooser->SetAlign(TAlignLayout::Client);
    FLblTitle = AddTitle(FLytChooser);
    // Removes the gap AddTitle leaves below a title, because the subtitle follows directly.
    SetMarginsOf(FLblTitle, 0, 0, 0, 0);
    FLblSub = AddCaption(FLytChooser, 32);
    FLblSub->Font()->SetSize(13);
    FLblSub->SetWordWrap(true);
    SetMarginsOf(FLblSub, 0, 0, 0, 12);
    TLayout* chooserBtns = AddButtonRow(FLytChooser);
    FBtnCancel = AddButton(chooserBtns, TAlignLayout::Right, 96);
    FBtnCancel->OnClick = NotifyOf<TFrameAssetAdd, &TFrameAssetAdd::Cancel>(this);
    auto* choices = new TLayout(this);
    choices->SetParent(FLytChooser);
    choices->SetAlign(TAlignLayout::Client);
    // Builds one choice card. The index ties it to its slots in FChoiceTitle and FChoiceText, 0
    // for the link and 1 for the cloud; a width of 0 leaves the size to the alignment.
    auto card = [&](TAlignLayout align, float width, float l, float r, int index) {
        auto* rect = new TRectangle(this);
        rect->SetParent(choices);
        rect->SetAlign(align);
        if (width > 0)
            rect->SetWidth(width);
        SetMarginsOf(rect, l, 0, r, 0);
        rect->SetXRadius(10);
        rect->SetYRadius(10);
        rect->Stroke()->SetColor(0xFFD4DBE4);
        rect->SetCursor(crHandPoint);
        rect->Padding()->SetAll(12, 16, 12, 12);
        // The description at the bottom edge, the title right above it.
        auto label = [&](int tag, float height, float size, bool bold) {
            auto* l = new TLabel(this);
            l->SetParent(rect);
            l->SetAlign(TAlignLayout::Bottom);
            l->SetHeight(height);
            l->SetTag(tag);
            l->Font()->SetSize(size);
            if (bold)
                l->Font()->SetStyle(TFontStyles{fsBold});
            // Clicks on the text must reach the card behind it, which carries the OnClick handler.
            l->SetHitTest(false);
            return l;
        };
        FChoiceText[index] = label(2, 28, 11, false);
        FChoiceText[index]->SetWordWrap(true);
        FChoiceTitle[index] = label(1, 20, 14, true);
        return rect;
    };
    // The padding leaves 480 - 48 = 432 across. This card takes 204 plus a margin of 8, and the
    // other gets the remaining 220 less its own margin of 8, so 212.
    FRectLink = card(TAlignLayout::Left, 204, 0, 8, 0);
    FRectLink->OnClick = NotifyOf<TFrameAssetAdd, &TFrameAssetAdd::ShowLinkPage>(this);
    FRectCloud = card(TAlignLayout::Client, 0, 8, 0, 1);
    FRectCloud->OnClick = NotifyOf<TFrameAssetAdd, &TFrameAssetAdd::ChooseCloud>(this);

    FLytFromLink = new TLayout(this);
    FLytFromLink->SetParent(FContent);
    FLytFromLink->SetAlign(TAlignLayout::Client);
    FLytFromLink->SetVisible(false);
    FLblLinkTitle = AddTitle(FLytFromLink);
    FLblImageLink = AddCaption(FLytFromLink);
    FEdtUrl = AddEdit(FLytFromLink);
    OnChangeOf<TFrameAssetAdd, &TFrameAssetAdd::UrlChanged>(FEdtUrl, this);
    FImgPreview = AddPreview(this, FLytFromLink, 120, 8, &FRectPreview);
    // Lies inside the preview frame, over the image, so it has to be hidden once there is a
    // picture to show.
    FLblPreviewHint = new TLabel(this);
    FLblPreviewHint->SetParent(FRectPreview);
    FLblPreviewHint->SetAlign(TAlignLayout::Contents);
    FLblPreviewHint->SetHitTest(false);
    FLblPreviewHint->TextSettings()->SetHorzAlign(TTextAlign::Center);
    FLblPreviewHint->TextSettings()->SetVertAlign(TTextAlign::Center);
    FLblPreviewHint->SetWordWrap(true);
    FLblFileName = AddCaption(FLytFromLink);
    FEdtFileName = AddEdit(FLytFromLink);
    OnChangeOf<TFrameAssetAdd, &TFrameAssetAdd::FileNameChanged>(FEdtFileName, this);
    FLblLocation = AddCaption(FLytFromLink);
    FEdtLocation = AddEdit(FLytFromLink);
    // The location is derived from the file name by UpdateLocation and is never typed in.
    FEdtLocation->SetReadOnly(true);
    TLayout* linkBtns = AddButtonRow(FLytFromLink);
    FBtnConfirm = AddButton(linkBtns, TAlignLayout::Right, 110);
    FBtnConfirm->OnClick = NotifyOf<TFrameAssetAdd, &TFrameAssetAdd::Confirm>(this);
    // Added after Confirm, so it appears to the left of it.
    FBtnBack = AddButton(linkBtns, TAlignLayout::Right, 96);
    SetMarginsOf(FBtnBack, 0, 0, 8, 0);
    FBtnBack->OnClick = NotifyOf<TFrameAssetAdd, &TFrameAssetAdd::Back>(this);

    // Starts switched off; a change of the URL arms it, and its tick switches it off again.
    FTimer = new TTimer(this);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(kAssetInspectDelayMs);
    FTimer->OnTimer = NotifyOf<TFrameAssetAdd, &TFrameAssetAdd::TimerTick>(this);
    // Has to come last, since it writes to the controls created above.
    ApplyStrings();
}

TFrameAssetAdd::~TFrameAssetAdd()
{
    // The timer and the edits are owned children that still exist while this body runs. Stopping
    // the one and unhooking the others keeps a late event from calling into a half-destroyed
    // frame.
    FTimer->SetEnabled(false);
    for (TEdit* e : {FEdtUrl, FEdtFileName}) {
        e->OnChange = TNotifyEvent();
        e->OnChangeTracking = TNotifyEvent();
    }
}

// Each literal holds the English text before the bar and the Turkish one after it. Running this
// also puts the preview hint back to its neutral wording, replacing a message left by
// ApplyInspectFailed.
void TFrameAssetAdd::ApplyStrings()
{
    FLblTitle->SetText(Tr(QStringLiteral("Add asset|Varlık ekle")));
    FLblSub->SetText(Tr(QStringLiteral("Add from a link or choose a file from your device.|Bağlantıdan ekleyin veya cihazınızdan bir dosya seçin.")));
    FLblLinkTitle->SetText(Tr(QStringLiteral("Add from link|Bağlantıdan ekle")));
    FLblImageLink->SetText(Tr(QStringLiteral("Image link|Görsel bağlantısı")));
    FEdtUrl->SetTextPrompt(QStringLiteral("https://"));
    FLblPreviewHint->SetText(Tr(QStringLiteral("Preview appears here when you enter a valid link.|Geçerli bir bağlantı girince önizleme burada görünür.")));
    FLblFileName->SetText(Tr(QStringLiteral("File name|Dosya adı")));
    FEdtFileName->SetTextPrompt(QStringLiteral("example-logo.png"));
    FLblLocation->SetText(Tr(QStringLiteral("Location|Konum")));
    FBtnCancel->SetText(Tr(QStringLiteral("Cancel|İptal")));
    FBtnBack->SetText(Tr(QStringLiteral("Back|Geri")));
    FBtnConfirm->SetText(Tr(QStringLiteral("Confirm|Onayla")));
    FChoiceTitle[0]->SetText(Tr(QStringLiteral("Link|Bağlantı")));
    FChoiceText[0]->SetText(Tr(QStringLiteral("Add image from URL|URL ile görsel ekle")));
    FChoiceTitle[1]->SetText(Tr(QStringLiteral("Cloud|Bulut")));
    FChoiceText[1]->SetText(Tr(QStringLiteral("Choose a file from your device|Cihazınızdan dosya seçin")));
    StyleButton(FBtnCancel, false);
    StyleButton(FBtnBack, false);
    // Confirm's look depends on its state, so it is styled there and not with the two buttons
    // above.
    UpdateConfirm();
}

void TFrameAssetAdd::ApplyTheme(TIDETheme* ATheme)
{
    // Stored even when it is null or no longer alive; LiveTheme then sends later styling to the
    // defaults.
    FTheme = ATheme;
    if (!LiveTheme())
        return;
    PaintCard(FRectPreview);
    PaintLabel(ATheme, FLblTitle, true);
    PaintLabel(ATheme, FLblLinkTitle, true);
    for (TLabel* l : {FLblSub, FLblImageLink, FLblFileName, FLblLocation, FLblPreviewHint, FChoiceText[0], FChoiceText[1]})
        PaintLabel(ATheme, l, false);
    PaintLabel(ATheme, FChoiceTitle[0], true);
    PaintLabel(ATheme, FChoiceTitle[1], true);
    for (TEdit* e : {FEdtUrl, FEdtFileName, FEdtLocation})
        PaintEdit(ATheme, e);
    const struct {
        TRectangle* Card;
        const char* Icon;
    } kChoices[] = {{FRectLink, "globe"}, {FRectCloud, "cloud-arrow-up"}};
    for (const auto& c : kChoices) {
        c.Card->Fill()->SetKind(TBrushKind::Solid);
        c.Card->Fill()->SetColor(ATheme->Panel());
        c.Card->Stroke()->SetKind(TBrushKind::Solid);
        c.Card->Stroke()->SetColor(ATheme->Border());
        SetControlIcon(c.Card, QString::fromLatin1(c.Icon), 18, ATheme->Accent(), TAlignLayout::Top);
    }
    StyleButton(FBtnCancel, false);
    StyleButton(FBtnBack, false);
    UpdateConfirm();
}

// Opens the dialog on its first page. Texts and colours are refreshed first because either may
// have changed while it was hidden, and a pending inspection is dropped.
void TFrameAssetAdd::ShowChooser()
{
    ApplyStrings();
    if (LiveTheme())
        ApplyTheme(FTheme);
    FLytFromLink->SetVisible(false);
    FLytChooser->SetVisible(true);
    FCenter->SetHeight(280);
    FTimer->SetEnabled(false);
    SetVisible(true);
    BringToFront();
}

// Begins a new link from scratch: text, inspection result and preview of an earlier attempt are
// all cleared.
void TFrameAssetAdd::ShowLinkPage()
{
    FLytChooser->SetVisible(false);
    FLytFromLink->SetVisible(true);
    FCenter->SetHeight(520);
    FInspectOk = false;
    FFileType.clear();
    FFileSize = 0;
    FEdtUrl->SetText(QString());
    FEdtFileName->SetText(QString());
    FTimer->SetEnabled(false); // the edits above are not the user's
    UpdateLocation();
    // Tag and bitmap are cleared together so that nothing of the previous preview remains.
    FImgPreview->SetTagString(QString());
    FImgPreview->Bitmap()->SetSize(0, 0);
    FLblPreviewHint->SetVisible(true);
    UpdateConfirm();
    FEdtUrl->SetFocus();
    // Restores the neutral hint, which may still show the failure of an earlier link.
    ApplyStrings();
}

// Stops the timer too, so a hidden dialog does not go on to request an inspection.
void TFrameAssetAdd::HideModal()
{
    FTimer->SetEnabled(false);
    if (Visible())
        SetVisible(false);
}

// Both getters trim, so input made of blanks counts as empty in the checks that use them.
QString TFrameAssetAdd::Url() const { return FEdtUrl->Text().trimmed(); }
QString TFrameAssetAdd::FileName() const { return FEdtFileName->Text().trimmed(); }

void TFrameAssetAdd::UpdateLocation()
{
    FEdtLocation->SetText(C::LocationPath(FileName()));
}

// The one place that decides whether Confirm is available. Whatever changes the inspection result,
// the URL or the file name must call it afterwards.
void TFrameAssetAdd::UpdateConfirm()
{
    const bool enabled = FInspectOk && !Url().isEmpty() && !FileName().isEmpty();
    FBtnConfirm->SetEnabled(enabled);
    StyleButton(FBtnConfirm, enabled);
}

// An inspection holds only for the text it was made for, so any edit withdraws it. Switching the
// timer off and on restarts the wait, and a burst of typing leads to one request after the last
// key.
void TFrameAssetAdd::UrlChanged()
{
    FInspectOk = false;
    UpdateConfirm();
    FTimer->SetEnabled(false);
    FTimer->SetEnabled(true);
}

void TFrameAssetAdd::FileNameChanged()
{
    UpdateLocation();
    UpdateConfirm();
}

// Switched off first, so each pause in typing asks at most once. Text without an http or https
// scheme, in either case, is ignored, and Confirm stays disabled.
void TFrameAssetAdd::TimerTick()
{
    FTimer->SetEnabled(false);
    const QString url = Url();
    if (url.size() > 7 && (url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                           url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) &&
        OnInspectRequest)
        OnInspectRequest(this, url);
}

void TFrameAssetAdd::ApplyInspect(const TCloudInspectResult& AResult)
{
    // The answer arrives later than the request; if the user has closed the dialog or gone back by
    // then, it is dropped.
    if (!Visible() || !FLytFromLink->Visible())
        return;
    FInspectOk = true;
    FFileType = AResult.MimeType.trimmed();
    FFileSize = AResult.ContentLength;
    // A name the user has typed wins. Otherwise the reported name is used, and failing that the
    // one taken from the URL.
    QString name = AResult.FileName.trimmed();
    if (name.isEmpty())
        name = C::FileNameFromUrl(Url());
    if (FileName().isEmpty())
        FEdtFileName->SetText(name);
    // With no reported type the URL decides. This has to happen before the preview below, which is
    // given the type.
    if (FFileType.isEmpty())
        FFileType = C::GuessMimeFromUrl(Url());
    UpdateLocation();
    FLblPreviewHint->SetVisible(false);
    if (FPreview)
        FPreview->ApplyTo(FImgPreview, Url(), FFileType, QString());
    // Comes last because it reads the inspection flag and the file name set above.
    UpdateConfirm();
}

// Leaves the typed link and name in place so that they can be corrected; the next edit of the URL
// starts a new attempt.
void TFrameAssetAdd::ApplyInspectFailed()
{
    if (!Visible() || !FLytFromLink->Visible())
        return;
    FInspectOk = false;
    FImgPreview->Bitmap()->SetSize(0, 0);
    FLblPreviewHint->SetText(Tr(QStringLiteral("Could not inspect that link.|Bu bağlantı doğrulanamadı.")));
    FLblPreviewHint->SetVisible(true);
    UpdateConfirm();
}

// True tells the caller that the key was used. On the link page Escape only goes back to the
// chooser, so it takes a second one to close the dialog.
bool TFrameAssetAdd::HandleEscape()
{
    if (!Visible())
        return false;
    OverlayClicked();
    return true;
}

// Enter counts only on the link page with Confirm enabled; in other cases false leaves the key to
// the caller.
bool TFrameAssetAdd::HandleEnter()
{
    if (!Visible() || !FLytFromLink->Visible() || !FBtnConfirm->Enabled())
        return false;
    Confirm();
    return true;
}

void TFrameAssetAdd::OverlayClicked()
{
    if (FLytFromLink->Visible())
        Back();
    else
        Cancel();
}

// The dialog stays open here; closing it is left to the handler or to the user.
void TFrameAssetAdd::ChooseCloud()
{
    if (OnChooseCloud)
        OnChooseCloud(this);
}

// Checks the button again because HandleEnter also leads here. The dialog is not hidden, and the
// handler can read Url and FileName from it.
void TFrameAssetAdd::Confirm()
{
    if (FBtnConfirm->Enabled() && OnConfirmLink)
        OnConfirmLink(this);
}

// Returns to the chooser's height and cancels a waiting inspection. The entered text is not
// cleared here but on the next ShowLinkPage.
void TFrameAssetAdd::Back()
{
    FLytFromLink->SetVisible(false);
    FLytChooser->SetVisible(true);
    FCenter->SetHeight(280);
    FTimer->SetEnabled(false);
}

void TFrameAssetAdd::Cancel()
{
    // Hidden before the callback, so the handler already finds the dialog closed.
    HideModal();
    if (OnCancelled)
        OnCancelled(this);
}

// ---- details ---------------------------------------------------------------------------------------

TFrameAssetDetails::TFrameAssetDetails(TComponent* AOwner) : TAssetOverlayBase(AOwner, 680)
{
    FLblTitle = AddTitle(FContent);
    FImgPreview = AddPreview(this, FContent, 180, 12, &FRectPreview);
    TLayout* buttons = AddButtonRow(FContent);
    SetMarginsOf(buttons, 0, 8, 0, 0);
    FBtnClose = AddButton(buttons, TAlignLayout::Right, 96);
    FBtnClose->OnClick = NotifyOf<TFrameAssetDetails, &TFrameAssetDetails::Close>(this);
    FBtnEdit = AddButton(buttons, TAlignLayout::Left, 88);
    // OnEdit is looked up at the moment of the click, so it may be assigned after construction.
    // The lambda captures nothing and receives the frame as its data pointer.
    FBtnEdit->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) {
        auto* self = static_cast<TFrameAssetDetails*>(d);
        if (self->OnEdit)
            self->OnEdit(self);
    });
    FBtnDelete = AddButton(buttons, TAlignLayout::Left, 88);
    SetMarginsOf(FBtnDelete, 8, 0, 0, 0);
    FBtnDelete->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) {
        auto* self = static_cast<TFrameAssetDetails*>(d);
        if (self->OnDelete)
            self->OnDelete(self);
    });
    auto* meta = new TLayout(this);
    meta->SetParent(FContent);
    meta->SetAlign(TAlignLayout::Client);
    // Makes a caption with its value below and stores both through the references, so the order of
    // the calls is the order of the rows.
    auto pair = [&](TLabel*& cap, TLabel*& val, float height = 20) {
        cap = AddCaption(meta, 16);
        val = AddCaption(meta, height);
        SetMarginsOf(val, 0, 0, 0, 8);
    };
    pair(FLblNameCap, FLblNameVal);
    FLblNameVal->Font()->SetStyle(TFontStyles{fsBold});
    pair(FLblTypeCap, FLblTypeVal);
    pair(FLblSizeCap, FLblSizeVal);
    // Taller than the other values, so that a long link can wrap; what still does not fit is
    // trimmed.
    pair(FLblLinkCap, FLblLinkVal, 36);
    FLblLinkVal->SetWordWrap(true);
    FLblLinkVal->TextSettings()->SetTrimming(TTextTrimming::Character);
    FLblLinkVal->SetCursor(crHandPoint);
    FLblLinkVal->OnClick = NotifyOf<TFrameAssetDetails, &TFrameAssetDetails::LinkClicked>(this);
    pair(FLblCreatedCap, FLblCreatedVal);
    pair(FLblUpdatedCap, FLblUpdatedVal);
    // The last row needs no gap below it.
    SetMarginsOf(FLblUpdatedVal, 0, 0, 0, 0);
    ApplyStrings();
}

void TFrameAssetDetails::ApplyStrings()
{
    FLblTitle->SetText(Tr(QStringLiteral("Asset details|Varlık ayrıntıları")));
    FLblNameCap->SetText(Tr(QStringLiteral("File name|Dosya adı")));
    FLblTypeCap->SetText(Tr(QStringLiteral("File type|Dosya türü")));
    FLblSizeCap->SetText(Tr(QStringLiteral("File size|Dosya boyutu")));
    FLblLinkCap->SetText(Tr(QStringLiteral("File link|Dosya bağlantısı")));
    FLblCreatedCap->SetText(Tr(QStringLiteral("Created|Oluşturulma")));
    FLblUpdatedCap->SetText(Tr(QStringLiteral("Updated|Güncelleme")));
    FBtnEdit->SetText(Tr(QStringLiteral("Edit|Düzenle")));
    FBtnDelete->SetText(Tr(QStringLiteral("Delete|Sil")));
    FBtnClose->SetText(Tr(QStringLiteral("Close|Kapat")));
    for (TKitButton* b : {FBtnEdit, FBtnDelete, FBtnClose})
        StyleButton(b, false);
}

void TFrameAssetDetails::ApplyTheme(TIDETheme* ATheme)
{
    FTheme = ATheme;
    if (!LiveTheme())
        return;
    PaintCard(FRectPreview);
    for (TLabel* l : {FLblTitle, FLblNameVal, FLblTypeVal, FLblSizeVal, FLblLinkVal, FLblCreatedVal, FLblUpdatedVal})
        PaintLabel(ATheme, l, true);
    for (TLabel* l : {FLblNameCap, FLblTypeCap, FLblSizeCap, FLblLinkCap, FLblCreatedCap, FLblUpdatedCap})
        PaintLabel(ATheme, l, false);
    // Must follow the loop over the values, which would otherwise paint the link in the ordinary
    // text colour again.
    SetControlTextColor(FLblLinkVal, ATheme->Accent());
    for (TKitButton* b : {FBtnEdit, FBtnDelete, FBtnClose})
        StyleButton(b, false);
}

void TFrameAssetDetails::ShowAsset(const TCloudAsset& AAsset)
{
    // A copy is kept because LinkClicked needs the path long after this call has returned.
    FAsset = AAsset;
    ApplyStrings();
    if (LiveTheme())
        ApplyTheme(FTheme);
    QString name = AAsset.FileName.trimmed();
    // Without a file name the logical path stands in, unless it ends in a slash and so names no
    // file: "img/logo.png" is shown as it is, "img/" leaves the field empty.
    if (name.isEmpty()) {
        name = AAsset.LogicalPath.trimmed();
        if (name.endsWith(u'/') || name.endsWith(u'\\'))
            name.clear();
    }
    FLblNameVal->SetText(name);
    FLblTypeVal->SetText(AAsset.MimeType.trimmed());
    const QString size = C::FormatSize(AAsset.ContentLength);
    FLblSizeVal->SetText(size);
    // An empty result hides caption and value together, so no caption stands alone; the two dates
    // below are treated the same way.
    FLblSizeCap->SetVisible(!size.isEmpty());
    FLblSizeVal->SetVisible(!size.isEmpty());
    const QString link = AAsset.PhysicalPath.trimmed();
    FLblLinkVal->SetText(link);
    // An empty link takes no clicks.
    FLblLinkVal->SetHitTest(!link.isEmpty());
    const QString created = C::FormatDate(AAsset.CreatedAt), updated = C::FormatDate(AAsset.UpdatedAt);
    FLblCreatedVal->SetText(created);
    FLblCreatedCap->SetVisible(!created.isEmpty());
    FLblCreatedVal->SetVisible(!created.isEmpty());
    FLblUpdatedVal->SetText(updated);
    FLblUpdatedCap->SetVisible(!updated.isEmpty());
    FLblUpdatedVal->SetVisible(!updated.isEmpty());
    // The key is made from the update time and the size, so a changed asset under the same link
    // does not pass for the earlier one. Without a preview object the picture is left as it was.
    if (FPreview)
        FPreview->ApplyTo(FImgPreview, AAsset.PhysicalPath, AAsset.MimeType, C::VersionKey(AAsset.UpdatedAt, AAsset.ContentLength));
    SetVisible(true);
    BringToFront();
}

void TFrameAssetDetails::HideModal()
{
    if (Visible())
        SetVisible(false);
}

// False while hidden, so the caller can offer the key to something else.
bool TFrameAssetDetails::HandleEscape()
{
    if (!Visible())
        return false;
    Close();
    return true;
}

void TFrameAssetDetails::Close()
{
    // Hides first, so that OnClosed runs with the overlay already out of sight.
    HideModal();
    if (OnClosed)
        OnClosed(this);
}

void TFrameAssetDetails::LinkClicked()
{
    if (!FAsset.PhysicalPath.trimmed().isEmpty())
        TFrameAssets::OpenAssetLink(FAsset.PhysicalPath);
}

// ---- edit ------------------------------------------------------------------------------------------

TFrameAssetEdit::TFrameAssetEdit(TComponent* AOwner) : TAssetOverlayBase(AOwner, 520)
{
    FLblTitle = AddTitle(FContent);
    FImgPreview = AddPreview(this, FContent, 140, 12, &FRectPreview);
    // Holds the label and a small button on one line. The button is built by hand because
    // AddButton would make it 40 high, and this row has only 22.
    auto* nameRow = new TLayout(this);
    nameRow->SetParent(FContent);
    nameRow->SetAlign(TAlignLayout::Top);
    nameRow->SetHeight(22);
    FBtnChooseFile = new TKitButton(this);
    FBtnChooseFile->SetParent(nameRow);
    FBtnChooseFile->SetAlign(TAlignLayout::Right);
    FBtnChooseFile->SetWidth(110);
    FBtnChooseFile->SetHeight(22);
    KitPrepareButton(FBtnChooseFile);
    // Shares its handler with the upload button further down, so both follow the same rule about
    // what may be replaced.
    FBtnChooseFile->OnClick = NotifyOf<TFrameAssetEdit, &TFrameAssetEdit::UploadClicked>(this);
    FLblFileName = new TLabel(this);
    FLblFileName->SetParent(nameRow);
    FLblFileName->SetAlign(TAlignLayout::Client);
    FEdtFileName = AddEdit(FContent);
    FEdtFileName->OnChange = NotifyOf<TFrameAssetEdit, &TFrameAssetEdit::UpdateLocation>(this);
    FEdtFileName->OnChangeTracking = NotifyOf<TFrameAssetEdit, &TFrameAssetEdit::UpdateLocation>(this);
    FLblLocation = AddCaption(FContent);
    FEdtLocation = AddEdit(FContent);
    FEdtLocation->SetReadOnly(true);
    SetMarginsOf(FEdtLocation, 0, 0, 0, 10);
    FLblReplace = AddCaption(FContent);
    FLytReplace = new TLayout(this);
    FLytReplace->SetParent(FContent);
    FLytReplace->SetAlign(TAlignLayout::Top);
    // Room for two buttons of 32 with a gap of 6 between them, 70 in all.
    FLytReplace->SetHeight(72);
    SetMarginsOf(FLytReplace, 0, 0, 0, 8);
    FBtnKeep = new TKitButton(this);
    FBtnKeep->SetParent(FLytReplace);
    FBtnKeep->SetAlign(TAlignLayout::Top);
    FBtnKeep->SetHeight(32);
    KitPrepareButton(FBtnKeep);
    FBtnKeep->OnClick = NotifyOf<TFrameAssetEdit, &TFrameAssetEdit::KeepClicked>(this);
    FBtnUpload = new TKitButton(this);
    FBtnUpload->SetParent(FLytReplace);
    FBtnUpload->SetAlign(TAlignLayout::Top);
    FBtnUpload->SetHeight(32);
    KitPrepareButton(FBtnUpload);
    SetMarginsOf(FBtnUpload, 0, 6, 0, 0);
    FBtnUpload->OnClick = NotifyOf<TFrameAssetEdit, &TFrameAssetEdit::UploadClicked>(this);
    TLayout* buttons = AddButtonRow(FContent);
    FBtnCancel = AddButton(buttons, TAlignLayout::Right, 96);
    FBtnCancel->OnClick = NotifyOf<TFrameAssetEdit, &TFrameAssetEdit::Cancel>(this);
    FBtnConfirm = AddButton(buttons, TAlignLayout::Right, 110);
    // Sits to the left of Cancel, which was added first, with 8 between them.
    SetMarginsOf(FBtnConfirm, 0, 0, 8, 0);
    FBtnConfirm->OnClick = NotifyOf<TFrameAssetEdit, &TFrameAssetEdit::Confirm>(this);
    ApplyStrings();
}

void TFrameAssetEdit::ApplyStrings()
{
    FLblTitle->SetText(Tr(QStringLiteral("Edit asset|Varlığı düzenle")));
    FLblFileName->SetText(Tr(QStringLiteral("File name|Dosya adı")));
    FBtnChooseFile->SetText(Tr(QStringLiteral("Choose file|Dosya seç")));
    FLblLocation->SetText(Tr(QStringLiteral("Location|Konum")));
    FLblReplace->SetText(Tr(QStringLiteral("Replace image|Görseli değiştir")));
    FBtnKeep->SetText(Tr(QStringLiteral("Keep current|Mevcut kalsın")));
    FBtnUpload->SetText(Tr(QStringLiteral("Upload new image from device|Cihazdan yeni görsel yükle")));
    FBtnCancel->SetText(Tr(QStringLiteral("Cancel|İptal")));
    FBtnConfirm->SetText(Tr(QStringLiteral("Confirm|Onayla")));
    // Goes by the current choice, so a change of language does not disturb which option is
    // highlighted.
    StyleChoices();
    StyleButton(FBtnCancel, false);
    StyleButton(FBtnConfirm, true);
    StyleButton(FBtnChooseFile, false);
}

// The two buttons act as a pair of options: the one in force gets the primary look and the other
// the plain one.
void TFrameAssetEdit::StyleChoices()
{
    StyleButton(FBtnKeep, KeepCurrent());
    StyleButton(FBtnUpload, !KeepCurrent());
}

void TFrameAssetEdit::ApplyTheme(TIDETheme* ATheme)
{
    FTheme = ATheme;
    if (!LiveTheme())
        return;
    PaintCard(FRectPreview);
    PaintLabel(ATheme, FLblTitle, true);
    for (TLabel* l : {FLblFileName, FLblLocation, FLblReplace})
        PaintLabel(ATheme, l, false);
    PaintEdit(ATheme, FEdtFileName);
    PaintEdit(ATheme, FEdtLocation);
    // Run for its button styling, which has to be repeated with the new theme.
    ApplyStrings();
    UpdateReplaceSection();
}

void TFrameAssetEdit::UpdateLocation()
{
    FEdtLocation->SetText(C::LocationPath(FileName()));
}

// Only storage type 2 offers a replacement file; for other assets the name is all that can be
// edited. UploadClicked makes the same test.
void TFrameAssetEdit::UpdateReplaceSection()
{
    const bool uploaded = FAsset.StorageType == 2;
    FLblReplace->SetVisible(uploaded);
    FLytReplace->SetVisible(uploaded);
    FBtnChooseFile->SetVisible(uploaded);
}

// Shows the asset as stored. Used on opening and again when the user drops a chosen replacement.
void TFrameAssetEdit::ApplyOwnPreview()
{
    if (FPreview)
        FPreview->ApplyTo(FImgPreview, FAsset.PhysicalPath, FAsset.MimeType, C::VersionKey(FAsset.UpdatedAt, FAsset.ContentLength));
}

void TFrameAssetEdit::ShowAsset(const TCloudAsset& AAsset)
{
    FAsset = AAsset;
    // The choice is reset before ApplyStrings below, which highlights the buttons according to it.
    FKeepCurrent = true;
    FReplacePath.clear();
    FEdtFileName->SetText(AAsset.FileName.trimmed());
    // Called outright, so the location is right even if setting the text raises no change event.
    UpdateLocation();
    ApplyStrings();
    if (LiveTheme())
        ApplyTheme(FTheme);
    ApplyOwnPreview();
    UpdateReplaceSection();
    SetVisible(true);
    BringToFront();
}

// Takes the picked file. An empty path means that nothing was picked: the choice returns to
// keeping the current image, and the preview is left alone.
void TFrameAssetEdit::SetReplaceFile(const QString& APath)
{
    FReplacePath = APath.trimmed();
    FKeepCurrent = FReplacePath.isEmpty();
    StyleChoices();
    if (FReplacePath.isEmpty())
        return;
    // Fills in the picked file's name only when the field is empty, so an existing name survives
    // the replacement.
    if (FileName().isEmpty())
        FEdtFileName->SetText(FileNamePart(FReplacePath));
    UpdateLocation();
    // The old picture goes first, so a file that is no image, or cannot be loaded, shows an empty
    // preview and not the previous asset.
    FImgPreview->SetTagString(QString());
    FImgPreview->Bitmap()->SetSize(0, 0);
    // No type is known for a local file, so the decision rests on its path.
    if (C::IsImageMime(QString(), FReplacePath)) {
        try {
            FImgPreview->Bitmap()->LoadFromFile(FReplacePath);
        } catch (const Exception& e) {
            // A failed preview is only logged; the file stays chosen as the replacement.
            LogWarn(QStringLiteral("Asset edit preview: ") + e.Message());
        }
    }
}

void TFrameAssetEdit::HideModal()
{
    if (Visible())
        SetVisible(false);
}

QString TFrameAssetEdit::FileName() const { return FEdtFileName->Text().trimmed(); }

bool TFrameAssetEdit::HandleEscape()
{
    if (!Visible())
        return false;
    Cancel();
    return true;
}

// Unlike in the add dialog, Enter is consumed whenever this one is visible, even if an empty name
// makes Confirm do nothing.
bool TFrameAssetEdit::HandleEnter()
{
    if (!Visible())
        return false;
    Confirm();
    return true;
}

// Undoes SetReplaceFile: the path is forgotten and the stored picture comes back. The file name
// field keeps its text.
void TFrameAssetEdit::KeepClicked()
{
    FKeepCurrent = true;
    FReplacePath.clear();
    StyleChoices();
    ApplyOwnPreview();
}

// Only asks for a file. The choice and its highlight change when SetReplaceFile receives a path,
// so a cancelled pick alters nothing here.
void TFrameAssetEdit::UploadClicked()
{
    if (FAsset.StorageType == 2 && OnPickFile)
        OnPickFile(this);
}

void TFrameAssetEdit::Cancel()
{
    HideModal();
    if (OnCancelled)
        OnCancelled(this);
}

// An empty name stops here without a message. The dialog is not hidden, so closing it after a
// confirmation is up to the handler.
void TFrameAssetEdit::Confirm()
{
    if (!FileName().isEmpty() && OnConfirmed)
        OnConfirmed(this);
}
