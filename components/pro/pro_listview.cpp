#include "components/pro/pro_listview.h"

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

// ---- TQvProListView ----

TQvProListView::TQvProListView(TComponent* AOwner) : TQvProVisualControl(AOwner, new TQvProListViewSettings) {
  FScrollBox = new TScrollBox(this);
  FScrollBox->SetParent(this);
  FScrollBox->SetAlign(TAlignLayout::Client);
  FScrollBox->SetShowScrollBars(false);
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

TQvProListCard* TQvProListView::AddItem(const QString& caption, const QString& detail, const QString& badge,
                                        TAlphaColor accent) {
  if (!FItemsHost) return nullptr;
  auto* card = new TQvProListCard(this);
  card->SetParent(FItemsHost);
  card->Fill()->SetKind(TBrushKind::Solid);
  card->Fill()->SetColor(0xFFFFFFFF);
  card->Stroke()->SetKind(TBrushKind::Solid);
  card->Stroke()->SetColor(kQvProCardBorder);
  card->Stroke()->SetThickness(1);
  card->SetXRadius(12);
  card->SetYRadius(12);
  card->SetCursor(crHandPoint);
  card->OnMouseEnter = TNotifyEvent::Make(card, [](void* c, TObject*) {
    auto* k = static_cast<TQvProListCard*>(c);
    k->Fill()->SetColor(0xFFFAFBFF);
    k->Stroke()->SetColor(LightenColor(k->AccentColor, 112));
  });
  card->OnMouseLeave = TNotifyEvent::Make(card, [](void* c, TObject*) {
    auto* k = static_cast<TQvProListCard*>(c);
    k->Fill()->SetColor(0xFFFFFFFF);
    k->Stroke()->SetColor(kQvProCardBorder);
  });
  card->OnClick = TNotifyEvent::Make(this, &TQvProListView::CardClick);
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
  FCards.append(card);
  LayoutCards();
  return card;
}

void TQvProListView::qvAddItem(TQvProItems* source) {
  if (!source) return;
  auto* item = new TQvProItems(this);
  item->CopyFrom(*source);
  FLegacyItems.append(item);
  if (TQvProListCard* card = AddItem(item->QvCaption, item->QvText, item->QvText1, ListSettings()->BorderColor()))
    card->Item = item;
}

void TQvProListView::ClearList() {
  while (!FCards.isEmpty()) TObject::Free(FCards.takeLast());
  while (!FLegacyItems.isEmpty()) TObject::Free(FLegacyItems.takeLast());
  FSelectedItemIndex = -1;
  FSelectedCard.Reset();
  FClicked = false;
  LayoutCards();
}

void TQvProListView::Filter(const QString& text) {
  const QString q = text.trimmed().toLower();
  for (TQvProListCard* c : FCards) c->SetVisible(q.isEmpty() || c->SearchText.contains(q, Qt::CaseInsensitive));
  LayoutCards();
}

void TQvProListView::CardClick(void* self, TObject* sender) {
  auto* lv = static_cast<TQvProListView*>(self);
  auto* card = dynamic_cast<TQvProListCard*>(sender);
  lv->FSelectedItemIndex = card ? qint32(lv->FCards.indexOf(card)) : -1;
  lv->FSelectedCard = TWeakRef<TQvProListCard>(card);
  lv->FClicked = true;
  lv->OnItemClick.Invoke(lv);
}

// A clicked card answers its own record (nil for AddItem cards); with no click since the
// last clear the first record is the default choice.
TQvProItems* TQvProListView::qvSelectedItem() const {
  if (FClicked) {
    TQvProListCard* c = FSelectedCard.Get();
    return c ? c->Item : nullptr;
  }
  return FLegacyItems.isEmpty() ? nullptr : FLegacyItems.first();
}

QString TQvProListView::qvSelectedItemData(qint32 field) const {
  const TQvProItems* item = qvSelectedItem();
  if (!item || field == 8 || field == 9) return QString();
  return item->Field(field);
}

void TQvProListView::LayoutCards() {
  if (!FScrollBox || !FItemsHost || FLayingOut) return;
  FLayingOut = true;
  const TQvProListViewSettings* s = ListSettings();
  const float sp = s->ItemSpace();
  const bool icon = s->ViewType() != lvList;
  const bool horizontal = FListType == QLatin1String("horizontal");
  TBounds* pad = FScrollBox->Padding();
  pad->SetLeft(sp);
  pad->SetTop(sp);
  pad->SetRight(sp);
  pad->SetBottom(sp);
  const TPointF view = FScrollBox->ViewportPosition();
  const TPointF keep = horizontal ? TPointF(view.X, 0) : TPointF(0, view.Y);
  const float aw = std::max(120.0f, FScrollBox->Width() - pad->Left() - pad->Right());
  QList<TQvProListCard*> shown;
  for (TQvProListCard* c : FCards)
    if (c->Visible()) shown << c;
  if (horizontal) {
    const float cw = std::max(140.0f, s->ItemWidth());
    const float ch = std::max(icon ? 132.0f : 72.0f, s->ItemHeight());
    float x = 0;
    for (TQvProListCard* c : shown) {
      c->SetBounds(x, 0, cw, ch);
      c->ApplyGeometry(icon);
      x += cw + sp;
    }
    FItemsHost->SetBounds(pad->Left(), pad->Top(), std::max(aw, x - sp + pad->Right()), ch + pad->Bottom());
  } else if (!icon) {
    const float ch = std::max(72.0f, s->ItemHeight());
    float y = 0;
    for (TQvProListCard* c : shown) {
      c->SetBounds(0, y, aw, ch);
      c->ApplyGeometry(false);
      y += ch + sp;
    }
    FItemsHost->SetBounds(pad->Left(), pad->Top(), aw, std::max(0.0f, y - sp) + pad->Bottom());
  } else {
    const int cols = std::max(1, int(s->ColCount()));
    const float cw = std::min(std::max(0.0f, s->ItemWidth()), (aw - sp * (cols - 1)) / cols);
    const float x0 = std::max(0.0f, (aw - (cols * cw + sp * (cols - 1))) / 2);
    const float ch = std::max(132.0f, s->ItemHeight());
    for (int k = 0; k < shown.size(); ++k) {
      shown[k]->SetBounds(x0 + (k % cols) * (cw + sp), (k / cols) * (ch + sp), cw, ch);
      shown[k]->ApplyGeometry(true);
    }
    const int rows = int((shown.size() + cols - 1) / cols);
    FItemsHost->SetBounds(pad->Left(), pad->Top(), aw, std::max(0.0f, rows * (ch + sp) - sp) + pad->Bottom());
  }
  FScrollBox->RealignContent();
  FScrollBox->SetViewportPosition(keep);
  FLayingOut = false;
  UpdateEmptyState();
}

void TQvProListView::UpdateEmptyState() {
  if (!FEmptyState) return;
  const bool anyShown = std::any_of(FCards.begin(), FCards.end(), [](TQvProListCard* c) { return c->Visible(); });
  if (anyShown) {
    FEmptyState->SetVisible(false);
    return;
  }
  FEmptyState->SetText(FCards.isEmpty() ? QString() : QString::fromUtf8(kQvProNoMatchText));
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
  .Method("ClearList", &TQvProListView::ClearList)
  .Method("Filter", &TQvProListView::Filter).Params({"AText"})
  .Method("SetListType", &TQvProListView::SetListType).Params({"Value"})
  .Method("qvSelectedItem", &TQvProListView::qvSelectedItem)
  .Method("qvSelectedItemData", &TQvProListView::qvSelectedItemData).Params({"AItemField"})
QV_END_CLASS
