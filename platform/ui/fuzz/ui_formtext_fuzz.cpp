// Reads the bytes as form text into a form with every UI class registered, writes it, reads
// that back into a new form and writes again: both writings must agree. Bad input may raise
// (EParserError ...), never crash.
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/uiclasses.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
QvApplication* App() {
  static int argc = 1;
  static char name[] = "ui_formtext_fuzz";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QvApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto a = std::make_unique<QvApplication>(argc, argv);
    MainQueue::SetMainThread();
    RegisterUiClasses();
    return a;
  }();
  return app.get();
}

QString WriteOf(const QString& text, bool& ok) {
  ok = false;
  TForm form;
  TFormText ft;
  try {
    ft.Read(text, &form);
  } catch (const Exception&) {
    return QString();
  }
  ok = true;
  return ft.Write(&form);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  App();
  if (size > 64 * 1024) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  bool ok = false;
  const QString first = WriteOf(text, ok);
  if (ok) {
    bool again = false;
    const QString second = WriteOf(first, again);
    if (!again || second != first) {
      std::fprintf(stderr, "form text does not read back:\n%s\n---\n%s\n", qPrintable(first), qPrintable(second));
      std::abort();
    }
  }
  Application()->ProcessMessages();
  return 0;
}
