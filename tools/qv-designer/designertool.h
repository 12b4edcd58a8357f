// The qv-designer window: a form text from FILE (or the new-unit template) in the designer
// harness, Ctrl+S writing the form text with its event lines back into FILE (beside it first,
// then moved over it) or to the standard output without FILE. Shared by the program and its
// X-server test.
#pragma once

#include "ide/designer/views/designharness.h"

#include <QString>
#include <memory>

class TDesignerTool {
public:
  // Reads FILE (none: the template). False with AError when it cannot be read or loaded.
  bool Open(const QString& APath, QString& AError);
  // Writes the form text; false with AError when the file could not be written.
  bool Save(QString& AError);
  TIDEDesignHarness* Harness() const { return FHarness.get(); }
  const QString& Path() const { return FPath; }

private:
  QString FPath;
  std::unique_ptr<TIDEDesignHarness> FHarness;
};
