/*
 * Keeps each list entry as a plain record and gives it real controls only while it lies near the
 * visible part of the scroll box, is pinned or is marked to be kept. Adding pushes a record onto
 * one of two lists, ready-made or template, after which LayoutAdded or LayoutCards computes its
 * place and UpdateWindow builds or frees controls to match. Scrolling and resizing lead back to
 * UpdateWindow, and filtering changes Shown and lays out again. Records are addressed by index,
 * which holds because they are appended and otherwise cleared all together. FBulk defers layout
 * during loads and clearing, while FLayingOut and FUpdatingWindow stop those passes from
 * re-entering themselves.
 */
#include "components/pro/pro_listview.h"

#include "components/pro/pro_basic.h"
#include "components/pro/pro_content.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/graphics/cursor.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/stdctrls.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

// Moves each channel towards white by a/255 of the distance left, in integer arithmetic. A channel
// of 59 with a = 224 gives 59 + 196 * 224 / 255 = 59 + 172 = 231. The alpha of the input is
// dropped, so the result is opaque.
TAlphaColor LightenColor(TAlphaColor c, int a) {
  a = std::clamp(a, 0, 255);
  auto ch = [a](quint32 v) { return v + (255 - v) * quint32(a) / 255; };
  const quint32 r = ch((c >> 16) & 0xFF), g = ch((c >> 8) & 0xFF), b = ch(c & 0xFF);
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Takes the first character and the one after the first blank, so later words add nothing: "ada
// king byron" gives "AK", "ada" gives "A", and blank text gives an empty string.
QString QvInitials(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return QString();
  QString out = t.left(1).toUpper();
  const qsizetype blank = t.indexOf(QLatin1Char(' '));
  if (blank >= 0 && blank < t.size() - 1) out += t.mid(blank + 1, 1).toUpper();
  return out;
}

// ---- TQvProItems ----

QString TQvProItems::Field(int n) const {
  // This numbering is shared by SetField, the panel's bindings, the dataset load and
  // qvSelectedItemData, so a change here must be made in all of them. A number outside it reads as
  // empty, which is how an unbound template part (-1) gets its blank value.
  switch (n) {
    case 0: return QvCaption;
    case 1: return QvText;
    case 2: return QvText1;
    case 3: return QvText2;
    case 4: return QvText3;
    case 5: return QvText4;
    case 6: return QvText5;
    case 7: return QvText6;
    case 8: return QvImageSource1;
    case 9: return QvImageSource2;
    case 10: return RecordGUID;
    default: return QString();
  }
}

// The inverse of Field: the same number must reach the same member in both, and an unknown number
// is ignored.
void TQvProItems::SetField(int n, const QString& v) {
  switch (n) {
    case 0: QvCaption = v; break;
    case 1: QvText = v; break;
    case 2: QvText1 = v; break;
    case 3: QvText2 = v; break;
    case 4: QvText3 = v; break;
    case 5: QvText4 = v; break;
    case 6: QvText5 = v; break;
    case 7: QvText6 = v; break;
    case 8: QvImageSource1 = v; break;
    case 9: QvImageSource2 = v; break;
    case 10: RecordGUID = v; break;
    default: break;
  }
}

// Copies the data members alone, leaving owner and component name as they were. A member added to
// the record has to be added here too, or qvAddItem would lose it in its private copy.
void TQvProItems::CopyFrom(const TQvProItems& o) {
  RecordGUID = o.RecordGUID;
  QvCaption = o.QvCaption;
  QvText = o.QvText;
  QvText1 = o.QvText1;
  QvText2 = o.QvText2;
  QvText3 = o.QvText3;
  QvText4 = o.QvText4;
  QvText5 = o.QvText5;
  QvText6 = o.QvText6;
  QvImageSource1 = o.QvImageSource1;
  QvImageSource2 = o.QvImageSource2;
}

// ---- TQvProListCard ----

namespace {

// Owner and parent are separate because the avatar and badge texts are owned by the card but sit
// inside a shape on it. Hit testing is off so that the mouse reaches the card, which carries the
// handlers.
TText* CardText(TComponent* owner, TFmxObject* parent, const QString& text, TAlphaColor color, float size, bool bold) {
  auto* t = new TText(owner);
  t->SetParent(parent);
  t->SetHitTest(false);
  t->SetText(text);
  TTextSettings* ts = t->TextSettings();
  ts->Font()->SetFamily(QStringLiteral("Segoe UI"));
  ts->Font()->SetSize(size);
  ts->SetFontColor(color);
  TFontStyles style;
  if (bold) style.Include(fsBold);
  ts->Font()->SetStyle(style);
  ts->SetVertAlign(TTextAlign::Center);
  return t;
}

}  // namespace

// Places the inner parts from the card's present width and height, so the card's own bounds have
// to be set before this is called. It runs again whenever the card is moved, resized or switched
// between the two views.
void TQvProListCard::ApplyGeometry(bool icon) {
  const float w = Width(), h = Height();
  if (icon) {
    Accent->SetVisible(false);
    Avatar->SetBounds((w - 48) / 2, 16, 48, 48);
    TitleText->SetBounds(12, 72, std::max(0.0f, w - 24), 24);
    TitleText->TextSettings()->SetHorzAlign(TTextAlign::Center);
    DetailText->SetBounds(12, 96, std::max(0.0f, w - 24), 21);
    DetailText->TextSettings()->SetHorzAlign(TTextAlign::Center);
    Badge->SetBounds(w - 64 - 10, 10, 64, 22);
  } else {
    Accent->SetVisible(true);
    Accent->SetBounds(12, 12, 3, std::max(0.0f, h - 24));
    Avatar->SetBounds(24, (h - 42) / 2, 42, 42);
    // The 174 taken from the width is 82 on the left plus 92 on the right, which clears the badge.
    // With w = 300 the title runs from 82 to 208 and the badge from 210 to 284. A card narrower
    // than 174 gets a zero width, not a negative one.
    TitleText->SetBounds(82, 13, std::max(0.0f, w - 174), 23);
    TitleText->TextSettings()->SetHorzAlign(TTextAlign::Leading);
    DetailText->SetBounds(82, 37, std::max(0.0f, w - 174), 20);
    DetailText->TextSettings()->SetHorzAlign(TTextAlign::Leading);
    Badge->SetBounds(w - 74 - 16, (h - 24) / 2, 74, 24);
  }
  // The initials fill the avatar, so they follow the size it was given just above.
  AvatarText->SetBounds(0, 0, Avatar->Width(), Avatar->Height());
  // A record without badge text shows no empty pill.
  Badge->SetVisible(!BadgeText->Text().isEmpty());
  TitleText->TextSettings()->SetFontColor(0xFF1E293B);
  DetailText->TextSettings()->SetFontColor(0xFF64748B);
}

// ---- TQvProListViewDesignerPanel ----

TQvProListViewDesignerPanel::TQvProListViewDesignerPanel(TComponent* AOwner) : TQvProVisualControl(AOwner) {}

// The object is reparented to the panel whatever its kind, but only a control is bound, since a
// template part needs bounds and alignment.
void TQvProListViewDesignerPanel::AddPanelObject(TFmxObject* AComponent, qint32 AItemBindParam) {
  if (!AComponent) return;
  auto* control = dynamic_cast<TControl*>(AComponent);
  if (control) control->SetHitTest(false);
  AComponent->SetParent(this);
  // The reference is weak, so a bound control may be freed while its binding stays. TemplateShape
  // then finds null and skips it.
  if (control) FBindings.append({TWeakRef<TControl>(control), AItemBindParam});
}

// ---- TQvProListView ----

namespace {

// The cast limits the hover look to ready-made cards. Template cards are plain rectangles wired to
// the same handler, and they keep the panel's colours.
void CardEnter(void*, TObject* sender) {
  if (auto* k = dynamic_cast<TQvProListCard*>(sender)) {
    k->Fill()->SetColor(0xFFFAFBFF);
    k->Stroke()->SetColor(LightenColor(k->AccentColor, 112));
  }
}

// Puts back the fill and border colours that BuildReadyCard sets, so the two places have to agree.
void CardLeave(void*, TObject* sender) {
  if (auto* k = dynamic_cast<TQvProListCard*>(sender)) {
    k->Fill()->SetColor(0xFFFFFFFF);
    k->Stroke()->SetColor(kQvProCardBorder);
  }
}

// A card that no layout has placed yet sits at the host's top-left corner.
constexpr float kUnplacedExtent = 1;

}  // namespace

// What a template card is drawn from, taken from the panel when its record is added: later
// changes to the panel (or its going) leave the cards drawn before as they were.
struct TQvProListView::TTemplateShape {
  // One bound label or image of the panel. Its position in Parts is also the position of its value
  // in a record's Values, so the two must be filled in the same order.
  struct TPart {
    bool Image = false;
    float X = 0, Y = 0, W = 0, H = 0;
    TAlignLayout Align = TAlignLayout::None;
    TBounds Margins, Padding;
    std::unique_ptr<TQvProSettings> Settings;
    int Binding = -1;  // the record field it shows; -1 none
  };
  float W = 0, H = 0;
  TBrush Fill;
  TStrokeBrush Stroke;
  float XRadius = 0, YRadius = 0;
  TCorners Corners;
  std::deque<TPart> Parts;  // built in place: the parts hold persistents
  // Lets Materialise pass over the parts of a template that has no pictures.
  bool HasImages = false;
};

// The scroll box, the host and the empty-state text are built before ApplySettings runs, because
// laying out needs the scroll box and the host.
TQvProListView::TQvProListView(TComponent* AOwner) : TQvProVisualControl(AOwner, new TQvProListViewSettings) {
  FScrollBox = new TScrollBox(this);
  FScrollBox->SetParent(this);
  FScrollBox->SetAlign(TAlignLayout::Client);
  FScrollBox->SetShowScrollBars(false);
  static_cast<TMethod&>(FScrollBox->OnMouseWheel) =
      TEventOf<TObject*, TShiftState, qint32, bool&>::Make(this, &TQvProListView::ScrollWheel);
  FScrollBox->OnViewportPositionChange = TNotifyEvent::Make(this, &TQvProListView::ViewportMoved);
  FScrollBox->OnResize = TNotifyEvent::Make(this, &TQvProListView::BoxResized);
  // All cards are children of this one layout inside the scroll content. Its size is set to the
  // full extent of the list, including cards that have no controls, so the scroll range does not
  // depend on which cards exist.
  FItemsHost = new TLayout(this);
  FItemsHost->SetParent(FScrollBox->Content());
  // The host itself takes no mouse input, while the cards on it still do.
  FItemsHost->SetHitTest(false);
  FEmptyState = new TText(this);
  FEmptyState->SetParent(this);
  FEmptyState->SetAlign(TAlignLayout::Center);
  FEmptyState->SetBounds(0, 0, 260, 56);
  FEmptyState->SetHitTest(false);
  TTextSettings* ts = FEmptyState->TextSettings();
  ts->Font()->SetFamily(QStringLiteral("Segoe UI"));
  ts->Font()->SetSize(15);
  ts->SetFontColor(0xFF64748B);
  FPartsReady = true;
  ApplySettings();
}

// The cards have no owner (the list view frees them): an owner tells every component it owns of
// each insertion and removal, which would make filling and clearing a long list quadratic.
TQvProListView::~TQvProListView() {
  // The count is never lowered again, so anything that reaches LayoutCards or UpdateWindow during
  // teardown returns without building cards. The scroll box handlers are detached for the same
  // reason, before the cards go.
  ++FBulk;
  if (FScrollBox) {
    FScrollBox->OnViewportPositionChange = TNotifyEvent();
    FScrollBox->OnResize = TNotifyEvent();
  }
  FreeCards();
  FreeItems();
}

// Records hold bare pointers to these items, so the callers run FreeCards first and no record is
// left pointing at a freed item.
void TQvProListView::FreeItems() {
  while (!FLegacyItems.isEmpty()) TObject::Free(FLegacyItems.takeLast());
}

// Inside the host's update bracket the host measures its cards once, not after each card goes.
void TQvProListView::FreeCards() {
  // With no records there are no cards either, so the host is not put through an update for
  // nothing.
  if (FReady.empty() && FTemplate.empty()) return;
  if (FItemsHost) FItemsHost->BeginUpdate();
  for (bool tpl : {false, true}) {
    std::vector<TCardRecord>& list = Records(tpl);
    // Goes from the last card to the first, and the record's pointer is emptied before the control
    // is freed, so no record names a control that is being destroyed.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if (it->Control) TObject::Free(std::exchange(it->Control, nullptr));
    list.clear();
  }
  // The pin flags are left as they are: after Cards() has been called once, later adds go on
  // filling the emptied list.
  FCards.clear();
  FTemplateCards.clear();
  FControlIndex.clear();
  if (FItemsHost) FItemsHost->EndUpdate();
}

void TQvProListView::ApplyContentSettings() { LayoutCards(); }

void TQvProListView::Resize() {
  TQvProVisualControl::Resize();
  LayoutCards();
}

// Anything but "horizontal", in whatever letter case, becomes "vertical", so the stored value is
// one of two exact strings that the other methods can compare directly.
void TQvProListView::SetListType(const QString& v) {
  FListType = v.compare(QLatin1String("horizontal"), Qt::CaseInsensitive) == 0 ? QStringLiteral("horizontal")
                                                                                : QStringLiteral("vertical");
  // The old offset belongs to the other axis, so scrolling starts again at the origin.
  if (FScrollBox) FScrollBox->SetViewportPosition(TPointF(0, 0));
  LayoutCards();
}

// The panel serves as a pattern and is hidden. It is held weakly, and passing null makes later
// adds produce ready-made cards. Cards already added do not change.
void TQvProListView::SetDesignerPanel(TQvProListViewDesignerPanel* panel) {
  FDesignerPanel = TWeakRef<TQvProListViewDesignerPanel>(panel);
  if (panel) panel->SetVisible(false);
}

// Used for both kinds of card, so both report clicks through CardClick, which tells them apart by
// its index lookup.
void TQvProListView::WireCard(TRectangle* card) {
  card->SetCursor(crHandPoint);
  card->OnMouseEnter = TNotifyEvent::Make(this, &CardEnter);
  card->OnMouseLeave = TNotifyEvent::Make(this, &CardLeave);
  card->OnClick = TNotifyEvent::Make(this, &TQvProListView::CardClick);
}

// Const in form only: the first call builds the controls of every ready-made record, which gives
// up the saving on a long list. MaterialisedCount shows the state without causing this.
const QList<TQvProListCard*>& TQvProListView::Cards() const {
  const_cast<TQvProListView*>(this)->PinAll(false);
  return FCards;
}

const QList<TRectangle*>& TQvProListView::TemplateCards() const {
  const_cast<TQvProListView*>(this)->PinAll(true);
  return FTemplateCards;
}

// Counts cards of both kinds that have controls now, including kept and pinned ones outside the
// window.
int TQvProListView::MaterialisedCount() const {
  int n = 0;
  for (const auto* list : {&FReady, &FTemplate})
    for (const TCardRecord& r : *list) n += r.Control != nullptr;
  return n;
}

// From now on every card of the kind has its controls, listed in adding order.
void TQvProListView::PinAll(bool tpl) {
  // Each kind is pinned once. Until then nothing is appended to its list, so the loop below fills
  // it from empty and later adds extend it one by one.
  bool& pinned = tpl ? FPinTemplate : FPinReady;
  if (pinned) return;
  std::vector<TCardRecord>& list = Records(tpl);
  if (FItemsHost && !list.empty()) FItemsHost->BeginUpdate();
  for (int i = 0; i < int(list.size()); ++i) {
    // Cards already on screen are reused, so pointers handed out earlier stay valid.
    TRectangle* c = list[i].Control ? list[i].Control : Materialise(tpl, i);
    if (tpl) FTemplateCards.append(c);
    else FCards.append(static_cast<TQvProListCard*>(c));
  }
  if (FItemsHost && !list.empty()) FItemsHost->EndUpdate();
  pinned = true;
}

// Draws purely from the record, so a card that was freed on scrolling away comes back the same.
// Anything set later on the control alone is lost with it unless the record is kept or pinned.
TQvProListCard* TQvProListView::BuildReadyCard(const TCardRecord& r) const {
  // The card is built before it joins the items host: every change inside a placed card makes
  // the host measure all its cards again.
  auto* card = new TQvProListCard(nullptr);
  card->Fill()->SetKind(TBrushKind::Solid);
  card->Fill()->SetColor(0xFFFFFFFF);
  card->Stroke()->SetKind(TBrushKind::Solid);
  card->Stroke()->SetColor(kQvProCardBorder);
  card->Stroke()->SetThickness(1);
  card->SetXRadius(12);
  card->SetYRadius(12);
  const_cast<TQvProListView*>(this)->WireCard(card);
  card->SearchText = SearchText(r);
  card->AccentColor = r.Accent;
  card->Item = r.Item;
  const TAlphaColor accent = r.Accent;
  card->Accent = new TRectangle(card);
  card->Accent->SetParent(card);
  card->Accent->Fill()->SetColor(accent);
  card->Accent->Stroke()->SetKind(TBrushKind::None);
  card->Accent->SetXRadius(2);
  card->Accent->SetYRadius(2);
  card->Accent->SetHitTest(false);
  card->Avatar = new TCircle(card);
  card->Avatar->SetParent(card);
  card->Avatar->Fill()->SetKind(TBrushKind::Solid);
  // 224 leaves about an eighth of the accent's distance from white, and the badge's 232 a little
  // less, so accent-coloured text stays readable on both.
  card->Avatar->Fill()->SetColor(LightenColor(accent, 224));
  card->Avatar->Stroke()->SetKind(TBrushKind::None);
  card->Avatar->SetHitTest(false);
  card->AvatarText = CardText(card, card->Avatar, QvInitials(r.Caption), accent, 13, true);
  card->TitleText = CardText(card, card, r.Caption, 0xFF1E293B, 14, true);
  card->TitleText->SetTrimming(TTextTrimming::Character);
  card->DetailText = CardText(card, card, r.Detail, 0xFF64748B, 12, false);
  card->DetailText->SetTrimming(TTextTrimming::Character);
  card->Badge = new TRectangle(card);
  card->Badge->SetParent(card);
  card->Badge->Fill()->SetKind(TBrushKind::Solid);
  card->Badge->Fill()->SetColor(LightenColor(accent, 232));
  card->Badge->Stroke()->SetKind(TBrushKind::None);
  card->Badge->SetXRadius(10);
  card->Badge->SetYRadius(10);
  card->Badge->SetHitTest(false);
  card->BadgeText = CardText(card, card->Badge, r.Badge, accent, 10, true);
  // The text fills the badge by alignment, which is why ApplyGeometry places the badge but not its
  // text.
  card->BadgeText->SetAlign(TAlignLayout::Client);
  // A record not yet laid out has no bounds to use. Its card stays without inner geometry until
  // PlaceRecord supplies both.
  if (r.Placed) {
    card->SetBounds(float(r.Bounds.x()), float(r.Bounds.y()), float(r.Bounds.width()), float(r.Bounds.height()));
    card->ApplyGeometry(r.Icon);
  }
  return card;
}

// A card drawn from the template: the panel's look and size, and a new label or image for each
// bound label or image of the panel, showing the record's value of its binding. The parts are
// owned by the card, so they go with it; the card, like a ready-made one, is freed by the list
// view.
TRectangle* TQvProListView::BuildTemplateCard(const TCardRecord& r) const {
  // The shape is shared by reference among records and is not changed once built, so cards made at
  // different times from one record look alike.
  const TTemplateShape& shape = *r.Shape;
  auto* card = new TRectangle(nullptr);
  card->SetAlign(TAlignLayout::None);
  // The card first has the panel's size, which the copied part bounds were measured in. The
  // record's own bounds are applied after the parts are in place.
  card->SetBounds(0, 0, shape.W, shape.H);
  card->Fill()->Assign(&shape.Fill);
  card->Stroke()->Assign(&shape.Stroke);
  card->SetXRadius(shape.XRadius);
  card->SetYRadius(shape.YRadius);
  card->SetCorners(shape.Corners);
  const_cast<TQvProListView*>(this)->WireCard(card);
  for (size_t i = 0; i < shape.Parts.size(); ++i) {
    const TTemplateShape::TPart& p = shape.Parts[i];
    TQvProVisualControl* part = p.Image ? static_cast<TQvProVisualControl*>(new TQvProImage(card)) : new TQvProLabel(card);
    part->SetParent(card);
    part->SetBounds(p.X, p.Y, p.W, p.H);
    part->SetAlign(p.Align);
    part->Margins()->Assign(&p.Margins);
    part->Padding()->Assign(&p.Padding);
    part->SetqvProSettings(p.Settings.get());
    part->SetHitTest(false);
    // Values were collected in the order of Parts, so the same index pairs a part with its text or
    // image source.
    const QString& value = r.Values[qsizetype(i)];
    if (auto* label = dynamic_cast<TQvProLabel*>(part)) {
      label->SetText(value);
    } else if (auto* image = dynamic_cast<TQvProImage*>(part)) {
      image->ResetSizeTracking();
      // An empty source loads nothing, so the image stays without a picture.
      if (!value.isEmpty()) image->qvSetImage(value);
    }
  }
  // The tag gets the same text that Filter matches against.
  card->SetTagString(SearchText(r));
  if (r.Placed) card->SetBounds(float(r.Bounds.x()), float(r.Bounds.y()), float(r.Bounds.width()), float(r.Bounds.height()));
  return card;
}

// Gives a record its controls, or returns those it has, so callers need not check first. The
// result is null only when there is no items host.
TRectangle* TQvProListView::Materialise(bool tpl, int index) {
  TCardRecord& r = Records(tpl)[index];
  if (r.Control || !FItemsHost) return r.Control;
  TRectangle* card = tpl ? BuildTemplateCard(r) : BuildReadyCard(r);
  // The card may be built for a filtered-out record, as when the whole kind is pinned, and must
  // not appear.
  if (!r.Shown) card->SetVisible(false);
  // A template card showing pictures keeps them: its controls are not made (and its pictures
  // fetched) again each time it comes back into view.
  if (tpl && r.Shape->HasImages)
    for (size_t i = 0; i < r.Shape->Parts.size(); ++i)
      if (r.Shape->Parts[i].Image && !r.Values[qsizetype(i)].isEmpty()) r.Keep = true;
  r.Control = card;
  // Both kinds share one map: ready-made cards are stored as their index and template cards as its
  // complement, which is below zero even for index 0. Template index 0 becomes -1 and 3 becomes
  // -4, and CardClick reverses this.
  FControlIndex.insert(card, tpl ? ~index : index);
  card->SetParent(FItemsHost);
  return card;
}

// Frees the controls and leaves the record, from which Materialise can build them again. Kept
// cards and pinned kinds are refused because pointers to them may be held elsewhere.
void TQvProListView::Release(bool tpl, int index) {
  TCardRecord& r = Records(tpl)[index];
  if (!r.Control || r.Keep || (tpl ? FPinTemplate : FPinReady)) return;
  // The map entry goes before the control, so a later card allocated at the same address cannot be
  // mistaken for this one.
  FControlIndex.remove(r.Control);
  TObject::Free(std::exchange(r.Control, nullptr));
}

// The visible area in the host's own coordinates, the ones record bounds use, hence the host's
// position is subtracted. A 400 by 600 box scrolled down to 1000 with the host at (8, 8) gives x
// from -408 to 792 and y from 392 to 2192.
QRectF TQvProListView::Window() const {
  const TPointF view = FScrollBox->ViewportPosition();
  // At least one unit each way, so the window is not empty while the box has no size.
  const float w = std::max(1.0f, FScrollBox->Width()), h = std::max(1.0f, FScrollBox->Height());
  // One viewport on every side, so that a wheel step seldom makes cards.
  return QRectF(view.X - FItemsHost->Position()->X() - w, view.Y - FItemsHost->Position()->Y() - h, 3 * w, 3 * h);
}

bool TQvProListView::InWindow(const TCardRecord& r, const QRectF& window) const {
  if (!r.Shown) return false;
  // An empty rectangle intersects nothing, so a card of zero width or height is judged by its
  // top-left corner instead.
  if (r.Placed) return r.Bounds.intersects(window) || (r.Bounds.isEmpty() && window.contains(r.Bounds.topLeft()));
  return window.intersects(QRectF(0, 0, kUnplacedExtent, kUnplacedExtent));
}

// Compares every record with the window, so a pass costs time in proportion to the list, but
// controls are touched only where the answer has changed.
void TQvProListView::UpdateWindow() {
  if (!FScrollBox || !FItemsHost || FUpdatingWindow || FBulk > 0) return;
  // Adding and removing cards may raise the scroll box's events, whose handlers call this method
  // again. The flag makes such a call return at once.
  FUpdatingWindow = true;
  const QRectF window = Window();
  // The host's update bracket is opened at the first real change, so a small scroll that needs no
  // cards causes no measuring at all.
  bool bracket = false;
  for (bool tpl : {false, true}) {
    std::vector<TCardRecord>& list = Records(tpl);
    for (int i = 0; i < int(list.size()); ++i) {
      TCardRecord& r = list[i];
      const bool want = InWindow(r, window);
      if (want == (r.Control != nullptr)) continue;
      // Decided here as well as in Release, so that a card that must stay does not open the
      // bracket.
      if (!want && (r.Keep || (tpl ? FPinTemplate : FPinReady))) continue;
      if (!bracket) {
        FItemsHost->BeginUpdate();
        bracket = true;
      }
      if (want) Materialise(tpl, i);
      else Release(tpl, i);
    }
  }
  if (bracket) FItemsHost->EndUpdate();
  FUpdatingWindow = false;
}

void TQvProListView::ViewportMoved(void* self, TObject*) {
  auto* lv = static_cast<TQvProListView*>(self);
  // During a layout the bounds are only partly renewed. The layout methods bring the window up to
  // date themselves when they have finished.
  if (!lv->FLayingOut) lv->UpdateWindow();
}

void TQvProListView::BoxResized(void* self, TObject*) {
  auto* lv = static_cast<TQvProListView*>(self);
  // Decides only which cards have controls. Their places are worked out again through Resize and
  // LayoutCards.
  if (!lv->FLayingOut) lv->UpdateWindow();
}

// A ready-made card: its caption, detail and badge between blanks; a template card: the text of
// each of its labels after a blank.
QString TQvProListView::SearchText(const TCardRecord& r) {
  // A record without a shape is a ready-made one. For template cards the image sources are left
  // out, so a filter cannot match on the name of a picture.
  if (!r.Shape) return (r.Caption + QLatin1Char(' ') + r.Detail + QLatin1Char(' ') + r.Badge).toLower();
  QString search;
  for (size_t i = 0; i < r.Shape->Parts.size(); ++i)
    if (!r.Shape->Parts[i].Image) search += QLatin1Char(' ') + r.Values[qsizetype(i)];
  return search.toLower();
}

// Hands back an index, not a reference, because a later push_back may move the records in memory.
int TQvProListView::AddReadyRecord(const QString& caption, const QString& detail, const QString& badge,
                                   TAlphaColor accent, TQvProItems* item) {
  TCardRecord r;
  r.Item = item;
  r.Caption = caption;
  r.Detail = detail;
  r.Badge = badge;
  r.Accent = accent;
  FReady.push_back(std::move(r));
  const int index = int(FReady.size()) - 1;
  // A pinned kind must have its control at once, and before the layout, so that PlaceRecord
  // positions it and Cards() stays complete.
  if (FPinReady) FCards.append(static_cast<TQvProListCard*>(Materialise(false, index)));
  LayoutAdded(false, index);
  return index;
}

TQvProListCard* TQvProListView::AddItem(const QString& caption, const QString& detail, const QString& badge,
                                        TAlphaColor accent) {
  if (!FItemsHost) return nullptr;
  const int index = AddReadyRecord(caption, detail, badge, accent, nullptr);
  // The caller holds the card: it keeps its controls.
  FReady[index].Keep = true;
  // The layout may have built the card already, in which case this returns the same one.
  // Off-screen cards are built here, so this form costs controls for every item, unlike
  // AddLightItem.
  return static_cast<TQvProListCard*>(Materialise(false, index));
}

// For callers that need no card pointer: the record gets controls only when it comes near the view
// or its kind is pinned.
void TQvProListView::AddLightItem(const QString& caption, const QString& detail, const QString& badge,
                                  TAlphaColor accent) {
  if (FItemsHost) AddReadyRecord(caption, detail, badge, accent, nullptr);
}

// The panel as it is now; inside a load, as it was at the load's first record.
std::shared_ptr<const TQvProListView::TTemplateShape> TQvProListView::TemplateShape() {
  // All records of one load share a single shape. Outside a load each added record takes a fresh
  // copy of the panel.
  if (FBulk > 0 && FBulkShape) return FBulkShape;
  TQvProListViewDesignerPanel* panel = FDesignerPanel.Get();
  if (!panel) return nullptr;
  auto shape = std::make_shared<TTemplateShape>();
  shape->W = panel->Width();
  shape->H = panel->Height();
  shape->Fill.Assign(panel->Fill());
  shape->Stroke.Assign(panel->Stroke());
  shape->XRadius = panel->XRadius();
  shape->YRadius = panel->YRadius();
  shape->Corners = panel->Corners();
  for (const TQvProListViewDesignerPanel::TBinding& b : panel->Bindings()) {
    // The control may have been freed, which gives null here. Both casts then fail and the binding
    // is skipped, as is a control that is neither label nor image.
    TControl* tpl = b.Control.Get();
    const bool image = dynamic_cast<TQvProImage*>(tpl) != nullptr;
    if (!image && !dynamic_cast<TQvProLabel*>(tpl)) continue;
    TTemplateShape::TPart& p = shape->Parts.emplace_back();
    p.Image = image;
    p.W = tpl->Width();
    // A narrow image docked to the left or right is widened to the panel's height: one 40 wide on
    // a panel 80 high becomes 80 wide, while one 60 wide keeps its 60.
    if (image && (tpl->Align() == TAlignLayout::Left || tpl->Align() == TAlignLayout::Right) && p.W <= 50)
      p.W = panel->Height();
    p.X = tpl->Position()->X();
    p.Y = tpl->Position()->Y();
    p.H = tpl->Height();
    p.Align = tpl->Align();
    p.Margins.Assign(tpl->Margins());
    p.Padding.Assign(tpl->Padding());
    const TQvProSettings* settings = static_cast<TQvProVisualControl*>(tpl)->ProSettings();
    // The settings are copied into an object the shape owns, so it does not depend on the bound
    // control staying alive.
    p.Settings.reset(settings->CreateNew());
    p.Settings->Assign(settings);
    // Number 10, the record's GUID, is readable through Field but not allowed on a card. It
    // becomes -1 here and the part shows an empty value.
    p.Binding = b.ItemBindParam >= 0 && b.ItemBindParam <= 9 ? b.ItemBindParam : -1;
    shape->HasImages = shape->HasImages || image;
  }
  if (FBulk > 0) FBulkShape = shape;
  return shape;
}

// Works on a copy, so the caller keeps its source and may reuse it, as the dataset load does with
// one row object.
void TQvProListView::qvAddItem(TQvProItems* source) {
  if (!source) return;
  // The records, like the cards, have no owner and are freed by the list view: an owner tells
  // all its components of each one added, which made a load quadratic.
  auto* item = new TQvProItems(nullptr);
  item->CopyFrom(*source);
  // This list owns the copy, and the card record below only points to it.
  FLegacyItems.append(item);
  TQvProListViewDesignerPanel* panel = FDesignerPanel.Get();
  // A panel with at least one binding selects the template form. Without a panel, or with an empty
  // one, the card is ready-made.
  if (panel && !panel->Bindings().isEmpty()) {
    if (!FItemsHost) return;
    TCardRecord r;
    r.Item = item;
    r.Shape = TemplateShape();
    r.Values.reserve(qsizetype(r.Shape->Parts.size()));
    // One value for each part, in the same order, including blanks for unbound parts, because
    // BuildTemplateCard indexes both lists together.
    for (const TTemplateShape::TPart& p : r.Shape->Parts) r.Values.append(item->Field(p.Binding));
    FTemplate.push_back(std::move(r));
    const int index = int(FTemplate.size()) - 1;
    if (FPinTemplate) FTemplateCards.append(Materialise(true, index));
    LayoutAdded(true, index);
    return;
  }
  if (!FItemsHost) return;
  // A ready-made card shows just three of the fields: caption, text as the detail, and text 1 as
  // the badge. The accent is the border colour in force now and does not follow later changes to
  // the settings.
  AddReadyRecord(item->QvCaption, item->QvText, item->QvText1, ListSettings()->BorderColor(), item);
}

// Replaces the whole list. A null or inactive source still clears it, and a read to the end leaves
// the dataset at its end.
void TQvProListView::qvLoadProListViewDataFromDataset(TDataSet* source) {
  ++FBulk;
  if (FItemsHost) FItemsHost->BeginUpdate();
  // Runs on success and on failure alike. The count must drop before LayoutCards, which would
  // otherwise only mark the layout invalid, and the shared shape is released so the next load
  // reads the panel afresh.
  auto finish = [this] {
    if (FItemsHost) FItemsHost->EndUpdate();
    --FBulk;
    FBulkShape.reset();
    LayoutCards();
  };
  try {
    // Nested inside this load's count, so the layout ClearList asks for is put off as well.
    ClearList();
    if (source && source->Active()) {
      TField* guid = source->FindField(QStringLiteral("RECORD_GUID"));
      // The first eight columns fill numbers 0 to 7 by position, caption through text 6; a dataset
      // of five columns fills 0 to 4. The image fields are filled only by name.
      const int positional = std::min(8, source->FieldCount());
      // The bound controls named like a field take that field, whatever its position.
      QList<QPair<TField*, int>> named;
      if (TQvProListViewDesignerPanel* panel = FDesignerPanel.Get())
        for (const TQvProListViewDesignerPanel::TBinding& b : panel->Bindings())
          if (TControl* c = b.Control.Get(); c && !c->Name().isEmpty())
            if (TField* f = source->FindField(c->Name())) named.append({f, b.ItemBindParam});
      TQvProItems row;
      for (source->First(); !source->Eof(); source->Next()) {
        // Each row starts from blank fields, so nothing is carried over from the row before.
        row.CopyFrom(TQvProItems());
        if (guid) row.RecordGUID = guid->AsString();
        for (int i = 0; i < positional; ++i) row.SetField(i, source->Fields(i)->AsString());
        // Applied after the positional values, so it wins on the same number. A third column named
        // like a control bound to 5 is stored in 2 by position and in 5 by name.
        for (const auto& [field, number] : named) row.SetField(number, field->AsString());
        qvAddItem(&row);
      }
    }
  } catch (...) {
    // Rows read before the failure stay in the list and are laid out before the exception goes on
    // to the caller.
    finish();
    throw;
  }
  finish();
}

// The cards go before the items their records point to. Resetting FClicked also returns
// qvSelectedItem to its default of the first record.
void TQvProListView::ClearList() {
  ++FBulk;
  FreeCards();
  FreeItems();
  FSelectedItemIndex = -1;
  FSelectedTemplate = false;
  FClicked = false;
  --FBulk;
  LayoutCards();
}

// The text is not stored: a record added afterwards is not tested until the next call. Text that
// is blank after trimming shows everything.
void TQvProListView::Filter(const QString& text) {
  const QString q = text.trimmed().toLower();
  for (bool tpl : {false, true})
    for (TCardRecord& r : Records(tpl)) {
      r.Shown = q.isEmpty() || SearchText(r).contains(q, Qt::CaseInsensitive);
      // Existing cards are hidden or shown at once. The layout then closes the gaps, and its
      // window pass builds or frees controls as needed.
      if (r.Control) r.Control->SetVisible(r.Shown);
    }
  LayoutCards();
}

// Looks the sender up by address. The index is the adding order, not the place on screen, so it
// stays right while a filter is active.
void TQvProListView::CardClick(void* self, TObject* sender) {
  auto* lv = static_cast<TQvProListView*>(self);
  const auto found = lv->FControlIndex.constFind(sender);
  qint32 index = -1;
  bool tpl = false;
  if (found != lv->FControlIndex.constEnd()) {
    tpl = *found < 0;
    // Undoes the complement used for template cards: -4 becomes 3.
    index = tpl ? ~*found : *found;
  }
  // The selection is stored before the event is raised, so a handler can call qvSelectedItem and
  // get the clicked record. An unknown sender leaves -1, which answers null.
  lv->FSelectedItemIndex = index;
  lv->FSelectedTemplate = tpl;
  lv->FClicked = true;
  lv->OnItemClick.Invoke(lv);
}

// The list tracks one axis, as a finger would: any wheel, plain or sideways, moves a horizontal
// strip sideways and a vertical list up and down.
void TQvProListView::ScrollWheel(void* self, TObject*, TShiftState, qint32 delta, bool& handled) {
  auto* lv = static_cast<TQvProListView*>(self);
  TScrollBox* box = lv->FScrollBox;
  if (!box) return;
  // A delta of 120 gives -40, towards the start, and finer deltas scale with it: 60 gives -20.
  const float step = -delta / 120.0f * 40;
  const TPointF before = box->ViewportPosition();
  if (lv->FListType == QLatin1String("horizontal"))
    box->SetViewportPosition(TPointF(before.X + step, 0));
  else
    box->SetViewportPosition(TPointF(0, before.Y + step));
  // Compared with the position the box really took. At either end nothing moves and the wheel
  // event is left unhandled.
  handled = !(before == box->ViewportPosition());
}

// A clicked card answers its own record (nil for AddItem cards); with no click since the
// last clear the first record is the default choice.
TQvProItems* TQvProListView::qvSelectedItem() const {
  // The index applies to the list of the clicked kind. Its range is checked because -1 stands for
  // a click on no known card.
  if (FClicked) {
    const std::vector<TCardRecord>& list = FSelectedTemplate ? FTemplate : FReady;
    return FSelectedItemIndex >= 0 && FSelectedItemIndex < int(list.size()) ? list[FSelectedItemIndex].Item : nullptr;
  }
  return FLegacyItems.isEmpty() ? nullptr : FLegacyItems.first();
}

// The two image sources answer empty here although Field knows them. Number 10 does return the
// record's GUID.
QString TQvProListView::qvSelectedItemData(qint32 field) const {
  const TQvProItems* item = qvSelectedItem();
  if (!item || field == 8 || field == 9) return QString();
  return item->Field(field);
}

// ---- layout ----

TQvProListView::TMetrics TQvProListView::Metrics() const {
  // Gathers what the placing of cards depends on. LayoutAdded compares the result with the last
  // layout's, so a new influence on placing belongs in here, or an add would go on using outdated
  // places.
  const TQvProListViewSettings* s = ListSettings();
  TMetrics m;
  m.Space = s->ItemSpace();
  m.Icon = s->ViewType() != lvList;
  m.Horizontal = FListType == QLatin1String("horizontal");
  // A single template record switches the whole list to template layout, and ready-made records
  // are then not given places.
  m.Template = !FTemplate.empty();
  const TBounds* pad = FScrollBox->Padding();
  m.PadLeft = pad->Left();
  m.PadTop = pad->Top();
  m.PadRight = pad->Right();
  m.PadBottom = pad->Bottom();
  const float sp = m.Space;
  // The floor of 120 keeps card widths positive in a box that is still very small or has no size.
  m.AW = std::max(120.0f, FScrollBox->Width() - m.PadLeft - m.PadRight);
  m.AH = std::max(float(s->ItemHeight()), FScrollBox->Height() - m.PadTop - m.PadBottom);
  // Centres the block of columns. With AW = 600, three columns of 150 and a space of 10 the block
  // is 470 wide, so X0 is 65. A block wider than the area starts at 0.
  auto centre = [&m, sp] { m.X0 = std::max(0.0f, (m.AW - (m.Cols * m.CW + sp * (m.Cols - 1))) / 2); };
  if (!m.Template) {
    if (m.Horizontal) {
      m.CW = std::max(140.0f, float(s->ItemWidth()));
      m.CH = std::max(m.Icon ? 132.0f : 72.0f, float(s->ItemHeight()));
    } else if (!m.Icon) {
      m.CW = m.AW;
      m.CH = std::max(72.0f, float(s->ItemHeight()));
    } else {
      m.Cols = std::max(1, int(s->ColCount()));
      // The wanted width is capped at an equal share of the row. In 600 with three columns and a
      // space of 10 that share is 580 / 3, about 193, so an item width of 150 stays 150 and one of
      // 250 is cut to 193.
      m.CW = std::min(std::max(0.0f, float(s->ItemWidth())), (m.AW - sp * (m.Cols - 1)) / m.Cols);
      m.CH = std::max(132.0f, float(s->ItemHeight()));
      centre();
    }
    return m;
  }
  m.CH = std::max(1.0f, float(s->ItemHeight()));
  if (!m.Horizontal) {
    m.Cols = m.Icon ? std::max(1, int(s->ColCount())) : 1;
    // Template cards in a vertical list fill their share of the row and ignore the item width.
    m.CW = std::max(1.0f, (m.AW - sp * (m.Cols - 1)) / m.Cols);
    centre();
  } else {
    const TQvProListViewDesignerPanel* panel = FDesignerPanel.Get();
    // The panel may be gone by now, in which case the item width alone decides.
    m.CW = std::max(panel ? panel->Width() : 0.0f, float(s->ItemWidth()));
    // Counts the cards that fit one above another; the added space makes up for the last card
    // having none below it. AH = 300, CH = 90 and a space of 10 give 310 / 100, so 3, and never
    // less than 1.
    m.PerColumn = std::max(1, int(std::floor((m.AH + sp) / (m.CH + sp))));
  }
  return m;
}

// The index k is the place among shown records, not the record's index, so filtering leaves no
// holes.
QRectF TQvProListView::CardBounds(const TMetrics& m, int k) const {
  const float sp = m.Space;
  if (m.Horizontal && !m.Template) return QRectF(k * (m.CW + sp), 0, m.CW, m.CH);
  // Fills column by column. With three per column, place 7 is column 2, row 1: for cards 200 by 90
  // and a space of 10 that is (420, 100).
  if (m.Horizontal) return QRectF((k / m.PerColumn) * (m.CW + sp), (k % m.PerColumn) * (m.CH + sp), m.CW, m.CH);
  if (!m.Icon && !m.Template) return QRectF(0, k * (m.CH + sp), m.CW, m.CH);
  // Fills row by row. With three columns, place 7 is row 2, column 1: cards 150 by 132, a space of
  // 10 and X0 = 65 put it at (225, 284).
  return QRectF(m.X0 + (k % m.Cols) * (m.CW + sp), (k / m.Cols) * (m.CH + sp), m.CW, m.CH);
}

// The host is moved in by the left and top padding, so the far padding is added to its size to
// leave a margin after the last card.
QRectF TQvProListView::HostBounds(const TMetrics& m, int n) const {
  const float sp = m.Space;
  float w = m.AW, h = 0;
  if (m.Horizontal && !m.Template) {
    // With n = 0 the first term can be negative, and the available width takes over.
    w = std::max(m.AW, n * (m.CW + sp) - sp + m.PadRight);
    h = m.CH + m.PadBottom;
  } else if (m.Horizontal) {
    const int cols = std::max(1, (n + m.PerColumn - 1) / m.PerColumn);
    w = std::max(m.AW, cols * m.CW + (cols - 1) * sp + m.PadRight);
    h = m.PerColumn * m.CH + std::max(0, m.PerColumn - 1) * sp + m.PadBottom;
  } else {
    const int perRow = (!m.Icon && !m.Template) ? 1 : m.Cols;
    // Rounds up: 7 cards in rows of 3 need 3 rows. No cards give no rows, and the maximum below
    // removes the negative space that would result.
    const int rows = (n + perRow - 1) / perRow;
    h = std::max(0.0f, rows * (m.CH + sp) - sp) + m.PadBottom;
  }
  return QRectF(m.PadLeft, m.PadTop, w, h);
}

// The record takes its place; its controls, if it has them, move there. The bounds are kept as
// the control's float geometry holds them, so a card made later sits exactly where one placed
// now would.
void TQvProListView::PlaceRecord(const TMetrics& m, int k, TCardRecord& r) {
  // The bounds are stored even when there is no control, since they are what InWindow tests and
  // what a card built later is placed by.
  const QRectF b = CardBounds(m, k);
  r.Bounds = QRectF(float(b.x()), float(b.y()), float(b.width()), float(b.height()));
  r.Placed = true;
  if (!m.Template) r.Icon = m.Icon;
  if (!r.Control) return;
  r.Control->SetBounds(float(b.x()), float(b.y()), float(b.width()), float(b.height()));
  if (!m.Template)
    if (auto* c = dynamic_cast<TQvProListCard*>(r.Control)) c->ApplyGeometry(m.Icon);
}

void TQvProListView::FinishLayout(const TMetrics& m, int n) {
  // Read before the host changes size, since resizing the content may move the viewport.
  const TPointF view = FScrollBox->ViewportPosition();
  const QRectF host = HostBounds(m, n);
  FItemsHost->SetBounds(float(host.x()), float(host.y()), float(host.width()), float(host.height()));
  FScrollBox->RealignContent();
  // Restores the position along the scrolling axis and holds the other at 0. For template cards
  // the viewport is left wherever the scroll box puts it.
  if (!m.Template) FScrollBox->SetViewportPosition(m.Horizontal ? TPointF(view.X, 0) : TPointF(0, view.Y));
}

// Places every shown record of the current kind from the start. While FBulk is raised it only
// notes that the layout is out of date, and whoever lowers the count calls it again.
void TQvProListView::LayoutCards() {
  if (!FScrollBox || !FItemsHost || FLayingOut) return;
  if (FBulk > 0) {
    FLayoutValid = false;
    return;
  }
  FLayingOut = true;
  const float sp = ListSettings()->ItemSpace();
  // Has to come before Metrics, which reads this padding to find the room for cards.
  FScrollBox->Padding()->SetAll(sp, sp, sp, sp);
  const TMetrics m = Metrics();
  int n = 0;
  // Inside the bracket a moved card does not make the host measure all its cards again.
  FItemsHost->BeginUpdate();
  // Hidden records take no number and keep their old bounds, which do no harm because InWindow
  // checks Shown first.
  for (TCardRecord& r : Records(m.Template))
    if (r.Shown) PlaceRecord(m, n++, r);
  FItemsHost->EndUpdate();
  FinishLayout(m, n);
  // These three values are what LayoutAdded relies on to place one more card without repeating
  // this loop.
  FLastMetrics = m;
  FShownCount = n;
  FLayoutValid = true;
  FLayingOut = false;
  // Comes after FLayingOut is cleared and all bounds are new, so cards are built for their final
  // places.
  UpdateWindow();
  UpdateEmptyState();
}

// An add changes nothing before the new card: it takes the next place and the host grows.
// When anything else changed since the last layout (the scroll box's size, the settings, the
// first template card), everything is laid out.
void TQvProListView::LayoutAdded(bool tpl, int index) {
  // Spares a run of single adds from laying out the whole list each time, which would make the
  // cost grow with the square of the length.
  if (!FScrollBox || !FItemsHost || FLayingOut) return;
  if (FBulk > 0) {
    FLayoutValid = false;
    return;
  }
  const float sp = ListSettings()->ItemSpace();
  const TBounds* pad = FScrollBox->Padding();
  // LayoutCards sets the padding from the item space, so a difference on any side means that the
  // space or the padding has changed since.
  if (!FLayoutValid || pad->Left() != sp || pad->Top() != sp || pad->Right() != sp || pad->Bottom() != sp) {
    LayoutCards();
    return;
  }
  const TMetrics m = Metrics();
  if (!(m == FLastMetrics)) {
    LayoutCards();
    return;
  }
  TCardRecord& r = Records(tpl)[index];
  // A ready-made record added among template cards gets no place and counts as lying at the host's
  // corner. A hidden one waits for the layout that shows it.
  if (m.Template != tpl || !r.Shown) {
    if (!r.Control && InWindow(r, Window())) Materialise(tpl, index);
    UpdateEmptyState();
    return;
  }
  FLayingOut = true;
  const TPointF view = FScrollBox->ViewportPosition();
  // The number of shown records is also the next free place, so it is used first and raised
  // afterwards.
  PlaceRecord(m, FShownCount, r);
  ++FShownCount;
  FinishLayout(m, FShownCount);
  FLayingOut = false;
  // If growing the host moved the viewport, all records are checked again; otherwise only the new
  // card can need controls.
  if (!(view == FScrollBox->ViewportPosition())) UpdateWindow();
  else if (!r.Control && InWindow(r, Window())) Materialise(tpl, index);
  FEmptyState->SetVisible(false);
}

// Looks at both kinds, so the message stays away while either has a shown record. The no-match
// text appears only when records exist and the filter hides them all; an empty list shows a blank
// text.
void TQvProListView::UpdateEmptyState() {
  if (!FEmptyState) return;
  auto shown = [](const TCardRecord& r) { return r.Shown; };
  const bool anyShown = std::any_of(FReady.begin(), FReady.end(), shown) ||
                        std::any_of(FTemplate.begin(), FTemplate.end(), shown);
  if (anyShown) {
    FEmptyState->SetVisible(false);
    return;
  }
  FEmptyState->SetText(FReady.empty() && FTemplate.empty() ? QString() : QString::fromUtf8(kQvProNoMatchText));
  FEmptyState->SetVisible(true);
}

// ---- reflection ----

QV_CLASS(TQvProItems, TComponent)
  .Factory(ComponentFactory<TQvProItems>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQvProItems(AOwner); }).Params({"AOwner"})
  .Property("QvCaption", &TQvProItems::QvCaption, &TQvProItems::QvCaption).Published().Default("")
  .Property("QvText", &TQvProItems::QvText, &TQvProItems::QvText).Published().Default("")
  .Property("QvText1", &TQvProItems::QvText1, &TQvProItems::QvText1).Published().Default("")
  .Property("QvText2", &TQvProItems::QvText2, &TQvProItems::QvText2).Published().Default("")
  .Property("QvText3", &TQvProItems::QvText3, &TQvProItems::QvText3).Published().Default("")
  .Property("QvText4", &TQvProItems::QvText4, &TQvProItems::QvText4).Published().Default("")
  .Property("QvText5", &TQvProItems::QvText5, &TQvProItems::QvText5).Published().Default("")
  .Property("QvText6", &TQvProItems::QvText6, &TQvProItems::QvText6).Published().Default("")
  .Property("QvImageSource1", &TQvProItems::QvImageSource1, &TQvProItems::QvImageSource1).Published().Default("")
  .Property("QvImageSource2", &TQvProItems::QvImageSource2, &TQvProItems::QvImageSource2).Published().Default("")
  .Property("RECORD_GUID", &TQvProItems::RecordGUID, &TQvProItems::RecordGUID).Published().Default("")
QV_END_CLASS

QV_CLASS(TQvProListCard, TRectangle)
QV_END_CLASS

QV_CLASS(TQvProListViewDesignerPanel, TQvProVisualControl)
  .Factory(ComponentFactory<TQvProListViewDesignerPanel>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQvProListViewDesignerPanel(AOwner); }).Params({"AOwner"})
  .Method("AddPanelObject", &TQvProListViewDesignerPanel::AddPanelObject).Params({"AComponent", "AItemBindParam"})
QV_END_CLASS

QV_CLASS(TQvProListView, TQvProVisualControl)
  .Factory(ComponentFactory<TQvProListView>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQvProListView(AOwner); }).Params({"AOwner"})
  .Property("ListType", &TQvProListView::ListType, &TQvProListView::SetListType).Published().Default("vertical")
  .Property("ProSettings", &TQvProListView::ListSettings, &TQvProListView::SetListSettings).Published()
  .Property("qvProSettings", &TQvProListView::ListSettings, &TQvProListView::SetListSettings).Published().Stored(false)
  .Property("Properties", &TQvProListView::ListSettings, nullptr).Published().Stored(false)
  .Property("SelfOwnMaterial", &TQvProListView::ListSettings, nullptr).Published().Stored(false)
  .Property("OnItemClick", &TQvProListView::OnItemClick, &TQvProListView::OnItemClick).Published()
  .Method("AddItem", [](TQvProListView& l, const QString& c, const QString& d, const QString& b, TAlphaColor a) { l.AddLightItem(c, d, b, a); }).Params({"ACaption", "ADetail", "ABadge", "AAccentColor"})
  .Method("qvAddItem", &TQvProListView::qvAddItem).Params({"ASourceItem"})
  .Method("qvLoadProListViewDataFromDataset", &TQvProListView::qvLoadProListViewDataFromDataset).Params({"ASource"})
  .Method("ClearList", &TQvProListView::ClearList)
  .Method("Filter", &TQvProListView::Filter).Params({"AText"})
  .Method("SetListType", &TQvProListView::SetListType).Params({"Value"})
  .Method("SetDesignerPanel", &TQvProListView::SetDesignerPanel).Params({"ADesignerPanel"})
  .Method("qvSelectedItem", &TQvProListView::qvSelectedItem)
  .Method("qvSelectedItemData", &TQvProListView::qvSelectedItemData).Params({"AItemField"})
QV_END_CLASS
