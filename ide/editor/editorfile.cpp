/*
 * Loads a UTF-8 file into memory and saves it back, remembering whether it began with a byte order
 * mark.
 */
#include "ide/editor/editorfile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

bool LoadEditorFile(const QString& APath, TEditorFile& AFile, QString& AError) {
  QFile f(APath);
  if (!f.open(QIODevice::ReadOnly)) {
    AError = QStringLiteral("Cannot open %1: %2").arg(APath, f.errorString());
    return false;
  }
  QByteArray bytes = f.readAll();
  AFile.HadBom = bytes.startsWith("\xEF\xBB\xBF");
  if (AFile.HadBom) bytes.remove(0, 3);
  // Stateless makes a sequence cut off at the end of the file an error instead of holding it for a
  // next call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) {
    AError = QStringLiteral("%1 is not UTF-8 text").arg(APath);
    return false;
  }
  // Reached only after a clean decode, so a failed load leaves the caller's Text as it was.
  AFile.Text = std::move(text);
  return true;
}

bool SaveEditorFile(const QString& APath, const TEditorFile& AFile, QString& AError) {
  QSaveFile f(APath);
  if (!f.open(QIODevice::WriteOnly)) {
    AError = QStringLiteral("Cannot write %1: %2").arg(APath, f.errorString());
    return false;
  }
  QByteArray bytes = AFile.Text.toUtf8();
  if (AFile.HadBom) bytes.prepend("\xEF\xBB\xBF");
  // Until commit succeeds the target keeps its old content.
  if (f.write(bytes) != bytes.size() || !f.commit()) {
    AError = QStringLiteral("Cannot write %1: %2").arg(APath, f.errorString());
    return false;
  }
  return true;
}
