#include "scriptapi/globals/project_folders.h"

#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"

#include <QDir>
#include <QFileInfo>

QString QvDataBase() {
  const QString env = qEnvironmentVariable("QUORVEL_DATA_DIR").trimmed();
  return env.isEmpty() ? Paths::ProgramDir() : env;
}

void QvForceFolder(const QString& path) {
  if (QFileInfo(path).isDir()) return;
  if (!Paths::ForceDirectories(path))
    throw EInOutError(QStringLiteral("Unable to create directory \"%1\"").arg(QDir::toNativeSeparators(path)), 3);
}

QString QvProjectsRoot() {
  const QString root = QDir::cleanPath(Paths::Combine(Paths::Combine(QvDataBase(), QStringLiteral("Assets")),
                                                      QStringLiteral("Projects")));
  QvForceFolder(root);
  return root;
}

QString QvSafeFolderSegment(const QString& text, const QString& fallback) {
  QString s = text.trimmed();
  for (QChar& c : s)
    if (QStringView(u"\\/:*?\"<>|").contains(c)) c = u'_';
  while (s.contains(QLatin1String(".."))) s.replace(QLatin1String(".."), QLatin1String("_"));
  return s.isEmpty() ? fallback : s;
}

QString QvWithDelimiter(const QString& path) {
  return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString QvProjectFilesFolder(const QString& firmGuid, const QString& projectGuid) {
  const QString folder = QvProjectsRoot() + QLatin1Char('/') +
                         QvSafeFolderSegment(firmGuid, QStringLiteral("UnknownFirm")) + QLatin1Char('/') +
                         QvSafeFolderSegment(projectGuid, QStringLiteral("UnknownProject"));
  QvForceFolder(folder);
  return QvWithDelimiter(folder);
}
