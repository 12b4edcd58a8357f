#pragma once
// The one place where the names the programs exchange ("Local\QuorvelRunner-stop-<GUID>",
// "QuorvelDebug-<GUID>", "\\.\pipe\QuorvelDebug-<GUID>") become objects of this system.
//
// Every such object lives in the per-user runtime folder (mode 0700, owned by the current user):
// QUORVEL_RUNTIME_DIR when set, else $XDG_RUNTIME_DIR/quorvel when that folder belongs to the user,
// else <temp>/quorvel-<uid>. A name maps to one file name in that folder; names that could reach
// outside it are refused.

#include <QString>

namespace IpcNames {

// The per-user runtime folder, created (0700) when missing; empty with error when it cannot be
// created or belongs to another user.
QString RuntimeDir(QString* error = nullptr);

// The base name for a given object name: the prefixes "Local\", "Global\" and "\\.\pipe\" are
// dropped, and the rest must be 1..100 characters of letters, digits, '.', '_' and '-', must not
// begin with '.' and must not contain "..". Names ignore case (the result is lower case). Empty with
// error otherwise.
QString BaseName(const QString& name, QString* error = nullptr);

// Full paths of the objects in the runtime folder; empty with error when the name is refused or the
// folder is unusable.
QString StopEventPath(const QString& name, QString* error = nullptr);
QString ChannelPath(const QString& name, QString* error = nullptr);

} // namespace IpcNames
