#pragma once
// The path rule of the workspace folder: project.json arrives by "git pull", so every path it
// lists, and every file the IDE writes there, must stay inside the folder. A relative path is
// split at "/" and "\"; an empty, "." or ".." segment is refused, and no part of the way below the
// (canonical) workspace may be a symbolic link.

#include <QByteArray>
#include <QHash>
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

// Reads many files below one workspace folder under the same rule, each by one walk of open
// folder handles: every segment is opened without following a symbolic link, so the file read is
// the one checked, and a folder opened once serves every file listed in it. Errors as
// ResolveBelowWorkspaceRoot with AMustExist; a file that cannot be read raises EReadError.
class TWorkspaceFileReader {
public:
    // The root as given by CanonicalWorkspaceRoot; EFOpenError when it cannot be opened.
    explicit TWorkspaceFileReader(const QString& ACanonicalRoot);
    ~TWorkspaceFileReader();
    TWorkspaceFileReader(const TWorkspaceFileReader&) = delete;
    TWorkspaceFileReader& operator=(const TWorkspaceFileReader&) = delete;

    QByteArray ReadBytes(const QString& ARelative);

    // The two halves of ReadBytes: Prepare checks the path and opens its folders (UI thread,
    // one caller at a time); Read opens and reads the file, and may run on several threads at
    // once while the reader lives.
    struct TPrepared {
        int Folder = -1;
        QString Name, Given;
    };
    TPrepared Prepare(const QString& ARelative);
    QByteArray Read(const TPrepared& AFile) const;
    // Files up to this size are read straight into their array; the rest grows as it is read.
    static constexpr qint64 kMaxDirectReadSize = qint64(64) << 20;

private:
    int FolderHandle(const QStringList& AParts, const QString& AGiven);
    int FRootHandle = -1;
    // Open folders below the root by their relative path ("units", "a/b").
    QHash<QString, int> FFolders;
};
