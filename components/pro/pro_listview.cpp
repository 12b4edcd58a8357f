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

TAlphaColor LightenColor(TAlphaColor c, int a) {
  a = std::clamp(a, 0, 255);
  auto ch = [a](quint32 v) { return v + (255 - v) * quint32(a) / 255; };
  const quint32 r = ch((c >> 16) & 0xFF), g = ch((c >> 8) & 0xFF), b = ch(c & 0xFF);
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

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
    TitleText->SetBounds(82, 13, std::max(0.0f, w - 174), 23);
    TitleText->TextSettings()->SetHorzAlign(TTextAlign::Leading);
    DetailText->SetBounds(82, 37, std::max(0.0f, w - 174), 20);
    DetailText->TextSettings()->SetHorzAlign(TTextAlign::Leading);
    Badge->SetBounds(w - 74 - 16, (h - 24) / 2, 74, 24);
  }
  AvatarText->SetBounds(0, 0, Avatar->Width(), Avatar->Height());
  Badge->SetVisible(!BadgeText->Text().isEmpty());
  TitleText->TextSettings()->SetFontColor(0xFF1E293B);
  DetailText->TextSettings()->SetFontColor(0xFF64748B);
}

// ---- TQvProListViewDesignerPanel ----

TQvProListViewDesignerPanel::TQvProListViewDesignerPanel(TComponent* AOwner) : TQvProVisualControl(AOwner) {}

void TQvProListViewDesignerPanel::AddPanelObject(TFmxObject* AComponent, qint32 AItemBindParam) {
  if (!AComponent) return;
  auto* control = dynamic_cast<TControl*>(AComponent);
  if (control) control->SetHitTest(false);
  AComponent->SetParent(this);
  if (control) FBindings.append({TWeakRef<TControl>(control), AItemBindParam});
}

// ---- TQvProListView ----

namespace {

void CardEnter(void*, TObject* sender) {
  if (auto* k = dynamic_cast<TQvProListCard*>(sender)) {
    k->Fill()->SetColor(0xFFFAFBFF);
    k->Stroke()->SetColor(LightenColor(k->AccentColor, 112));
  }
}

void CardLeave(void*, TObject* sender) {
  if (auto* k = dynamic_cast<TQvProListCard*>(sender)) {
    k->Fill()->SetColor(0xFFFFFFFF);
    k->Stroke()->SetColor(kQvProCardBorder);
  }
}

}  // namespace

TQvProListView::TQvProListView(TComponent* AOwner) : TQvProVisualControl(AOwner, new TQvProListViewSettings) {
  FScrollBox = new TScrollBox(this);
  FScrollBox->SetParent(this);
  FScrollBox->SetAlign(TAlignLayout::Client);
  FScrollBox->SetShowScrollBars(false);
  static_cast<TMethod&>(FScrollBox->OnMouseWheel) =
      TEventOf<TObject*, TShiftState, qint32, bool&>::Make(this, &TQvProListView::ScrollWheel);
  FItemsHost = new TLayout(this);
  FItemsHost->SetParent(FScrollBox->Content());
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
  ++FBulk;
  FreeCards();
}

// Inside the host's update bracket the host measures its cards once, not after each card goes.
void TQvProListView::FreeCards() {
  if (FCards.isEmpty() && FTemplateCards.isEmpty()) return;
  if (FItemsHost) FItemsHost->BeginUpdate();
  while (!FCards.isEmpty()) TObject::Free(FCards.takeLast());
  while (!FTemplateCards.isEmpty()) TObject::Free(FTemplateCards.takeLast());
  FTemplateItems.clear();
  if (FItemsHost) FItemsHost->EndUpdate();
}

void TQvProListView::ApplyContentSettings() { LayoutCards(); }

void TQvProListView::Resize() {
  TQvProVisualControl::Resize();
  LayoutCards();
}

void TQvProListView::SetListType(const QString& v) {
  FListType = v.compare(QLatin1String("horizontal"), Qt::CaseInsensitive) == 0 ? QStringLiteral("horizontal")
                                                                                : QStringLiteral("vertical");
  if (FScrollBox) FScrollBox->SetViewportPosition(TPointF(0, 0));
  LayoutCards();
}

void TQvProListView::SetDesignerPanel(TQvProListViewDesignerPanel* panel) {
  FDesignerPanel = TWeakRef<TQvProListViewDesignerPanel>(panel);
  if (panel) panel->SetVisible(false);
}

void TQvProListView::WireCard(TRectangle* card) {
  card->SetCursor(crHandPoint);
  card->OnMouseEnter = TNotifyEvent::Make(this, &CardEnter);
  card->OnMouseLeave = TNotifyEvent::Make(this, &CardLeave);
  card->OnClick = TNotifyEvent::Make(this, &TQvProListView::CardClick);
}

TQvProListCard* TQvProListView::AddItem(const QString& caption, const QString& detail, const QString& badge,
                                        TAlphaColor accent) {
  if (!FItemsHost) return nullptr;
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
  WireCard(card);
  card->SearchText = (caption + QLatin1Char(' ') + detail + QLatin1Char(' ') + badge).toLower();
  card->AccentColor = accent;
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
  card->Avatar->Fill()->SetColor(LightenColor(accent, 224));
  card->Avatar->Stroke()->SetKind(TBrushKind::None);
  card->Avatar->SetHitTest(false);
  card->AvatarText = CardText(card, card->Avatar, QvInitials(caption), accent, 13, true);
  card->TitleText = CardText(card, card, caption, 0xFF1E293B, 14, true);
  card->TitleText->SetTrimming(TTextTrimming::Character);
  card->DetailText = CardText(card, card, detail, 0xFF64748B, 12, false);
  card->DetailText->SetTrimming(TTextTrimming::Character);
  card->Badge = new TRectangle(card);
  card->Badge->SetParent(card);
  card->Badge->Fill()->SetKind(TBrushKind::Solid);
  card->Badge->Fill()->SetColor(LightenColor(accent, 232));
  card->Badge->Stroke()->SetKind(TBrushKind::None);
  card->Badge->SetXRadius(10);
  card->Badge->SetYRadius(10);
  card->Badge->SetHitTest(false);
  card->BadgeText = CardText(card, card->Badge, badge, accent, 10, true);
  card->BadgeText->SetAlign(TAlignLayout::Client);
  card->SetParent(FItemsHost);
  FCards.append(card);
  LayoutAdded(card);
  return card;
}

// A card drawn from the template panel: the panel's look and size, and a new label or image
// for each bound label or image of the panel, showing the record's value of its binding. The
// parts are owned by the card, so they go with it; the card, like a ready-made one, is freed
// by the list view.
TRectangle* TQvProListView::DrawTemplateCard(TQvProItems* item) {
  TQvProListViewDesignerPanel* panel = FDesignerPanel.Get();
  if (!FItemsHost || !panel) return nullptr;
  auto* card = new TRectangle(nullptr);
  card->SetAlign(TAlignLayout::None);
  card->SetBounds(0, 0, panel->Width(), panel->Height());
  card->Fill()->Assign(panel->Fill());
  card->Stroke()->Assign(panel->Stroke());
  card->SetXRadius(panel->XRadius());
  card->SetYRadius(panel->YRadius());
  card->SetCorners(panel->Corners());
  WireCard(card);
  QString search;
  for (const TQvProListViewDesignerPanel::TBinding& b : panel->Bindings()) {
    TControl* tpl = b.Control.Get();
    TQvProVisualControl* part = nullptr;
    auto* tplLabel = dynamic_cast<TQvProLabel*>(tpl);
    auto* tplImage = dynamic_cast<TQvProImage*>(tpl);
    if (tplLabel) part = new TQvProLabel(card);
    else if (tplImage) part = new TQvProImage(card);
    else continue;
    part->SetParent(card);
    float w = tpl->Width();
    if (tplImage && (tpl->Align() == TAlignLayout::Left || tpl->Align() == TAlignLayout::Right) && w <= 50)
      w = panel->Height();
    part->SetBounds(tpl->Position()->X(), tpl->Position()->Y(), w, tpl->Height());
    part->SetAlign(tpl->Align());
    part->Margins()->Assign(tpl->Margins());
    part->Padding()->Assign(tpl->Padding());
    part->SetqvProSettings(static_cast<TQvProVisualControl*>(tpl)->ProSettings());
    part->SetHitTest(false);
    const QString value = item->Field(b.ItemBindParam >= 0 && b.ItemBindParam <= 9 ? b.ItemBindParam : -1);
    if (auto* label = dynamic_cast<TQvProLabel*>(part)) {
      label->SetText(value);
      search += QLatin1Char(' ') + label->Text();
    } else if (auto* image = dynamic_cast<TQvProImage*>(part)) {
      image->ResetSizeTracking();
      if (!value.isEmpty()) image->qvSetImage(value);
    }
  }
  card->SetTagString(search.toLower());
  card->SetParent(FItemsHost);
  FTemplateCards.append(card);
  FTemplateItems.append(item);
  return card;
}

void TQvProListView::qvAddItem(TQvProItems* source) {
  if (!source) return;
  auto* item = new TQvProItems(this);
  item->CopyFrom(*source);
  FLegacyItems.append(item);
  TQvProListViewDesignerPanel* panel = FDesignerPanel.Get();
  if (panel && !panel->Bindings().isEmpty()) {
    if (TRectangle* card = DrawTemplateCard(item)) LayoutAdded(card);
    return;
  }
  if (TQvProListCard* card = AddItem(item->QvCaption, item->QvText, item->QvText1, ListSettings()->BorderColor()))
    card->Item = item;
}

void TQvProListView::qvLoadProListViewDataFromDataset(TDataSet* source) {
  ++FBulk;
  if (FItemsHost) FItemsHost->BeginUpdate();
  auto finish = [this] {
    if (FItemsHost) FItemsHost->EndUpdate();
    --FBulk;
    LayoutCards();
  };
  try {
    ClearList();
    if (source && source->Active()) {
      TField* guid = source->FindField(QStringLiteral("RECORD_GUID"));
      const int positional = std::min(8, source->FieldCount());
      // The bound controls named like a field take that field, whatever its position.
      QList<QPair<TField*, int>> named;
      if (TQvProListViewDesignerPanel* panel = FDesignerPanel.Get())
        for (const TQvProListViewDesignerPanel::TBinding& b : panel->Bindings())
          if (TControl* c = b.Control.Get(); c && !c->Name().isEmpty())
            if (TField* f = source->FindField(c->Name())) named.append({f, b.ItemBindParam});
      TQvProItems row;
      for (source->First(); !source->Eof(); source->Next()) {
        row.CopyFrom(TQvProItems());
        if (guid) row.RecordGUID = guid->AsString();
        for (int i = 0; i < positional; ++i) row.SetField(i, source->Fields(i)->AsString());
        for (const auto& [field, number] : named) row.SetField(number, field->AsString());
        qvAddItem(&row);
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TQvProListView::ClearList() {
  ++FBulk;
  FreeCards();
  while (!FLegacyItems.isEmpty()) TObject::Free(FLegacyItems.takeLast());
  FSelectedItemIndex = -1;
  FSelectedCard.Reset();
  FClicked = false;
  --FBulk;
  LayoutCards();
}

void TQvProListView::Filter(const QString& text) {
  const QString q = text.trimmed().toLower();
  for (TQvProListCard* c : FCards) c->SetVisible(q.isEmpty() || c->SearchText.contains(q, Qt::CaseInsensitive));
  for (TRectangle* c : FTemplateCards) c->SetVisible(q.isEmpty() || c->TagString().contains(q, Qt::CaseInsensitive));
  LayoutCards();
}

void TQvProListView::CardClick(void* self, TObject* sender) {
  auto* lv = static_cast<TQvProListView*>(self);
  auto* card = dynamic_cast<TRectangle*>(sender);
  qint32 index = -1;
  if (auto* k = dynamic_cast<TQvProListCard*>(card)) index = qint32(lv->FCards.indexOf(k));
  if (index < 0 && card) index = qint32(lv->FTemplateCards.indexOf(card));
  lv->FSelectedItemIndex = index;
  lv->FSelectedCard = TWeakRef<TRectangle>(card);
  lv->FClicked = true;
  lv->OnItemClick.Invoke(lv);
}

// The list tracks one axis, as a finger would: any wheel, plain or sideways, moves a horizontal
// strip sideways and a vertical list up and down.
void TQvProListView::ScrollWheel(void* self, TObject*, TShiftState, qint32 delta, bool& handled) {
  auto* lv = static_cast<TQvProListView*>(self);
  TScrollBox* box = lv->FScrollBox;
  if (!box) return;
  const float step = -delta / 120.0f * 40;
  const TPointF before = box->ViewportPosition();
  if (lv->FListType == QLatin1String("horizontal"))
    box->SetViewportPosition(TPointF(before.X + step, 0));
  else
    box->SetViewportPosition(TPointF(0, before.Y + step));
  handled = !(before == box->ViewportPosition());
}

TQvProItems* TQvProListView::ItemOfCard(TRectangle* card) const {
  if (!card) return nullptr;
  if (auto* k = dynamic_cast<TQvProListCard*>(card)) return k->Item;
  const qsizetype i = FTemplateCards.indexOf(card);
  return i >= 0 ? FTemplateItems[i] : nullptr;
}

// A clicked card answers its own record (nil for AddItem cards); with no click since the
// last clear the first record is the default choice.
TQvProItems* TQvProListView::qvSelectedItem() const {
  if (FClicked) return ItemOfCard(FSelectedCard.Get());
  return FLegacyItems.isEmpty() ? nullptr : FLegacyItems.first();
}

QString TQvProListView::qvSelectedItemData(qint32 field) const {
  const TQvProItems* item = qvSelectedItem();
  if (!item || field == 8 || field == 9) return QString();
  return item->Field(field);
}

// ---- layout ----

TQvProListView::TMetrics TQvProListView::Metrics() const {
  const TQvProListViewSettings* s = ListSettings();
  TMetrics m;
  m.Space = s->ItemSpace();
  m.Icon = s->ViewType() != lvList;
  m.Horizontal = FListType == QLatin1String("horizontal");
  m.Template = !FTemplateCards.isEmpty();
  const TBounds* pad = FScrollBox->Padding();
  m.PadLeft = pad->Left();
  m.PadTop = pad->Top();
  m.PadRight = pad->Right();
  m.PadBottom = pad->Bottom();
  const float sp = m.Space;
  m.AW = std::max(120.0f, FScrollBox->Width() - m.PadLeft - m.PadRight);
  m.AH = std::max(float(s->ItemHeight()), FScrollBox->Height() - m.PadTop - m.PadBottom);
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
      m.CW = std::min(std::max(0.0f, float(s->ItemWidth())), (m.AW - sp * (m.Cols - 1)) / m.Cols);
      m.CH = std::max(132.0f, float(s->ItemHeight()));
      centre();
    }
    return m;
  }
  m.CH = std::max(1.0f, float(s->ItemHeight()));
  if (!m.Horizontal) {
    m.Cols = m.Icon ? std::max(1, int(s->ColCount())) : 1;
    m.CW = std::max(1.0f, (m.AW - sp * (m.Cols - 1)) / m.Cols);
    centre();
  } else {
    const TQvProListViewDesignerPanel* panel = FDesignerPanel.Get();
    m.CW = std::max(panel ? panel->Width() : 0.0f, float(s->ItemWidth()));
    m.PerColumn = std::max(1, int(std::floor((m.AH + sp) / (m.CH + sp))));
  }
  return m;
}

QRectF TQvProListView::CardBounds(const TMetrics& m, int k) const {
  const float sp = m.Space;
  if (m.Horizontal && !m.Template) return QRectF(k * (m.CW + sp), 0, m.CW, m.CH);
  if (m.Horizontal) return QRectF((k / m.PerColumn) * (m.CW + sp), (k % m.PerColumn) * (m.CH + sp), m.CW, m.CH);
  if (!m.Icon && !m.Template) return QRectF(0, k * (m.CH + sp), m.CW, m.CH);
  return QRectF(m.X0 + (k % m.Cols) * (m.CW + sp), (k / m.Cols) * (m.CH + sp), m.CW, m.CH);
}

QRectF TQvProListView::HostBounds(const TMetrics& m, int n) const {
  const float sp = m.Space;
  float w = m.AW, h = 0;
  if (m.Horizontal && !m.Template) {
    w = std::max(m.AW, n * (m.CW + sp) - sp + m.PadRight);
    h = m.CH + m.PadBottom;
  } else if (m.Horizontal) {
    const int cols = std::max(1, (n + m.PerColumn - 1) / m.PerColumn);
    w = std::max(m.AW, cols * m.CW + (cols - 1) * sp + m.PadRight);
    h = m.PerColumn * m.CH + std::max(0, m.PerColumn - 1) * sp + m.PadBottom;
  } else {
    const int perRow = (!m.Icon && !m.Template) ? 1 : m.Cols;
    const int rows = (n + perRow - 1) / perRow;
    h = std::max(0.0f, rows * (m.CH + sp) - sp) + m.PadBottom;
  }
  return QRectF(m.PadLeft, m.PadTop, w, h);
}

void TQvProListView::PlaceCard(const TMetrics& m, int k, TRectangle* card) {
  const QRectF r = CardBounds(m, k);
  card->SetBounds(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
  if (!m.Template)
    if (auto* c = dynamic_cast<TQvProListCard*>(card)) c->ApplyGeometry(m.Icon);
}

void TQvProListView::FinishLayout(const TMetrics& m, int n) {
  const TPointF view = FScrollBox->ViewportPosition();
  const QRectF host = HostBounds(m, n);
  FItemsHost->SetBounds(float(host.x()), float(host.y()), float(host.width()), float(host.height()));
  FScrollBox->RealignContent();
  if (!m.Template) FScrollBox->SetViewportPosition(m.Horizontal ? TPointF(view.X, 0) : TPointF(0, view.Y));
}

void TQvProListView::LayoutCards() {
  if (!FScrollBox || !FItemsHost || FLayingOut) return;
  if (FBulk > 0) {
    FLayoutValid = false;
    return;
  }
  FLayingOut = true;
  const float sp = ListSettings()->ItemSpace();
  FScrollBox->Padding()->SetAll(sp, sp, sp, sp);
  const TMetrics m = Metrics();
  int n = 0;
  // Inside the bracket a moved card does not make the host measure all its cards again.
  FItemsHost->BeginUpdate();
  if (m.Template) {
    for (TRectangle* c : FTemplateCards)
      if (c->Visible()) PlaceCard(m, n++, c);
  } else {
    for (TQvProListCard* c : FCards)
      if (c->Visible()) PlaceCard(m, n++, c);
  }
  FItemsHost->EndUpdate();
  FinishLayout(m, n);
  FLastMetrics = m;
  FShownCount = n;
  FLayoutValid = true;
  FLayingOut = false;
  UpdateEmptyState();
}

// An add changes nothing before the new card: it takes the next place and the host grows.
// When anything else changed since the last layout (the scroll box's size, the settings, the
// first template card), everything is laid out.
void TQvProListView::LayoutAdded(TRectangle* card) {
  if (!FScrollBox || !FItemsHost || FLayingOut) return;
  if (FBulk > 0) {
    FLayoutValid = false;
    return;
  }
  const float sp = ListSettings()->ItemSpace();
  const TBounds* pad = FScrollBox->Padding();
  if (!FLayoutValid || pad->Left() != sp || pad->Top() != sp || pad->Right() != sp || pad->Bottom() != sp) {
    LayoutCards();
    return;
  }
  const TMetrics m = Metrics();
  if (!(m == FLastMetrics)) {
    LayoutCards();
    return;
  }
  const bool laidOut = m.Template ? !dynamic_cast<TQvProListCard*>(card) : dynamic_cast<TQvProListCard*>(card) != nullptr;
  if (!laidOut || !card->Visible()) {
    UpdateEmptyState();
    return;
  }
  FLayingOut = true;
  PlaceCard(m, FShownCount, card);
  ++FShownCount;
  FinishLayout(m, FShownCount);
  FLayingOut = false;
  FEmptyState->SetVisible(false);
}

void TQvProListView::UpdateEmptyState() {
  if (!FEmptyState) return;
  auto shown = [](auto* c) { return c->Visible(); };
  const bool anyShown = std::any_of(FCards.begin(), FCards.end(), shown) ||
                        std::any_of(FTemplateCards.begin(), FTemplateCards.end(), shown);
  if (anyShown) {
    FEmptyState->SetVisible(false);
    return;
  }
  FEmptyState->SetText(FCards.isEmpty() && FTemplateCards.isEmpty() ? QString() : QString::fromUtf8(kQvProNoMatchText));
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
  .Method("AddItem", [](TQvProListView& l, const QString& c, const QString& d, const QString& b, TAlphaColor a) { l.AddItem(c, d, b, a); }).Params({"ACaption", "ADetail", "ABadge", "AAccentColor"})
  .Method("qvAddItem", &TQvProListView::qvAddItem).Params({"ASourceItem"})
  .Method("qvLoadProListViewDataFromDataset", &TQvProListView::qvLoadProListViewDataFromDataset).Params({"ASource"})
  .Method("ClearList", &TQvProListView::ClearList)
  .Method("Filter", &TQvProListView::Filter).Params({"AText"})
  .Method("SetListType", &TQvProListView::SetListType).Params({"Value"})
  .Method("SetDesignerPanel", &TQvProListView::SetDesignerPanel).Params({"ADesignerPanel"})
  .Method("qvSelectedItem", &TQvProListView::qvSelectedItem)
  .Method("qvSelectedItemData", &TQvProListView::qvSelectedItemData).Params({"AItemField"})
QV_END_CLASS
