#pragma once
// The folders of the global object: the projects root ("Assets/Projects" under the data
// base: QUORVEL_DATA_DIR when set, else the program folder) and each project's files folder
// below it, one segment for the firm and one for the project. Folders are created; failures
// raise EInOutError with the path.

#include <QString>

// The base the "Assets" and "Temp" folders lie under.
QString QvDataBase();
// The projects root, created.
QString QvProjectsRoot();
// A GUID made safe as one folder name: trimmed, \ / : * ? " < > | as "_", ".." as "_" until
// none is left; `fallback` when that leaves nothing.
QString QvSafeFolderSegment(const QString& text, const QString& fallback);
// root/firm/project, created, with a trailing delimiter.
QString QvProjectFilesFolder(const QString& firmGuid, const QString& projectGuid);
// The path with one trailing delimiter.
QString QvWithDelimiter(const QString& path);
// Creates the folder with its parents; EInOutError naming it when that fails.
void QvForceFolder(const QString& path);
