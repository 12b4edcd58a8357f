// Where the scripter looks for libraries that are script files.
#pragma once

#include <QString>
#include <QStringList>

class TScripterLibraryOptions {
public:
  // Copies all five settings.
  void Assign(const TScripterLibraryOptions& source) { *this = source; }

  QStringList SearchPath;
  QString SourceFileExt;
  QString CompiledFileExt;
  QString FormFileExt;
  bool UseScriptFiles = false;
};
