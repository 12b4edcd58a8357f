#pragma once
// Folders the programs use, and writing files beside the target then moving them over it.
//
// Overrides (so that tests and portable installs run isolated):
//   QUORVEL_DATA_DIR       the data folder (default: "data" beside the program)
//   QUORVEL_DOCUMENTS_DIR  the documents folder (default: the user's documents folder)
//   QUORVEL_CONFIG_DIR     the per-user configuration folder (default: $XDG_CONFIG_HOME/quorvel,
//                          else ~/.config/quorvel)

#include <QByteArray>
#include <QString>

namespace Paths {

// Folder of the running executable (no trailing separator).
QString ProgramDir();
// Full path of the running executable.
QString ProgramPath();
// The data folder; not created.
QString DataDir();
// The user's documents folder, created when missing.
QString DocumentsDir();
// The per-user configuration folder, created with mode 0700 when missing. Empty (with error) when it
// cannot be created or is not a folder the current user owns.
QString ConfigDir(QString* error = nullptr);
// The temporary folder (no trailing separator).
QString TempDir();

// Creates the folder and its missing parents; true when it exists afterwards.
bool ForceDirectories(const QString& path);
// Joins two path parts with exactly one "/".
QString Combine(const QString& a, const QString& b);

// Writes data to a file beside path and moves it over path, so the target is either the old or the
// complete new file. The parent folder is created when missing. False with error on failure.
bool WriteFileAtomic(const QString& path, const QByteArray& data, QString* error = nullptr);
// The same; raises EFCreateError / EWriteError on failure.
void WriteFileAtomicOrRaise(const QString& path, const QByteArray& data);
// The same for a file only its owner may read (secrets): a fresh 0600 file beside path, flushed to
// disk, then moved over path. Raises EFCreateError / EWriteError and leaves no temporary file.
void WritePrivateFileAtomic(const QString& path, const QByteArray& data);

} // namespace Paths
