/*
 * Shows the selected project's cloud assets as a filtered column of cards and sends add, upload,
 * edit, replace and delete to the cloud service. FItems holds the last accepted list; RebuildCards
 * turns it into cards, and a card click stores its index in FDetailIndex, on which edit and delete
 * then work. A change takes a ticket with BeginRequest, sets the busy state and sends its call;
 * Accepting drops replies that come too late. A successful change clears busy and then reloads.
 * Files need two calls, first the record and then the content, with an undo if the second fails.
 */
#include "ide/workspace/assetpanel.h"

#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "ide/model/applog.h"
#include "ide/workspace/assetdialogs.h"
#include "ide/cloud/feedback/confirmmodal.h"
#include "platform/ui/dialogservice.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/workspace/uihelpers.h"
#include "platform/os/shellopen.h"
#include "platform/rtl/format.h"
#include "platform/ui/containers.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/shapes.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/themepaint.h"
#include "ide/workbench/kit/kitpaint.h"
#include "platform/kit/kitbutton.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// Colours used while no live theme is set.
constexpr TAlphaColor kAccent = 0xFF1F61B0, kBorder = 0xFFD4DBE4, kPanel = 0xFFFFFFFF, kText = 0xFF141A24,
                      kMuted = 0xFF64748B;

// Treats both slash kinds as separators: C:\pics\logo.png gives logo.png. Without a separator
// lastIndexOf returns -1, so mid(0) gives the whole text; a path ending in a slash gives an empty
// name.
QString FileNamePart(const QString& APath)
{
    QString p = APath;
    p.replace(u'\\', u'/');
    return p.mid(p.lastIndexOf(u'/') + 1);
}

TLabel* CardLabel(TComponent* AOwner, TControl* AParent, TAlignLayout AAlign, float ASize, TAlphaColor AColor)
{
    auto* l = new TLabel(AOwner);
    l->SetParent(AParent);
    l->SetAlign(AAlign);
    l->Font()->SetSize(ASize);
    l->SetFontColor(AColor);
    l->TextSettings()->SetTrimming(TTextTrimming::Character);
    // Lets a click on the text fall through to the card below it.
    l->SetHitTest(false);
    return l;
}

} // namespace

// FAlive is a shared holder of this pointer. Reply handlers keep only a weak reference to it, so
// they can tell whether the panel still exists without keeping anything of it alive.
TFrameAssets::TFrameAssets(TComponent* AOwner)
    : TFrame(AOwner), FPreview(std::make_unique<TIDEAssetPreviewCache>()), FAlive(std::make_shared<TFrameAssets*>(this))
{
    FLytRoot = new TLayout(this);
    FLytRoot->SetParent(this);
    FLytRoot->SetAlign(TAlignLayout::Client);
    auto* header = new TLayout(this);
    header->SetParent(FLytRoot);
    header->SetAlign(TAlignLayout::Top);
    header->SetHeight(32);
    FBtnAdd = new TKitButton(this);
    FBtnAdd->SetParent(header);
    FBtnAdd->SetAlign(TAlignLayout::Right);
    FBtnAdd->SetWidth(68);
    FBtnAdd->SetHeight(24);
    SetMarginsOf(FBtnAdd, 2, 4, 4, 4);
    KitPrepareButton(FBtnAdd);
    FBtnAdd->OnClick = NotifyOf<TFrameAssets, &TFrameAssets::BtnAddClick>(this);
    FBtnRefresh = new TKitButton(this);
    FBtnRefresh->SetParent(header);
    FBtnRefresh->SetAlign(TAlignLayout::Right);
    FBtnRefresh->SetWidth(28);
    FBtnRefresh->SetHeight(24);
    SetMarginsOf(FBtnRefresh, 2, 4, 2, 4);
    KitPrepareButton(FBtnRefresh);
    FBtnRefresh->OnClick = NotifyOf<TFrameAssets, &TFrameAssets::Reload>(this);
    FLblTitle = new TLabel(this);
    FLblTitle->SetParent(header);
    FLblTitle->SetAlign(TAlignLayout::Client);
    SetMarginsOf(FLblTitle, 4, 4, 4, 4);
    FLblTitle->Font()->SetSize(11);
    FLblTitle->Font()->SetStyle(TFontStyles{fsBold});
    FLblCount = new TLabel(this);
    FLblCount->SetParent(FLytRoot);
    FLblCount->SetAlign(TAlignLayout::Top);
    FLblCount->SetHeight(18);
    SetMarginsOf(FLblCount, 8, 0, 8, 0);
    FLblCount->Font()->SetSize(11);
    FEdtFilter = new TEdit(this);
    FEdtFilter->SetParent(FLytRoot);
    FEdtFilter->SetAlign(TAlignLayout::Top);
    FEdtFilter->SetHeight(26);
    SetMarginsOf(FEdtFilter, 4, 2, 4, 4);
    // Both edit events lead to the same rebuild, so the cards follow the text while it is being
    // typed as well as when the change is completed.
    FEdtFilter->OnChange = NotifyOf<TFrameAssets, &TFrameAssets::EdtFilterChange>(this);
    FEdtFilter->OnChangeTracking = NotifyOf<TFrameAssets, &TFrameAssets::EdtFilterChange>(this);
    FScrCards = new TVertScrollBox(this);
    FScrCards->SetParent(FLytRoot);
    FScrCards->SetAlign(TAlignLayout::Client);
    FScrCards->OnResize = NotifyOf<TFrameAssets, &TFrameAssets::LayoutCards>(this);
    FLytCards = new TGridLayout(this);
    FLytCards->SetParent(FScrCards);
    FLytCards->SetAlign(TAlignLayout::Top);
    FLblEmpty = new TLabel(this);
    FLblEmpty->SetParent(FLytRoot);
    // Lies over the whole panel instead of taking a place in the stack, and with hit testing off
    // it does not block the controls below it.
    FLblEmpty->SetAlign(TAlignLayout::Contents);
    FLblEmpty->SetHitTest(false);
    // The top margin keeps the text below the rows above the cards: header 32, count 18 and filter
    // 26 with margins 2 and 4 make 82, so 88 leaves a gap of 6. Change it together with those
    // heights.
    SetMarginsOf(FLblEmpty, 12, 88, 12, 12);
    FLblEmpty->TextSettings()->SetHorzAlign(TTextAlign::Center);
    FLblEmpty->TextSettings()->SetVertAlign(TTextAlign::Leading);
    FLblEmpty->SetWordWrap(true);
    // Must come last: both calls touch the labels, the filter box and the card grid created above.
    ApplyStrings();
    RebuildCards();
}

TFrameAssets::~TFrameAssets()
{
    // Comes first, so that a reply arriving from here on finds its weak reference expired and does
    // nothing.
    FAlive.reset();
    FPreview->Invalidate();
    // The child controls outlive this destructor body, as the base class owns them. Clearing the
    // handlers keeps a late change or resize from calling into a panel that is already partly
    // destroyed.
    FEdtFilter->OnChange = TNotifyEvent();
    FEdtFilter->OnChangeTracking = TNotifyEvent();
    FScrCards->OnResize = TNotifyEvent();
}

void TFrameAssets::ApplyStrings()
{
    FLblTitle->SetText(Tr(QStringLiteral("Assets|Varlıklar")));
    FBtnAdd->SetText(Tr(QStringLiteral("+ Add|+ Ekle")));
    FBtnAdd->SetHint(Tr(QStringLiteral("Add asset|Varlık ekle")));
    FBtnRefresh->SetHint(Tr(QStringLiteral("Refresh|Yenile")));
    FBtnAdd->SetShowHint(true);
    FBtnRefresh->SetShowHint(true);
    FEdtFilter->SetTextPrompt(Tr(QStringLiteral("Filter assets…|Varlıklarda ara…")));
    // FConfirm is the last overlay that EnsureOverlays creates, so when it is set the other three
    // exist too.
    if (FConfirm) {
        FConfirm->ApplyStrings();
        FAdd->ApplyStrings();
        FDetails->ApplyStrings();
        FEdit->ApplyStrings();
    }
    FPanelWait.ApplyStrings();
    ApplyButtonIcons();
    UpdateLabels();
}

TIDETheme* TFrameAssets::LiveTheme() const
{
    // FTheme is a plain pointer to a theme owned elsewhere, so it is checked for life on each use;
    // callers fall back to the constants above on null.
    return FTheme && TIDETheme::IsAlive(FTheme) ? FTheme : nullptr;
}

void TFrameAssets::ApplyButtonIcons()
{
    const TIDETheme* theme = LiveTheme();
    const TAlphaColor text = theme ? theme->Text() : kText;
    SetKitButtonIcon(FBtnAdd, QStringLiteral("plus"), text, false);
    SetKitButtonIcon(FBtnRefresh, QStringLiteral("rotate"), text, true);
}

void TFrameAssets::ApplyTheme(TIDETheme* ATheme)
{
    // Stored even when it is null, which sends later painting back to the default colours; the
    // repaint below is then left out.
    FTheme = ATheme;
    if (!LiveTheme())
        return;
    PaintLabel(ATheme, FLblTitle, true);
    FLblTitle->Font()->SetSize(11);
    FLblTitle->Font()->SetStyle(TFontStyles{fsBold});
    PaintLabel(ATheme, FLblCount, false);
    for (TKitButton* b : {FBtnAdd, FBtnRefresh}) {
        KitPrepareButton(b);
        PaintButton(ATheme, b, false);
    }
    ApplyButtonIcons();
    PaintEdit(ATheme, FEdtFilter);
    PaintLabel(ATheme, FLblEmpty, false);
    if (FConfirm) {
        FAdd->ApplyTheme(ATheme);
        FDetails->ApplyTheme(ATheme);
        FEdit->ApplyTheme(ATheme);
    }
    // Cards read their colours only while they are being built, so a new theme needs new cards.
    RebuildCards();
}

bool TFrameAssets::ProjectSelected(QString& AFirm, QString& AProject) const
{
    // Both outputs are written even when the result is false, so callers must test the result and
    // not the strings' presence alone. A blank GUID counts as no selection.
    AFirm = AppContext().SelectedFirm().GUID.trimmed();
    AProject = AppContext().SelectedProject().GUID.trimmed();
    return !AFirm.isEmpty() && !AProject.isEmpty();
}

// Starts a new generation for list and change calls, which makes the replies of earlier ones
// stale. Call it before building the handlers with Accepting, because they copy FLoadTicket at
// that moment.
void TFrameAssets::BeginRequest()
{
    NextTicket(FLoadGen, FLoadTicket);
    // Needed after InvalidateRequests, which turns acceptance off until the next request.
    FAccepting = true;
}

bool TFrameAssets::CanAcceptReply(int ATicket) const
{
    // All conditions must hold when the reply arrives, not when it was sent. OnCanAccept lets the
    // owner refuse replies as well; when it is not set it counts as consent.
    return FAccepting && IsCurrentTicket(ATicket, FLoadGen) && !ComponentState().Contains(csDestroying) &&
           (!OnCanAccept || OnCanAccept());
}

bool TFrameAssets::CanAcceptInspection(int ATicket) const
{
    // Inspections have their own generation, so a list reload does not make a running URL
    // inspection stale, nor the other way round.
    return FAccepting && IsCurrentTicket(ATicket, FInspectGen) && !ComponentState().Contains(csDestroying) &&
           (!OnCanAccept || OnCanAccept());
}

// Wraps a reply handler: it runs only while the panel lives and the reply is accepted.
template <class F>
auto TFrameAssets::Accepting(int ATicket, F AProc)
{
    // The handler copies a weak reference, the ticket and AProc, and never the bare this pointer.
    // The generic argument list serves replies with a list, an asset, two messages or nothing at
    // all. As the return type is deduced, this definition has to stand before its first use.
    std::weak_ptr<TFrameAssets*> alive = FAlive;
    return [alive, ATicket, AProc](auto&&... args) {
        // The double dereference below is right: the shared pointer holds a pointer to the panel.
        // A dropped reply runs neither its success nor its failure code, so whoever invalidates
        // requests must reset the state itself.
        const auto self = alive.lock();
        if (!self || !(*self)->CanAcceptReply(ATicket))
            return;
        AProc(**self, args...);
    };
}

void TFrameAssets::SetBusy(bool ABusy)
{
    // Child controls may already be going away at this point.
    if (ComponentState().Contains(csDestroying))
        return;
    FBusy = ABusy;
    FBtnAdd->SetEnabled(!ABusy);
    FBtnRefresh->SetEnabled(!ABusy);
    FPanelWait.Build(this, FLytRoot);
    FPanelWait.SetActive(ABusy);
}

// Forgets the upload in progress. Code that still needs these values afterwards, such as the undo
// step or the choice of success message, has to copy them first.
void TFrameAssets::ClearPending()
{
    FPendingUrl.clear();
    FPendingFilePath.clear();
    FPendingFileType.clear();
    FPendingUploadGuid.clear();
    FRollbackOnUploadFail = false;
    FHasReplaceOriginal = false;
}

// Common end of a failed change: the panel becomes usable again and the list stays as it was,
// without a reload.
void TFrameAssets::FailureReply(const QString& AUserMessage)
{
    SetBusy(false);
    ClearPending();
    AppToastService().Error(AUserMessage);
}

void TFrameAssets::Reload()
{
    // A reload would take a new ticket and so drop the reply of the change that is running. For
    // the same reason success handlers must clear busy before they call this.
    if (FBusy)
        return;
    QString firm, project;
    if (!ProjectSelected(firm, project)) {
        // Without a project the old cards would belong to something no longer selected, so the
        // list is emptied.
        FItems.clear();
        RebuildCards();
        return;
    }
    // The panel is not set busy here, so Reload can run again before the first reply; the newer
    // ticket then wins and the older list is discarded.
    BeginRequest();
    FPreview->Invalidate();
    CloudGetAssets(firm, project,
                   Accepting(FLoadTicket, [](TFrameAssets& self, const QList<TCloudAsset>& items) {
                       self.FItems = items;
                       self.RebuildCards();
                   }),
                   Accepting(FLoadTicket, [](TFrameAssets&, const QString& userMessage, const QString&) {
                       // FItems is left alone, so a failed refresh keeps the last good list on
                       // screen.
                       AppToastService().Error(userMessage);
                   }));
}

void TFrameAssets::InvalidateRequests()
{
    // Raising both counters makes each outstanding ticket stale at once. Since their handlers will
    // not run, busy and the pending upload data are reset here instead.
    ++FLoadGen;
    ++FInspectGen;
    FAccepting = false;
    ClearPending();
    SetBusy(false);
    FPreview->Invalidate();
}

// Takes the first usable of file name, logical path, physical path and GUID. With a blank file
// name and the logical path icons/ the result is the physical path, as a path ending in a slash
// names only a folder.
QString TFrameAssets::AssetDisplayName(const TCloudAsset& AAsset) const
{
    QString name = AAsset.FileName.trimmed();
    if (name.isEmpty()) {
        const QString logical = AAsset.LogicalPath.trimmed();
        if (!logical.endsWith(u'/') && !logical.endsWith(u'\\'))
            name = logical;
    }
    if (name.isEmpty())
        name = AAsset.PhysicalPath.trimmed();
    if (name.isEmpty())
        name = AAsset.AssetGuid;
    return name;
}

QString TFrameAssets::StorageLabel(int AStorageType) const
{
    // Storage type 2 is the uploaded kind; each other value is shown as a link.
    return AStorageType == 2 ? Tr(QStringLiteral("Cloud Storage|Bulut depolama")) : Tr(QStringLiteral("Link|Bağlantı"));
}

// Reads FFilter, not the edit box, so it matches what RebuildCards last took over.
bool TFrameAssets::MatchesFilter(const TCloudAsset& AAsset) const
{
    if (FFilter.isEmpty())
        return true;
    // The fields are searched as one text, including the translated storage label. The filter png
    // finds an asset whose MIME type is image/png even if its name does not contain it. Both sides
    // are upper-cased to ignore case.
    const QString hay = QStringList{AssetDisplayName(AAsset), AAsset.LogicalPath, AAsset.PhysicalPath, AAsset.MimeType,
                                    StorageLabel(AAsset.StorageType)}
                            .join(u' ');
    return hay.toUpper().contains(FFilter.toUpper());
}

void TFrameAssets::EdtFilterChange()
{
    RebuildCards();
}

void TFrameAssets::RebuildCards()
{
    FFilter = FEdtFilter->Text().trimmed();
    // Deleting a cell also removes it from the grid, so the loop takes the last one until none is
    // left. The cell takes its card, image and labels with it.
    while (FLytCards->ControlsCount() > 0)
        delete FLytCards->Controls(FLytCards->ControlsCount() - 1);
    for (int i = 0; i < FItems.size(); ++i)
        if (MatchesFilter(FItems[i]))
            AddCard(i);
    LayoutCards();
    UpdateLabels();
}

// Gives the grid one column. Each item is as wide as the scroll box less 4, but not under the
// minimum, so three cards need a height of three card heights. It runs again on each resize of the
// scroll box.
void TFrameAssets::LayoutCards()
{
    const float width = std::max(kAssetCardMinWidth, FScrCards->Width() - 4);
    FLytCards->SetItemWidth(width);
    FLytCards->SetItemHeight(kAssetCardHeight);
    const int n = FLytCards->ControlsCount();
    // The grid is aligned to the top of a scroll box, so its height has to be set by hand for the
    // scroll range to cover the cards. An empty grid gets height 1 and not 0.
    FLytCards->SetHeight(n == 0 ? 1 : n * kAssetCardHeight);
}

// Builds the card for one entry of FItems. From top to bottom it needs 96 for the picture, 8 and
// 22 for the name and 22 for the last row, plus 16 padding and 8 bottom margin: 172 in all. Keep
// kAssetCardHeight in step when changing a row.
void TFrameAssets::AddCard(int AIndex)
{
    const TCloudAsset& asset = FItems[AIndex];
    const TIDETheme* theme = LiveTheme();
    const TAlphaColor accent = theme ? theme->Accent() : kAccent, border = theme ? theme->Border() : kBorder,
                      panel = theme ? theme->Panel() : kPanel, text = theme ? theme->Text() : kText,
                      muted = theme ? theme->TextMuted() : kMuted;
    auto* cell = new TLayout(this);
    cell->SetParent(FLytCards);
    cell->SetHitTest(false);
    cell->SetTag(AIndex);
    auto* card = new TRectangle(this);
    card->SetParent(cell);
    card->SetAlign(TAlignLayout::Client);
    SetMarginsOf(card, 6, 0, 6, 8);
    card->SetXRadius(10);
    card->SetYRadius(10);
    card->Fill()->SetColor(panel);
    card->Stroke()->SetColor(border);
    card->SetCursor(crHandPoint);
    // The index into FItems, not the position on screen. If the filter leaves entries 2 and 5, the
    // second card carries 5. The tag is good only until FItems changes, and RebuildCards then
    // replaces the cards.
    card->SetTag(AIndex);
    card->Padding()->SetAll(8, 8, 8, 8);
    card->OnClick = TNotifyEvent::Make(this, [](void* d, TObject* sender) {
        auto* self = static_cast<TFrameAssets*>(d);
        // The handler is a plain function that captures nothing: the panel comes in as data and
        // the entry is read from the clicked control's tag.
        if (auto* c = dynamic_cast<TControl*>(sender))
            self->CardClicked(int(c->Tag()));
    });
    auto* strip = new TLayout(this);
    strip->SetParent(card);
    strip->SetAlign(TAlignLayout::Top);
    strip->SetHeight(96);
    auto* stripBg = new TRectangle(this);
    stripBg->SetParent(strip);
    stripBg->SetAlign(TAlignLayout::Client);
    stripBg->SetXRadius(6);
    stripBg->SetYRadius(6);
    // A fixed light grey, not a theme colour, so the ground behind the pictures stays the same in
    // each theme.
    stripBg->Fill()->SetColor(0xFFF3F4F6);
    stripBg->Stroke()->SetKind(TBrushKind::None);
    // The click handler sits on the card alone, so the shapes, picture and labels on it turn hit
    // testing off to let the click through.
    stripBg->SetHitTest(false);
    auto* image = new TImage(this);
    image->SetParent(stripBg);
    image->SetAlign(TAlignLayout::Client);
    image->SetWrapMode(TImageWrapMode::Fit);
    image->SetHitTest(false);
    // The version key is made from update time and length, so an asset whose content was replaced
    // under the same path gets a different key.
    FPreview->ApplyTo(image, asset.PhysicalPath, asset.MimeType,
                      TIDEAssetPreviewCache::VersionKey(asset.UpdatedAt, asset.ContentLength));
    TLabel* name = CardLabel(this, card, TAlignLayout::Top, 12, text);
    name->SetHeight(22);
    SetMarginsOf(name, 0, 8, 0, 0);
    name->Font()->SetStyle(TFontStyles{fsBold});
    name->SetText(AssetDisplayName(asset));
    auto* meta = new TLayout(this);
    meta->SetParent(card);
    meta->SetAlign(TAlignLayout::Top);
    meta->SetHeight(22);
    meta->SetHitTest(false);
    auto* holder = new TLayout(this);
    holder->SetParent(meta);
    holder->SetAlign(TAlignLayout::Right);
    holder->SetWidth(96);
    SetMarginsOf(holder, 6, 0, 0, 0);
    auto* badge = new TRectangle(this);
    badge->SetParent(holder);
    badge->SetAlign(TAlignLayout::Client);
    badge->SetXRadius(8);
    badge->SetYRadius(8);
    badge->Fill()->SetColor(accent);
    badge->Stroke()->SetKind(TBrushKind::None);
    badge->SetHitTest(false);
    TLabel* storage = CardLabel(this, badge, TAlignLayout::Client, 9, 0xFFFFFFFF);
    storage->TextSettings()->SetHorzAlign(TTextAlign::Center);
    storage->TextSettings()->SetVertAlign(TTextAlign::Center);
    storage->SetText(StorageLabel(asset.StorageType));
    TLabel* mime = CardLabel(this, meta, TAlignLayout::Client, 10, muted);
    mime->TextSettings()->SetHorzAlign(TTextAlign::Leading);
    mime->TextSettings()->SetVertAlign(TTextAlign::Center);
    mime->SetText(TIDEAssetPreviewCache::TruncateMime(asset.MimeType, 18));
}

// Counts the matches itself with the filter RebuildCards has stored. The label shows matching
// entries, not the total: with ten assets and three matches it says 3.
void TFrameAssets::UpdateLabels()
{
    int matching = 0;
    for (const TCloudAsset& a : FItems)
        matching += MatchesFilter(a) ? 1 : 0;
    FLblCount->SetText(Format(Tr(QStringLiteral("%d assets|%d varlık")), {matching}));
    // The empty text tells apart a project without assets from a filter that hides them all.
    FLblEmpty->SetText(FItems.isEmpty() ? Tr(QStringLiteral("No assets yet|Henüz varlık yok"))
                                        : Tr(QStringLiteral("No matching assets|Eşleşen varlık yok")));
    FLblEmpty->SetVisible(matching == 0);
}

// Creates the overlays on first need and keeps them for the panel's life. FConfirm serves as the
// mark that this is done, so it must stay the last one created.
void TFrameAssets::EnsureOverlays()
{
    if (FConfirm)
        return;
    // The overlays are parented to the form so that they can cover more than the narrow panel;
    // without a form above, the panel itself hosts them. The panel remains their owner either way.
    TFmxObject* host = this;
    for (TFmxObject* p = Parent(); p; p = p->Parent())
        if (dynamic_cast<TForm*>(p)) {
            host = p;
            break;
        }
    FAdd = new TFrameAssetAdd(this);
    FAdd->SetParent(host);
    FAdd->BindPreview(FPreview.get());
    // The overlay's event may use this directly, as the panel owns the overlay. The cloud reply
    // may come after the panel is gone, so it goes through the weak reference and the ticket
    // instead.
    FAdd->OnInspectRequest = [this](TObject*, const QString& url) {
        FPendingUrl = url.trimmed();
        NextTicket(FInspectGen, FInspectTicket);
        // An inspection can be the first request after InvalidateRequests, so it has to turn
        // acceptance on by itself.
        FAccepting = true;
        std::weak_ptr<TFrameAssets*> alive = FAlive;
        const int ticket = FInspectTicket;
        auto accepted = [alive, ticket]() -> TFrameAssets* {
            const auto self = alive.lock();
            // Returns the panel if the reply is still wanted, else null; both reply handlers below
            // share this test.
            return self && (*self)->CanAcceptInspection(ticket) ? *self : nullptr;
        };
        CloudInspectUrl(
            FPendingUrl,
            [accepted](const TCloudInspectResult& r) {
                if (TFrameAssets* self = accepted())
                    self->FAdd->ApplyInspect(r);
            },
            [accepted](const QString&, const QString&) {
                if (TFrameAssets* self = accepted())
                    self->FAdd->ApplyInspectFailed();
            });
    };
    FAdd->OnConfirmLink = [this](TObject*) {
        // The values are copied before the overlay is hidden, so they do not depend on what
        // HideModal does to the fields.
        const QString url = FAdd->Url(), name = FAdd->FileName(), type = FAdd->FileType();
        const qint64 size = FAdd->FileSize();
        FAdd->HideModal();
        AddLink(url, name, type, size);
    };
    FAdd->OnChooseCloud = [this](TObject*) {
        QString path;
        if (!PickAssetFile(false, path))
            return;
        FAdd->HideModal();
        UploadFile(path, FileNamePart(path));
    };
    FDetails = new TFrameAssetDetails(this);
    FDetails->SetParent(host);
    FDetails->BindPreview(FPreview.get());
    FDetails->OnEdit = [this](TObject*) {
        // The list may have changed while the overlay was open, so the stored index is checked
        // before use, here and in the handlers below.
        if (!ValidIndex(FDetailIndex))
            return;
        FDetails->HideModal();
        FEdit->ShowAsset(FItems[FDetailIndex]);
    };
    FDetails->OnDelete = [this](TObject*) { AskDelete(); };
    FEdit = new TFrameAssetEdit(this);
    FEdit->SetParent(host);
    FEdit->BindPreview(FPreview.get());
    // Cancelling an edit leads back to the details from which it was opened.
    FEdit->OnCancelled = [this](TObject*) {
        if (ValidIndex(FDetailIndex))
            FDetails->ShowAsset(FItems[FDetailIndex]);
    };
    FEdit->OnPickFile = [this](TObject*) {
        QString path;
        if (!PickAssetFile(true, path))
            return;
        // The dialog's filter does not bind the user, who can still type another file name, so the
        // type guessed from the path is checked as well.
        if (CloudGuessContentType(path).startsWith(QLatin1String("image/"), Qt::CaseInsensitive))
            FEdit->SetReplaceFile(path);
        else
            AppToastService().Error(Tr(QStringLiteral("Only image files are allowed.|Yalnızca görsel dosyalar kabul edilir.")));
    };
    FEdit->OnConfirmed = [this](TObject*) {
        // Returns before hiding, so the user can still enter a name.
        if (FEdit->FileName().isEmpty())
            return;
        const QString name = FEdit->FileName(), replace = FEdit->ReplacePath();
        const bool keep = FEdit->KeepCurrent();
        FEdit->HideModal();
        EditConfirmed(name, keep, replace);
    };
    FConfirm = new TFrameConfirmModal(this);
    FConfirm->SetParent(host);
    FConfirm->OnConfirmed = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameAssets*>(d)->DeleteConfirmed(); });
    // ApplyTheme skips overlays that do not exist yet, so the current theme is handed to them
    // here.
    if (TIDETheme* theme = LiveTheme()) {
        FAdd->ApplyTheme(theme);
        FDetails->ApplyTheme(theme);
        FEdit->ApplyTheme(theme);
    }
}

bool TFrameAssets::ConfirmVisible() const
{
    // True while any of the four overlays is open, not just the delete question.
    return FConfirm && (FConfirm->Visible() || FAdd->Visible() || FDetails->Visible() || FEdit->Visible());
}

// Asks the overlays from the front: the delete question lies over the details, so it must get
// Escape first. The add overlay comes last without a visibility test, and its own answer is passed
// on.
bool TFrameAssets::HandleEscape()
{
    if (!FConfirm)
        return false;
    if (FConfirm->Visible())
        return FConfirm->HandleEscape();
    if (FEdit->Visible())
        return FEdit->HandleEscape();
    if (FDetails->Visible())
        return FDetails->HandleEscape();
    return FAdd->HandleEscape();
}

// The same order as for Escape, but the details overlay is left out because Enter has no action
// there.
bool TFrameAssets::HandleEnter()
{
    if (!FConfirm)
        return false;
    if (FConfirm->Visible())
        return FConfirm->HandleEnter();
    if (FEdit->Visible())
        return FEdit->HandleEnter();
    if (FAdd->Visible())
        return FAdd->HandleEnter();
    return false;
}

// Closes all four overlays. Successful edits and uploads call it, so no overlay goes on showing
// the asset's old data.
void TFrameAssets::HideConfirm()
{
    if (!FConfirm)
        return;
    FConfirm->HideModal();
    FAdd->HideModal();
    FDetails->HideModal();
    FEdit->HideModal();
}

// Returns false on cancel or an empty path and leaves APath untouched then.
bool TFrameAssets::PickAssetFile(bool AImagesOnly, QString& APath)
{
    TFileDialogRequest request;
    request.Filter = Tr(QStringLiteral("Images|Görseller")) + QStringLiteral("|*.png;*.jpg;*.jpeg;*.gif;*.webp;*.svg");
    // The pattern part is joined on after Tr, because Tr's own texts already use the same bar
    // between the two languages.
    if (!AImagesOnly)
        request.Filter += u'|' + Tr(QStringLiteral("All files|Tüm dosyalar")) + QStringLiteral("|*.*");
    request.FilterIndex = 1;
    request.MustExist = true;
    QString path;
    if (!DialogService::OpenFile(request, path) || path.isEmpty())
        return false;
    APath = path;
    return true;
}

void TFrameAssets::BtnAddClick()
{
    if (FBusy)
        return;
    QString firm, project;
    // Checked before the overlay opens, so the user does not fill in a link that could not be
    // saved.
    if (!ProjectSelected(firm, project)) {
        AppToastService().Warning(Tr(QStringLiteral("Open a project before adding assets.|Varlık eklemeden önce bir proje açın.")));
        return;
    }
    EnsureOverlays();
    FAdd->ShowChooser();
}

// Registers a link with a single call, as there is no file to send. It does nothing while another
// change is running or without a project.
void TFrameAssets::AddLink(const QString& AUrl, const QString& AFileName, const QString& AFileType, qint64 AFileSize)
{
    QString firm, project;
    if (FBusy || !ProjectSelected(firm, project))
        return;
    // A blank type, as after a failed inspection, is replaced by a guess from the file name.
    const QString type = AFileType.trimmed().isEmpty() ? CloudGuessContentType(AFileName) : AFileType;
    FPendingUrl = AUrl.trimmed();
    SetBusy(true);
    BeginRequest();
    CloudPostAsset(firm, project, AFileName, FPendingUrl, 0, type, AFileSize,
                   Accepting(FLoadTicket, [](TFrameAssets& self, const TCloudAsset&) {
                       // Busy must be cleared before Reload, which returns at once while it is
                       // set.
                       self.SetBusy(false);
                       self.FPendingUrl.clear();
                       AppToastService().Success(Tr(QStringLiteral("Asset added.|Varlık eklendi.")));
                       self.Reload();
                   }),
                   Accepting(FLoadTicket, [](TFrameAssets& self, const QString& userMessage, const QString&) {
                       self.FailureReply(userMessage);
                   }));
}

qint64 TFrameAssets::FileSizeOf(const QString& APath) const
{
    const QFileInfo info(APath);
    // A folder or a missing file gives 0.
    return info.isFile() ? info.size() : 0;
}

// Starts a new upload. The record is posted first with an empty path and storage type 2; the reply
// carries the signed address to which StartSignedUpload then sends the file. Busy stays set
// through both calls.
void TFrameAssets::UploadFile(const QString& APath, const QString& AName)
{
    QString firm, project;
    if (FBusy || !ProjectSelected(firm, project))
        return;
    FPendingFilePath = APath;
    QString name = AName.trimmed();
    if (name.isEmpty())
        name = FileNamePart(APath);
    const QString type = CloudGuessContentType(APath);
    const qint64 size = FileSizeOf(APath);
    FPendingFileType = type;
    // The record will exist before its content does. This flag tells StartSignedUpload to delete
    // it again if the file cannot be sent, and also marks the upload as new for the success
    // message.
    FRollbackOnUploadFail = true;
    FHasReplaceOriginal = false;
    BeginRequest();
    SetBusy(true);
    CloudPostAsset(firm, project, name, QString(), 2, type, size,
                   Accepting(FLoadTicket, [](TFrameAssets& self, const TCloudAsset& reply) { self.StartSignedUpload(reply); }),
                   Accepting(FLoadTicket, [](TFrameAssets& self, const QString& userMessage, const QString&) {
                       self.FailureReply(userMessage);
                   }));
}

// Second step of both UploadFile and ReplaceFile, run from the reply to the record call. It relies
// on the pending path, type and flags they set beforehand.
void TFrameAssets::StartSignedUpload(const TCloudAsset& AReply)
{
    const QString url = AReply.SignedUploadUrl.trimmed();
    FPendingUploadGuid = AReply.AssetGuid.trimmed();
    QString firm, project;
    ProjectSelected(firm, project);
    // Copied because the undo step runs after ClearPending has reset the members. Firm and project
    // are fixed here too, so the undo reaches the same project even if the selection changes
    // meanwhile.
    const bool rollback = FRollbackOnUploadFail;
    const bool restore = FHasReplaceOriginal;
    const TCloudAsset original = FReplaceOriginal;
    const QString guid = FPendingUploadGuid;

    // Undoes what the service already holds when the file does not arrive: a new record is deleted
    // again, a replaced one gets its old name, path, type and size back.
    auto undo = [firm, project, rollback, restore, original, guid](TFrameAssets& self) {
        if (rollback && !guid.isEmpty()) {
            // The undo is a request of its own and needs a fresh ticket. Busy stays set until its
            // reply, and a failure goes only to the log, as the user has already seen the upload
            // error.
            self.BeginRequest();
            CloudDeleteAsset(firm, project, guid, self.Accepting(self.FLoadTicket, [](TFrameAssets& s) { s.SetBusy(false); }),
                             self.Accepting(self.FLoadTicket, [](TFrameAssets& s, const QString&, const QString& message) {
                                 s.SetBusy(false);
                                 LogWarn(QStringLiteral("Asset upload rollback failed: ") + message);
                             }));
        } else if (restore && !guid.isEmpty()) {
            self.BeginRequest();
            CloudPutAsset(firm, project, guid, original.FileName, original.PhysicalPath, original.StorageType, original.MimeType,
                          original.ContentLength,
                          self.Accepting(self.FLoadTicket, [](TFrameAssets& s, const TCloudAsset&) { s.SetBusy(false); }),
                          self.Accepting(self.FLoadTicket, [](TFrameAssets& s, const QString&, const QString& message) {
                              s.SetBusy(false);
                              LogWarn(QStringLiteral("Asset update rollback failed: ") + message);
                          }));
        } else {
            // Nothing to undo, for instance when no GUID came back, so only the busy state has to
            // end.
            self.SetBusy(false);
        }
    };

    // The record call succeeded but the file cannot be sent. If a GUID came without an address,
    // undo still has a record to delete or restore; without a GUID it just ends the busy state.
    if (url.isEmpty() || guid.isEmpty()) {
        FPendingFilePath.clear();
        FPendingFileType.clear();
        FPendingUploadGuid.clear();
        AppToastService().Error(Tr(QStringLiteral("Upload URL was not returned.|Yükleme adresi dönmedi.")));
        FRollbackOnUploadFail = false;
        FHasReplaceOriginal = false;
        undo(*this);
        return;
    }
    // Prefers the type registered with the record, then the one in the reply, and guesses from the
    // path only if both are blank.
    QString contentType = FPendingFileType.trimmed();
    if (contentType.isEmpty())
        contentType = AReply.MimeType.trimmed();
    if (contentType.isEmpty())
        contentType = CloudGuessContentType(FPendingFilePath);
    // Takes a new ticket for the transfer, which also makes the record call's ticket stale.
    BeginRequest();
    CloudPutFileToSignedUrl(url, FPendingFilePath, contentType,
                            Accepting(FLoadTicket, [](TFrameAssets& self) {
                                // Read before ClearPending, which sets the flag to false;
                                // afterwards each upload would be reported as an update.
                                const bool isNew = self.FRollbackOnUploadFail;
                                self.ClearPending();
                                self.SetBusy(false);
                                AppToastService().Success(Tr(isNew ? QStringLiteral("File uploaded.|Dosya yüklendi.")
                                                                   : QStringLiteral("Asset updated.|Varlık güncellendi.")));
                                self.HideConfirm();
                                self.Reload();
                            }),
                            Accepting(FLoadTicket, [undo](TFrameAssets& self, const QString& userMessage, const QString&) {
                                AppToastService().Error(userMessage);
                                // Safe to clear first, since undo works on its captured copies. It
                                // leaves busy set until the undo call has been answered.
                                self.ClearPending();
                                undo(self);
                            }));
}

void TFrameAssets::CardClicked(int AIndex)
{
    if (FBusy || !ValidIndex(AIndex))
        return;
    // Set before the overlay opens: edit, replace and delete all find their asset through this
    // index.
    FDetailIndex = AIndex;
    EnsureOverlays();
    FDetails->ShowAsset(FItems[AIndex]);
}

// Chooses between a new file, a plain rename and no change at all. A blank name ends it without a
// call.
void TFrameAssets::EditConfirmed(const QString& AName, bool AKeepCurrent, const QString& AReplacePath)
{
    if (!ValidIndex(FDetailIndex))
        return;
    // A copy, so the values stay the same even if FItems is replaced.
    const TCloudAsset asset = FItems[FDetailIndex];
    const QString name = AName.trimmed();
    const QString replacement = AReplacePath.trimmed();
    if (name.isEmpty())
        return;
    // The file must still exist. If it was removed after being picked, the code goes on below and
    // treats the edit as a rename.
    if (!AKeepCurrent && !replacement.isEmpty() && QFileInfo(replacement).isFile()) {
        if (asset.StorageType == 2)
            ReplaceFile(replacement, name, asset);
        return;
    }
    if (name.compare(asset.FileName, Qt::CaseInsensitive) == 0) {
        // A case-only change sends nothing.
        EnsureOverlays();
        FDetails->ShowAsset(asset);
        return;
    }
    QString firm, project;
    if (!ProjectSelected(firm, project))
        return;
    BeginRequest();
    SetBusy(true);
    // The call takes the full record, so path, storage type, MIME type and size are sent back
    // unchanged and only the name differs.
    CloudPutAsset(firm, project, asset.AssetGuid, name, asset.PhysicalPath, asset.StorageType, asset.MimeType,
                  asset.ContentLength,
                  Accepting(FLoadTicket, [](TFrameAssets& self, const TCloudAsset&) {
                      self.SetBusy(false);
                      AppToastService().Success(Tr(QStringLiteral("Asset updated.|Varlık güncellendi.")));
                      self.HideConfirm();
                      self.Reload();
                  }),
                  Accepting(FLoadTicket, [](TFrameAssets& self, const QString& userMessage, const QString&) {
                      self.FailureReply(userMessage);
                  }));
}

// Like UploadFile, but it updates the existing record, so the asset keeps its GUID. The old data
// is kept in FReplaceOriginal for the undo.
void TFrameAssets::ReplaceFile(const QString& APath, const QString& AName, const TCloudAsset& AAsset)
{
    QString firm, project;
    if (!ProjectSelected(firm, project) || AAsset.AssetGuid.trimmed().isEmpty())
        return;
    FPendingFilePath = APath;
    QString name = AName.trimmed();
    if (name.isEmpty())
        name = FileNamePart(APath);
    // The type sent is always an image type: a guess such as application/octet-stream is replaced
    // by image/png.
    QString type = CloudGuessContentType(APath);
    if (!type.startsWith(QLatin1String("image/"), Qt::CaseInsensitive))
        type = QStringLiteral("image/png");
    const qint64 size = FileSizeOf(APath);
    FPendingFileType = type;
    // Exactly one of the two flags is set: here a failed transfer must restore the old record, and
    // deleting it would lose the user's asset.
    FRollbackOnUploadFail = false;
    FHasReplaceOriginal = true;
    FReplaceOriginal = AAsset;
    BeginRequest();
    SetBusy(true);
    CloudPutAsset(firm, project, AAsset.AssetGuid.trimmed(), name, QString(), 2, type, size,
                  Accepting(FLoadTicket, [](TFrameAssets& self, const TCloudAsset& reply) { self.StartSignedUpload(reply); }),
                  Accepting(FLoadTicket, [](TFrameAssets& self, const QString& userMessage, const QString&) {
                      self.FailureReply(userMessage);
                  }));
}

void TFrameAssets::AskDelete()
{
    // Only asks; the deletion itself happens in DeleteConfirmed, which the confirm overlay's event
    // calls.
    if (!ValidIndex(FDetailIndex))
        return;
    EnsureOverlays();
    // Uses the same name as the card, so the question names the asset as the user sees it, even
    // when it has no file name.
    const QString name = AssetDisplayName(FItems[FDetailIndex]);
    FConfirm->ShowAsk(Tr(QStringLiteral("Delete asset?|Varlık silinsin mi?")),
                      Format(Tr(QStringLiteral("\"%s\" will be permanently deleted. This cannot be undone.|\"%s\" kalıcı olarak silinecek. Bu işlem geri alınamaz.")),
                             {name}),
                      Tr(QStringLiteral("Delete|Sil")));
}

void TFrameAssets::OpenAssetLink(const QString& AUrl)
{
    // Passes just http and https addresses to the shell; a file: address, or text that strict
    // parsing rejects, gives a message instead. The scheme is lower-cased so HTTP counts as well.
    const QUrl url(AUrl.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        AppToastService().Info(Tr(QStringLiteral("Only web links (http, https) can be opened.|Yalnızca web bağlantıları (http, https) açılabilir.")));
        return;
    }
    ShellOpen::Open(url.toString());
}

void TFrameAssets::DeleteConfirmed()
{
        // Hidden before the checks, so the question closes even if there turns out to be nothing
        // to delete.
        FConfirm->HideModal();
        if (!ValidIndex(FDetailIndex) || FItems[FDetailIndex].AssetGuid.trimmed().isEmpty())
            return;
        QString firm, project;
        if (!ProjectSelected(firm, project))
            return;
        BeginRequest();
        SetBusy(true);
        // Closes the details overlay as well, so it does not stay open on an asset that is being
        // deleted.
        HideConfirm();
        CloudDeleteAsset(firm, project, FItems[FDetailIndex].AssetGuid.trimmed(),
                         Accepting(FLoadTicket, [](TFrameAssets& self) {
                             self.SetBusy(false);
                             // The index would otherwise point at whichever asset moves into this
                             // place after the reload. On failure it is kept, as the asset is
                             // still there.
                             self.FDetailIndex = -1;
                             AppToastService().Success(Tr(QStringLiteral("Asset deleted.|Varlık silindi.")));
                             self.Reload();
                         }),
                         Accepting(FLoadTicket, [](TFrameAssets& self, const QString& userMessage, const QString&) {
                             self.SetBusy(false);
                             AppToastService().Error(userMessage);
                         }));
}
