/*
 * Draws a column of radio rows under an optional title and keeps one selected index in step with a
 * string list. The list and the title report changes through callbacks set in the constructor,
 * which repaint and, for the list, drop an index that no longer has a row. Painting and hit
 * testing share one geometry, built from ItemsTop and the row height. Clicks and arrow keys go
 * through SetItemIndex, which is where OnChange fires. While form text is loading the index is
 * stored unchecked, and Loaded checks it at the end.
 */
#include "platform/kit/kitradiogroup.h"

#include "platform/objtext/objidents.h"
#include "platform/rtl/exceptions.h"

#include <QPainter>

// ---- TKitRadioGroupTitle ----

void TKitRadioGroupTitle::SetText(const QString& v) {
  FText = v;
  Changed();
}
void TKitRadioGroupTitle::SetVisible(bool v) {
  FVisible = v;
  Changed();
}
void TKitRadioGroupTitle::SetFontColor(TAlphaColor v) {
  FFontColor = v;
  Changed();
}
void TKitRadioGroupTitle::SetHeight(float v) {
  // Clamped at zero; with a height of 0 ItemsTop is 0 as well, so Paint draws no title.
  FHeight = std::max(0.0f, v);
  Changed();
}

void TKitRadioGroupTitle::Assign(const TPersistent* source) {
  // A null source or one of another class fails the cast and goes to the base class. The fields
  // are copied directly so that OnChanged runs once for the whole copy; the target keeps its own
  // OnChanged.
  auto* t = dynamic_cast<const TKitRadioGroupTitle*>(source);
  if (!t) return TPersistent::Assign(source);
  FText = t->FText;
  FVisible = t->FVisible;
  FFontColor = t->FFontColor;
  FHeight = t->FHeight;
  Changed();
}

QV_CLASS(TKitRadioGroupTitle, TPersistent)
  .Property("Text", &TKitRadioGroupTitle::Text, &TKitRadioGroupTitle::SetText).Published().Default("")
  .Property("Visible", &TKitRadioGroupTitle::Visible, &TKitRadioGroupTitle::SetVisible).Published().Default(true)
  .Property("FontColor", &TKitRadioGroupTitle::FontColor, &TKitRadioGroupTitle::SetFontColor).As("TAlphaColor").Published().Default(qint64(0xFF141A24))
  .Property("Height", &TKitRadioGroupTitle::Height, &TKitRadioGroupTitle::SetHeight).Published().Default(24.0)
QV_END_CLASS

// ---- TKitRadioGroup ----

TKitRadioGroup::TKitRadioGroup(TComponent* AOwner)
    : TStyledControl(AOwner), FItems(std::make_unique<TStringList>()), FTitle(std::make_unique<TKitRadioGroupTitle>()) {
  SetBounds(0, 0, 160, 100);
  SetCanFocus(true);
  FItems->OnChange = [this](TStringList&) {
    // An index past the end becomes -1 and fires OnChange: with index 2, going from 3 items to 2
    // makes 2 >= 2 true. While loading, the index may be ahead of its items and is left alone.
    if (FItemIndex >= FItems->Count() && !(ComponentState().Contains(csLoading))) SetItemIndex(-1);
    Repaint();
  };
  FTitle->OnChanged = [this] { Repaint(); };
}

TKitRadioGroup::~TKitRadioGroup() {
  // Both callbacks capture this, so they are cut before the list and the title are destroyed and
  // could call into a half-destroyed group.
  FItems->OnChange = nullptr;
  FTitle->OnChanged = nullptr;
}

void TKitRadioGroup::SetItemIndex(qint32 v) {
  // Items may come after ItemIndex in form text: the index waits for them.
  if (!ComponentState().Contains(csLoading) && (v < -1 || v >= FItems->Count())) v = -1;
  if (v == FItemIndex) return;
  FItemIndex = v;
  Repaint();
  if (!ComponentState().Contains(csLoading)) OnChange.Invoke(this);
}

void TKitRadioGroup::Loaded() {
  TStyledControl::Loaded();
  // The check that SetItemIndex put off during loading. The field is set directly, so correcting a
  // bad index fires no OnChange.
  if (FItemIndex < -1 || FItemIndex >= FItems->Count()) FItemIndex = -1;
}

void TKitRadioGroup::SetItemHeight(float v) {
  // At least 1, because ItemAtPoint divides by it.
  FItemHeight = std::max(1.0f, v);
  Repaint();
}
void TKitRadioGroup::SetFontColor(TAlphaColor v) {
  FFontColor = v;
  Repaint();
}
void TKitRadioGroup::SetAccentColor(TAlphaColor v) {
  FAccentColor = v;
  Repaint();
}

float TKitRadioGroup::ItemsTop() const {
  // A title that is hidden or has no text takes no room, so the rows start at 0.
  return FTitle->Visible() && !FTitle->Text().isEmpty() ? FTitle->Height() : 0;
}

QRectF TKitRadioGroup::ItemRect(qint32 index) const {
  if (index < 0 || index >= FItems->Count()) return {};
  return QRectF(0, ItemsTop() + index * FItemHeight, Width(), FItemHeight);
}

qint32 TKitRadioGroup::ItemAtPoint(float x, float y) const {
  // Points above the rows are refused first because the cast below truncates towards zero and
  // would count them as row 0. With a title of 24 and rows of 24, y = 80 gives 56 / 24 = 2.33, so
  // row 2.
  if (x < 0 || x >= Width() || y < ItemsTop()) return -1;
  const int i = int((y - ItemsTop()) / FItemHeight);
  return i < FItems->Count() ? i : -1;
}

void TKitRadioGroup::MouseUp(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseUp(b, s, x, y);
  if (b != mbLeft || !AbsoluteEnabled()) return;
  const qint32 i = ItemAtPoint(x, y);
  if (i >= 0) SetItemIndex(i);
}

void TKitRadioGroup::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  TStyledControl::KeyDown(key, keyChar, shift);
  if (FItems->Count() == 0) return;
  if (key == VirtualKeys::vkDown || key == VirtualKeys::vkRight) {
    // From -1, Down gives min(0, Count - 1) = 0 and Up gives max(-2, 0) = 0, so either key starts
    // at the first row. At the ends the index stays and no event fires, but the key is still
    // consumed.
    SetItemIndex(std::min(FItemIndex + 1, FItems->Count() - 1));
    key = 0;
  } else if (key == VirtualKeys::vkUp || key == VirtualKeys::vkLeft) {
    SetItemIndex(std::max(FItemIndex - 1, 0));
    key = 0;
  }
}

void TKitRadioGroup::Paint(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  QFont f = painter.font();
  f.setPixelSize(13);
  painter.setFont(f);
  if (ItemsTop() > 0) {
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(ToQColor(FTitle->FontColor()));
    painter.drawText(QRectF(4, 0, Width() - 4, ItemsTop()), Qt::AlignLeft | Qt::AlignVCenter, FTitle->Text());
    f.setBold(false);
    painter.setFont(f);
  }
  const TAlphaColor text = AbsoluteEnabled() ? FFontColor : 0xFF9A9A9A;
  for (int i = 0; i < FItems->Count(); ++i) {
    const QRectF r = ItemRect(i);
    if (r.top() > Height()) break;
    // The ring's centre is 12 from the left with radius 7, so it ends at 19 and the text, starting
    // at 26, keeps clear of it.
    const QPointF c(r.left() + 12, r.center().y());
    painter.setPen(QPen(ToQColor(i == FItemIndex ? FAccentColor : 0xFF8493A6), 1.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(c, 7, 7);
    if (i == FItemIndex) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(ToQColor(FAccentColor));
      painter.drawEllipse(c, 3.5, 3.5);
    }
    painter.setPen(ToQColor(text));
    painter.drawText(r.adjusted(26, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, FItems->Strings(i));
  }
}

QV_CLASS(TKitRadioGroup, TStyledControl)
  .Factory(ComponentFactory<TKitRadioGroup>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitRadioGroup(AOwner); }).Params({"AOwner"})
  .Property("ItemsText", &TKitRadioGroup::ItemsText, &TKitRadioGroup::SetItemsText)
  .Property("ItemIndex", &TKitRadioGroup::ItemIndex, &TKitRadioGroup::SetItemIndex).Published().Default(-1)
  .Property("Title", &TKitRadioGroup::Title, &TKitRadioGroup::SetTitle).Published()
  .Property("ItemHeight", &TKitRadioGroup::ItemHeight, &TKitRadioGroup::SetItemHeight).Published().Default(24.0)
  .Property("FontColor", &TKitRadioGroup::FontColor, &TKitRadioGroup::SetFontColor).As("TAlphaColor").Published().Default(qint64(0xFF141A24))
  .Property("AccentColor", &TKitRadioGroup::AccentColor, &TKitRadioGroup::SetAccentColor).As("TAlphaColor").Published().Default(qint64(0xFF1F61B0))
  .Property("CanFocus", &TKitRadioGroup::CanFocus, &TKitRadioGroup::SetCanFocus).Published().Default(true)
  .Property("OnChange", &TKitRadioGroup::OnChange, &TKitRadioGroup::OnChange).Published()
  .Method("ItemAtPoint", &TKitRadioGroup::ItemAtPoint).Params({"X", "Y"})
QV_END_CLASS

namespace {
// "Items.Strings = ( 'a' 'b' )", as the platform's lists write their items.
[[maybe_unused]] const bool gItemsRegistered = [] {
  RegisterObjListProperty(TKitRadioGroup::StaticClass(),
                          {QStringLiteral("Items.Strings"),
                           [](const TObject* o, QStringList& items) {
                             const TStringList* l = static_cast<const TKitRadioGroup*>(o)->Items();
                             for (int i = 0; i < l->Count(); ++i) items << l->Strings(i);
                             return !items.isEmpty();
                           },
                           [](TObject* o, const QStringList& items) {
                             TStringList* l = static_cast<TKitRadioGroup*>(o)->Items();
                             l->BeginUpdate();
                             l->Clear();
                             l->AddStrings(items);
                             l->EndUpdate();
                           }});
  // Form text written before the items were a list held them as one text: still read.
  RegisterObjDefinedProperty(TKitRadioGroup::StaticClass(),
                             {QStringLiteral("ItemsText"), [](const TObject*, TObjValue&) { return false; },
                              [](TObject* o, const TObjValue& v) {
                                // A value of another kind is refused, not converted. The matching
                                // writer returns false, so this name is only read.
                                if (v.Kind != TObjValueKind::String) throw EConvertError(QStringLiteral("ItemsText needs a text"));
                                static_cast<TKitRadioGroup*>(o)->SetItemsText(v.Text);
                              }});
  return true;
}();
}  // namespace
