/*
 * Keeps the table of built-in looks and turns a look's description into live child controls that
 * are painted inside their host. A lookup yields a description; MakeStyleParts builds a control
 * for each part and its children, then places the tree in the host's bounds. The parts' peers stay
 * hidden, so the host has to call PaintStyleParts while it paints and PlaceStyleParts after a
 * resize. Repaint requests travel the other way, from a part up to the first ancestor that is not
 * a part. Each part keeps its own copy of its description, which later placing and state changes
 * read.
 */
#include "platform/ui/style.h"

#include "platform/ui/formtext.h"
#include "platform/ui/shapes.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <functional>

// ---- the face primitive ----

void QvLook::FillRound(QPainter& p, const QRectF& r, float radius, TAlphaColor fill, TAlphaColor border, float thickness) {
  // Colour 0 means draw nothing. A square face without a border is a plain rectangle fill;
  // otherwise the outline is a path whose stroke is centred on the edge, so half the thickness
  // falls outside r.
  if (radius <= 0 && !border) {
    if (fill) p.fillRect(r, ToQColor(fill));
    return;
  }
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  if (fill) p.fillPath(path, ToQColor(fill));
  if (border && thickness > 0) p.strokePath(path, QPen(ToQColor(border), thickness));
}

// ---- descriptions ----

const TStylePart* TStyleDescription::FindPart(const QString& styleName) const {
  // Depth first: the children of an earlier part are searched before its next sibling. The
  // std::function lets the lambda call itself. The result points into this description's lists, so
  // it is valid only while they live unchanged.
  std::function<const TStylePart*(const QList<TStylePart>&)> find = [&](const QList<TStylePart>& list) -> const TStylePart* {
    for (const TStylePart& p : list) {
      if (p.StyleName.compare(styleName, Qt::CaseInsensitive) == 0) return &p;
      if (const TStylePart* deeper = find(p.Children)) return deeper;
    }
    return nullptr;
  };
  return find(Parts);
}

namespace {
using namespace QvLook;

TStylePart Part(const char* name, TStylePartKind kind = TStylePartKind::Rectangle) {
  TStylePart p;
  p.StyleName = QString::fromLatin1(name);
  p.Kind = kind;
  return p;
}

// Its fill and stroke kinds stay None, so it paints nothing, yet the look still has a part to find
// by name.
TStylePart Nothing() { return Part("background"); }

TStyleDescription Style(const char* name, QList<TStylePart> parts) { return TStyleDescription{QString::fromLatin1(name), std::move(parts)}; }

TStyleDescription ButtonStyle(const char* name, bool face) {
  TStylePart background = Part("background");
  if (face) {
    background.Fill(kFace).Stroke(kBorder).Radius(3);
    background.FillPressed = kFacePressed;
    background.StrokeFocused = kAccent;
  }
  return Style(name, {background, Part("text", TStylePartKind::Text).Margins(4, 0, 4, 0)});
}

// An edit's frame and background are the native editor's: the "background" part says whether
// it shows them (visible with a fill) and in which colours.
TStyleDescription EditStyle(const char* name, bool framed) {
  TStylePart background = Part("background");
  if (framed) background.Fill(kWhite).Stroke(kBorder);
  return Style(name, {background});
}

// Names here must be lower case: Builtin lowercases the name it is asked for, so a key with a
// capital would never be found.
QHash<QString, TStyleDescription> MakeBuiltins() {
  QHash<QString, TStyleDescription> h;
  auto add = [&h](TStyleDescription d) { h.insert(d.Name, std::move(d)); };
  add(ButtonStyle("buttonstyle", true));
  add(ButtonStyle("speedbuttonstyle", true));
  add(ButtonStyle("transparentstyle", false));
  add(EditStyle("editstyle", true));
  add(EditStyle("searchboxstyle", true));
  add(EditStyle("transparentedit", false));
  add(EditStyle("memostyle", true));
  add(EditStyle("transparentmemo", false));
  add(Style("labelstyle", {Nothing(), Part("text", TStylePartKind::Text)}));
  add(Style("panelstyle", {Part("background").Fill(kPanel).Stroke(kBorder)}));
  // The line comes after the background so that it paints over it. In a bar of 200 x 40 it lies at
  // y 39, 200 wide and 1 high.
  add(Style("toolbarstyle", {Part("background").Fill(kPanel), Part("bottomline").Fill(kBorder).Place(TAlignLayout::Bottom, 0, 1)}));
  // Check box and radio button: the mark is painted by the control at the left, the text
  // part takes the rest.
  const TStylePart checkText = Part("text", TStylePartKind::Text).Margins(22, 0, 0, 0);
  add(Style("checkboxstyle", {Nothing(), checkText}));
  add(Style("radiobuttonstyle", {Nothing(), checkText}));
  add(Style("switchstyle", {Nothing()}));
  add(Style("progressbarstyle", {Nothing()}));
  add(Style("trackbarstyle", {Nothing()}));
  return h;
}

const QHash<QString, TStyleDescription>& Builtins() {
  // Built on first use and not changed afterwards, so the pointers Builtin hands out stay valid
  // until static destruction.
  static const QHash<QString, TStyleDescription> h = MakeBuiltins();
  return h;
}

// ---- the part controls ----

// What every part class shares: a hidden peer, repaints going to the host, no mouse.
template <class Base>
class TPartControl : public Base, public IStylePart {
public:
  TPartControl(TComponent* owner, const TStylePart& d) : Base(owner), FDesc(d) {
    Base::SetHitTest(false);
    Base::SetStyleName(d.StyleName);
  }
  const TStylePart& Description() const override { return FDesc; }
  // Climbs past enclosing parts, since the parent of a nested part is itself a part with a hidden
  // peer. A part without a parent has no host, and the request ends here.
  void Repaint() override {
    TControl* host = Base::ParentControl();
    while (host && dynamic_cast<IStylePart*>(host)) host = host->ParentControl();
    if (!host) return;
    host->Repaint();
    NotifyStylePartChanged(host);
  }

protected:
  // The host draws the part through PaintTree; a visible peer would draw it a second time.
  void UpdatePeerVisibility() override { Base::Peer()->hide(); }
  TStylePart FDesc;
};

class TPartRect : public TPartControl<TRectangle> {
public:
  TPartRect(TComponent* owner, const TStylePart& d) : TPartControl(owner, d), FFillSet(d.FillColor), FStrokeSet(d.StrokeColor) {
    Fill()->SetKind(d.FillKind);
    Fill()->SetColor(d.FillColor);
    Stroke()->SetKind(d.StrokeKind);
    Stroke()->SetColor(d.StrokeColor);
    Stroke()->SetThickness(d.StrokeThickness);
    SetXRadius(d.XRadius);
    SetYRadius(d.YRadius);
  }

  // FFillSet and FStrokeSet hold the colours the style last set. In the button look, pressing
  // moves the fill from 0xFFE1E1E1 to 0xFFCCE4F7 and releasing moves it back. Once a handler has
  // set another colour, it no longer equals FFillSet, so pressing and releasing both leave it
  // alone.
  void ApplyState(bool pressed, bool focused) override {
    const TAlphaColor fill = pressed && FDesc.FillPressed ? FDesc.FillPressed : FDesc.FillColor;
    const TAlphaColor stroke = focused && FDesc.StrokeFocused ? FDesc.StrokeFocused : FDesc.StrokeColor;
    if (Fill()->Color() == FFillSet && fill != FFillSet) Fill()->SetColor(fill), FFillSet = fill;
    if (Stroke()->Color() == FStrokeSet && stroke != FStrokeSet) Stroke()->SetColor(stroke), FStrokeSet = stroke;
  }

  // Plain colours go through the face primitive of the painted controls, so a face made of a
  // part is the face painted directly, pixel for pixel; anything else is a rectangle's.
  void Paint(QPainter& painter) override {
    const TBrushKind f = Fill()->Kind(), s = Stroke()->Kind();
    const bool plain = (f == TBrushKind::None || f == TBrushKind::Solid) && (s == TBrushKind::None || s == TBrushKind::Solid) &&
                       Stroke()->Dash() == TStrokeDash::Solid && XRadius() == YRadius() && Sides() == AllSides() &&
                       Corners() == AllCorners() && CornerType() == TCornerType::Round;
    if (!plain) {
      TRectangle::Paint(painter);
      return;
    }
    // A brush of kind None may still hold a colour, so 0 is passed instead. Zero thickness also
    // counts as no stroke, which lets FillRound use its plain rectangle fill when the radius is 0.
    const TAlphaColor fill = f == TBrushKind::Solid ? Fill()->Color() : 0;
    const TAlphaColor stroke = s == TBrushKind::Solid && Stroke()->Thickness() > 0 ? Stroke()->Color() : 0;
    QvLook::FillRound(painter, ShapeRect(), XRadius(), fill, stroke, Stroke()->Thickness());
  }

private:
  TAlphaColor FFillSet, FStrokeSet;
};

class TPartText : public TPartControl<TText> {
public:
  TPartText(TComponent* owner, const TStylePart& d) : TPartControl(owner, d) {}
};

class TPartLayout : public TPartControl<TControl> {
public:
  TPartLayout(TComponent* owner, const TStylePart& d) : TPartControl(owner, d) {}
};

TControl* MakePart(TControl* host, TComponent* owner, const TStylePart& d) {
  TControl* c = nullptr;
  switch (d.Kind) {
    case TStylePartKind::Text: c = new TPartText(owner, d); break;
    case TStylePartKind::Layout: c = new TPartLayout(owner, d); break;
    default: c = new TPartRect(owner, d); break;
  }
  // Internal before it joins: containers that move children elsewhere leave internal ones.
  SetInternalChild(c);
  c->SetParent(host);
  // A part owns the parts below it: freeing it frees them.
  for (const TStylePart& child : d.Children) MakePart(c, c, child);
  return c;
}

void Place(TControl* c, const QRectF& area) {
  auto* part = dynamic_cast<IStylePart*>(c);
  // A control added under a part has no description, so it keeps its own bounds and its children
  // are not visited.
  if (!part) return;
  const QRectF r = QvStyles::PartRect(part->Description(), area);
  // The bounds must be set before the children are placed, because their area is this part's
  // LocalRect.
  c->SetBounds(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
  for (TControl* child : c->ChildControls()) Place(child, c->LocalRect());
}

// Hiding a part hides everything under it. Opacity multiplies on the way down: a child at 0.5 in a
// part at 0.5 paints at 0.25 of the host's. Save and restore keep the offset and opacity from
// reaching siblings.
void PaintTree(QPainter& painter, TControl* c) {
  if (!c->Visible()) return;
  painter.save();
  painter.translate(c->Position()->X(), c->Position()->Y());
  painter.setOpacity(painter.opacity() * c->Opacity());
  c->Paint(painter);
  for (TControl* child : c->ChildControls()) PaintTree(painter, child);
  painter.restore();
}
}  // namespace

// ---- lookups ----

const TStyleDescription* QvStyles::Builtin(const QString& name) {
  const auto& h = Builtins();
  auto it = h.constFind(name.toLower());
  return it == h.constEnd() ? nullptr : &*it;
}

QStringList QvStyles::BuiltinNames() {
  QStringList names = Builtins().keys();
  names.sort();
  return names;
}

TStyleDescription QvStyles::PlainStyle(const QString& name) { return TStyleDescription{name.toLower(), {Nothing()}}; }

QRectF QvStyles::PartRect(const TStylePart& p, const QRectF& area) {
  QRectF in = area.adjusted(p.MarginLeft, p.MarginTop, -p.MarginRight, -p.MarginBottom);
  // Margins wider than the area give a negative size: 4 + 4 in a width of 6 leaves -2, which
  // becomes 0 with the left edge still at 4.
  if (in.width() < 0) in.setWidth(0);
  if (in.height() < 0) in.setHeight(0);
  // Width and Height are taken as given, not limited to the area. Centred, 20 x 10 in 100 x 40
  // lands at 40, 15.
  switch (p.Align) {
    case TAlignLayout::Top: return QRectF(in.left(), in.top(), in.width(), p.Height);
    case TAlignLayout::Bottom: return QRectF(in.left(), in.bottom() - p.Height, in.width(), p.Height);
    case TAlignLayout::Left: return QRectF(in.left(), in.top(), p.Width, in.height());
    case TAlignLayout::Right: return QRectF(in.right() - p.Width, in.top(), p.Width, in.height());
    case TAlignLayout::Center:
      return QRectF(in.center().x() - p.Width / 2, in.center().y() - p.Height / 2, p.Width, p.Height);
    default: return in;
  }
}

// ---- parts of a control ----

QList<TControl*> MakeStyleParts(TControl* host, const TStyleDescription& style) {
  QList<TControl*> made;
  for (const TStylePart& p : style.Parts) made << MakePart(host, host, p);
  PlaceStyleParts(host, made);
  return made;
}

void PlaceStyleParts(TControl* host, const QList<TControl*>& parts) {
  for (TControl* c : parts) Place(c, host->LocalRect());
}

void PaintStyleParts(QPainter& painter, const QList<TControl*>& parts) {
  // List order is paint order, so a later part covers an earlier one.
  for (TControl* c : parts) PaintTree(painter, c);
}
