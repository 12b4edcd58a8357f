// Fuzz target: bytes after a selector byte as the reply of the firm list or of a firm's projects,
// rebuilt into both pages' cards (and filtered once), and as window.json read and clamped.
// Nothing may crash, leak or hang.
#include "ide/cloud/apifirm.h"
#include "ide/cloud/pages/firm.h"
#include "ide/cloud/pages/project.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/cloud/shell/windowstate.h"
#include "ide/model/appcontext.h"
#include "platform/json/json.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"

#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace {
struct TPages {
  TForm Form;
  TFrameFirm* Firm;
  TFrameProject* Project;
  TPages()
  {
    Form.SetClientWidth(1100);
    Form.SetClientHeight(720);
    Firm = new TFrameFirm(&Form);
    Firm->SetParent(&Form);
    Firm->ApplyStrings();
    Project = new TFrameProject(&Form);
    Project->SetParent(&Form);
    Project->ApplyStrings();
  }
};

// The application and the pages, torn down in order when the process ends.
struct THarness {
  int Argc = 1;
  char Name[16] = "ide_shell_fuzz";
  char* Argv[2] = {Name, nullptr};
  QTemporaryDir Dir;
  std::unique_ptr<QvApplication> App;
  std::unique_ptr<TPages> Pages;
  THarness()
  {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUORVEL_DATA_DIR", Dir.path().toUtf8());
    App = std::make_unique<QvApplication>(Argc, Argv);
    MainQueue::SetMainThread();
    Pages = std::make_unique<TPages>();
  }
  ~THarness()
  {
    Pages.reset();
    MainQueue::CheckSynchronize();
    App.reset();
  }
};

TPages& Pages()
{
  QuorvelApiClient();  // made first, so it outlives the pages at exit
  static THarness harness;
  return *harness.Pages;
}
}  // namespace

// Fontconfig leaks blocks of its configuration parse (made once, when Qt first fills its font
// database); libFuzzer checks for leaks after single inputs, where they would count. Only
// fontconfig's own blocks are left out; leaks of our code and of Qt still count.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  TPages& pages = Pages();
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  switch (data[0] % 3) {
    case 0: {
      const std::unique_ptr<JsonValue> json = ParseJson(bytes);
      QuorvelApiClient().Firm().ListDone(
          [&](TObject*, const QList<TAppFirm>& firms) {
            pages.Firm->ShowFirms(firms);
            pages.Firm->EdtSearch->SetText(QStringLiteral("a"));
            pages.Firm->EdtSearch->SetText(QString());
          },
          {}, true, 200, QString::fromUtf8(bytes), json.get());
      break;
    }
    case 1: {
      const std::unique_ptr<JsonValue> json = ParseJson(bytes);
      QuorvelApiClient().Project().ListByFirmDone(
          QStringLiteral("F1000000-0000-4000-8000-00000000000A"),
          [&](TObject*, const QList<TAppProject>& projects) {
            pages.Project->ShowProjects(projects);
            pages.Project->EdtSearch->SetText(QStringLiteral("e"));
            MainQueue::CheckSynchronize();  // the cards below the view, made or shown in later turns
            pages.Project->EdtSearch->SetText(QString());
            pages.Project->RefreshCardTexts();
            while (pages.Project->RevealPending() && MainQueue::CheckSynchronize()) {
            }
          },
          {}, true, 200, QString::fromUtf8(bytes), json.get());
      break;
    }
    default: {
      TWindowBounds b;
      if (ParseWindowBounds(bytes, b))
        ClampWindowBounds(b, QRect(0, 0, 1920, 1080));
      break;
    }
  }
  return 0;
}
