/*
 * Keeps a stack of toasts on a transparent layer over one form. Show records the message, moves
 * the layer to the active form, makes room, adds the item and lays the stack out again. FHost,
 * FStack and FItems change together: Detach clears them all, and the watch nulls the two layouts
 * when the form frees them. An item leaves the list before its FService is nulled and it is
 * deleted, so its destructor does not touch the list a second time.
 */
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/feedback/toastitem.h"

#include "ide/cloud/apitypes.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/timer.h"

#include <algorithm>


TAppToastColors AppToastColors(int AKind)
{
  // Each result is in the order Fill, Stroke, Text. atkInfo has no case of its own and takes the
  // default.
  switch (AKind) {
  case atkSuccess:
    return {0xFFEEFAF3, 0xFFAEE4C5, 0xFF1B6242};
  case atkWarning:
    return {0xFFFBF6EE, 0xFFE6CEAA, 0xFF7A551A};
  case atkError:
    return {0xFFFDF3F3, 0xFFEFC4C4, 0xFF872F2F};
  default:
    return {0xFFEFF6FC, 0xFFB8D7F4, 0xFF194376};
  }
}

// The host layer is owned by the covered form (so a freed form takes it along); this hears it go.
class TToastHostWatch : public TComponent {
public:
  explicit TToastHostWatch(TAppToastService& AService) : FService(AService) {}

protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override
  {
    TComponent::Notification(AComponent, AOperation);
    // The toasts go with the layer (they belong to its stack) and leave the list themselves.
    if (AOperation == opRemove && AComponent == reinterpret_cast<TComponent*>(FService.FHost)) {
      FService.FHost = nullptr;
      FService.FStack = nullptr;
    }
  }

private:
  TAppToastService& FService;
};

// These three let callers that see only the forward declaration of TToastItem use a toast; null
// gives an empty text, the info kind or no action.
QString ToastMessage(const TToastItem* AItem) { return AItem ? AItem->FMessage : QString(); }
TAppToastKind ToastKind(const TToastItem* AItem) { return AItem ? AItem->FKind : atkInfo; }
void CloseToast(TToastItem* AItem)
{
  if (AItem)
    AItem->Close();
}

TAppToastService::TAppToastService() : FWatch(std::make_unique<TToastHostWatch>(*this)) {}

TAppToastService::~TAppToastService()
{
  // The program's end: the forms and their layers may be gone already.
  for (TToastItem* item : FItems)
    item->FService = nullptr;
  FItems.clear();
  // A host still set here is alive, as the watch would have cleared it. It has to forget the
  // watch, which is destroyed right after this body.
  if (FHost)
    FHost->RemoveFreeNotification(FWatch.get());
  FHost = nullptr;
  FStack = nullptr;
}

void TAppToastService::Attach(TFmxObject* AParent) { AttachTo(AParent); }

void TAppToastService::Detach()
{
  // The list is emptied before the layer goes, with each item cut off from the service first. An
  // item already in destruction is left to whoever is freeing it.
  while (!FItems.isEmpty()) {
    TToastItem* item = FItems.takeLast();
    item->FService = nullptr;
    if (!item->ComponentState().Contains(csDestroying)) {
      item->SetParent(nullptr);
      delete item;
    }
  }
  FStack = nullptr;
  // FHost is cleared before the layout is deleted, so nothing called during the deletion finds the
  // old layer.
  TLayout* host = FHost;
  FHost = nullptr;
  if (!host)
    return;
  host->RemoveFreeNotification(FWatch.get());
  if (host->ComponentState().Contains(csDestroying))
    return;
  host->SetParent(nullptr);
  delete host;
}

void TAppToastService::AttachTo(TFmxObject* AParent)
{
  // The same parent keeps its layer and the toasts on it; another parent, or null, goes through
  // Detach and loses them.
  if (FHost && FHost->Parent() == AParent) {
    FHost->BringToFront();
    return;
  }
  Detach();
  if (!AParent)
    return;
  // Owned by the covered object, so a freed form frees the layer with it.
  FHost = new TLayout(AParent);
  FHost->SetParent(AParent);
  FHost->SetAlign(TAlignLayout::Contents);
  // The layer covers the whole form, so it must let clicks through to the controls below.
  FHost->SetHitTest(false);
  // A resize that comes before FStack exists does nothing, since Relayout checks both pointers.
  FHost->OnResize = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TAppToastService*>(d)->Relayout(); });
  FHost->FreeNotification(FWatch.get());
  FHost->BringToFront();
  FStack = new TLayout(FHost);
  FStack->SetParent(FHost);
  FStack->SetAlign(TAlignLayout::None);
  FStack->SetAnchors(TAnchors{akRight, akBottom});
  FStack->SetWidth(kStackWidth);
  FStack->SetHeight(1);
  FStack->SetHitTest(false);
  Relayout();
}

void TAppToastService::FollowActiveForm()
{
  TForm* target = Screen()->ActiveForm();
  // With no visible active form the main form is used; with no main form either, the layer stays
  // where it was.
  if (!target || !target->Visible())
    target = ExistingApplication() ? ExistingApplication()->MainForm() : nullptr;
  if (target)
    AttachTo(target);
}

void TAppToastService::Show(const QString& AMessage, TAppToastKind AKind, int ADurationMs)
{
  const QString message = AMessage.trimmed();
  if (message.isEmpty())
    return;
  // Recorded before a form is looked for, so the history also holds messages that had nowhere to
  // appear.
  FHistory.append({AKind, message});
  if (FHistory.size() > kMaxHistory)
    FHistory.removeFirst();
  FollowActiveForm();
  if (!FHost)
    return;
  const int duration = ADurationMs < 0 ? kDefaultDurationMs : ADurationMs;
  // Leaves room for one more: with four toasts the oldest goes, three remain and the new one is
  // the fourth.
  while (FItems.size() >= kMaxVisible)
    RemoveItem(FItems.first());
  auto* item = new TToastItem(FStack, this, message, AKind, duration);
  item->SetParent(FStack);
  FItems.append(item);
  Relayout();
  FHost->BringToFront();
  toastdetail::Fade(item, 1, toastdetail::kFadeIn);
}

void TAppToastService::ApiError(const TQuorvelApiError& AError, int ADurationMs)
{
  Error(AError.UserMessage(), ADurationMs);
}

void TAppToastService::Relayout()
{
  if (!FHost || !FStack)
    return;
  float height = 0;
  for (TToastItem* item : FItems)
    height += item->Height() + item->Margins()->Bottom();
  height = std::max(height, 1.0f);
  const float hostW = FHost->Width();
  // Host 1000 by 700 with three toasts of 52 + 8: height 180, width 380, left 1000 - 380 - 24 =
  // 596, top 700 - 180 - 24 = 496. A host 300 wide gives a width of 300 - 48 = 252. A host not yet
  // sized uses the full width.
  const float width = hostW <= 0 ? kStackWidth : std::min(kStackWidth, std::max(kMinStackWidth, hostW - 48));
  FStack->SetBounds(hostW - width - kEdge, FHost->Height() - height - kEdge, width, height);
  FHost->BringToFront();
}

void TAppToastService::RemoveItem(TToastItem* AItem)
{
  // AItem must not be used after this call, as it is normally deleted here. Relayout comes last so
  // that the height no longer counts it.
  FItems.removeOne(AItem);
  AItem->FService = nullptr;
  if (!AItem->ComponentState().Contains(csDestroying)) {
    AItem->SetParent(nullptr);
    delete AItem;
  }
  Relayout();
}

TAppToastService& AppToastService()
{
  static TAppToastService instance;
  return instance;
}
