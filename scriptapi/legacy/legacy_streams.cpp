/*
 * Gives the memory and file streams a read-only AsBase64 property that encodes the content from
 * the start, moving the stream position as it does so.
 */
#include "scriptapi/legacy/legacy_streams.h"

#include "platform/rtl/encoding.h"

QString TQVMemoryStream::AsBase64() {
  SetPosition(0);
  return Base64Encode(Bytes(), true);
}

QString TQVFileStream::AsBase64() {
  // ReadRemaining begins at the current position, so without the rewind a partly read file would
  // lose its beginning.
  SetPosition(0);
  return Base64Encode(ReadRemaining(), true);
}

QV_CLASS(TQVMemoryStream, TMemoryStreamObject)
  .Property("AsBase64", &TQVMemoryStream::AsBase64, nullptr)
  .Constructor("Create", [] { return new TQVMemoryStream; })
QV_END_CLASS

QV_CLASS(TQVFileStream, TStreamObject)
  .Property("AsBase64", &TQVFileStream::AsBase64, nullptr)
  .Constructor("Create", [](const QString& fileName, quint16 mode) { return new TQVFileStream(fileName, mode); })
  .Params({"AFileName", "AMode"})
QV_END_CLASS
