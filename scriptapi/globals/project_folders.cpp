/*
 * Builds a project's files folder from the projects root, a firm segment and a project segment,
 * creates it on each call and returns it ending in a slash.
 */
#include "scriptapi/globals/project_folders.h"

#include "scriptapi/routines/folders.h"

QString QvProjectsRoot() { return QvProjectsRootDir(); }

QString QvWithDelimiter(const QString& path) {
  // Only "/" counts as a delimiter, and an empty path becomes "/".
  return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString QvProjectFilesFolder(const QString& firmGuid, const QString& projectGuid) {
  const QString folder = QvProjectsRoot() + QLatin1Char('/') +
                         QvSafeFolderSegment(firmGuid, QStringLiteral("UnknownFirm")) + QLatin1Char('/') +
                         QvSafeFolderSegment(projectGuid, QStringLiteral("UnknownProject"));
  QvForceFolder(folder);
  return QvWithDelimiter(folder);
}
