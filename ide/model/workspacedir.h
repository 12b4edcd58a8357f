#pragma once
// The local workspace folder of a cloud project: "workspaces/<firm>_<project>" in the data folder.
// It is also the runner's working folder and the home of the project's "debug.json".

#include <QString>

// The "workspaces" folder of the data folder, created with its parents when missing (EInOutError
// when it cannot be).
QString EnsureWorkspacesDir();
// The project's workspace folder. Each GUID text is cleaned by SanitizeFilePart first, so that a
// GUID from the server can never name a folder outside "workspaces" ("..", "/", "\" become "_").
// Only the workspaces root is created, not the project folder.
QString ProjectWorkspaceDir(const QString& AFirmGuid, const QString& AProjectGuid);
