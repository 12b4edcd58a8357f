#pragma once
// The run snapshot: the one file through which the IDE hands a run to QuorvelRunner.
//
// One compact JSON object in UTF-8 with a byte-order mark (characters above 127 kept as they
// are), members in a fixed order: "Guid", "FirmGuid", "Name", "Description", "AuthToken",
// "BaseUrl", "UserGuid", "UserDisplayName", "UserProfile", "Language", "Units"
// ([{"UnitName","SourceCode","DesignResource"}]), "Breakpoints" ([{"UnitName","Line"}]),
// "Watches" ([text]). "AuthToken" holds the access token only in protected form
// (DataProtection::ProtectText, per-user key); a value that does not unprotect is no token.
//
// The IDE writes it (owner-only from its first byte) just before it starts the runner; the
// runner reads it once while it boots, through three readers that each parse the file on their
// own, and never writes or deletes it.

#include "runtime/core/project_catalog.h"
#include "runtime/core/script_runtime.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The signed-in user and the cloud service of a run; in memory AuthToken is the plain token.
struct TIDERunnerLiveInfo {
  QString AuthToken;
  QString BaseUrl;
  QString UserGuid;
  QString UserDisplayName;
  qint32 UserProfile = 0;
  QString Language;

  bool operator==(const TIDERunnerLiveInfo&) const = default;
};

// The file's bytes (BOM included) for these records; the token is protected here, so an
// unprotectable token (no usable key) raises EQuorvelException rather than being dropped.
QByteArray BuildRunSnapshot(const TQvProject& project, const QVector<TQvBreakpoint>& breakpoints,
                            const QStringList& watches, const TIDERunnerLiveInfo& live);

// Builds the snapshot and writes it to path, replacing an existing file. The file is created
// with mode 0600 beside the target and moved over it, so it is never readable by others and
// never half-written. Raises EFCreateError / EWriteError when the file system fails.
void WriteRunSnapshot(const QString& path, const TQvProject& project, const QVector<TQvBreakpoint>& breakpoints,
                      const QStringList& watches, const TIDERunnerLiveInfo& live);

// The project part ("Guid", "FirmGuid", "Name", "Description", "Units"); SourcePath stays empty.
// Raises EQuorvelException "Project snapshot not found: <path>" for a missing file and
// "Invalid project snapshot: <path>" for text that is not a JSON object or a "Units" element
// that is not an object.
TQvProject LoadProjectSnapshot(const QString& path);

// The two debug arrays; a missing or unreadable file gives two empty arrays and no error.
void LoadSnapshotDebugItems(const QString& path, QVector<TQvBreakpoint>& breakpoints, QStringList& watches);

// The user and service part, with the token unprotected; a missing or unreadable file gives an
// all-empty record.
TIDERunnerLiveInfo LoadRunnerLiveInfo(const QString& path);
