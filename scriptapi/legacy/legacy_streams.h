#pragma once
// The two streams older scripts read as Base64 text: standard Base64 with a CR LF after every
// 76 characters. The memory stream leaves its position at 0, the file stream at its end.

#include "components/legacy/stream_objects.h"

class TQVMemoryStream : public TMemoryStreamObject {
  QV_OBJECT(TQVMemoryStream)
  TQVMemoryStream() = default;
  QString AsBase64();
};

class TQVFileStream : public TStreamObject, public TFileStream {
  QV_OBJECT(TQVFileStream)
  // The platform's file-stream mode word (fmCreate, fmOpenRead, ... with share flags).
  TQVFileStream(const QString& fileName, quint16 mode) : TFileStream(fileName, mode) {}
  TStream& Stream() override { return *this; }
  QString AsBase64();
};
