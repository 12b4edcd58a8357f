#pragma once
// The path rule of the workspace folder: project.json arrives by "git pull", so every path it
// lists, and every file the IDE writes there, must stay inside the folder. A relative path is
// split at "/" and "\"; an empty, "." or ".." segment is refused, and no part of the way below the
// (canonical) workspace may be a symbolic link.

#include <QString>

// Raises EQuorvelException "Invalid path in project.json: <path>" or "Workspace path is a
// symbolic link: <path>" (the path as given). AMustExist: the last segment must be an existing
// regular file ("Workspace file not found: <path>" otherwise). Returns the full path.
QString ResolveWorkspacePath(const QString& AWorkspace, const QString& ARelative, bool AMustExist);

// The workspace folder with every symbolic link resolved ("Workspace folder does not exist: %s"
// when it is missing), for many resolutions in a row.
QString CanonicalWorkspaceRoot(const QString& AWorkspace);
// As ResolveWorkspacePath, below a root from CanonicalWorkspaceRoot.
QString ResolveBelowWorkspaceRoot(const QString& ACanonicalRoot, const QString& ARelative, bool AMustExist);

// Checks the same for a file the IDE writes: ARelative made of plain segments, no symbolic link
// on the way or at the end. Returns the full path.
QString WorkspaceWritePath(const QString& AWorkspace, const QString& ARelative);
