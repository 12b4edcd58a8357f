/*
 * Converts between SVG path text and a list of elements, and mirrors that list in a QPainterPath
 * for drawing. A parser walks the text and feeds a scratch object through the same drawing methods
 * callers use, so a failed parse cannot touch the target. FElements is the master copy: a change
 * edits it, then rebuilds FPath, then notifies, so a listener sees both in step. Quadratic curves
 * and arcs are turned into cubics on the way in, which leaves M, L, C and Z as the letters written
 * back.
 */
#include "platform/ui/graphics/pathdata.h"

#include "platform/ui/graphics/streaming.h"

#include <cmath>
#include <numbers>

namespace {

// Reads SVG path text into move / line / cubic / close calls.
class SvgPathParser {
public:
  // Both arguments are held by reference, so they must outlive the parser; SetData creates and
  // runs it within one statement.
  SvgPathParser(const QString& text, TPathData& out) : S(text), Out(out) {}

  // A command letter stays in force until the next letter, so "L 1 1 2 2" draws two lines. Numbers
  // before the first letter or after Z have no command to belong to and raise an error.
  void Run() {
    QChar cmd;
    SkipSpaces();
    while (Pos < S.size()) {
      if (S[Pos].isLetter()) {
        cmd = S[Pos++];
      } else if (cmd.isNull()) {
        Fail(QStringLiteral("a command is expected"));
      } else if (cmd == QLatin1Char('M')) {
        // "M 0 0 10 10" therefore moves to 0,0 and draws a line to 10,10.
        cmd = QLatin1Char('L');  // further pairs after a move are lines
      } else if (cmd == QLatin1Char('m')) {
        cmd = QLatin1Char('l');
      } else if (cmd == QLatin1Char('Z') || cmd == QLatin1Char('z')) {
        Fail(QStringLiteral("a command is expected"));
      }
      Command(cmd);
      SkipSpaces();
    }
  }

private:
  // Pos counts from 0 and the message from 1. Being noreturn lets callers such as Flag end on this
  // call without a return value.
  [[noreturn]] void Fail(const QString& what) const {
    throw EPathDataError(QStringLiteral("Invalid path data at position %1: %2").arg(Pos + 1).arg(what));
  }

  void SkipSpaces() {
    while (Pos < S.size() && (S[Pos].isSpace() || S[Pos] == QLatin1Char(','))) ++Pos;
  }

  // Reads as far as the text still forms one number, so packed input splits without separators:
  // "10-5" gives 10 and -5, and "1.5.5" gives 1.5 and .5.
  double Number() {
    SkipSpaces();
    const int start = Pos;
    if (Pos < S.size() && (S[Pos] == QLatin1Char('+') || S[Pos] == QLatin1Char('-'))) ++Pos;
    bool digits = false, dot = false;
    while (Pos < S.size()) {
      const QChar c = S[Pos];
      if (c.isDigit()) {
        digits = true;
      } else if (c == QLatin1Char('.') && !dot) {
        dot = true;
      } else {
        break;
      }
      ++Pos;
    }
    // The exponent is taken only when a digit follows it; otherwise the "e" is left unread and the
    // number ends before it.
    if (digits && Pos < S.size() && (S[Pos] == QLatin1Char('e') || S[Pos] == QLatin1Char('E'))) {
      int p = Pos + 1;
      if (p < S.size() && (S[p] == QLatin1Char('+') || S[p] == QLatin1Char('-'))) ++p;
      if (p < S.size() && S[p].isDigit()) {
        while (p < S.size() && S[p].isDigit()) ++p;
        Pos = p;
      }
    }
    if (!digits) {
      // Going back to the start makes the error name where the number should begin, not where
      // scanning stopped.
      Pos = start;
      Fail(QStringLiteral("a number is expected"));
    }
    bool ok = false;
    const double v = QStringView(S).mid(start, Pos - start).toDouble(&ok);
    // Digits can still fail to make a finite double, as 1e999 does, and infinity must not reach
    // the geometry.
    if (!ok || !std::isfinite(v)) {
      Pos = start;
      Fail(QStringLiteral("a number is expected"));
    }
    return v;
  }

  // Takes a single character, not a number, because arc flags may be written without gaps: "0110"
  // is flag 0, flag 1 and then the coordinate 10.
  bool Flag() {
    SkipSpaces();
    if (Pos < S.size() && (S[Pos] == QLatin1Char('0') || S[Pos] == QLatin1Char('1'))) return S[Pos++] == QLatin1Char('1');
    Fail(QStringLiteral("an arc flag (0 or 1) is expected"));
  }

  // x and y are read in separate statements to fix their order. Relative points are measured from
  // Cur, which moves only once a segment is finished, so both controls and the end of a "c" share
  // the same base.
  QPointF Point(bool rel) {
    const double x = Number();
    const double y = Number();
    return rel ? Cur + QPointF(x, y) : QPointF(x, y);
  }

  void Command(QChar cmd) {
    const bool rel = cmd.isLower();
    switch (cmd.toUpper().unicode()) {
      case 'M':
        Cur = Start = Point(rel);
        Out.MoveTo(TPointF::FromQt(Cur));
        // The curve flags may still be set here. With the control equal to Cur, a following S or T
        // reflects it onto itself and starts from the current point.
        LastControl = Cur;
        return;
      case 'L': Line(Point(rel)); return;
      case 'H': Line(QPointF(Number() + (rel ? Cur.x() : 0), Cur.y())); return;
      case 'V': Line(QPointF(Cur.x(), Number() + (rel ? Cur.y() : 0))); return;
      case 'C': {
        const QPointF c1 = Point(rel), c2 = Point(rel), e = Point(rel);
        Curve(c1, c2, e);
        return;
      }
      case 'S': {
        // The first control mirrors the previous one through the current point: Cur 10,0 and
        // LastControl 8,-4 give 12,4. After anything but a cubic there is nothing to mirror, so
        // Cur itself is used.
        const QPointF c1 = LastWasCubic ? 2 * Cur - LastControl : Cur;
        const QPointF c2 = Point(rel), e = Point(rel);
        Curve(c1, c2, e);
        return;
      }
      case 'Q': {
        const QPointF q = Point(rel), e = Point(rel);
        Quad(q, e);
        return;
      }
      case 'T': {
        const QPointF q = LastWasQuad ? 2 * Cur - LastControl : Cur;
        Quad(q, Point(rel));
        return;
      }
      case 'A': {
        const double rx = std::abs(Number()), ry = std::abs(Number()), angle = Number();
        const bool large = Flag(), sweep = Flag();
        Arc(rx, ry, angle, large, sweep, Point(rel));
        return;
      }
      case 'Z':
        Out.ClosePath();
        // The pen returns to the start of the subpath, so a relative command after Z is measured
        // from there.
        Cur = Start;
        LastWasCubic = LastWasQuad = false;
        return;
      // The letter has already been consumed; stepping back makes the error point at it.
      default: --Pos; Fail(QStringLiteral("unknown command '%1'").arg(cmd));
    }
  }

  void Line(const QPointF& p) {
    Out.LineTo(TPointF::FromQt(p));
    Cur = p;
    LastWasCubic = LastWasQuad = false;
  }

  void Curve(const QPointF& c1, const QPointF& c2, const QPointF& e) {
    Out.CurveTo(TPointF::FromQt(c1), TPointF::FromQt(c2), TPointF::FromQt(e));
    LastControl = c2;
    Cur = e;
    LastWasCubic = true;
    LastWasQuad = false;
  }

  void Quad(const QPointF& q, const QPointF& e) {
    Out.QuadCurveTo(TPointF::FromQt(q), TPointF::FromQt(e));
    LastControl = q;
    Cur = e;
    LastWasQuad = true;
    LastWasCubic = false;
  }

  // The endpoint arc as cubic pieces of at most a quarter turn each.
  void Arc(double rx, double ry, double angleDeg, bool large, bool sweep, const QPointF& end) {
    using std::numbers::pi;
    // A zero radius would divide by zero below, and equal endpoints define no ellipse, so both
    // become a line.
    if (rx == 0 || ry == 0 || end == Cur) {
      Line(end);
      return;
    }
    const double phi = angleDeg * pi / 180, cs = std::cos(phi), sn = std::sin(phi);
    const double dx = (Cur.x() - end.x()) / 2, dy = (Cur.y() - end.y()) / 2;
    // Half the chord, turned into the frame of the ellipse's own axes, with the chord's midpoint
    // as origin.
    const double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
    // Above 1 the radii are too small to span the chord, so both grow by the same factor. With
    // radii of 5 and endpoints 20 apart, lambda is 100 / 25 = 4 and the radii become 10.
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
      rx *= std::sqrt(lambda);
      ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // After that scaling num should be 0 but rounding can make it slightly negative, and its root
    // would be NaN.
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    // Two ellipses pass through both endpoints; the sign picks the centre that suits the two
    // flags.
    if (large == sweep) coef = -coef;
    const double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
    const double cx = cs * cxp - sn * cyp + (Cur.x() + end.x()) / 2;
    const double cy = sn * cxp + cs * cyp + (Cur.y() + end.y()) / 2;
    auto angleOf = [](double ux, double uy, double vx, double vy) {
      return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta = angleOf(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
    double delta = angleOf((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
    // The angle comes back between -pi and pi, so it may run against the sweep. A full turn
    // corrects it: with sweep set, -pi/2 becomes 3*pi/2.
    if (!sweep && delta > 0) delta -= 2 * pi;
    if (sweep && delta < 0) delta += 2 * pi;
    // The small subtraction keeps rounding from adding a piece, so a half turn of 2.0000000001
    // quarters gives two pieces, not three.
    const int pieces = std::max(1, int(std::ceil(std::abs(delta) / (pi / 2) - 1e-9)));
    const double step = delta / pieces;
    // Length of the control handles relative to the derivative, about 0.5523 for a quarter turn.
    // It takes the sign of step, so arcs in either direction work.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    auto onEllipse = [&](double t) {
      return QPointF(cx + rx * std::cos(t) * cs - ry * std::sin(t) * sn, cy + rx * std::cos(t) * sn + ry * std::sin(t) * cs);
    };
    auto derivative = [&](double t) {
      return QPointF(-rx * std::sin(t) * cs - ry * std::cos(t) * sn, -rx * std::sin(t) * sn + ry * std::cos(t) * cs);
    };
    double t = theta;
    for (int i = 0; i < pieces; ++i) {
      const double t2 = t + step;
      // The last piece ends on the given point itself, so rounding in the angles leaves no gap
      // before the next segment.
      const QPointF p1 = onEllipse(t), p2 = i + 1 == pieces ? end : onEllipse(t2);
      Curve(p1 + k * derivative(t), p2 - k * derivative(t2), p2);
      t = t2;
    }
    // Curve has set this flag, but an S after an arc must start from the current point, not mirror
    // the arc's inner control.
    LastWasCubic = false;
  }

  const QString& S;
  TPathData& Out;
  int Pos = 0;
  QPointF Cur, Start, LastControl;
  bool LastWasCubic = false, LastWasQuad = false;
};

QString Num(double v) {
  // Negative zero also equals 0 and would otherwise be written as "-0". Nine significant digits
  // are enough to restore a 32-bit float.
  if (v == 0) return QStringLiteral("0");
  return QString::number(v, 'g', 9);
}

}  // namespace

QString TPathData::Data() const {
  QStringList parts;
  for (const Element& e : FElements) {
    switch (e.K) {
      case Element::Move: parts << QStringLiteral("M") << Num(e.P[0].x()) << Num(e.P[0].y()); break;
      case Element::Line: parts << QStringLiteral("L") << Num(e.P[0].x()) << Num(e.P[0].y()); break;
      case Element::Curve:
        parts << QStringLiteral("C");
        for (const QPointF& p : e.P) parts << Num(p.x()) << Num(p.y());
        break;
      case Element::Close: parts << QStringLiteral("Z"); break;
    }
  }
  return parts.join(QLatin1Char(' '));
}

void TPathData::SetData(const QString& text) {
  // The scratch object has no OnChanged, so however many segments are parsed, listeners of this
  // object hear of one change.
  TPathData parsed;
  SvgPathParser(text, parsed).Run();  // raises before anything here changes
  FElements = std::move(parsed.FElements);
  Rebuild();
  Changed();
}

void TPathData::MoveTo(const TPointF& p) {
  FElements.append(Element{Element::Move, {p.ToQt()}});
  Rebuild();
  Changed();
}

void TPathData::LineTo(const TPointF& p) {
  // A figure needs a starting point, so drawing on an empty path first records a move to the
  // origin, which Data then writes out.
  if (FElements.isEmpty()) FElements.append(Element{Element::Move, {QPointF()}});
  FElements.append(Element{Element::Line, {p.ToQt()}});
  Rebuild();
  Changed();
}

void TPathData::CurveTo(const TPointF& c1, const TPointF& c2, const TPointF& end) {
  if (FElements.isEmpty()) FElements.append(Element{Element::Move, {QPointF()}});
  FElements.append(Element{Element::Curve, {c1.ToQt(), c2.ToQt(), end.ToQt()}});
  Rebuild();
  Changed();
}

void TPathData::QuadCurveTo(const TPointF& control, const TPointF& end) {
  const QPointF start = FElements.isEmpty() ? QPointF() : LastPoint().ToQt();
  const QPointF q = control.ToQt(), e = end.ToQt();
  // Raises the quadratic to the same curve as a cubic, with each control two thirds of the way
  // from an endpoint to q. Start 0,0, control 30,30 and end 60,0 give controls 20,20 and 40,20.
  CurveTo(TPointF::FromQt(start + (q - start) * 2.0 / 3.0), TPointF::FromQt(e + (q - e) * 2.0 / 3.0), end);
}

void TPathData::ClosePath() {
  // Closing nothing, or closing twice in a row, adds no element and sends no notification.
  if (FElements.isEmpty() || FElements.last().K == Element::Close) return;
  FElements.append(Element{Element::Close, {}});
  Rebuild();
  Changed();
}

// Built from the public calls, so OnChanged fires at each of the five steps. The figure is
// appended to what is already there.
void TPathData::AddRectangle(const TRectF& r) {
  MoveTo(r.TopLeft());
  LineTo(TPointF(r.Right, r.Top));
  LineTo(r.BottomRight());
  LineTo(TPointF(r.Left, r.Bottom));
  ClosePath();
}

void TPathData::AddEllipse(const TRectF& r) {
  const float cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2, rx = r.Width() / 2, ry = r.Height() / 2;
  // The handle ratio of a quarter circle, 4/3 * tan(pi/8), as Arc computes it for a quarter turn.
  const float k = 0.5522847f;
  MoveTo(TPointF(r.Right, cy));
  CurveTo(TPointF(r.Right, cy + ry * k), TPointF(cx + rx * k, r.Bottom), TPointF(cx, r.Bottom));
  CurveTo(TPointF(cx - rx * k, r.Bottom), TPointF(r.Left, cy + ry * k), TPointF(r.Left, cy));
  CurveTo(TPointF(r.Left, cy - ry * k), TPointF(cx - rx * k, r.Top), TPointF(cx, r.Top));
  CurveTo(TPointF(cx + rx * k, r.Top), TPointF(r.Right, cy - ry * k), TPointF(r.Right, cy));
  ClosePath();
}

void TPathData::Clear() {
  if (FElements.isEmpty()) return;
  FElements.clear();
  Rebuild();
  Changed();
}

TPointF TPathData::LastPoint() const {
  for (qsizetype i = FElements.size() - 1; i >= 0; --i) {
    const Element& e = FElements[i];
    if (e.K == Element::Curve) return TPointF::FromQt(e.P[2]);
    if (e.K != Element::Close) return TPointF::FromQt(e.P[0]);
  }
  return TPointF();
}

// This box encloses the control points, so it contains the curves but can be larger than they are.
// FitToRect scales by the same box.
TRectF TPathData::GetBounds() const { return TRectF::FromQt(FPath.controlPointRect()); }

void TPathData::FitToRect(const TRectF& r) {
  const QRectF b = FPath.controlPointRect();
  if (FElements.isEmpty()) return;
  // A flat figure has no extent to scale in one direction, so it keeps factor 1 there and is only
  // moved. A width of 50 fitted into 100 gives factor 2.
  const double sx = b.width() > 0 ? r.Width() / b.width() : 1, sy = b.height() > 0 ? r.Height() / b.height() : 1;
  // Points that a move or line does not use are transformed as well; nothing reads them.
  for (Element& e : FElements)
    for (QPointF& p : e.P) p = QPointF(r.Left + (p.x() - b.left()) * sx, r.Top + (p.y() - b.top()) * sy);
  Rebuild();
  Changed();
}

void TPathData::SetPath(const QPainterPath& path) {
  // The source is read to its end before Rebuild replaces FPath, so passing this object's own
  // Path() works.
  FElements.clear();
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo()) {
      FElements.append(Element{Element::Move, {QPointF(e)}});
    } else if (e.isLineTo()) {
      FElements.append(Element{Element::Line, {QPointF(e)}});
    } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
      // Qt stores a cubic as three consecutive elements, the first control and two data entries,
      // so they are taken together and the index skips the extra two. Qt has no close element; a
      // closed figure arrives as a line back to its start.
      FElements.append(Element{Element::Curve, {QPointF(e), QPointF(path.elementAt(i + 1)), QPointF(path.elementAt(i + 2))}});
      i += 2;
    }
  }
  Rebuild();
  Changed();
}

void TPathData::Assign(const TPersistent* source) {
  if (auto* p = dynamic_cast<const TPathData*>(source)) {
    // Assigning an object to itself changes nothing and notifies nobody. OnChanged is not copied
    // from the source in any case.
    if (p == this) return;
    FElements = p->FElements;
    Rebuild();
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

// Replays the whole list into a fresh path, so FPath holds nothing that FElements does not. It
// must run after every edit of the list and before Changed.
void TPathData::Rebuild() {
  QPainterPath path;
  for (const Element& e : FElements) {
    switch (e.K) {
      case Element::Move: path.moveTo(e.P[0]); break;
      case Element::Line: path.lineTo(e.P[0]); break;
      case Element::Curve: path.cubicTo(e.P[0], e.P[1], e.P[2]); break;
      case Element::Close: path.closeSubpath(); break;
    }
  }
  FPath = path;
}

QV_CLASS(TPathData, TPersistent)
  .Property("Data", &TPathData::Data, &TPathData::SetData).Published()
  .Method("Clear", &TPathData::Clear)
  .Method("ClosePath", &TPathData::ClosePath)
QV_END_CLASS
