// The pack's HTML subset, drawn by QTextDocument: b/strong, i/em, u, br, p, font (color,
// size in points, face), ul/ol/li and a (href). Everything else is dropped (tags) or shown
// as text; no attribute but those is kept, so nothing can fetch an image, a style sheet or a
// font, and a link only reports its href. The same renderer draws list-box item markup
// ("Name<br/><font size="10">Label</font>").
#pragma once

#include <QRectF>
#include <QString>
#include <QTextDocument>

class QPainter;

namespace KitHtml {
// Limits on markup from projects.
constexpr qsizetype kMaxMarkupLength = 512 * 1024;
constexpr int kMaxNesting = 64;
constexpr int kMinFontSize = 1, kMaxFontSize = 200;

// The markup rewritten to safe HTML for the document. EArgumentException when it is longer
// than kMaxMarkupLength.
QString Sanitize(const QString& markup);
}  // namespace KitHtml

// A document that never loads a resource (images, style sheets): every request is empty.
class TKitHtmlDocument : public QTextDocument {
public:
  explicit TKitHtmlDocument(QObject* parent = nullptr);
  // Sets the markup (sanitised), the default font and colour, and the layout width (< 0: none).
  void SetMarkup(const QString& markup, const QFont& font, QColor color, qreal width);
  // Draws the document with its top-left at `topLeft`, clipped to `clip` (own coordinates).
  void Draw(QPainter& painter, QPointF topLeft, const QRectF& clip, QColor color) const;
  // The href of the link at a point of the document, or empty.
  QString AnchorAt(QPointF p) const;

protected:
  QVariant loadResource(int type, const QUrl& name) override;
};
