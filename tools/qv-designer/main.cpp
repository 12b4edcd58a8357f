// qv-designer [FILE]: designs one form unit's form text with the design surface, the structure
// tree and the object inspector (the new-unit template of Form1 without FILE). Ctrl+S writes the
// form text with its event lines back into FILE (beside it first, then moved over it), or to the
// standard output without FILE.
#include "ide/designer/designer.h"
#include "ide/designer/views/designharness.h"
#include "ide/designer/views/framedesigner.h"
#include "platform/os/mainqueue.h"
#include "platform/os/paths.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/form.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Larger files are not form texts the designer would read.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

int Usage() {
  std::fprintf(stderr, "usage: qv-designer [FILE]\n");
  return 2;
}

bool ReadText(const QString& APath, QString& AText, QString& AError) {
  QFile f(APath);
  if (!f.open(QIODevice::ReadOnly)) {
    AError = QStringLiteral("cannot open %1: %2").arg(APath, f.errorString());
    return false;
  }
  if (f.size() > kMaxFileBytes) {
    AError = QStringLiteral("%1 is too large for a form text").arg(APath);
    return false;
  }
  AText = QString::fromUtf8(f.readAll());
  return true;
}

// The unit's name: the root object's, else the file's base name, else Form1.
QString UnitName(const QString& AText, const QString& APath) {
  TStringList lines;
  lines.SetText(AText);
  QString name, cls;
  TIDEDesigner::ReadDfmHeader(lines, name, cls);
  if (!name.isEmpty()) return name;
  const QString base = QFileInfo(APath).completeBaseName();
  return base.isEmpty() ? QStringLiteral("Form1") : base;
}

}  // namespace

int main(int argc, char** argv) {
  QString path;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a.startsWith(u"-") || !path.isEmpty()) return Usage();
    path = a;
  }
  QvApplication app(argc, argv);
  MainQueue::SetMainThread();

  QString text;
  if (!path.isEmpty() && QFileInfo::exists(path)) {
    QString error;
    if (!ReadText(path, text, error)) {
      std::fprintf(stderr, "qv-designer: %s\n", qPrintable(error));
      return 1;
    }
  }
  TIDEDesignHarness harness(text, UnitName(text, path));
  if (!harness.LoadError().isEmpty()) {
    std::fprintf(stderr, "qv-designer: %s\n", qPrintable(harness.LoadError()));
    return 1;
  }
  TForm* window = harness.Window();
  const QString title = QStringLiteral("qv-designer - ") + (path.isEmpty() ? harness.Doc()->Name : QFileInfo(path).fileName());
  window->SetCaption(title);

  struct TTool {
    TIDEDesignHarness* Harness;
    QString Path;
  } tool{&harness, path};
  TKeyEvent keys;
  static_cast<TMethod&>(keys) = TEventOf<TObject*, quint16&, QChar&, TShiftState>::Make(
      &tool, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState shift) {
        TIDEDesignHarness* h = static_cast<TTool*>(d)->Harness;
        if ((key == 'S' || ch.toUpper() == QLatin1Char('S')) && shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
          key = 0;
          ch = QChar();
          const QString out = h->SavedText();
          const QString& file = static_cast<TTool*>(d)->Path;
          if (file.isEmpty()) {
            std::fwrite(out.toUtf8().constData(), 1, size_t(out.toUtf8().size()), stdout);
            std::fflush(stdout);
            h->Doc()->ClearDirty();
            return;
          }
          QString error;
          if (Paths::WriteFileAtomic(file, out.toUtf8(), &error))
            h->Doc()->ClearDirty();
          else
            DialogService::ShowMessage(error);
          return;
        }
        h->ProcessKeyDown(key, ch, shift);
      });
  window->OnKeyDown = keys;
  window->Show();
  harness.DesignView()->FocusSurface();
  return app.exec();
}
