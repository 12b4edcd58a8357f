// qv-designer [FILE]: designs one form unit's form text with the palette, the design surface,
// the structure tree and the object inspector (the new-unit template of Form1 without FILE).
// Ctrl+S writes the form text with its event lines back into FILE (beside it first, then moved
// over it), or to the standard output without FILE.
#include "designertool.h"
#include "ide/designer/views/framedesigner.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <cstdio>

int main(int argc, char** argv) {
  QString path;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a.startsWith(u"-") || !path.isEmpty()) {
      std::fprintf(stderr, "usage: qv-designer [FILE]\n");
      return 2;
    }
    path = a;
  }
  QvApplication app(argc, argv);
  MainQueue::SetMainThread();
  TDesignerTool tool;
  QString error;
  if (!tool.Open(path, error)) {
    std::fprintf(stderr, "qv-designer: %s\n", qPrintable(error));
    return 1;
  }
  tool.Harness()->Window()->Show();
  tool.Harness()->DesignView()->FocusSurface();
  return app.exec();
}
