/*
 * Stacks titled slots inside a layout given by the caller and puts controls it does not own into
 * them. Present first dismantles the old stack through Clear, then BuildSlot makes one slot after
 * another, with a splitter following each but the last. A watcher component subscribed to the
 * host, slots, splitters and borrowed controls passes their removal to Forget, which drops the
 * stored pointers. Slot heights live in the slots themselves, so CaptureSizes has to run before
 * the next Present or Clear if they are to be remembered.
 */
#include "ide/workbench/panels/dockregionhost.h"

#include "ide/model/applib.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/kitpaint.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/component/component.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/containers.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <algorithm>

namespace {

// CaptureSizes tells slots from the host's other children by this tag, so BuildSlot must set the
// same string.
const QString kSlotTag = QStringLiteral("dock-slot");
const QString kLineTag = QStringLiteral("dock-line");
const QString kCloseTag = QStringLiteral("dock-close");
// The close icon's colour until a theme is set.
constexpr TAlphaColor kCloseIconNoTheme = 0xFF394556;
const QString kTitleTag = QStringLiteral("dock-title");

// Leaves family and the remaining settings to the style and takes size, weight and colour out of
// it; without that the values set here would give way to the style's.
void StyleTitle(TLabel* ATitle, quint32 AColor)
{
  ATitle->SetStyledSettings(TStyledSettings{TStyledSetting::Family, TStyledSetting::Other});
  ATitle->Font()->SetSize(12);
  ATitle->Font()->SetStyle(TFontStyles{fsBold});
  ATitle->SetFontColor(AColor);
}

} // namespace

// Free notifications of everything the host refers to without owning it for good.
class TIDEDockRegionHost::TWatch : public TComponent {
public:
  // No owner is passed, since the host's unique_ptr already decides when the watcher dies.
  explicit TWatch(TIDEDockRegionHost* AOwner) : TComponent(nullptr), FOwner(AOwner) {}
  void Notification(TComponent* AComponent, TOperation AOperation) override
  {
    TComponent::Notification(AComponent, AOperation);
    if (AOperation == opRemove)
      FOwner->Forget(AComponent);
  }

private:
  TIDEDockRegionHost* FOwner;
};

// Widgets of one slot. All but Control are owned by Slot and go when it is deleted; Control merely
// sits inside Content and must be unparented before that.
struct TIDEDockRegionHost::TSlot {
  TIDEDockPanelId Id = dpStructure;
  TLayout* Slot = nullptr;
  TLayout* Content = nullptr;
  TRectangle* Line = nullptr;
  TLabel* Title = nullptr;
  TKitButton* Close = nullptr;
  TControl* Control = nullptr;  // borrowed
};

TIDEDockRegionHost::TIDEDockRegionHost(TLayout* AHost, TIDEDockRegion ARegion)
    : FRegion(ARegion), FWatch(std::make_unique<TWatch>(this)), FHost(AHost)
{
  if (FHost)
    FHost->FreeNotification(FWatch.get());
}

TIDEDockRegionHost::~TIDEDockRegionHost()
{
  // Close requests still waiting in the main queue carry a raw pointer to this host and are
  // wrapped by this guard, so it is reset before anything they use goes away.
  FGuard.Reset();
  Clear();
  if (FHost)
    FHost->RemoveFreeNotification(FWatch.get());
}

TLayout* TIDEDockRegionHost::Host() const { return FHost; }
int TIDEDockRegionHost::SlotCount() const { return int(FSlots.size()); }

// Compares addresses to find what is being freed. Entries are blanked and not erased, so SlotCount
// still includes a slot whose layout is gone, and the other methods test for null.
void TIDEDockRegionHost::Forget(TObject* AObject)
{
  if (AObject == FHost)
    FHost = nullptr;
  for (auto& s : FSlots) {
    if (s->Control == AObject)
      s->Control = nullptr;
    // Overwrites every widget pointer at once and keeps the Id; PaintSlot and Clear then skip the
    // entry.
    if (s->Slot == AObject)
      *s = TSlot{s->Id};  // freed with its parent: nothing of it is left
  }
  // An object that is no control casts to null, and replacing null by null changes nothing.
  std::replace(FSplitters.begin(), FSplitters.end(), static_cast<TControl*>(dynamic_cast<TControl*>(AObject)),
               static_cast<TControl*>(nullptr));
}

void TIDEDockRegionHost::Clear()
{
  // The panels survive: they leave their content layouts first. One that another host took
  // meanwhile stays where it is.
  for (auto& s : FSlots)
    if (s->Control) {
      // The subscription ends along with the loan, so a control freed later no longer reaches this
      // host.
      s->Control->RemoveFreeNotification(FWatch.get());
      if (s->Control->Parent() == s->Content)
        s->Control->SetParent(nullptr);
      s->Control = nullptr;
    }
  // The pointers move to a local list and the members are emptied before the first delete, so
  // nothing running during the deletes can find a half-freed slot through them.
  std::vector<TControl*> owned;
  for (auto& s : FSlots)
    if (s->Slot)
      owned.push_back(s->Slot);
  for (TControl* sp : FSplitters)
    if (sp)
      owned.push_back(sp);
  FSlots.clear();
  FSplitters.clear();
  for (TControl* c : owned) {
    // Unsubscribed first, as a deliberate delete needs no call to Forget.
    c->RemoveFreeNotification(FWatch.get());
    c->SetParent(nullptr);
    delete c;
  }
}

void TIDEDockRegionHost::Present(const std::vector<TIDEDockPanelControl>& AItems)
{
  // Runs even when the host is gone, so borrowed controls are let go in that case too. A control
  // may be in both the old and the new stack: it is unparented here and adopted again by
  // BuildSlot.
  Clear();
  if (!FHost)
    return;
  for (size_t i = 0; i < AItems.size(); ++i) {
    // The last slot fills what is left and needs no splitter: three items give two fixed slots,
    // one filling slot and two splitters; a single item gives one filling slot and none.
    const bool last = i + 1 == AItems.size();
    BuildSlot(AItems[i], last);
    if (!last) {
      auto* splitter = new TSplitter(nullptr);
      splitter->SetParent(FHost);
      splitter->SetAlign(TAlignLayout::Top);
      splitter->SetHeight(kSplitterHeight);
      splitter->SetMinSize(kSplitterMinSize);
      splitter->SetCursor(crVSplit);
      splitter->SetHitTest(true);
      splitter->FreeNotification(FWatch.get());
      FSplitters.push_back(splitter);
    }
  }
}

void TIDEDockRegionHost::BuildSlot(const TIDEDockPanelControl& AItem, bool ALast)
{
  auto slot = std::make_unique<TSlot>();
  slot->Id = AItem.Id;
  auto* s = new TLayout(nullptr);
  s->SetParent(FHost);
  // The panel id travels in the tag, where CaptureSizes reads it back.
  s->SetTag(AItem.Id);
  s->SetTagString(kSlotTag);
  if (ALast) {
    s->SetAlign(TAlignLayout::Client);
  } else {
    s->SetAlign(TAlignLayout::Top);
    // A remembered 200 is used as it is; 79, or the 0 of an item without a size, gives 160.
    s->SetHeight(AItem.Size >= kMinRememberedSize ? AItem.Size : kDefaultSlotHeight);
  }
  s->FreeNotification(FWatch.get());
  slot->Slot = s;

  auto* header = new TLayout(s);
  header->SetParent(s);
  header->SetAlign(TAlignLayout::Top);
  header->SetHeight(kHeaderHeight);

  slot->Line = new TRectangle(s);
  slot->Line->SetParent(header);
  slot->Line->SetAlign(TAlignLayout::Bottom);
  slot->Line->SetHeight(1);
  slot->Line->Stroke()->SetKind(TBrushKind::None);
  slot->Line->Fill()->SetKind(TBrushKind::Solid);
  slot->Line->Fill()->SetColor(kLineColor);
  slot->Line->SetHitTest(false);
  slot->Line->SetTagString(kLineTag);

  if (AItem.CanClose) {
    auto* close = new TKitButton(s);
    close->SetParent(header);
    close->SetAlign(TAlignLayout::Right);
    close->SetWidth(28);
    close->Margins()->SetLeft(0);
    close->Margins()->SetTop(2);
    close->Margins()->SetRight(4);
    close->Margins()->SetBottom(2);
    close->SetText(QString());
    close->SetTag(AItem.Id);
    close->SetTagString(kCloseTag);
    close->SetHint(Tr(QStringLiteral("Close|Kapat")));
    close->SetShowHint(true);
    KitPrepareButton(close);
    close->SetTextVisible(false);
    SetKitButtonIcon(close, QStringLiteral("xmark"), kCloseIconNoTheme, true);
    // The request runs after this click: hiding the panel re-presents the host, which frees
    // this very button.
    close->OnClick = TNotifyEvent::Make(this, [](void* AData, TObject* ASender) {
      auto* host = static_cast<TIDEDockRegionHost*>(AData);
      const auto* button = dynamic_cast<const TComponent*>(ASender);
      if (!button)
        return;
      // Read now and captured by value, because the button may no longer exist when the queued
      // call runs.
      const TIDEDockPanelId id = TIDEDockPanelId(button->Tag());
      MainQueue::ForceQueue(host->FGuard.Guard([host, id] {
        // Tested when the call runs, not at the click, so a handler removed in between is
        // respected. The sender passed on is null.
        if (host->OnCloseRequest)
          host->OnCloseRequest(nullptr, id);
      }));
    });
    slot->Close = close;
  }

  slot->Title = new TLabel(s);
  slot->Title->SetParent(header);
  slot->Title->SetAlign(TAlignLayout::Client);
  slot->Title->Margins()->SetLeft(8);
  slot->Title->SetText(AItem.Title);
  slot->Title->SetTagString(kTitleTag);
  slot->Title->TextSettings()->SetVertAlign(TTextAlign::Center);
  StyleTitle(slot->Title, kTitleColor);

  slot->Content = new TLayout(s);
  slot->Content->SetParent(s);
  slot->Content->SetAlign(TAlignLayout::Client);
  slot->Content->Margins()->SetLeft(4);
  slot->Content->Margins()->SetTop(2);
  slot->Content->Margins()->SetRight(4);
  slot->Content->Margins()->SetBottom(4);

  // Without a control the slot still appears, with its header and an empty content area.
  if (AItem.Control) {
    slot->Control = AItem.Control;
    AItem.Control->FreeNotification(FWatch.get());
    AItem.Control->SetParent(slot->Content);
    AItem.Control->SetAlign(TAlignLayout::Client);
    // A panel hidden earlier has to show again once it is presented.
    AItem.Control->SetVisible(true);
  }
  FSlots.push_back(std::move(slot));
  // Slots built after ApplyTheme are painted at once; before it they keep the fixed colours set
  // above.
  if (FTheme)
    PaintSlot(*FSlots.back());
}

// Records the heights of top-aligned slots. The last slot is skipped because its height is
// whatever the others leave, not a size someone chose.
void TIDEDockRegionHost::CaptureSizes(TIDEDockLayout* ALayout) const
{
  if (!ALayout || !FHost)
    return;
  for (int i = 0; i < FHost->ChildrenCount(); ++i) {
    auto* slot = dynamic_cast<TLayout*>(FHost->Children(i));
    if (!slot || slot->TagString() != kSlotTag || slot->Align() != TAlignLayout::Top)
      continue;
    const qint64 id = slot->Tag();
    // A slot squeezed to 40 or less writes nothing, so the layout is not given a collapsed height.
    // The range test keeps a stray tag from becoming a panel id.
    if (id >= 0 && id < kDockPanelCount && slot->Height() > 40)
      ALayout->SetPanelSize(TIDEDockPanelId(id), slot->Height());
  }
}

void TIDEDockRegionHost::PaintSlot(TSlot& ASlot)
{
  if (!FTheme || !ASlot.Slot)
    return;
  ASlot.Line->Fill()->SetColor(FTheme->Border());
  PaintLabel(FTheme, ASlot.Title, false);
  // Comes after PaintLabel so that the title's size, weight and colour are the ones that stay.
  StyleTitle(ASlot.Title, FTheme->Text());
  if (ASlot.Close) {
    PaintButton(FTheme, ASlot.Close, false);
    SetKitButtonIcon(ASlot.Close, QStringLiteral("xmark"), FTheme->Text(), true);
  }
}

// Keeps the pointer for slots built later, so the theme must outlive its use here. With null,
// existing slots keep their present colours and new ones start with the fixed ones.
void TIDEDockRegionHost::ApplyTheme(TIDETheme* ATheme)
{
  FTheme = ATheme;
  for (auto& s : FSlots)
    PaintSlot(*s);
}
