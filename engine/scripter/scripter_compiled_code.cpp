// The scripter's compiled-code services: the current unit's image to and from streams and
// files, and the code buffer streamed with the component ("PCode").
#include "engine/scripter/scripter.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"

#include <QtEndian>

// Moves compiled images between the current unit and streams or files by forwarding to Script(),
// and frames one image for storage with the component. WritePCode puts a four-byte little-endian
// length before the image, and ReadPCode accepts only data of exactly that shape. Both leave the
// bare image, without the length, in FPCode.
void TwsCustomScripter::LoadCodeFromStream(const QByteArray& stream) { Script().LoadCodeFromStream(stream); }

QByteArray TwsCustomScripter::SaveCodeToStream() { return Script().SaveCodeToStream(); }

void TwsCustomScripter::LoadCodeFromFile(const QString& fileName) { Script().LoadCodeFromFile(fileName); }

void TwsCustomScripter::SaveCodeToFile(const QString& fileName) { Script().SaveCodeToFile(fileName); }

void TwsCustomScripter::CompileForImage(TwsScript* script) {
  (void)script;
  Compile();
}

bool TwsCustomScripter::StoresPCode(const QByteArray* ancestorCode) const {
  if (!FSaveCompiledCode || !FCurrentScript || !FCurrentScript->Compiled()) return false;
  // An inherited image is stored again only when it differs from this one; a null or empty
  // ancestor counts as none.
  if (ancestorCode && !ancestorCode->isEmpty()) return *ancestorCode != FCurrentScript->CodeStream();
  return true;
}

QByteArray TwsCustomScripter::WritePCode() {
  FPCode.clear();
  FPCode = Script().SaveCodeToStream();
  QByteArray data(4, '\0');
  // A 300-byte image gives 2C 01 00 00 and then the image, 304 bytes in all.
  qToLittleEndian<qint32>(qint32(FPCode.size()), data.data());
  data.append(FPCode);
  return data;
}

void TwsCustomScripter::ReadPCode(const QByteArray& data) {
  // Data too short for a length becomes -1, so it fails the same test as a negative length.
  const qint32 size = data.size() >= 4 ? qFromLittleEndian<qint32>(data.constData()) : -1;
  if (size < 0 || qsizetype(size) != data.size() - 4)
    RaiseInternalError(FormatMessage(wsmsg::SUnableToReadStream, {FormatMessage(wsmsg::SImageBadLength, {QStringLiteral("PCode"), size})}));
  const QByteArray image = data.mid(4);
  // Loading comes before the assignment, so an exception here leaves FPCode unchanged.
  Script().LoadCodeFromStream(image);
  FPCode = image;
}
