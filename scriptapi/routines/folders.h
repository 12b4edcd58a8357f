#pragma once
// The folders the script API keeps beside the program: "Assets" (with the project files
// folders under "Assets/Projects") and "Temp". Both lie under one base: the folder named by
// QUORVEL_DATA_DIR when it is set, else the program's folder, so an installed program with a
// read-only program folder still has somewhere to write.

#include <QString>

// The base folder (no trailing separator); not created.
QString QvRoutinesBaseDir();
// "<base>/Assets"; not created.
QString QvAssetsDir();
// "<base>/Assets/Projects", created with its parents. Raises EInOutError when it cannot be.
QString QvProjectsRootDir();
// "<base>/Temp", created when missing.
QString QvTempDir();

// One folder-name segment made from a GUID or name: trimmed; \ / : * ? " < > | become "_";
// every ".." becomes "_" until none is left; an empty result gives `fallback`.
QString QvSafeFolderSegment(const QString& text, const QString& fallback);

// Creates `path` and its missing parents. Raises EInOutError with the system's text when the
// folder cannot be made.
void QvForceFolder(const QString& path);

// Deletes every file directly in the temporary folder, then every subfolder with its whole
// content; the folder stays. A file directly in it that cannot be deleted raises EInOutError
// and stops the clearing; what a subfolder keeps back is left without an error.
void QvClearTemporary();
