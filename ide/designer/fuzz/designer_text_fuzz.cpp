// Bytes as design text, written back through the document controller's form-text view and
// then loaded into the designer. Loaded: save, reload and save must agree (with equal
// bindings), then select all, copy, paste, nudge, delete, save and reload. Not loaded: the
// load error, and the text stays as it was. Never a crash, leak or hang.
#include "ide/designer/componentcatalog.h"
#include "ide/designer/designer.h"
#include "ide/designer/documentcontroller.h"
#include "ide/model/document.h"
#include "ide/model/project.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void App() {
  static int argc = 1;
  static char name[] = "designer_text_fuzz";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QvApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto a = std::make_unique<QvApplication>(argc, argv);
    MainQueue::SetMainThread();
    return a;
  }();
}

class TextView : public IIDETextView {
public:
  QString GetContent() const override { return Text; }
  void SetContent(const QString& AText, const TIDEDocument*) override { Text = AText; }
  QString Text;
};

// The bindings as a set: their order follows the objects' order in the text, which the first
// save may change (kept blocks of unknown classes move after their known siblings).
QStringList SortedLines(const QString& text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  lines.sort();
  return lines;
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "designer_text_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  App();
  static TIDEComponentCatalog* catalog = [] {
    auto* c = new TIDEComponentCatalog;
    c->RegisterDefaults();
    return c;
  }();
  TForm host(nullptr);
  TIDEDesigner designer(nullptr);
  designer.SetCatalog(catalog);
  designer.AttachHost(&host);
  TIDEProject project;
  TIDEDocument* doc = project.AddDocument();
  doc->Name = QStringLiteral("Form1");
  doc->Kind = ukForm;
  project.SetActiveIndex(0);
  TextView editor, dfm;
  TIDEDocumentController controller;
  controller.Bind(&project, &designer, &editor, &dfm, nullptr);
  dfm.Text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  controller.SyncActiveToDocument(vmDesignCode);
  const QString stored = doc->ContentDes().Text();
  const QString events = doc->ContentEvents().Text();
  try {
    designer.LoadFromDocument(doc);
  } catch (const EQuorvelException& e) {
    Check(e.Message().startsWith(QStringLiteral("Failed to load form DFM (Form1): ")), "load error text");
    Check(!designer.Loaded(), "loaded after a failed load");
    designer.SaveToDocument(doc);
    Check(doc->ContentDes().Text() == stored, "a failed load changed the text");
    Check(doc->ContentEvents().Text() == events, "a failed load changed the bindings");
    return 0;
  }
  designer.SaveToDocument(doc);
  const QString first = doc->ContentDes().Text();
  const QString firstEvents = doc->ContentEvents().Text();
  designer.LoadFromDocument(doc);
  designer.SaveToDocument(doc);
  if (doc->ContentDes().Text() != first)
    std::fprintf(stderr, "first:\n%s\nsecond:\n%s\n", qPrintable(first), qPrintable(doc->ContentDes().Text()));
  Check(doc->ContentDes().Text() == first, "second save differs");
  Check(SortedLines(doc->ContentEvents().Text()) == SortedLines(firstEvents), "bindings differ after reload");
  designer.SelectAll();
  if (designer.CopySelected()) {
    try {
      designer.PasteAt(QPointF(4, 4));
    } catch (const Exception&) {
      // A clipboard entry that does not read back is the caller's streaming error.
    }
  }
  designer.NudgeSelected(3, 2);
  TStringList names;
  designer.DeleteSelected(&names);
  designer.SaveToDocument(doc);
  designer.LoadFromDocument(doc);
  return 0;
}
