/*
 * Creates or checks a folder by its type, owner and mode bits, and deletes old snapshot files from
 * a folder by age. EnsurePrivate raises when the folder fails, while the sweep just leaves out of
 * its count what it could not delete.
 */
#include "ide/model/runlink/runfolder.h"

#include "platform/rtl/exceptions.h"
#include "runtime/core/ui_language.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void RaiseNotPrivate(const QString& dir)
{
  throw EQuorvelException(
      Qv::PickUiText(QStringLiteral("The run folder is not private: %s|Çalıştırma klasörü özel değil: %s"))
          .replace(QStringLiteral("%s"), dir));
}

} // namespace

namespace RunFolder {

void EnsurePrivate(const QString& dir)
{
  const QByteArray native = QFile::encodeName(dir);
  struct stat st {};
  // lstat looks at a link itself, so a link to a private folder fails the S_ISDIR test below.
  if (lstat(native.constData(), &st) != 0) {
    if (!QDir().mkpath(QFileInfo(dir).absolutePath()))
      throw EFCreateError(QStringLiteral("Cannot create folder \"%1\".").arg(dir));
    (void)mkdir(native.constData(), 0700);
    // The mkdir result is ignored because this second look decides: a folder another process made
    // in between goes through the same checks.
    if (lstat(native.constData(), &st) != 0)
      throw EFCreateError(QStringLiteral("Cannot create folder \"%1\".").arg(dir));
  }
  // Mode 0750 leaves 0050 under the mask and is refused; 0700 leaves 0.
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 0077) != 0)
    RaiseNotPrivate(dir);
}

int SweepStaleSnapshots(const QString& dir, int maxAgeSeconds)
{
  const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-qint64(maxAgeSeconds));
  int removed = 0;
  const QFileInfoList files =
      QDir(dir).entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  for (const QFileInfo& fi : files) {
    if (fi.lastModified().toUTC() < limit && QFile::remove(fi.absoluteFilePath()))
      ++removed;
  }
  return removed;
}

} // namespace RunFolder
