#pragma once
// Every file the IDE keeps for itself, in one data folder: "data" beside the program, or the
// folder QUORVEL_DATA_DIR names (an installed program needs the override, since the program's
// folder is not writable then). The path routines create nothing.

#include <QString>

// The program's folder with a trailing "/".
QString ExeDir();
QString DataDir();
QString WorkspacesDir();
QString SessionJsonPath();
QString SettingsJsonPath();
QString WindowJsonPath();
QString DockLayoutJsonPath();
QString AppLogPath();
QString ProjectsDir();
QString ProjectMetaPath(const QString& AFirm, const QString& AProject);
QString ProjectDraftsPath(const QString& AFirm, const QString& AProject);
QString ScriptApiJsonPath();

// Raise EInOutError with the system's message when the folder cannot be created.
void EnsureDataDir();
void EnsureProjectsDir();

// Letters and decimal digits (Unicode, by code point) and "-" stay, every other code point
// (a lone surrogate too) becomes "_"; an empty result is "x". The one rule for every file name
// built from server GUIDs.
QString SanitizeFilePart(const QString& AText);

// Flushes the folder's entry table to disk (after a file was moved into it); false on failure.
bool SyncFolder(const QString& AFolder);
