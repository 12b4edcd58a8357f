// The project card: avatar, name, member and unit lines, the two dates, and the disk and traffic
// boxes whose bars are scaled to the largest project shown.
#include "ide/cloud/pages/cardgrid.h"
#include "ide/cloud/pages/cardstyle.h"
#include "ide/cloud/pages/pageframe.h"
#include "ide/cloud/pages/project.h"
#include "ide/workbench/kit/icons.h"
#include "platform/kit/kitbutton.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/containers.h"
#include "platform/ui/shapes.h"

#include <QFontMetricsF>

#include <cmath>

using namespace pagekit;

namespace {
// Colours are 0xAARRGGBB, so the leading FF makes both texts opaque.
constexpr TAlphaColor kMutedText = 0xFF64748B;
constexpr TAlphaColor kDarkText = 0xFF141A24;
constexpr float kDisabledOpacity = 0.62f;
// Stands in for a byte size when FormatByteSize gives an empty string, so a usage box doesn't show
// a bare caption.
const QString kNoValue = QStringLiteral("\u2014");

// Owner and parent are separate on purpose: the parent decides where the control is drawn and
// aligned, the owner decides when it is freed. A card's parts are nested several levels deep but
// share the card's host as owner.
template <class T>
T* Make(TControl* AParent, TComponent* AOwner)
{
  auto* c = new T(AOwner);
  c->SetParent(AParent);
  return c;
}

// An AHeight of 0 leaves the height alone, for boxes whose alignment sets it. Hit testing is off
// so that a click on a box reaches the card body beneath.
TLayout* Box(TControl* AParent, TComponent* AOwner, TAlignLayout AAlign, float AHeight)
{
  auto* l = Make<TLayout>(AParent, AOwner);
  l->SetAlign(AAlign);
  if (AHeight > 0)
    l->SetHeight(AHeight);
  l->SetHitTest(false);
  return l;
}

TLabel* CardLabel(TControl* AParent, TComponent* AOwner, float ASize, bool ABold, TAlphaColor AColor)
{
  auto* l = Make<TLabel>(AParent, AOwner);
  // Family is the one setting still taken from the style. Size, weight and colour are left out of
  // the set because the style would otherwise override the values assigned below.
  l->SetStyledSettings(TStyledSettings{TStyledSetting::Family});
  l->TextSettings()->Font()->SetSize(ASize);
  if (ABold)
    l->TextSettings()->Font()->SetStyle(TFontStyles{fsBold});
  l->TextSettings()->SetFontColor(AColor);
  l->TextSettings()->SetHorzAlign(TTextAlign::Leading);
  l->TextSettings()->SetVertAlign(TTextAlign::Center);
  l->SetWordWrap(false);
  l->SetHitTest(false);
  return l;
}

// Looks at direct children and does not descend, so a label must sit directly in its line or chip
// for SetLineText and FitChipWidth to find it. Gives nullptr when there is none.
TLabel* FirstLabel(TControl* AParent)
{
  for (TControl* c : AParent->ChildControls())
    if (auto* l = dynamic_cast<TLabel*>(c))
      return l;
  return nullptr;
}

// Accepts a null line, so the result of a FindTagged that found nothing can be passed straight in.
// An empty text hides the line and takes its height to 0; a later non-empty text brings back the
// 18 that CountLine starts with.
void SetLineText(TControl* ALine, const QString& AText)
{
  if (!ALine)
    return;
  ALine->SetVisible(!AText.isEmpty());
  ALine->SetHeight(AText.isEmpty() ? 0 : 18);
  if (TLabel* l = FirstLabel(ALine)) {
    l->SetText(AText);
    l->SetVisible(true);
    l->TextSettings()->SetFontColor(kMutedText);
    l->TextSettings()->SetHorzAlign(TTextAlign::Leading);
  }
}

// A count line: icon at the left, the muted text filling the rest.
TLayout* CountLine(TControl* AParent, TComponent* AOwner, qint64 ATag, const QString& AIcon, const QString& AText, float AY)
{
  TLayout* line = Box(AParent, AOwner, TAlignLayout::Top, 18);
  line->SetTag(ATag);
  // Top-aligned siblings stack by their Y, so AY fixes the order of the lines under the name
  // rather than an exact place.
  line->Position()->SetY(AY);
  TLayout* icon = Box(line, AOwner, TAlignLayout::Left, 0);
  icon->SetWidth(16);
  icon->Margins()->SetRight(6);
  SetControlIcon(icon, AIcon, 12, kMutedText, TAlignLayout::Center);
  TLabel* l = CardLabel(line, AOwner, 12, false, kMutedText);
  l->SetAlign(TAlignLayout::Client);
  l->TextSettings()->SetTrimming(TTextTrimming::Character);
  SetLineText(line, AText);
  return line;
}

TLayout* Chip(TControl* AParent, TComponent* AOwner, qint64 ATag, TAlignLayout AAlign, const QString& AIcon,
              const QString& AText)
{
  TLayout* chip = Box(AParent, AOwner, AAlign, 0);
  chip->SetTag(ATag);
  TLayout* icon = Box(chip, AOwner, TAlignLayout::Left, 0);
  icon->SetWidth(14);
  icon->Margins()->SetRight(4);
  SetControlIcon(icon, AIcon, 12, kMutedText, TAlignLayout::Center);
  TLabel* l = CardLabel(chip, AOwner, 11, false, kMutedText);
  l->SetAlign(TAlignLayout::Left);
  // The icon takes 14 plus a margin of 4, which is 18; starting at 20 keeps the label behind it in
  // the left-aligned order.
  l->Position()->SetX(20);
  l->SetText(AText);
  // A project without this date gets a hidden chip, not a missing one, so RefreshCardTexts can
  // still find it by tag and show it.
  chip->SetVisible(!AText.isEmpty());
  TFrameProject::FitChipWidth(chip);
  return chip;
}

// Resize handler of the metrics row; it needs just the sender, hence the unused data pointer. The
// two boxes share the row minus a gap of 8: a row of 352 gives (352 - 8) / 2 = 172 each. Below a
// row width of 88 the minimum of 40 applies. Boxes are recognised by tag, so other children keep
// their width.
void ApplyBoxWidths(void*, TObject* ASender)
{
  auto* row = dynamic_cast<TControl*>(ASender);
  if (!row || row->Width() <= 0)
    return;
  const float w = std::max(40.f, (row->Width() - 8) / 2);
  for (TControl* c : row->ChildControls())
    if (c->Tag() == TFrameProject::kTagDiskBox || c->Tag() == TFrameProject::kTagTrafficBox)
      c->SetWidth(w);
}

// Resize handler of a track. The bar's share is kept in its TagFloat by SetUsageBar, so the width
// can be worked out again here without knowing the project or the maxima.
void ResizeBars(void*, TObject* ASender)
{
  auto* track = dynamic_cast<TControl*>(ASender);
  if (!track)
    return;
  for (TControl* c : track->ChildControls())
    if (c->Tag() == TFrameProject::kTagDiskBar || c->Tag() == TFrameProject::kTagTrafficBar)
      c->SetWidth(float(track->Width() * c->TagFloat()));
}

// One usage box: caption row, value, and the track with its bar.
TLayout* UsageBox(TControl* ARow, TComponent* AOwner, bool ADisk, TAlignLayout AAlign, TAlphaColor AAccent,
                  qint64 ABytes, float AFraction)
{
  TLayout* box = Box(ARow, AOwner, AAlign, 0);
  // A starting width; ApplyBoxWidths replaces it once the row has a size.
  box->SetWidth(140);
  box->SetTag(ADisk ? TFrameProject::kTagDiskBox : TFrameProject::kTagTrafficBox);
  auto* frame = Make<TRectangle>(box, AOwner);
  frame->SetAlign(TAlignLayout::Client);
  frame->SetXRadius(10);
  frame->SetYRadius(10);
  frame->Fill()->SetKind(TBrushKind::Solid);
  frame->Fill()->SetColor(TAlphaColors::White);
  frame->Stroke()->SetKind(TBrushKind::Solid);
  frame->Stroke()->SetColor(kCardBorder);
  frame->Padding()->SetAll(8, 8, 8, 8);
  frame->SetHitTest(false);

  TLayout* caption = Box(frame, AOwner, TAlignLayout::Top, 14);
  TLayout* icon = Box(caption, AOwner, TAlignLayout::Left, 0);
  icon->SetWidth(14);
  icon->Margins()->SetRight(4);
  SetControlIcon(icon, ADisk ? QStringLiteral("hard-drive-solid-full") : QStringLiteral("chart-simple-solid-full"), 11,
                 kMutedText, TAlignLayout::Center);
  TLabel* cap = CardLabel(caption, AOwner, 11, false, kMutedText);
  cap->SetAlign(TAlignLayout::Client);
  cap->SetTag(ADisk ? TFrameProject::kTagDiskCaption : TFrameProject::kTagTrafficCaption);
  cap->SetText(ADisk ? Tr(QStringLiteral("Disk|Disk")) : Tr(QStringLiteral("Traffic|Trafik")));

  auto* track = Make<TRectangle>(frame, AOwner);
  track->SetAlign(TAlignLayout::Bottom);
  track->SetHeight(6);
  track->SetXRadius(3);
  track->SetYRadius(3);
  track->Fill()->SetKind(TBrushKind::Solid);
  track->Fill()->SetColor(kCardBorder);
  track->Stroke()->SetKind(TBrushKind::None);
  track->SetHitTest(false);
  // Needed because the track may have no width yet when the bar is made. SetUsageBar then just
  // stores the fraction, and this handler turns it into a width at the first layout.
  track->OnResized = TNotifyEvent::Make(nullptr, &ResizeBars);
  auto* bar = Make<TRectangle>(track, AOwner);
  bar->SetAlign(TAlignLayout::Left);
  bar->SetHeight(6);
  bar->SetXRadius(3);
  bar->SetYRadius(3);
  bar->Fill()->SetKind(TBrushKind::Solid);
  bar->Fill()->SetColor(AAccent);
  bar->Stroke()->SetKind(TBrushKind::None);
  bar->SetHitTest(false);
  bar->SetTag(ADisk ? TFrameProject::kTagDiskBar : TFrameProject::kTagTrafficBar);
  TFrameProject::SetUsageBar(bar, AFraction);

  TLabel* value = CardLabel(frame, AOwner, 13, true, kDarkText);
  value->SetAlign(TAlignLayout::Client);
  value->SetTag(ADisk ? TFrameProject::kTagDiskValue : TFrameProject::kTagTrafficValue);
  const QString text = FormatByteSize(ABytes);
  value->SetText(text.isEmpty() ? kNoValue : text);
  return box;
}
}  // namespace

TControl* TFrameProject::FindTagged(TControl* ACard, qint64 ATag) { return pagekit::FindTagged(ACard, ATag); }

// Stores the fraction before looking at the track, so a bar set before layout still gets its width
// later from ResizeBars. With a track of 120, a fraction of 0.25 gives a bar of 30; a value above
// 1 fills the track and no further.
void TFrameProject::SetUsageBar(TControl* ABar, float AFraction)
{
  if (!ABar)
    return;
  // NaN is tested separately because its comparisons are false and std::clamp would hand it back
  // unchanged.
  const float f = std::isnan(AFraction) ? 0.f : std::clamp(AFraction, 0.f, 1.f);
  ABar->SetTagFloat(f);
  if (auto* parent = dynamic_cast<TControl*>(ABar->Parent()); parent && parent->Width() > 0)
    ABar->SetWidth(parent->Width() * f);
}

// Makes the chip as wide as its text, so call it again after each change of text or font. A text
// measuring 61.3 is rounded up to 62, plus 4 of slack gives a label of 66, and 18 for the icon and
// its margin gives a chip of 84.
void TFrameProject::FitChipWidth(TControl* AChip)
{
  TLabel* l = AChip ? FirstLabel(AChip) : nullptr;
  if (!l)
    return;
  const QFontMetricsF metrics(l->TextSettings()->Font()->ToQFont());
  // The very wide rectangle keeps the measurement from being limited by the label's present width.
  const QRectF r = metrics.boundingRect(QRectF(0, 0, 10000, 32), Qt::TextSingleLine, l->Text());
  const float width = float(std::ceil(r.width())) + 4;
  l->SetWidth(width);
  AChip->SetWidth(width + 18);
}

// Decides whether a cached card may be shown again. A new record field that the card displays must
// be added here, or the old card would go on showing the former value. Selection and the maxima
// are not part of it, since ReuseProjectCard brings those up to date.
bool TFrameProject::SameCardData(const TAppProject& A, const TAppProject& B)
{
  return A.GUID == B.GUID && A.FirmGUID == B.FirmGUID && A.Name == B.Name && A.Title == B.Title &&
         A.Units == B.Units && A.Members == B.Members && A.RecDate == B.RecDate && A.RecUpdate == B.RecUpdate &&
         A.DiskBytes == B.DiskBytes && A.TrafficBytes == B.TrafficBytes && A.ProjectType == B.ProjectType &&
         A.IsTable == B.IsTable;
}

// Touches just what can change while the record stays the same: bars, which depend on the other
// projects, and selection. The texts are left as they were made.
void TFrameProject::ReuseProjectCard(TControl* ACard, const TAppProject& AProject, bool ASelected, qint64 AMaxDisk,
                                     qint64 AMaxTraffic)
{
  SetUsageBar(FindTagged(ACard, kTagDiskBar), UsageRatio(AProject.DiskBytes, AMaxDisk));
  SetUsageBar(FindTagged(ACard, kTagTrafficBar), UsageRatio(AProject.TrafficBytes, AMaxTraffic));
  ApplyCardSelection(ACard, ASelected && !IsJavaScriptProject(AProject));
}

// Builds the card as a host that fills the grid cell, with the white body and the selection badge
// as its children. Parts that change later carry a tag, by which RefreshCardTexts,
// ReuseProjectCard and ApplyCardSelection find them; changing a tag or dropping a tagged part
// breaks those updates. The caller gets the host, already parented to LytCards and owned by it.
TControl* TFrameProject::CreateProjectCard(const TAppProject& AProject, bool ASelected, qint64 AMaxDisk, qint64 AMaxTraffic)
{
  const bool enabled = !IsJavaScriptProject(AProject);
  // Taken from the GUID and not the name, so a renamed project keeps its colours.
  const TCardColors colors = CardColors(CardHash(AProject.GUID));
  auto* host = Make<TLayout>(LytCards, LytCards);
  host->SetHitTest(false);
  // RefreshCardTexts gets from the card back to its record through this string.
  host->SetTagString(AProject.GUID);
  if (!enabled) {
    // Set on the host so that it dims the body and everything in it together.
    host->SetOpacity(kDisabledOpacity);
    host->SetTag(kTagDisabledHost);
  }

  auto* body = Make<TRectangle>(host, host);
  body->SetAlign(TAlignLayout::Client);
  // These margins are the gaps between neighbouring cards, as the host itself takes the whole
  // cell.
  body->Margins()->SetRight(16);
  body->Margins()->SetBottom(16);
  body->SetTag(kTagBody);
  body->SetXRadius(16);
  body->SetYRadius(16);
  body->Fill()->SetKind(TBrushKind::Solid);
  body->Fill()->SetColor(TAlphaColors::White);
  body->Stroke()->SetKind(TBrushKind::Solid);
  body->SetHitTest(true);
  body->SetCursor(enabled ? crHandPoint : crDefault);
  // SelectCard and OpenCard are passed just the clicked control, so body, gear and badge each
  // carry the GUID themselves.
  body->SetTagString(AProject.GUID);
  // Wired for JavaScript projects as well, while the double click below is left unset for them.
  body->OnClick = TNotifyEvent::Make(this, [](void* d, TObject* s) { static_cast<TFrameProject*>(d)->SelectCard(s); });
  if (enabled)
    body->OnDblClick = TNotifyEvent::Make(this, [](void* d, TObject* s) { static_cast<TFrameProject*>(d)->OpenCard(s); });
  body->Padding()->SetAll(16, 14, 12, 14);

  // Header: action column, avatar, title column.
  TLayout* header = Box(body, host, TAlignLayout::Top, 64);
  auto* actions = Make<TLayout>(header, host);
  actions->SetAlign(TAlignLayout::Right);
  actions->SetWidth(36);
  // Takes the mouse itself, so a click that narrowly misses the gear does not fall through to the
  // body and select the card.
  actions->SetHitTest(true);
  actions->SetVisible(enabled);
  if (enabled) {
    auto* gear = Make<TKitButton>(actions, host);
    gear->SetAlign(TAlignLayout::Top);
    gear->SetHeight(32);
    gear->SetText(QString());
    gear->SetHint(Tr(QStringLiteral("More|Diğer")));
    gear->SetShowHint(true);
    gear->SetTag(kTagAction);
    gear->SetTagString(AProject.GUID);
    gear->OnClick = TNotifyEvent::Make(this, [](void* d, TObject* s) { static_cast<TFrameProject*>(d)->ShowCardMenu(s); });
    StylePageButton(gear, false);
    SetControlIcon(gear, QStringLiteral("gear"), 16, kDarkText, TAlignLayout::Center);
    gear->SetIcon(reinterpret_cast<TControl*>(GetControlIcon(gear)));
    gear->SetTextVisible(false);
  }
  TLayout* avatarCol = Box(header, host, TAlignLayout::Left, 0);
  avatarCol->SetWidth(72);
  avatarCol->Margins()->SetRight(12);
  TLayout* avatar = Box(avatarCol, host, TAlignLayout::Top, 64);
  avatar->SetWidth(64);
  auto* circle = Make<TCircle>(avatar, host);
  circle->SetAlign(TAlignLayout::Client);
  circle->Fill()->SetKind(TBrushKind::Solid);
  circle->Fill()->SetColor(colors.Light);
  circle->Stroke()->SetKind(TBrushKind::None);
  circle->SetHitTest(false);
  if (enabled) {
    TLabel* initials = CardLabel(circle, host, 22, true, colors.Accent);
    initials->SetAlign(TAlignLayout::Client);
    initials->TextSettings()->SetHorzAlign(TTextAlign::Center);
    initials->SetText(AvatarInitials(AProject.Name));
  } else {
    SetControlIcon(circle, QStringLiteral("globe"), 30, colors.Accent, TAlignLayout::Center);
  }
  if (AProject.IsTable) {
    auto* cloud = Make<TLayout>(avatar, host);
    // 48 + 16 = 64, so the icon ends level with the bottom of the 64-high avatar, overlapping the
    // circle; hence the BringToFront below.
    cloud->SetBounds(48, 48, 16, 16);
    cloud->SetHitTest(true);
    cloud->SetHint(Tr(QStringLiteral("Cloud tables|Bulut tabloları")));
    cloud->SetShowHint(true);
    SetControlIcon(cloud, QStringLiteral("cloud-solid-full"), 16, colors.Accent, TAlignLayout::Center);
    cloud->BringToFront();
  }
  TLayout* titleCol = Box(header, host, TAlignLayout::Client, 0);
  TLabel* name = CardLabel(titleCol, host, 16, true, kDarkText);
  name->SetAlign(TAlignLayout::Top);
  name->SetHeight(24);
  name->TextSettings()->SetVertAlign(TTextAlign::Leading);
  name->TextSettings()->SetTrimming(TTextTrimming::Character);
  name->SetText(AProject.Name);
  CountLine(titleCol, host, kTagMembers, QStringLiteral("users"), MembersCountText(AProject), 25);
  CountLine(titleCol, host, kTagUnits, QStringLiteral("file-code"), UnitsCountText(AProject), 44);

  // Dates row, then the metrics row above it.
  TLayout* dates = Box(body, host, TAlignLayout::Bottom, 20);
  TLayout* updated = Chip(dates, host, kTagUpdated, TAlignLayout::Right, QStringLiteral("clock-rotate-left-solid-full"),
                          UpdatedText(AProject));
  updated->Margins()->SetRight(2);
  Chip(dates, host, kTagCreated, TAlignLayout::Left, QStringLiteral("calendar-solid-full"), CreatedText(AProject));
  TLayout* metrics = Box(body, host, TAlignLayout::Bottom, 64);
  metrics->Margins()->SetTop(8);
  // Of two bottom-aligned siblings the one with the smaller Y sits higher, which puts this row
  // above the dates.
  metrics->Position()->SetY(0);
  metrics->OnResized = TNotifyEvent::Make(nullptr, &ApplyBoxWidths);
  UsageBox(metrics, host, true, TAlignLayout::Left, colors.Accent, AProject.DiskBytes,
           UsageRatio(AProject.DiskBytes, AMaxDisk));
  UsageBox(metrics, host, false, TAlignLayout::Right, colors.Accent, AProject.TrafficBytes,
           UsageRatio(AProject.TrafficBytes, AMaxTraffic));
  // Called by hand because the row may have got its size before the boxes existed, and then no
  // further resize would come to set their widths.
  ApplyBoxWidths(nullptr, metrics);

  // Selection badge.
  auto* badge = Make<TLayout>(host, host);
  badge->SetTag(kTagBadge);
  // Placed relative to the host, not the body, so the body's padding does not shift it.
  badge->SetBounds(10, 10, 24, 24);
  badge->SetHitTest(enabled);
  badge->SetVisible(enabled);
  if (enabled) {
    badge->SetCursor(crHandPoint);
    badge->SetTagString(AProject.GUID);
    // Copied from the body, so its handlers must be assigned before this point. The badge covers a
    // corner of the body and would otherwise swallow clicks there.
    badge->OnClick = body->OnClick;
    badge->OnDblClick = body->OnDblClick;
  }
  auto* dot = Make<TCircle>(badge, host);
  dot->SetAlign(TAlignLayout::Client);
  dot->Stroke()->SetThickness(1.5f);
  dot->SetHitTest(false);
  TLayout* check = Box(badge, host, TAlignLayout::Client, 0);
  SetControlIcon(check, QStringLiteral("check"), 12, TAlphaColors::White, TAlignLayout::Center);
  badge->BringToFront();

  // Comes last because it looks up the body and the badge by tag, and both must exist by then.
  ApplyCardSelection(host, ASelected && enabled);
  return host;
}

void TFrameProject::ApplyCardSelection(TControl* ACard, bool ASelected)
{
  pagekit::ApplyCardSelection(ACard, ASelected, kTagBody, kTagBadge);
}

// Rewrites the texts of existing cards in place, so that a change of language needs no rebuild.
// The maxima come from FProjects, the list on show, and the bars are set again from them. A child
// of the grid whose GUID has no record is skipped.
void TFrameProject::RefreshCardTexts()
{
  const qint64 maxDisk = MaxDiskBytes(FProjects);
  const qint64 maxTraffic = MaxTrafficBytes(FProjects);
  for (TControl* card : LytCards->ChildControls()) {
    const TAppProject* p = FindProject(card->TagString());
    if (!p)
      continue;
    SetLineText(FindTagged(card, kTagUnits), UnitsCountText(*p));
    SetLineText(FindTagged(card, kTagMembers), MembersCountText(*p));
    for (auto [tag, text] : {std::pair{kTagCreated, CreatedText(*p)}, std::pair{kTagUpdated, UpdatedText(*p)}}) {
      if (TControl* chip = FindTagged(card, tag)) {
        chip->SetVisible(!text.isEmpty());
        if (TLabel* l = FirstLabel(chip)) {
          l->SetText(text);
          l->SetVisible(true);
          l->TextSettings()->SetFontColor(kMutedText);
          l->TextSettings()->SetHorzAlign(TTextAlign::Leading);
        }
        // The new text may be longer or shorter than the old one, and the chip does not follow it
        // by itself.
        FitChipWidth(chip);
      }
    }
    // The cast gives null both for a missing part and for one that isn't a label, so such a tag is
    // passed over quietly.
    auto setText = [&](qint64 tag, const QString& text) {
      if (auto* l = dynamic_cast<TLabel*>(FindTagged(card, tag)))
        l->SetText(text);
    };
    const QString disk = FormatByteSize(p->DiskBytes), traffic = FormatByteSize(p->TrafficBytes);
    setText(kTagDiskCaption, Tr(QStringLiteral("Disk|Disk")));
    setText(kTagDiskValue, disk.isEmpty() ? kNoValue : disk);
    SetUsageBar(FindTagged(card, kTagDiskBar), UsageRatio(p->DiskBytes, maxDisk));
    setText(kTagTrafficCaption, Tr(QStringLiteral("Traffic|Trafik")));
    setText(kTagTrafficValue, traffic.isEmpty() ? kNoValue : traffic);
    SetUsageBar(FindTagged(card, kTagTrafficBar), UsageRatio(p->TrafficBytes, maxTraffic));
  }
}
