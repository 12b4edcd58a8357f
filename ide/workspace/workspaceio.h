#pragma once
// The project's workspace folder on disk: export of the open project into plain files that Git
// can version, import back, the fixed README and .gitignore, and the publish marker that names
// the commit last published to the cloud.
//
// Layout: "project.json" (the index), "units/*.pas", "classes/*.pas", "forms/*.pas" + "*.dfm",
// "README.md", ".gitignore", ".quorvel-publish.json" (the marker; ignored by Git), "debug.json"
// (per user; excluded through .git/info/exclude). Every file written here is UTF-8 with a
// byte-order mark and replaces its old version atomically.

#include "ide/workspace/publishmeta.h"

#include <QString>

class TIDEProject;

// Longest base name of a unit's files (before any "_2" suffix).
inline constexpr int kMaxUnitFileBaseLength = 100;

// Creates the folder with all missing parents (EInOutError when it cannot).
void EnsureDir(const QString& APath);
// The base file name of a unit: trimmed ("Unit" when blank), one ".pas"/".dfm" removed, every
// character but letters, decimal digits, "_" and "-" turned into "_".
QString SanitizeUnitFileName(const QString& AUnitName);

// Writes the project into the folder (never deletes anything there). Two units whose base names
// match ignoring case get distinct files ("_2", "_3", ...).
void ExportWorkspace(TIDEProject* AProject, const QString& AFolder, const QString& ATitle, const QString& ADescription);
// Replaces the project's documents by the workspace's. Everything is read and checked first:
// on any error the project is unchanged.
void ImportWorkspace(TIDEProject* AProject, const QString& AFolder);
// The cloud units JSON of the workspace (import into a temporary project).
QString WorkspaceUnitsJson(const QString& AFolder);

// Writes ".gitignore" only when there is none.
void EnsureGitIgnore(const QString& AFolder);
// Adds "/debug.json" to ".git/info/exclude" when the folder is a repository and the line is
// missing: the debug file is per user and never committed.
void EnsureDebugJsonExcluded(const QString& AFolder);

void WritePublishMarker(const QString& AFolder, const TAppPublishMeta& AMeta);
// False with an empty record when the folder is blank, the marker is missing or not a record.
bool ReadPublishMarker(const QString& AFolder, TAppPublishMeta& AMeta);
