// Form text of forms and controls: reading gives each nested object block its visual parent,
// writing nests children in child order (z-order). Children a control makes for itself (parts
// of its look) are internal and never written; unknown lines are kept and written back.
#pragma once

#include "platform/objtext/objreader.h"
#include "platform/objtext/objwriter.h"

#include <memory>

class TFmxObject;

// Marks a child a control made for itself: not written to form text.
void SetInternalChild(TFmxObject* child, bool internal = true);
bool IsInternalChild(const TFmxObject* child);

class TFormText {
public:
  TFormText();
  ~TFormText();
  // Problems seen by the last read ("Line 3: Error reading ..."); reading goes on past them.
  QStringList Errors;
  // Event values: name to method and back (unset: events are reported and skipped).
  std::function<void(TComponent* root, const QString& methodName, TMethod& method)> OnFindMethod;
  std::function<QString(TComponent* root, const TMethod& method)> OnFindMethodName;

  // Reads `text` into `root` (its properties and children). EParserError for bad syntax.
  void Read(const QString& text, TComponent* root);
  // The form text of `root` (lines ended CRLF).
  QString Write(TComponent* root);
  // The unknown lines kept by the reads, for writing back.
  TObjUnknownStore& Unknown() { return *FUnknown; }

private:
  std::unique_ptr<TObjUnknownStore> FUnknown;
};
