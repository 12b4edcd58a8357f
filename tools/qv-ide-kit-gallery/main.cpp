// qv-ide-kit-gallery [--dark] [--lang tr] [--page NAME] [--shot FILE.png]: every piece of the
// workbench kit (painted controls, icons, wait layer, overlays and dialogs) on one window.
// --shot writes the page as an image and exits (it runs offscreen as well).
#include "gallery.h"

#include "ide/model/appcontext.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

int Usage() {
  std::fprintf(stderr, "usage: qv-ide-kit-gallery [--dark] [--lang tr] [--page NAME] [--shot FILE.png]\npages: %s\n",
               qPrintable(GalleryPages().join(QStringLiteral(", "))));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool dark = false;
  QString lang, page = QStringLiteral("controls"), shot;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    auto next = [&](QString& out) {
      if (i + 1 >= argc) return false;
      out = QString::fromLocal8Bit(argv[++i]);
      return true;
    };
    if (a == u"--dark") dark = true;
    else if (a == u"--lang") {
      if (!next(lang)) return Usage();
    } else if (a == u"--page") {
      if (!next(page) || !GalleryPages().contains(page)) return Usage();
    } else if (a == u"--shot") {
      if (!next(shot)) return Usage();
    } else {
      return Usage();
    }
  }
  // The language choice is saved with the settings: keep the gallery's in a folder of its own.
  std::unique_ptr<QTemporaryDir> data;
  if (qEnvironmentVariableIsEmpty("QUORVEL_DATA_DIR")) {
    data = std::make_unique<QTemporaryDir>();
    qputenv("QUORVEL_DATA_DIR", data->path().toUtf8());
  }
  QvApplication app(argc, argv);
  MainQueue::SetMainThread();
  if (!lang.isEmpty()) AppContext().SetLanguage(lang);

  TIDETheme theme;
  theme.SetDarkMode(dark);
  TForm form;
  BuildGallery(&form, &theme);
  Application()->SetMainForm(&form);
  form.Show();
  TForm* dialog = OpenGalleryPage(&form, &theme, page);
  if (!shot.isEmpty()) {
    if (dialog) dialog->Show();
    Application()->ProcessMessages();
    const QImage image = (dialog ? dialog : &form)->MakeScreenshot();
    if (!image.save(shot)) {
      std::fprintf(stderr, "qv-ide-kit-gallery: cannot write %s\n", qPrintable(shot));
      return 1;
    }
    return 0;
  }
  if (dialog) {
    dialog->ShowModal();
    delete dialog;
  }
  Application()->Run();
  return 0;
}
