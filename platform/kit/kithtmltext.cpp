/*
 * A label that shows the markup and reports clicks on its links. The setters store a value and
 * mark the layout stale; Document() rebuilds it when painting, measuring or a hit test next needs
 * it, so all three work from the same layout. Mouse moves and left releases look up the link under
 * the pointer, for the cursor and for the event.
 */
#include "platform/kit/kithtmltext.h"

#include "platform/ui/graphics/font.h"

#include <QPainter>

TKitHTMLText::TKitHTMLText(TComponent* AOwner) : TStyledControl(AOwner) { SetBounds(0, 0, 200, 50); }

TKitHTMLText::~TKitHTMLText() = default;

void TKitHTMLText::SetText(const QString& v) {
  if (v == FText) return;
  // The result is dropped because SetMarkup sanitises again at layout time. Without this call,
  // markup over the limit would raise there, possibly in the middle of painting.
  KitHtml::Sanitize(v);  // raises before anything changes
  FText = v;
  Invalidate();
}

void TKitHTMLText::SetFontColor(TAlphaColor v) {
  FFontColor = v;
  Invalidate();
}

void TKitHTMLText::SetFontSize(float v) {
  // Clamped to the range a font tag's size may have: 0 becomes 1 and 500 becomes 200.
  FFontSize = std::clamp(v, float(KitHtml::kMinFontSize), float(KitHtml::kMaxFontSize));
  Invalidate();
}

void TKitHTMLText::SetFontFamily(const QString& v) {
  FFontFamily = v;
  Invalidate();
}

void TKitHTMLText::SetWordWrap(bool v) {
  FWordWrap = v;
  Invalidate();
}

void TKitHTMLText::Invalidate() {
  FDirty = true;
  Repaint();
}

void TKitHTMLText::Resize() {
  TStyledControl::Resize();
  // Text that does not wrap is laid out without a width, so a new size leaves its layout valid.
  if (FWordWrap) FDirty = true;
}

// Const callers may trigger the rebuild, which is why the document and its dirty flag are mutable.
// Any new property that affects the layout must go through Invalidate, or the old layout stays in
// use.
TKitHtmlDocument& TKitHTMLText::Document() const {
  if (!FDocument) FDocument = std::make_unique<TKitHtmlDocument>();
  if (FDirty) {
    QFont f;
    f.setFamily(FFontFamily.isEmpty() ? TFont::DefaultFamily() : FFontFamily);
    f.setPointSizeF(FFontSize);
    FDocument->SetMarkup(FText, f, ToQColor(FFontColor), FWordWrap ? qreal(Width()) : -1);
    FDirty = false;
  }
  return *FDocument;
}

QSizeF TKitHTMLText::ContentSize() const { return Document().size(); }

QString TKitHTMLText::AnchorAtPoint(float x, float y) const { return Document().AnchorAt(QPointF(x, y)); }

void TKitHTMLText::Paint(QPainter& painter) {
  // Drawn at the origin, so the control's coordinates are the document's and AnchorAtPoint can
  // pass its point on unchanged.
  Document().Draw(painter, QPointF(0, 0), LocalRect(), ToQColor(FFontColor));
}

void TKitHTMLText::MouseMove(TShiftState shift, float x, float y) {
  TStyledControl::MouseMove(shift, x, y);
  SetCursor(AnchorAtPoint(x, y).isEmpty() ? crDefault : crHandPoint);
}

void TKitHTMLText::MouseUp(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseUp(b, s, x, y);
  if (b != mbLeft) return;
  const QString href = AnchorAtPoint(x, y);
  if (!href.isEmpty()) OnAnchorClick.Invoke(this, href);
}

// The defaults repeat the values a new label starts with; change both together.
QV_CLASS(TKitHTMLText, TStyledControl)
  .Factory(ComponentFactory<TKitHTMLText>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitHTMLText(AOwner); }).Params({"AOwner"})
  .Property("Text", &TKitHTMLText::Text, &TKitHTMLText::SetText).Published().Default("")
  .Property("FontColor", &TKitHTMLText::FontColor, &TKitHTMLText::SetFontColor).As("TAlphaColor").Published().Default(qint64(0xFF141A24))
  .Property("FontSize", &TKitHTMLText::FontSize, &TKitHTMLText::SetFontSize).Published().Default(12.0)
  .Property("FontFamily", &TKitHTMLText::FontFamily, &TKitHTMLText::SetFontFamily).Published().Default("")
  .Property("WordWrap", &TKitHTMLText::WordWrap, &TKitHTMLText::SetWordWrap).Published().Default(true)
  .Property("OnAnchorClick", &TKitHTMLText::OnAnchorClick, &TKitHTMLText::OnAnchorClick).Published()
  .Method("AnchorAtPoint", &TKitHTMLText::AnchorAtPoint).Params({"X", "Y"})
QV_END_CLASS
