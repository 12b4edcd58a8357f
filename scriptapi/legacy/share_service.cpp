/*
 * Collects files, images and texts and hands them to the desktop on Share. FItems holds the queue
 * as prefixed strings, FLastFilePath the file to show, and FTempFiles the files written here,
 * which are removed on destruction. Share copies the queued texts to the clipboard first and then
 * shows the last file, so the texts are available even if opening the folder fails. ShareText and
 * ShareFile replace the queue with a single item.
 */
#include "scriptapi/legacy/share_service.h"

#include "platform/os/clipboard.h"
#include "platform/os/shellopen.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/builder.h"
#include "platform/ui/control.h"
#include "platform/ui/graphics/bitmap.h"
#include "scriptapi/legacy/legacy_text_routines.h"
#include "services/legacy/core/file_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// Share tells the kinds of items apart by these prefixes and strips the text one again.
const QLatin1String kFileItem("file:"), kTextItem("text:");

}  // namespace

TqvShareService::~TqvShareService() {
  for (const QString& f : FTempFiles) QFile::remove(f);
}

QString TqvShareService::NewTempFile(const QString& extension) const {
  const QString stamp = FormatDateTime(QStringLiteral("yyyymmdd_hhnnsszzz"), Now());
  QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("QuorvelShare_") + stamp + extension);
  // Two in the same millisecond get a number, so neither overwrites the other.
  for (int n = 2; QFileInfo::exists(path); ++n)
    path = QDir(QDir::tempPath()).filePath(QStringLiteral("QuorvelShare_%1_%2%3").arg(stamp).arg(n).arg(extension));
  return path;
}

void TqvShareService::AddFile(const QString& fileName) {
  QString path = fileName;
  // Without a root path a relative name is queued as given.
  if (!FAssetsRootPath.isEmpty() && QDir::isRelativePath(fileName)) path = QDir(FAssetsRootPath).filePath(fileName);
  FItems << kFileItem + path;
  FLastFilePath = path;
}

void TqvShareService::AddImage(TBitmap* image) {
  if (!image) return;
  const QString path = NewTempFile(QStringLiteral(".png"));
  image->SaveToFile(path);
  // Recorded after the save, so the destructor knows the file.
  FTempFiles << path;
  FItems << kFileItem + path;
}

void TqvShareService::AddText(const QString& text) {
  // A text is queued for the clipboard and also saved as a file, which Share can then show.
  FItems << kTextItem + text;
  const QString path = NewTempFile(QStringLiteral(".txt"));
  qv_legacy::SaveTextFile(path, text);
  FTempFiles << path;
  FLastFilePath = path;
}

void TqvShareService::Clear() {
  // FTempFiles is kept: files from earlier rounds stay on disk until the destructor removes them.
  FItems.clear();
  FLastFilePath.clear();
}

void TqvShareService::Share() {
  QStringList texts;
  for (const QString& item : FItems)
    if (item.startsWith(kTextItem)) texts << item.mid(kTextItem.size());
  // Several texts become one clipboard entry with a line break between them; without queued text
  // the clipboard keeps its content.
  if (!texts.isEmpty() && Clipboard::Available()) Clipboard::SetText(texts.join(u'\n'));
  if (FLastFilePath.isEmpty()) return;
  // The last file selected in the desktop's file manager; without one answering on the session
  // bus, its folder through the desktop's opener (never a command line).
  if (QvShowItemsInFileManager({FLastFilePath})) return;
  QString error;
  // Opens the folder, not the file; a refusal reaches the script as an exception with the opener's
  // message.
  if (!ShellOpen::Open(QFileInfo(FLastFilePath).absolutePath(), &error)) throw EInvalidOperation(error);
}

void TqvShareService::ShareText(const QString& text) {
  Clear();
  AddText(text);
  Share();
}

void TqvShareService::ShareFile(const QString& filePath, const QString& mime) {
  (void)mime;
  Clear();
  AddFile(filePath);
  Share();
}

QV_CLASS(TqvShareService, TPersistent)
  .Constructor("Create", [] { return new TqvShareService; })
  .Property("AssetsRootPath", &TqvShareService::AssetsRootPath, &TqvShareService::SetAssetsRootPath)
  .Property("ShareControl", &TqvShareService::ShareControl, &TqvShareService::SetShareControl)
  .Method("AddFile", &TqvShareService::AddFile).Params({"AFileName"})
  .Method("AddImage", &TqvShareService::AddImage).Params({"AImage"})
  .Method("AddText", &TqvShareService::AddText).Params({"AText"})
  .Method("Clear", &TqvShareService::Clear)
  .Method("Share", &TqvShareService::Share)
  .Method("ShareText", &TqvShareService::ShareText).Params({"AText"})
  .Method("ShareFile", &TqvShareService::ShareFile).Params({"AFilePath", "AMime"})
QV_END_CLASS
