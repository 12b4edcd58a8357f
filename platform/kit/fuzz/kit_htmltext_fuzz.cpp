// Markup from projects through the sanitiser, layout and painting of the HTML text.
#include "platform/kit/kithtml.h"
#include "platform/rtl/exceptions.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "kit_htmltext_fuzz";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QGuiApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
  (void)app;
  const QString markup = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    TKitHtmlDocument doc;
    doc.SetMarkup(markup, QFont(), Qt::black, 200);
    QImage img(200, 120, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    doc.Draw(p, QPointF(0, 0), QRectF(0, 0, 200, 120), Qt::black);
    (void)doc.AnchorAt(QPointF(10, 10));
  } catch (const Exception&) {
  }
  return 0;
}
