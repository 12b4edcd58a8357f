/*
 * Rebuilds markup in a small HTML subset as balanced HTML and lays it out with QTextDocument.
 * Sanitize walks the text once from left to right: ParseTag splits what stands between angle
 * brackets, CopyEntity deals with each '&', and known elements are written anew instead of being
 * copied. SetMarkup is the step that feeds the result to the document, so it comes before Draw and
 * AnchorAt, which work on the finished layout.
 */
#include "platform/kit/kithtml.h"

#include "platform/rtl/exceptions.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>

namespace {
bool IsNameChar(QChar c) { return c.isLetterOrNumber(); }

// A colour value kept only when it is #rgb, #rrggbb, #aarrggbb or a plain colour name.
QString SafeColor(const QString& v) {
  // An empty result means the value was refused, and Sanitize then leaves the declaration out. The
  // accepted sizes 4, 7 and 9 are the '#' plus 3, 6 or 8 hex digits.
  const QString s = v.trimmed();
  if (s.isEmpty() || s.size() > 32) return {};
  if (s.startsWith(QLatin1Char('#'))) {
    if (s.size() != 4 && s.size() != 7 && s.size() != 9) return {};
    for (int i = 1; i < s.size(); ++i)
      if (!isxdigit(s[i].toLatin1())) return {};
    return s;
  }
  // ASCII letters alone pass, so a value like "rgb(1,2,3)" is refused at its bracket, and no quote
  // or semicolon can end the style declaration the value is pasted into. The word is not checked
  // against a list of colours.
  for (QChar c : s)
    if (!(c.isLetter() && c.unicode() < 128)) return {};
  return s;
}

// The name ends up between single quotes inside a double-quoted style attribute, so neither kind
// of quote may pass. A list such as "Arial, Helvetica" is refused whole because of its comma.
QString SafeFace(const QString& v) {
  const QString s = v.trimmed();
  if (s.isEmpty() || s.size() > 64) return {};
  for (QChar c : s)
    if (!(c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))) return {};
  return s;
}

QString AttrEscape(const QString& v) { return v.toHtmlEscaped(); }

struct Tag {
  QString name;
  bool closing = false;
  QList<QPair<QString, QString>> attrs;
};

// Parses the inside of <...> (without the brackets). False when it is no tag.
bool ParseTag(const QString& body, Tag& tag) {
  // For the body font size="10" the tag gets the name "font" and one attribute, ("size", "10").
  // Names are lower-cased here, so the comparisons in Sanitize can be exact.
  int i = 0;
  const int n = int(body.size());
  if (i < n && body[i] == QLatin1Char('/')) {
    tag.closing = true;
    ++i;
  }
  const int start = i;
  while (i < n && IsNameChar(body[i])) ++i;
  // In "a < b > c" the body starts with a space, so there is no name and the caller shows the '<'
  // as text.
  if (i == start) return false;
  tag.name = body.mid(start, i - start).toLower();
  while (i < n) {
    while (i < n && (body[i].isSpace() || body[i] == QLatin1Char('/'))) ++i;
    const int as = i;
    while (i < n && (IsNameChar(body[i]) || body[i] == QLatin1Char('-'))) ++i;
    // A character that cannot start an attribute name is stepped over; without this step the loop
    // would stand still on it.
    if (i == as) {
      ++i;
      continue;
    }
    const QString an = body.mid(as, i - as).toLower();
    while (i < n && body[i].isSpace()) ++i;
    // An attribute without '=' is still recorded, with an empty value.
    QString av;
    if (i < n && body[i] == QLatin1Char('=')) {
      ++i;
      while (i < n && body[i].isSpace()) ++i;
      if (i < n && (body[i] == QLatin1Char('"') || body[i] == QLatin1Char('\''))) {
        const QChar q = body[i++];
        const int vs = i;
        while (i < n && body[i] != q) ++i;
        av = body.mid(vs, i - vs);
        // A quote that is never closed takes the rest of the body as its value, and then there is
        // nothing to step over.
        if (i < n) ++i;
      } else {
        const int vs = i;
        while (i < n && !body[i].isSpace()) ++i;
        av = body.mid(vs, i - vs);
      }
    }
    tag.attrs.append({an, av});
  }
  return true;
}

// Entities pass as they are when well formed; any other '&' is escaped.
int CopyEntity(const QString& s, int i, QString& out) {
  // Returns the index where the caller goes on. "&lt;" at index 0 is copied whole and gives 4;
  // "&lt" without a semicolon becomes "&amp;" and gives 1, so "lt" follows as plain text. The form
  // is checked, not whether the entity's name exists.
  int j = i + 1;
  const int n = int(s.size());
  if (j < n && s[j] == QLatin1Char('#')) {
    ++j;
    if (j < n && (s[j] == QLatin1Char('x') || s[j] == QLatin1Char('X'))) ++j;
  }
  const int start = j;
  while (j < n && j - start < 10 && s[j].isLetterOrNumber()) ++j;
  if (j > start && j < n && s[j] == QLatin1Char(';')) {
    out += s.mid(i, j - i + 1);
    return j + 1;
  }
  out += QStringLiteral("&amp;");
  return i + 1;
}
}  // namespace

QString KitHtml::Sanitize(const QString& markup) {
  if (markup.size() > kMaxMarkupLength)
    throw EArgumentException(QStringLiteral("HTML text too long (%1 characters; at most %2)").arg(markup.size()).arg(kMaxMarkupLength));
  QString out;
  out.reserve(markup.size() + 16);
  // Holds output names, innermost last: a font tag is kept here as "span" and strong as "b", which
  // is what closing tags are matched against.
  QStringList open;  // the elements open now, as written
  const int n = int(markup.size());
  int i = 0;
  while (i < n) {
    const QChar c = markup[i];
    if (c == QLatin1Char('&')) {
      i = CopyEntity(markup, i, out);
      continue;
    }
    if (c != QLatin1Char('<')) {
      if (c == QLatin1Char('>')) out += QStringLiteral("&gt;");
      else if (c == QLatin1Char('"')) out += QStringLiteral("&quot;");
      else out += c;
      ++i;
      continue;
    }
    // The tag ends at the first '>', even when that stands inside a quoted value.
    const int close = int(markup.indexOf(QLatin1Char('>'), i + 1));
    Tag tag;
    if (close < 0 || !ParseTag(markup.mid(i + 1, close - i - 1), tag)) {
      // Just the bracket is consumed, so the text after it goes through the loop again and its own
      // entities and tags still count.
      out += QStringLiteral("&lt;");
      ++i;
      continue;
    }
    i = close + 1;
    QString name = tag.name;
    // The synonyms are folded before the lookup, so <strong> may be closed by </b>.
    if (name == QLatin1String("strong")) name = QStringLiteral("b");
    if (name == QLatin1String("em")) name = QStringLiteral("i");
    static const QStringList kAllowed = {QStringLiteral("b"),  QStringLiteral("i"),  QStringLiteral("u"),
                                         QStringLiteral("br"), QStringLiteral("p"),  QStringLiteral("font"),
                                         QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("li"),
                                         QStringLiteral("a")};
    // The tag vanishes but the text inside it stays: "<h1>Hi</h1>" gives "Hi".
    if (!kAllowed.contains(name)) continue;
    // A line break has no content, so it never enters the open list.
    if (name == QLatin1String("br")) {
      if (!tag.closing) out += QStringLiteral("<br/>");
      continue;
    }
    const QString element = name == QLatin1String("font") ? QStringLiteral("span") : name;
    // Output stays properly nested: "<b><i>x</b>y</i>" becomes "<b><i>x</i></b>y", the last tag
    // being dropped because no "i" is open any more.
    if (tag.closing) {
      // Closes the innermost open element of that kind and those left open inside it.
      const qsizetype at = open.lastIndexOf(element);
      if (at < 0) continue;
      while (open.size() > at) out += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
      continue;
    }
    if (open.size() >= kMaxNesting) continue;
    QString attrs;
    if (name == QLatin1String("font")) {
      QString style;
      // Each value that passes its check adds one declaration, so color="red" size="10" gives
      // style="color:red;font-size:10pt;". A refused value leaves the others in force.
      for (const auto& [an, av] : tag.attrs) {
        if (an == QLatin1String("color")) {
          const QString col = SafeColor(av);
          if (!col.isEmpty()) style += QStringLiteral("color:") + col + QLatin1Char(';');
        } else if (an == QLatin1String("size")) {
          bool ok = false;
          // The whole value has to be a number: "12pt" does not convert and is ignored.
          const double pt = av.trimmed().toDouble(&ok);
          if (ok && pt >= kMinFontSize && pt <= kMaxFontSize) style += QStringLiteral("font-size:%1pt;").arg(pt);
        } else if (an == QLatin1String("face")) {
          const QString face = SafeFace(av);
          if (!face.isEmpty()) style += QStringLiteral("font-family:'") + face + QStringLiteral("';");
        }
      }
      if (!style.isEmpty()) attrs = QStringLiteral(" style=\"") + style + QLatin1Char('"');
    } else if (name == QLatin1String("a")) {
      for (const auto& [an, av] : tag.attrs)
        if (an == QLatin1String("href")) attrs = QStringLiteral(" href=\"") + AttrEscape(av) + QLatin1Char('"');
    }
    out += QLatin1Char('<') + element + attrs + QLatin1Char('>');
    open.append(element);
  }
  while (!open.isEmpty()) out += QStringLiteral("</") + open.takeLast() + QLatin1Char('>');
  return out;
}

TKitHtmlDocument::TKitHtmlDocument(QObject* parent) : QTextDocument(parent) {
  // Without a margin the document's size is that of its text, and its origin falls on the point
  // given to Draw.
  setDocumentMargin(0);
  setUndoRedoEnabled(false);
}

QVariant TKitHtmlDocument::loadResource(int, const QUrl&) { return {}; }

void TKitHtmlDocument::SetMarkup(const QString& markup, const QFont& font, QColor color, qreal width) {
  setDefaultFont(font);
  // QTextDocument applies the default style sheet while it parses HTML, so this has to precede
  // setHtml. HexArgb keeps the alpha, as in "#ff141a24".
  setDefaultStyleSheet(QStringLiteral("body{color:%1;} a{color:#1F61B0;}").arg(color.name(QColor::HexArgb)));
  setHtml(QStringLiteral("<body>") + KitHtml::Sanitize(markup) + QStringLiteral("</body>"));
  setTextWidth(width);
}

void TKitHtmlDocument::Draw(QPainter& painter, QPointF topLeft, const QRectF& clip, QColor color) const {
  painter.save();
  painter.translate(topLeft);
  QAbstractTextDocumentLayout::PaintContext ctx;
  ctx.palette.setColor(QPalette::Text, color);
  // The painter is already moved to the document's origin, so the clip moves the opposite way:
  // with topLeft (6, 30), a clip starting at (0, 24) starts at (-6, -6) here. The layout gets it
  // to leave out what is not visible, the painter to cut off the rest.
  ctx.clip = clip.translated(-topLeft);
  painter.setClipRect(ctx.clip, Qt::IntersectClip);
  documentLayout()->draw(&painter, ctx);
  painter.restore();
}

QString TKitHtmlDocument::AnchorAt(QPointF p) const { return documentLayout()->anchorAt(p); }
