#pragma once
// Streams as script objects: "TStream" (position, size, seeking) and "TMemoryStream", the
// run-time library's memory stream, which the file and Base64 routines hand to scripts.

#include "platform/rtl/streams.h"
#include "platform/typeinfo/builder.h"

class TStreamObject : public TObject {
  QV_OBJECT(TStreamObject)
  virtual TStream& Stream() = 0;
};

class TMemoryStreamObject : public TStreamObject, public TMemoryStream {
  QV_OBJECT(TMemoryStreamObject)
  TMemoryStreamObject() = default;
  explicit TMemoryStreamObject(QByteArray bytes) : TMemoryStream(std::move(bytes)) {}
  TStream& Stream() override { return *this; }
  // The whole content of a file; position 0. EFOpenError when it cannot be read.
  void LoadFromFile(const QString& fileName);
  // Writes the content beside the file and moves it over it.
  void SaveToFile(const QString& fileName);
};

// Explicit registration with the class registry (by name, for form texts and lookups).
void QvRegisterStreamObjectClasses();
