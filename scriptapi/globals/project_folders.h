#pragma once
// The project files folders of the global object: one folder per firm and project under the
// projects root ("Assets/Projects" under the data base, scriptapi/routines/folders.h).
// Folders are created; failures raise EInOutError.

#include <QString>

// The projects root, created.
QString QvProjectsRoot();
// root/<firm>/<project>, each GUID made safe (defaults "UnknownFirm", "UnknownProject"),
// created, with a trailing delimiter.
QString QvProjectFilesFolder(const QString& firmGuid, const QString& projectGuid);
// The path with one trailing delimiter.
QString QvWithDelimiter(const QString& path);
