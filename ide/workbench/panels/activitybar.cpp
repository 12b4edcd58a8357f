/*
 * Builds two narrow strips of icon buttons, one at the left for choosing a view and one at the far
 * right with a single cloud button. Each strip creates a host layout that holds a background and
 * the buttons, and deletes it in its destructor unless something else freed it first, which
 * THostWatch tracks. State changes end in Paint, which does nothing until ApplyTheme has given a
 * theme. Clicks are reported through OnChange or OnCloudClick, and the open state is set from
 * outside through SetOpen or SetCloudOpen.
 */
#include "ide/workbench/panels/activitybar.h"

#include "ide/model/applib.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/kitpaint.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/component/component.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

namespace {

// Clears the strip's pointer to its host layout when something else frees the layout.
class THostWatch final : public TComponent {
public:
  // Holds a reference to the strip's own pointer, so clearing it here clears it for the strip too.
  // The layout must already exist when the watch is made.
  THostWatch(TLayout*& AHost) : TComponent(nullptr), FHost(AHost) { FHost->FreeNotification(this); }
  ~THostWatch() override
  {
    // A null pointer means that the layout is already gone, and there is nothing left to
    // unsubscribe from.
    if (FHost)
      FHost->RemoveFreeNotification(this);
  }
  void Notification(TComponent* AComponent, TOperation AOperation) override
  {
    TComponent::Notification(AComponent, AOperation);
    if (AOperation == opRemove && AComponent == FHost)
      FHost = nullptr;
  }

private:
  TLayout*& FHost;
};

// This table and the two below share one index, which is also the button's Tag and its view value,
// so a change of order must be made in all three. Each hint holds the English text, then the
// Turkish one after the bar.
const char* const kHints[kActivityViewCount] = {
    "Structure / Object Inspector|Yapı / Obje denetçisi", "Units|Birimler", "Assets|Varlıklar",
    "Debug|Hata ayıklama", "Version control|Sürüm kontrolü",
};
const char* const kIcons[kActivityViewCount] = {"layer-group", "folder-tree", "cloud-arrow-up", "bug", "code-branch"};
const char* const kNames[kActivityViewCount] = {"BtnDesign", "BtnUnits", "BtnAssets", "BtnDebug", "BtnVC"};

TLayout* StripHost(TFmxObject* AParent, TAlignLayout AAlign, float AWidth)
{
  // Created without an owner because the strip deletes it itself. The parent may still free it
  // earlier, hence the watch.
  auto* host = new TLayout(nullptr);
  host->SetParent(AParent);
  host->SetAlign(AAlign);
  host->SetWidth(AWidth);
  host->Padding()->SetLeft(4);
  host->Padding()->SetTop(8);
  host->Padding()->SetRight(4);
  host->Padding()->SetBottom(8);
  return host;
}

TRectangle* StripBackground(TLayout* AHost)
{
  auto* bg = new TRectangle(AHost);
  bg->SetParent(AHost);
  bg->SetAlign(TAlignLayout::Contents);
  bg->Stroke()->SetKind(TBrushKind::None);
  bg->Fill()->SetKind(TBrushKind::Solid);
  bg->Fill()->SetColor(TIDEActivityBar::kBackground);
  // Clicks go past the background, which spans the whole strip.
  bg->SetHitTest(false);
  return bg;
}

TKitButton* StripButton(TLayout* AHost, const char* AName)
{
  auto* b = new TKitButton(AHost);
  b->SetName(QString::fromLatin1(AName));
  b->SetParent(AHost);
  b->SetAlign(TAlignLayout::Top);
  b->SetHeight(TIDEActivityBar::kButtonHeight);
  b->SetText(QString());
  b->SetTextVisible(false);
  return b;
}

constexpr TAlphaColor kIconOnPrimary = 0xFFFFFFFF;

// A strip button painted primary or normal, its icon white on primary, else in the theme's Text.
void PaintStripButton(TIDETheme* ATheme, TKitButton* AButton, const char* AIcon, bool APrimary)
{
  PaintButton(ATheme, AButton, APrimary);
  AButton->SetTextVisible(false);
  SetKitButtonIcon(AButton, QString::fromLatin1(AIcon), APrimary ? kIconOnPrimary : TAlphaColor(ATheme->Text()), true);
}

} // namespace

TIDEActivityBar::TIDEActivityBar(TFmxObject* AParent)
{
  FHost = StripHost(AParent, TAlignLayout::Left, kWidth);
  FWatch = std::make_unique<THostWatch>(FHost);
  FBackground = StripBackground(FHost);
  for (int i = 0; i < kActivityViewCount; ++i) {
    TKitButton* b = StripButton(FHost, kNames[i]);
    if (i + 1 < kActivityViewCount)
      b->Margins()->SetBottom(4);
    // The click handler captures nothing: it gets the bar as its data pointer and learns the view
    // from the sender's Tag.
    b->SetTag(i);
    b->OnClick = TNotifyEvent::Make(this, [](void* AData, TObject* ASender) {
      if (const auto* button = dynamic_cast<const TKitButton*>(ASender))
        static_cast<TIDEActivityBar*>(AData)->SetView(TIDEActivityView(button->Tag()), true);
    });
    FButtons[i] = b;
  }
  // The design button stays hidden until SetDesignAvailable(true) is called.
  FButtons[avDesign]->SetVisible(false);
  Paint();
}

TIDEActivityBar::~TIDEActivityBar()
{
  TLayout* host = FHost;
  // The watch goes first, so it can unsubscribe while the layout still exists. If the layout was
  // freed elsewhere, host is null and the delete does nothing.
  FWatch.reset();
  delete host;
}

TKitButton* TIDEActivityBar::Button(TIDEActivityView AView) const
{
  // A view out of range gives null instead of reading past the array.
  return AView >= 0 && AView < kActivityViewCount ? FButtons[AView] : nullptr;
}

void TIDEActivityBar::ApplyTheme(TIDETheme* ATheme)
{
  FTheme = ATheme;
  Paint();
}

void TIDEActivityBar::ApplyStrings()
{
  for (int i = 0; i < kActivityViewCount; ++i) {
    FButtons[i]->SetHint(Tr(QString::fromUtf8(kHints[i])));
    FButtons[i]->SetShowHint(true);
  }
}

void TIDEActivityBar::SetDesignAvailable(bool AAvailable)
{
  FDesignAvailable = AAvailable;
  FButtons[avDesign]->SetVisible(AAvailable);
  // Losing the design view while it is selected moves the selection to units. OnChange is not
  // called for this, so the caller has to update its own panel.
  if (!AAvailable && FView == avDesign) {
    FView = avUnits;
    Paint();
  }
}

void TIDEActivityBar::SetOpen(bool AOpen)
{
  if (FOpen == AOpen)
    return;
  FOpen = AOpen;
  Paint();
}

void TIDEActivityBar::SetView(TIDEActivityView AView, bool ANotify)
{
  if (AView < 0 || AView >= kActivityViewCount)
    return;
  // A request for the design view while it is unavailable becomes units, and OnChange then reports
  // units, not the view asked for.
  if (AView == avDesign && !FDesignAvailable)
    AView = avUnits;
  FView = AView;
  Paint();
  // Runs even if the view did not change, so a click on the current view is reported too.
  if (ANotify && OnChange)
    OnChange(nullptr, FView);
}

void TIDEActivityBar::Paint()
{
  if (!FTheme)
    return;
  PaintRect(FTheme, FBackground, FTheme->PanelAlt(), false);
  for (int i = 0; i < kActivityViewCount; ++i)
    PaintStripButton(FTheme, FButtons[i], kIcons[i], FOpen && FView == i);
}

TIDERightRail::TIDERightRail(TFmxObject* AParent)
{
  FHost = StripHost(AParent, TAlignLayout::MostRight, kWidth);
  FWatch = std::make_unique<THostWatch>(FHost);
  FHost->SetVisible(false);
  FBackground = StripBackground(FHost);
  FButton = StripButton(FHost, "BtnCloud");
  // A click changes nothing in the rail. The highlight follows only when SetCloudOpen is called.
  FButton->OnClick = TNotifyEvent::Make(this, [](void* AData, TObject*) {
    auto* rail = static_cast<TIDERightRail*>(AData);
    if (rail->OnCloudClick)
      rail->OnCloudClick(nullptr);
  });
}

TIDERightRail::~TIDERightRail()
{
  TLayout* host = FHost;
  FWatch.reset();
  delete host;
}

void TIDERightRail::ApplyTheme(TIDETheme* ATheme)
{
  FTheme = ATheme;
  Paint();
}

void TIDERightRail::ApplyStrings()
{
  FButton->SetHint(Tr(QStringLiteral("Cloud tables|Bulut tabloları")));
  FButton->SetShowHint(true);
}

void TIDERightRail::SetCloudAvailable(bool AAvailable)
{
  if (FAvailable == AAvailable)
    return;
  FAvailable = AAvailable;
  // The width is set to 0 as well as hiding the strip, and comes back to kWidth when the cloud is
  // available again.
  FHost->SetWidth(AAvailable ? kWidth : 0);
  FHost->SetVisible(AAvailable);
  if (!AAvailable)
    SetCloudOpen(false);
}

void TIDERightRail::SetCloudOpen(bool AOpen)
{
  if (FOpen == AOpen)
    return;
  FOpen = AOpen;
  Paint();
}

void TIDERightRail::Paint()
{
  if (!FTheme)
    return;
  // FOpen alone decides whether the button is drawn as primary, as there is no view to choose
  // here.
  PaintRect(FTheme, FBackground, FTheme->PanelAlt(), false);
  PaintStripButton(FTheme, FButton, "cloud-solid-full", FOpen);
}
