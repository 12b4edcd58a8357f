/*
 * Moves a form between a document's text and live controls, with LoadFromDocument and
 * SaveToDocument as the two ends. Loading lifts the event lines out, cleans the text, rewrites its
 * root class to TForm, checks limits on the parsed tree, and only then builds a form whose
 * controls are moved onto the surface. Saving walks the controls where they stand on the surface,
 * puts the real root name and class back, and merges the event lines in again. The form owns the
 * designed controls while the surface is their parent, so the order in which the two are freed
 * matters. Text that could not become live objects waits in FUnknown, which must be cleared
 * whenever its form goes.
 */
#include "ide/designer/designer.h"

#include "components/catalog/designercatalog.h"
#include "ide/designer/componentcatalog.h"
#include "ide/model/designtext.h"
#include "ide/model/document.h"
#include "ide/model/events.h"
#include "platform/objtext/objparser.h"
#include "platform/objtext/objreader.h"
#include "platform/objtext/objwriter.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/containers.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The surface's background: a rounded rectangle that paints the grid dots inside the area
// being painted.
class TDesignSurfaceBackground : public TRectangle {
public:
  explicit TDesignSurfaceBackground(TComponent* AOwner, const TIDEDesigner* ADesigner)
      : TRectangle(AOwner), FDesigner(ADesigner) {}
  void Paint(QPainter& painter) override {
    TRectangle::Paint(painter);
    if (!FDesigner->ShowGrid()) return;
    // A grid size below 2 is drawn with a step of 8; a zero or negative step would keep the loops
    // below from ending.
    const float step = FDesigner->GridSize() < 2 ? 8.0f : FDesigner->GridSize();
    // Half a unit of slack, so a last dot that rounding puts just past the edge is still drawn.
    const double maxX = Width() + 0.5, maxY = Height() + 0.5;
    QRectF area(0, 0, maxX, maxY);
    // Limits the work to the part being repainted, so a small repaint of a large surface draws few
    // dots.
    if (painter.hasClipping()) area = area.intersected(painter.clipBoundingRect());
    if (area.isEmpty()) return;
    const QColor dot = QColor::fromRgba(0xFF6B7280);
    // Starts at the first grid line inside the area, so partial repaints line up with earlier
    // ones: with a left edge of 13 and a step of 8, ceil(1.625) * 8 gives 16.
    const double x0 = std::ceil(area.left() / step) * step, y0 = std::ceil(area.top() / step) * step;
    for (double y = y0; y <= maxY && y <= area.bottom(); y += step)
      for (double x = x0; x <= maxX && x <= area.right(); x += step) painter.fillRect(QRectF(x, y, 1, 1), dot);
  }

private:
  // Not owned. The designer frees the surface, and this background with it, so the pointer stays
  // valid while painting can happen.
  const TIDEDesigner* FDesigner;
};

double RoundEven(double v) { return std::nearbyint(v); }

// The key for name sets, so that Button1 and BUTTON1 count as the same name.
QString Fold(const QString& s) { return s.toLower(); }

// The classes form text may create in the IDE.
const QSet<const TClassInfo*>& AllowedClasses() {
  // Built on the first call and kept for the rest of the run, so catalogue rows must be complete
  // by then.
  static const QSet<const TClassInfo*> set = [] {
    QSet<const TClassInfo*> s;
    s.insert(TForm::StaticClass());
    for (const auto& row : BuildDesignerCatalog()) s.insert(row.CompClass);
    for (const TClassInfo* c : DesignerPartClasses()) s.insert(c);
    return s;
  }();
  return set;
}

// A class that is registered but not on the allowed list gives null, just like an unknown one, so
// registration alone does not let form text create it.
const TClassInfo* ResolveAllowedClass(const QString& name) {
  const TClassInfo* cls = GetClass(name);
  return cls && AllowedClasses().contains(cls) ? cls : nullptr;
}

[[noreturn]] void FailLoad(const QString& doc, const QString& why) {
  // The exception type matters: LoadFromDocument passes EQuorvelException on unchanged, while
  // other exceptions are wrapped by a call to this function.
  throw EQuorvelException(QStringLiteral("Failed to load form DFM (%1): %2").arg(doc, why));
}

// Matches a listed name itself or a dotted part of it, in any case: Size and size.width match,
// SizeGrip does not.
bool IsBoundedName(const QString& name) {
  static const char* const kNames[] = {"Position", "Size", "Margins", "Padding", "ClientWidth", "ClientHeight"};
  for (const char* n : kNames) {
    const QLatin1String p(n);
    if (name.compare(p, Qt::CaseInsensitive) == 0) return true;
    // The length test comes first because the character after the prefix is read next.
    if (name.size() > p.size() && name.startsWith(p, Qt::CaseInsensitive) && name[p.size()] == QLatin1Char('.'))
      return true;
  }
  return false;
}

// The bounds on a parsed text: object count, finite numbers, coordinates, the surface size.
// Returns the problem ("Line n: ...", lines of the processed text) or an empty text.
QString CheckLimits(const TObjNode& root) {
  int objects = 0;
  QString problem;
  // Every component of a form belongs to the form, so a name may appear once (kept blocks
  // included: their event lines are bound by name).
  QSet<QString> names;
  // Visits a parent before its children and stops at the first problem: once one is set, each
  // further call returns at once, so the message names the earliest offender in that order.
  std::function<void(const TObjNode&, bool)> walk = [&](const TObjNode& n, bool isRoot) {
    if (!problem.isEmpty()) return;
    // Counts before comparing, so exactly 10000 objects pass and the 10001st is refused.
    if (++objects > kMaxDesignObjects) {
      problem = QStringLiteral("Line %1: more than %2 objects").arg(n.Line).arg(kMaxDesignObjects);
      return;
    }
    // Unnamed objects are exempt from the uniqueness test; any number of them may appear.
    if (!n.Name.isEmpty()) {
      if (names.contains(Fold(n.Name))) {
        problem = QStringLiteral("Line %1: the name %2 is used twice").arg(n.Line).arg(n.Name);
        return;
      }
      names.insert(Fold(n.Name));
    }
    // Looks through a value and the values nested in its Items for a number that does not convert
    // or is infinite or NaN. Other kinds of value pass.
    std::function<bool(const TObjValue&, double&)> firstBad = [&](const TObjValue& v, double& out) {
      if (v.Kind == TObjValueKind::Float || v.Kind == TObjValueKind::Integer) {
        if (!v.ToFloat(out) || !std::isfinite(out)) {
          out = NAN;
          return true;
        }
        return false;
      }
      for (const TObjValue& item : v.Items)
        if (firstBad(item, out)) return true;
      return false;
    };
    for (const TObjProperty& p : n.Properties) {
      double num = 0;
      if (firstBad(p.Value, num)) {
        problem = QStringLiteral("Line %1: %2 is not a finite number").arg(p.Line).arg(p.Name);
        return;
      }
      // Collection items hold properties of their own and are not reached through Items, so they
      // are checked separately.
      for (const auto& item : p.Value.CollectionItems)
        for (const TObjProperty& ip : item) {
          if (firstBad(ip.Value, num)) {
            problem = QStringLiteral("Line %1: %2 is not a finite number").arg(ip.Line).arg(ip.Name);
            return;
          }
        }
      // From here on only bounded names with a single numeric value matter; a value that does not
      // convert to a number is skipped, not refused.
      if (!IsBoundedName(p.Name) || !p.Value.ToFloat(num)) continue;
      // Compares the magnitude, so -1000001 is refused as well, while exactly 1000000 passes.
      if (std::fabs(num) > kMaxDesignCoordinate) {
        problem = QStringLiteral("Line %1: %2 is beyond %3").arg(p.Line).arg(p.Name).arg(kMaxDesignCoordinate, 0, 'f', 0);
        return;
      }
      // Only the root's client size sets the size of the surface, so only there does the tighter
      // limit of 10000 apply. A ClientWidth of 20000 passes the test above and fails here.
      if (isRoot && (p.Name.compare(QLatin1String("ClientWidth"), Qt::CaseInsensitive) == 0 ||
                     p.Name.compare(QLatin1String("ClientHeight"), Qt::CaseInsensitive) == 0) &&
          std::fabs(num) > kMaxDesignSurfaceSide) {
        problem = QStringLiteral("Line %1: %2 is beyond the surface limit of %3 x %3")
                      .arg(p.Line)
                      .arg(p.Name)
                      .arg(kMaxDesignSurfaceSide, 0, 'f', 0);
        return;
      }
    }
    for (const TObjNode& c : n.Children) walk(c, false);
  };
  walk(root, true);
  return problem;
}

// Drops a kept property that repeats a name written before it (the live value wins).
void DropRepeatedProperties(TObjNode& node) {
  // Each object has its own set: the same property name in a parent and in its child is no repeat.
  // The order of the remaining properties does not change.
  QSet<QString> seen;
  std::vector<TObjProperty> kept;
  kept.reserve(node.Properties.size());
  for (auto& p : node.Properties)
    if (!seen.contains(Fold(p.Name))) {
      seen.insert(Fold(p.Name));
      kept.push_back(std::move(p));
    }
  node.Properties = std::move(kept);
  for (TObjNode& c : node.Children) DropRepeatedProperties(c);
}

// An object line; "inline" counts as "inherited".
bool IsHeaderLine(const QString& line) {
  const QString t = line.trimmed();
  // The space is part of the test, so a property whose name merely begins with one of these words
  // is not taken for an object line.
  return t.startsWith(QLatin1String("object "), Qt::CaseInsensitive) ||
         t.startsWith(QLatin1String("inherited "), Qt::CaseInsensitive) ||
         t.startsWith(QLatin1String("inline "), Qt::CaseInsensitive);
}

// Maps the lines of a processed copy (lines removed, the first object line rewritten) back to
// the lines of the text they came from; both 1-based.
std::vector<int> MapLines(const TStringList& original, const TStringList& processed, int headerIndex) {
  std::vector<int> map(size_t(processed.Count()) + 1, 0);
  int j = 0;
  for (int i = 0; i < processed.Count(); ++i) {
    // The rewritten header no longer equals its original text, so it is paired by being an object
    // line.
    if (i == headerIndex) {
      while (j < original.Count() && !IsHeaderLine(original[j])) ++j;
    } else {
      while (j < original.Count() && original[j] != processed[i]) ++j;
    }
    // A line with no counterpart falls back to its own number. The search has then used up the
    // original, so the lines after it do the same.
    map[size_t(i) + 1] = j < original.Count() ? j + 1 : i + 1;
    if (j < original.Count()) ++j;
  }
  return map;
}

QString RemapLine(const QString& message, const std::vector<int>& map) {
  // Only a number at the very start of the message is translated; messages of any other form come
  // back unchanged.
  static const QRegularExpression re(QStringLiteral("^Line (\\d+)"));
  const auto m = re.match(message);
  if (!m.hasMatch()) return message;
  const int line = m.captured(1).toInt();
  // A number outside the map, such as one past the last line, is kept as it is.
  const int mapped = line >= 1 && size_t(line) < map.size() ? map[size_t(line)] : line;
  return QStringLiteral("Line %1").arg(mapped) + message.mid(m.capturedLength(0));
}

int HeaderIndex(const TStringList& lines) {
  for (int i = 0; i < lines.Count(); ++i)
    if (IsHeaderLine(lines[i])) return i;
  return -1;
}

// Keeps the reader's problems that carry no live value: unknown properties and classes (the
// store keeps them), event values and unresolved references (kept here as written).
void KeepProblem(const TObjReadError& e, bool& handled, TObjUnknownStore* store) {
  // Setting handled lets the reader go on after a problem whose text can be kept. An invalid value
  // has no such fallback and stays unhandled.
  switch (e.Kind) {
    case TObjReadErrorKind::UnknownProperty:
    case TObjReadErrorKind::UnknownClass: handled = true; break;
    case TObjReadErrorKind::MethodNotFound:
    case TObjReadErrorKind::UnresolvedReference:
      // Stored as an identifier, since a method or component name is written bare and not as a
      // quoted string.
      if (e.Component) store->Keep(e.Component, {e.PropertyName, TObjValue::Ident(e.Value), e.Line});
      handled = true;
      break;
    case TObjReadErrorKind::InvalidValue: handled = false; break;
  }
}

void ConfigureReader(TObjTextReader& reader, TObjUnknownStore* store) {
  // The store is held by pointer here and in the error callback, so it must outlive the reader.
  reader.UnknownStore = store;
  reader.OnResolveClass = &ResolveAllowedClass;
  reader.OnError = [store](const TObjReadError& e, bool& handled) { KeepProblem(e, handled, store); };
  reader.OnSetParent = [](TComponent* child, TComponent* parent) {
    // Components that are not visual objects fail the cast and get no parent here.
    auto* c = dynamic_cast<TFmxObject*>(child);
    auto* p = dynamic_cast<TFmxObject*>(parent);
    if (c && p) c->SetParent(p);
  };
}

struct TUpdatingGuard {
  bool& Flag;
  // The destructor sets the flag to false instead of restoring its old value, so these guards must
  // not be nested on one flag. It also runs when a load throws.
  explicit TUpdatingGuard(bool& f) : Flag(f) { Flag = true; }
  ~TUpdatingGuard() { Flag = false; }
};

}  // namespace

// ---- construction ----

bool TIDEDesigner::IsAllowedClass(const TClassInfo* AClass) { return AClass && AllowedClasses().contains(AClass); }

// One store serves every load; it is cleared between forms, not replaced, so a reference from
// UnknownStore() stays good for the designer's lifetime.
TIDEDesigner::TIDEDesigner(TComponent* AOwner) : FOwner(AOwner), FUnknown(std::make_unique<TObjUnknownStore>()) {}

TIDEDesigner::~TIDEDesigner() { Clear(); }

void TIDEDesigner::SetCatalog(TIDEComponentCatalog* ACatalog) {
  FCatalog = ACatalog;
  // Form text names classes as strings, so they have to be registered before a load can look them
  // up.
  if (FCatalog) FCatalog->EnsureStreamingRegistered();
}

void TIDEDesigner::SetShowGrid(bool v) {
  FShowGrid = v;
  // There is no background until a host is attached; the new setting is then picked up at the
  // first paint.
  if (FSurfaceBg) FSurfaceBg->Repaint();
}

void TIDEDesigner::SetGridSize(float v) {
  FGridSize = v;
  if (FSurfaceBg) FSurfaceBg->Repaint();
}

// ---- marker tags, internal children ----

bool TIDEDesigner::IsChrome(const TFmxObject* AObj) {
  auto* c = dynamic_cast<const TControl*>(AObj);
  // Markers are known by their tag alone, whatever their class. A null object fails the cast and
  // gives false.
  return c && c->TagString() == QLatin1String(kDesignerChromeTag);
}

bool TIDEDesigner::IsGuide(const TFmxObject* AObj) {
  auto* c = dynamic_cast<const TControl*>(AObj);
  return c && c->TagString() == QLatin1String(kDesignerGuideTag);
}

bool TIDEDesigner::IsInternalChild(const TFmxObject* AObj) {
  if (!AObj) return false;
  // The leading :: picks the UI layer's function; without it this method would call itself without
  // end.
  if (::IsInternalChild(AObj)) return true;
  auto* c = dynamic_cast<const TControl*>(AObj);
  if (!c) return false;
  if (c->ComponentStyle().Contains(csSubComponent)) return true;
  const QString cls = c->ClassName();
  if (StartsText(QStringLiteral("TStyled"), cls) || StartsText(QStringLiteral("TContent"), cls)) return true;
  if (SameText(cls, QStringLiteral("TStyleObject")) || SameText(cls, QStringLiteral("TActiveStyleObject"))) return true;
  // A control with a style name but no component name is taken as a piece of a style, not as
  // something placed on the form.
  return c->Name().isEmpty() && !c->StyleName().isEmpty();
}

TControl* TIDEDesigner::ResolveUserControl(TControl* AControl) {
  TControl* c = AControl;
  // Climbs from a control's inner part to the control it belongs to. The result is null for a null
  // start or when the parents run out first.
  while (c && IsInternalChild(c)) {
    auto* p = dynamic_cast<TControl*>(c->Parent());
    if (!p) return nullptr;
    c = p;
  }
  return c;
}

bool TIDEDesigner::IsSelectable(const TControl* AControl) const {
  // Stricter than IsDesignControl: inner parts are refused too, so callers should first pass a hit
  // through ResolveUserControl.
  return AControl && AControl != FSurface && AControl != FSurfaceBg && !IsChrome(AControl) && !IsGuide(AControl) &&
         !IsInternalChild(AControl);
}

bool TIDEDesigner::IsDesignControl(const TFmxObject* AObj) const {
  // Lets internal children through on purpose, because DesignChildren has to look inside them for
  // controls the user placed.
  return AObj && AObj != FSurfaceBg && !IsChrome(AObj) && !IsGuide(AObj);
}

// ---- sanitizer, header ----

void TIDEDesigner::SanitizeDfm(TStringList& ALines) { SanitizeDesignText(ALines); }
void TIDEDesigner::SanitizeDfmForPersist(TStringList& ALines) { SanitizeDesignTextForPersist(ALines); }

void TIDEDesigner::ReadDfmHeader(const TStringList& ALines, QString& AName, QString& AClass) {
  AName.clear();
  AClass.clear();
  // Both results stay empty when there is no object line. "object Main: TMain" gives Main and
  // TMain; "object Main" gives the name only.
  const int i = HeaderIndex(ALines);
  if (i < 0) return;
  const QString t = ALines[i].trimmed();
  const QString rest = t.mid(t.indexOf(QLatin1Char(' ')) + 1).trimmed();
  const int colon = rest.indexOf(QLatin1Char(':'));
  if (colon < 0) {
    AName = rest;
    return;
  }
  AName = rest.left(colon).trimmed();
  AClass = rest.mid(colon + 1).trimmed();
}

void TIDEDesigner::RewriteDfmHeader(TStringList& ALines, const QString& AName, const QString& AClass) {
  const int i = HeaderIndex(ALines);
  if (i < 0) return;
  const QString line = ALines[i];
  const QString t = line.trimmed();
  // "inline" streams as an inherited block.
  const bool inherited = !t.startsWith(QLatin1String("object "), Qt::CaseInsensitive);
  // With both parts given, the line is rebuilt without its indentation: "inline Main: TMain" with
  // Main and TForm becomes "inherited Main: TForm". With only a class, the text up to the colon is
  // kept. Otherwise the line stays as it is.
  if (!AName.isEmpty() && !AClass.isEmpty()) {
    ALines.Delete(i);
    ALines.Insert(i, QStringLiteral("%1 %2: %3").arg(inherited ? QStringLiteral("inherited") : QStringLiteral("object"),
                                                      AName, AClass));
  } else if (!AClass.isEmpty() && line.contains(QLatin1Char(':'))) {
    // Uses the copy of the line taken above, as the list entry is gone after the delete.
    ALines.Delete(i);
    ALines.Insert(i, line.left(line.indexOf(QLatin1Char(':')) + 1) + QLatin1Char(' ') + AClass);
  }
}

QString TIDEDesigner::ResolveRootClassName() const {
  // Three sources in order of trust: the class read from the header or set by the last save, the
  // {$FORM directive in the unit's source, and last a name made from the document's.
  if (!FRootClassName.trimmed().isEmpty()) return FRootClassName.trimmed();
  const int at = FFormSource.toUpper().indexOf(QLatin1String("{$FORM"));
  if (at >= 0) {
    // Six is the length of "{$FORM". From "{$FORM TMain, main.dfm}" the text between there and the
    // comma gives TMain.
    const int start = at + 6;
    const int comma = FFormSource.indexOf(QLatin1Char(','), start);
    if (comma > 0) {
      const QString cls = FFormSource.mid(start, comma - start).trimmed();
      if (!cls.isEmpty()) return cls;
    }
  }
  const QString n = FDocName.trimmed();
  const auto isLetter = [](QChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // A name that already begins with T and a letter is used as it stands: TMain stays TMain, while
  // Main becomes TMain and T1 becomes TT1.
  if (n.size() >= 2 && (n[0] == 'T' || n[0] == 't') && isLetter(n[1])) return n;
  return QStringLiteral("T") + n;
}

// ---- surface ----

void TIDEDesigner::EnsureSurface() {
  // Can be called at any time: it does nothing without a host or when the surface already exists.
  if (!FHost || FSurface) return;
  // Owned here, not by the owner: the designer frees it, whatever outlives what.
  FSurface = new TLayout(nullptr);
  FSurface->SetParent(FHost);
  FSurface->SetBounds(12, 12, 360, 240);
  FSurface->SetHitTest(true);
  FSurface->SetClipChildren(true);
  FSurfaceBg = new TDesignSurfaceBackground(FSurface, this);
  FSurfaceBg->SetParent(FSurface);
  FSurfaceBg->SetAlign(TAlignLayout::Contents);
  // Clicks pass through the background to the surface, which does take hits.
  FSurfaceBg->SetHitTest(false);
  FSurfaceBg->SetClipChildren(true);
  FSurfaceBg->SetXRadius(2);
  FSurfaceBg->SetYRadius(2);
  FSurfaceBg->Fill()->SetKind(TBrushKind::Solid);
  FSurfaceBg->Fill()->SetColor(0xFFE8E8E8);
  FSurfaceBg->Stroke()->SetKind(TBrushKind::Solid);
  FSurfaceBg->Stroke()->SetColor(0xFF9CA3AF);
  FSurfaceBg->Stroke()->SetThickness(1);
  FSurfaceBg->SendToBack();
}

void TIDEDesigner::AttachHost(TControl* AHost) {
  if (!AHost) return;
  if (AHost == FHost && FSurface && FSurface->Parent() == AHost) {
    FSurface->SetClipChildren(true);
  } else {
    // Brings the designed controls back under the form before their surface is freed, so they
    // survive the change of host.
    if (FSurface && FEditForm) MoveControls(FSurface, FEditForm);
    if (FSurface) {
      FSelection.clear();
      TObject::Free(FSurface);
      FSurface = nullptr;
      FSurfaceBg = nullptr;
    }
    // The host is kept by Clear as well, which lets the next load build a new surface in the same
    // place.
    FHost = AHost;
    EnsureSurface();
  }
  if (FEditForm) {
    // Sized first: a control records its anchor distances against the surface it moves onto.
    RefreshHostBounds();
    MoveControls(FEditForm, FSurface);
  }
}

void TIDEDesigner::RefreshHostBounds() {
  EnsureSurface();
  if (!FSurface) return;
  float w = FSurface->Width(), h = FSurface->Height();
  if (FEditForm) {
    // The client size wins; the outer size is used only where the client size is not positive.
    w = FEditForm->ClientWidth() > 0 ? FEditForm->ClientWidth() : FEditForm->Width();
    h = FEditForm->ClientHeight() > 0 ? FEditForm->ClientHeight() : FEditForm->Height();
  }
  // Sizes too small to work on go to the default, not to the minimum: a width of 100 becomes 360,
  // while 120 stays.
  if (w < 120) w = 360;
  if (h < 80) h = 240;
  // Still needed after CheckLimits, because a size taken from the form's outer Width or Height was
  // not held to this limit there.
  w = std::min<float>(w, kMaxDesignSurfaceSide);
  h = std::min<float>(h, kMaxDesignSurfaceSide);
  FSurface->SetBounds(12, 12, w, h);
}

void TIDEDesigner::MoveControls(TFmxObject* ASource, TFmxObject* ATarget) {
  if (!ASource || !ATarget) return;
  // Collected first, because SetParent changes the child list this loop walks.
  QList<TControl*> moving;
  for (int i = 0; i < ASource->ChildrenCount(); ++i) {
    auto* c = dynamic_cast<TControl*>(ASource->Children(i));
    if (c && c != FSurfaceBg && !IsChrome(c)) moving << c;
  }
  // A widget taken out of a window makes Qt walk that window's whole focus chain: moving the
  // form's top-level controls one by one cost (their number) x (the form's widgets). With the
  // hidden form's window put inside the target's window for the while, every move stays in one
  // window; the form gets its own window back afterwards.
  auto* source = dynamic_cast<TControl*>(ASource);
  auto* target = dynamic_cast<TControl*>(ATarget);
  QWidget* peer = source ? source->Peer() : nullptr;
  QWidget* into = target ? target->Peer() : nullptr;
  // The detour needs a hidden top-level source and a target window outside it: a widget cannot be
  // placed inside its own descendant. With fewer than two controls there is nothing to gain, so
  // they are moved directly.
  if (moving.size() < 2 || !peer || !into || !peer->isWindow() || peer->isVisible() || into->window() == peer) {
    for (TControl* c : moving) c->SetParent(ATarget);
    return;
  }
  // Saved because reparenting a Qt widget resets its window flags and may move it; both are put
  // back once the controls have moved.
  const Qt::WindowFlags flags = peer->windowFlags();
  const QRect geometry = peer->geometry();
  peer->setParent(into);
  for (TControl* c : moving) c->SetParent(ATarget);
  peer->setParent(nullptr, flags);
  peer->setGeometry(geometry);
}

void TIDEDesigner::ClearSurfaceControls() {
  if (!FSurface) return;
  // Listed before freeing, since each freed child drops out of the surface's list.
  QList<TFmxObject*> doomed;
  for (int i = 0; i < FSurface->ChildrenCount(); ++i) {
    TFmxObject* c = FSurface->Children(i);
    if (c != FSurfaceBg && !IsChrome(c)) doomed << c;
  }
  for (TFmxObject* c : doomed) TObject::Free(c);
}

void TIDEDesigner::FreeEditForm() {
  if (!FEditForm) return;
  TForm* form = FEditForm;
  // Cleared before the free, so code that runs while the form is torn down finds no edit form.
  FEditForm = nullptr;
  // The designed controls sit on the surface but belong to the form: freeing it frees them.
  TObject::Free(form);
  // The entries belong to components that no longer exist and must not reach the next form.
  FUnknown->Clear();
}

TForm* TIDEDesigner::EnsureEditForm() {
  if (!FEditForm) {
    FEditForm = new TForm(nullptr);
    // Design state is set before anything is put on the form.
    FEditForm->SetDesigning(true);
  }
  return FEditForm;
}

void TIDEDesigner::Clear() {
  FSelection.clear();
  // The form goes before the surface: it owns the controls standing there, and freeing it takes
  // them off the surface first. The selection holds plain pointers to them, so it is emptied
  // before either.
  FreeEditForm();
  if (FSurface) {
    TLayout* s = FSurface;
    FSurface = nullptr;
    FSurfaceBg = nullptr;
    TObject::Free(s);
  }
  FDocName.clear();
  FFormSource.clear();
  FRootObjectName.clear();
  FRootClassName.clear();
  FDirty = false;
  FLoaded = false;
  FLoadFailed = false;
  FDocument = nullptr;
  FDocumentText.clear();
}

// ---- guides ----

void TIDEDesigner::AddDesignGuide(TControl* AControl) {
  if (!AControl || AControl == FSurface) return;
  // One guide per control, so adding guides again over a tree that has some is harmless.
  for (int i = 0; i < AControl->ChildrenCount(); ++i)
    if (IsGuide(AControl->Children(i))) return;
  auto* g = new TRectangle(AControl);
  // Grid and flow layouts place every visible child as an item, aligned or not, and a child
  // aligned to their whole area realigns them without end: their guide stays hidden.
  if (AControl->InheritsFrom(TGridLayout::StaticClass()) || AControl->InheritsFrom(TFlowLayout::StaticClass()))
    g->SetVisible(false);
  // Tagged before it gets its parent, so it is never among the control's children without being
  // recognisable as a guide.
  g->SetTagString(QLatin1String(kDesignerGuideTag));
  g->SetParent(AControl);
  g->SetAlign(TAlignLayout::Contents);
  g->SetHitTest(false);
  g->Fill()->SetKind(TBrushKind::None);
  g->Stroke()->SetKind(TBrushKind::Solid);
  g->Stroke()->SetColor(0xFF64748B);
  g->Stroke()->SetThickness(1);
  g->Stroke()->SetDash(TStrokeDash::DashDot);
  g->SendToBack();
}

void TIDEDesigner::AddDesignGuides(TFmxObject* AStart) {
  // Null means the whole surface, which never gets a guide itself. Without a catalogue the walk
  // adds none.
  TFmxObject* start = AStart ? AStart : FSurface;
  if (!start) return;
  auto* c = dynamic_cast<TControl*>(start);
  if (c && c != FSurface && FCatalog && FCatalog->NeedsDesignGuide(c)) AddDesignGuide(c);
  QList<TFmxObject*> children;
  // This list may already hold the guide added just above; the test below skips it.
  for (int i = 0; i < start->ChildrenCount(); ++i) children << start->Children(i);
  for (TFmxObject* ch : children)
    if (!IsGuide(ch) && !IsChrome(ch) && ch != FSurfaceBg) AddDesignGuides(ch);
}

void TIDEDesigner::RemoveDesignGuides(TFmxObject* ARoot) {
  if (!ARoot) return;
  // Sorted into two lists first, because freeing guides while counting through the children would
  // skip some.
  QList<TFmxObject*> guides, others;
  for (int i = 0; i < ARoot->ChildrenCount(); ++i) (IsGuide(ARoot->Children(i)) ? guides : others) << ARoot->Children(i);
  for (TFmxObject* g : guides) TObject::Free(g);
  for (TFmxObject* o : others) RemoveDesignGuides(o);
}

// ---- streaming ----

QList<TComponent*> TIDEDesigner::DesignChildren(TComponent* AParent) const {
  QList<TComponent*> out;
  auto* p = dynamic_cast<TFmxObject*>(AParent);
  // The form's controls stand on the surface while being edited, so asking for the form's children
  // has to look there.
  if (AParent == FEditForm && FSurface) p = FSurface;
  if (!p) return out;
  std::function<void(TFmxObject*)> collect = [&](TFmxObject* from) {
    for (int i = 0; i < from->ChildrenCount(); ++i) {
      TFmxObject* c = from->Children(i);
      if (!IsDesignControl(c)) continue;
      // An inner container is not written itself; what the user placed in it is reported as if it
      // stood directly in the parent.
      if (::IsInternalChild(c))
        collect(c);
      else if (c->Owner() == FEditForm && !c->ComponentStyle().Contains(csSubComponent))
        out << c;
    }
  };
  collect(p);
  return out;
}

namespace {

QString WriteTree(TComponent* root, const TIDEDesigner* designer, TObjUnknownStore* store) {
  TObjTextWriter writer;
  writer.UnknownStore = store;
  // Event handlers have no live methods here. Their lines are kept in the document's event list,
  // and SaveToDocument merges them in.
  writer.OnFindMethodName = [](TComponent*, const TMethod&) { return QString(); };
  writer.OnGetChildren = [designer](TComponent* parent, TComponent*) { return designer->DesignChildren(parent); };
  TObjNode node = writer.ComponentToNode(root);
  DropRepeatedProperties(node);
  // The form's size lines in the order form texts carry them: ClientHeight, then ClientWidth.
  auto& props = node.Properties;
  const auto find = [&props](const char* name) {
    return std::find_if(props.begin(), props.end(), [name](const TObjProperty& p) {
      return p.Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    });
  };
  const auto w = find("ClientWidth"), h = find("ClientHeight");
  // Compares positions, not sizes: the two lines are swapped only when the width stands before the
  // height.
  if (w != props.end() && h != props.end() && w < h) std::iter_swap(w, h);
  return WriteObjectText(node);
}

}  // namespace

QString TIDEDesigner::WriteDesign() { return WriteTree(FEditForm, this, FUnknown.get()); }

void TIDEDesigner::LoadFromDocument(TIDEDocument* ADoc) {
  TUpdatingGuard guard(FUpdating);
  // The old design is dropped before anything is read, so a failed load cannot leave it to be
  // saved into the wrong document. A null document ends here with the designer unloaded.
  FSelection.clear();
  FreeEditForm();
  FLoaded = false;
  FDocument = nullptr;
  FDocumentText.clear();
  if (!ADoc) return;
  FDocName = ADoc->Name;
  FFormSource = ADoc->ContentCod().Text();
  FDirty = false;
  if (FCatalog)
    FCatalog->EnsureStreamingRegistered();
  else
    RegisterClassForStreaming(TForm::StaticClass());
  // Must come before the parse result is read, since ResolveAllowedClass finds classes by their
  // registered names.
  RegisterDesignerCatalogClasses();
  EnsureSurface();
  ClearSurfaceControls();
  FRootObjectName.clear();
  FRootClassName.clear();

  // Stays local until the read has succeeded; FEditForm never points to a half-read form.
  auto* form = new TForm(nullptr);
  form->SetDesigning(true);
  TStringList events;
  try {
    const QString text = ADoc->ContentDes().Text();
    if (text.trimmed().isEmpty()) {
      FRootObjectName = FDocName;
      FRootClassName = ResolveRootClassName();
      form->SetName(FDocName);
      form->SetCaption(FDocName);
      form->SetClientWidth(360);
      form->SetClientHeight(240);
      // Copied so that assigning the list back after the load leaves the document's events as they
      // were.
      events.Assign(ADoc->ContentEvents());
    } else {
      if (text.size() > kMaxDesignTextChars)
        FailLoad(FDocName, QStringLiteral("the form text is larger than 32 MiB"));
      TStringList original, lines;
      // The untouched copy is the reference MapLines uses to turn line numbers back into those the
      // user sees.
      original.SetText(text);
      lines.SetText(text);
      // The header is read before the rewrite below replaces its class. The form built here is a
      // plain TForm, and the real class waits in FRootClassName until a save puts it back.
      ReadDfmHeader(lines, FRootObjectName, FRootClassName);
      ExtractEventBindings(&lines, &events);
      SanitizeDfm(lines);
      RewriteDfmHeader(lines, FRootObjectName, QStringLiteral("TForm"));
      const std::vector<int> map = MapLines(original, lines, HeaderIndex(lines));
      try {
        const TObjNode node = ParseObjectText(lines.Text());
        // The header the steps above read and rewrote must be the object the text starts with;
        // a first line the header test does not take (control characters after "object") would
        // make a child the form.
        const int header = HeaderIndex(lines);
        // node.Line counts from 1 and the header index from 0, hence the added one.
        if (header < 0 || node.Line != header + 1)
          throw EReadError(QStringLiteral("Line %1: the form text does not start with the form's object line")
                               .arg(node.Line));
        // Runs on the parsed tree, before the first control is created.
        const QString problem = CheckLimits(node);
        if (!problem.isEmpty()) throw EReadError(problem);
        TObjTextReader reader;
        ConfigureReader(reader, FUnknown.get());
        reader.ReadRootComponent(node, form);
        // A root name that is no identifier (the header took it as written) is a load error
        // like any other, not a stray exception.
        if (!FRootObjectName.isEmpty()) form->SetName(FRootObjectName);
      } catch (const EQuorvelException&) {
        // Caught first so that an error already naming the document is not wrapped a second time.
        throw;
      } catch (const Exception& e) {
        FailLoad(FDocName, RemapLine(e.Message(), map));
      }
    }
  } catch (...) {
    // Undoes the attempt: the form is freed, the kept text tied to its components is dropped, and
    // the designer stays unloaded. The document has not been written to yet.
    TObject::Free(form);
    FLoadFailed = true;
    FUnknown->Clear();
    FRootObjectName.clear();
    FRootClassName.clear();
    throw;
  }
  // The document's events are replaced only now that the whole read has succeeded.
  ADoc->ContentEvents().Assign(events);
  FEditForm = form;
  // The surface takes the new form's size before the controls move onto it: each records its
  // anchor distances against its new parent, and a surface still of the previous form's size
  // would make the resize move or stretch the controls anchored right or bottom.
  RefreshHostBounds();
  MoveControls(FEditForm, FSurface);
  // Done last, because the walk starts from the surface and finds only controls already standing
  // there.
  AddDesignGuides(nullptr);
  FLoaded = true;
  FLoadFailed = false;
  FDocument = ADoc;
  FDocumentText = ADoc->ContentDes().Text();
}

void TIDEDesigner::SaveToDocument(TIDEDocument* ADoc) {
  if (!ADoc || !FLoaded || !FEditForm || !FSurface) return;
  // Returns without an error and leaves FDirty set, so a caller can still tell that the design was
  // not written.
  if (ADoc != FDocument || ADoc->ContentDes().Text() != FDocumentText) return;
  TUpdatingGuard guard(FUpdating);
  // The writer takes the design controls from where they stand and skips guides and chrome:
  // nothing moves and no guide has to be taken down and put up again.
  FEditForm->SetClientWidth(float(RoundEven(FSurface->Width())));
  // The surface holds the size being edited, so it is copied to the form before writing, rounded
  // to whole units.
  FEditForm->SetClientHeight(float(RoundEven(FSurface->Height())));
  if (!FRootObjectName.isEmpty()) FEditForm->SetName(FRootObjectName);
  TStringList lines;
  lines.SetText(WriteDesign());
  SanitizeDfmForPersist(lines);
  // Resolved before the field is set: a form whose header had no class gets one from the unit's
  // source or name, and later saves keep it.
  const QString cls = ResolveRootClassName();
  if (FRootObjectName.isEmpty()) FRootObjectName = !FEditForm->Name().isEmpty() ? FEditForm->Name() : FDocName;
  FRootClassName = cls;
  // The writer sees a TForm, so the real class goes back in here. This comes before the merge,
  // which ties event lines to objects by name.
  RewriteDfmHeader(lines, FRootObjectName, cls);
  MergeEventBindings(&lines, &ADoc->ContentEvents());
  ADoc->ContentDes().Assign(lines);
  FDirty = false;
  // Read back from the document, not taken from the lines, so the comparison at the next save sees
  // exactly what the document returns.
  FDocumentText = ADoc->ContentDes().Text();
}
