/*
 * Works out the base folder, builds the asset, project and temporary paths from it, and creates or
 * empties folders. The path functions build on one another, so a change to the base moves them
 * all.
 */
#include "scriptapi/routines/folders.h"

#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

QString QvRoutinesBaseDir() {
  const QString env = qEnvironmentVariable("QUORVEL_DATA_DIR");
  // Trimming serves only the test; a value of blanks counts as unset.
  if (!env.trimmed().isEmpty()) return QDir::cleanPath(env);
  return Paths::ProgramDir();
}

QString QvAssetsDir() { return Paths::Combine(QvRoutinesBaseDir(), QStringLiteral("Assets")); }

void QvForceFolder(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  if (QFileInfo(full).isDir()) return;
  // The folder is looked up again after mkpath, so success is reported only when a directory
  // really exists there.
  if (!QDir().mkpath(full) || !QFileInfo(full).isDir())
    throw EInOutError(QStringLiteral("Unable to create directory \"%1\"").arg(QDir::toNativeSeparators(full)), EACCES);
}

QString QvProjectsRootDir() {
  const QString root = Paths::Combine(QvAssetsDir(), QStringLiteral("Projects"));
  QvForceFolder(root);
  return root;
}

QString QvTempDir() {
  const QString dir = Paths::Combine(QvRoutinesBaseDir(), QStringLiteral("Temp"));
  QvForceFolder(dir);
  return dir;
}

QString QvSafeFolderSegment(const QString& text, const QString& fallback) {
  QString s = text.trimmed();
  static const QString kBad = QStringLiteral("\\/:*?\"<>|");
  for (QChar& c : s)
    if (kBad.contains(c)) c = u'_';
  while (s.contains(QLatin1String(".."))) s.replace(QLatin1String(".."), QLatin1String("_"));
  // Replacements never shorten the text to nothing, so only blank input reaches the fallback. For
  // example, "../a" becomes ".._a" and then "__a".
  return s.isEmpty() ? fallback : s;
}

void QvClearTemporary() {
  QDir dir(QvTempDir());
  const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& f : files) {
    QFile file(f.absoluteFilePath());
    // Files go first, so a failure here leaves the subfolders untouched.
    if (!file.remove())
      throw EInOutError(QStringLiteral("Cannot delete file \"%1\": %2").arg(f.fileName(), file.errorString()), EACCES);
  }
  const QFileInfoList dirs = dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QFileInfo& d : dirs) {
    // Links are sorted out before the recursive removal, which would otherwise be given a path
    // leading outside the folder.
    if (d.isSymLink()) {
      QFile::remove(d.absoluteFilePath());  // the link only, never what it points to
      continue;
    }
    QDir(d.absoluteFilePath()).removeRecursively();
  }
}
