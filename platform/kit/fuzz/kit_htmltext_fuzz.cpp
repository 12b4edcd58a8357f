// Markup from projects through the sanitiser, layout and painting of the HTML text. Bad
// markup may raise (the length limit), never crash.
#include "platform/kit/kithtml.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"

#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<QvApplication>& App() {
  static std::unique_ptr<QvApplication> app;
  return app;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "kit_htmltext_fuzz";
  static char* argv[] = {name, nullptr};
  if (!App()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App() = std::make_unique<QvApplication>(argc, argv);
#ifdef QV_KIT_LIBFUZZER
    // libFuzzer ends the process from inside its driver, after Qt's own statics may be
    // gone: the application is left to the process exit instead of being destroyed then.
    std::atexit([] { (void)App().release(); });
#endif
  }
  const QString markup = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    TKitHtmlDocument doc;
    doc.SetMarkup(markup, QFont(), Qt::black, 200);
    QImage img(200, 120, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    doc.Draw(p, QPointF(0, 0), QRectF(0, 0, 200, 120), Qt::black);
    p.end();
    (void)doc.AnchorAt(QPointF(10, 10));

  } catch (const Exception&) {
  }
#ifndef QV_KIT_LIBFUZZER
  // Font engines are freed only with the application ended inside the run, never from an
  // exit handler: the corpus replay makes one application per input.
  App().reset();
#endif
  return 0;
}
