// Styles: a style is a named description of parts (rectangles, texts, layouts) that a styled
// control makes as its own children when something asks for them (a handler of
// OnApplyStyleLookup, FindStyleResource, NeedStyleLookup, or a style book that defines the
// style). Until then the control paints the same face directly. Parts are internal: never
// written to form text, never listed by the designer, never found by a form's FindComponent.
// The built-in styles are found by name, case-insensitive; a TStyleBook may add or override
// styles for the controls of the forms using it.
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/graphics/brush.h"

#include <QList>
#include <QString>

// The colours of the light desktop look.
namespace QvLook {
constexpr TAlphaColor kFace = 0xFFE1E1E1, kFacePressed = 0xFFCCE4F7, kBorder = 0xFFADADAD, kAccent = 0xFF1F61B0,
                      kTrack = 0xFFD0D0D0, kPanel = 0xFFF5F5F5, kDisabledText = 0xFF9A9A9A, kWhite = 0xFFFFFFFF;

// Fills (and with `border`, strokes 1 wide) a rounded rectangle: the one face primitive of the
// painted controls, used alike when they paint directly and when a style part paints.
void FillRound(QPainter& p, const QRectF& r, float radius, TAlphaColor fill, TAlphaColor border, float thickness = 1);
}  // namespace QvLook

enum class TStylePartKind { Rectangle, Text, Layout };

// One part of a style. Place: Align Client (the default) fills the host less the margins;
// Top, Bottom, Left and Right take Height or Width at that side (less the margins); Center
// takes Width x Height in the middle. Parts never take the mouse.
struct TStylePart {
  QString StyleName;
  TStylePartKind Kind = TStylePartKind::Rectangle;
  TBrushKind FillKind = TBrushKind::None;
  TAlphaColor FillColor = 0;
  TBrushKind StrokeKind = TBrushKind::None;
  TAlphaColor StrokeColor = 0;
  float StrokeThickness = 1;
  float XRadius = 0, YRadius = 0;
  TAlignLayout Align = TAlignLayout::Client;
  float Width = 0, Height = 0;
  float MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
  // State colours (0: the part keeps its colour): the fill while pressed, the stroke while
  // the control has the focus.
  TAlphaColor FillPressed = 0, StrokeFocused = 0;
  QList<TStylePart> Children;

  TStylePart& Fill(TAlphaColor c) { FillKind = TBrushKind::Solid, FillColor = c; return *this; }
  TStylePart& Stroke(TAlphaColor c, float t = 1) { StrokeKind = TBrushKind::Solid, StrokeColor = c, StrokeThickness = t; return *this; }
  TStylePart& Radius(float r) { XRadius = YRadius = r; return *this; }
  TStylePart& Place(TAlignLayout a, float w = 0, float h = 0) { Align = a, Width = w, Height = h; return *this; }
  TStylePart& Margins(float l, float t, float r, float b) { MarginLeft = l, MarginTop = t, MarginRight = r, MarginBottom = b; return *this; }
};

struct TStyleDescription {
  QString Name;
  QList<TStylePart> Parts;
  // The first part (at any depth) of that StyleName, or null.
  const TStylePart* FindPart(const QString& styleName) const;
};

namespace QvStyles {
// The built-in style of that name (any case), or null.
const TStyleDescription* Builtin(const QString& name);
// The names of the built-in styles, in lower case.
QStringList BuiltinNames();
// A style of one "background" part showing nothing, named `name`: the look of styled classes
// that paint their content themselves.
TStyleDescription PlainStyle(const QString& name);
// Where `part` lies in a host of `size`.
QRectF PartRect(const TStylePart& part, const QRectF& area);
}  // namespace QvStyles

// The controls parts are made of. Their peers stay hidden: the host paints its parts (and
// whatever was added under them) in its own painting, below its own content, so a face made
// of parts gives the pixels of the face painted directly. A change to a part repaints the host.
class IStylePart {
public:
  virtual ~IStylePart() = default;
  virtual const TStylePart& Description() const = 0;
  // Sets the state colours; a colour that no longer is the one the style set (a handler
  // changed it) is left alone.
  virtual void ApplyState(bool pressed, bool focused) { (void)pressed, (void)focused; }
};

// Tells the styled control `host` that one of its parts changed (defined with the styled control).
void NotifyStylePartChanged(TControl* host);

// Makes the parts of `style` under `host` (owned by it, internal, after its other children:
// the host paints them below all of them anyway), placed in its bounds; returns the top-level
// parts made.
QList<TControl*> MakeStyleParts(TControl* host, const TStyleDescription& style);
// Places the parts again (the host resized).
void PlaceStyleParts(TControl* host, const QList<TControl*>& parts);
// Paints the visible parts and their visible children in the host's painter (own coordinates).
void PaintStyleParts(QPainter& painter, const QList<TControl*>& parts);
