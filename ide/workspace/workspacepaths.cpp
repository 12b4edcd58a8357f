/*
 * Turns relative paths, such as those in the project index, into checked locations below the
 * workspace root, and reads files from there. Both routes split the text with the same rules and
 * refuse symbolic links. The resolve functions walk the path with lstat and return a full path as
 * text. The reader instead opens one segment at a time relative to folder handles that it keeps
 * open. Its Prepare step fills that table of handles, and Read then uses a handle from it, so a
 * prepared file is valid only while its reader lives.
 */
#include "ide/workspace/workspacepaths.h"

#include "platform/rtl/exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Invalid(const QString& APath)
{
    throw EQuorvelException(QStringLiteral("Invalid path in project.json: %1").arg(APath));
}

// Both slashes separate, so "units\A.pas" gives "units" and "A.pas". Empty parts are refused,
// which rules out "a//b" and a trailing slash.
QStringList Segments(const QString& ARelative)
{
    if (ARelative.isEmpty() || ARelative.startsWith(u'/') || ARelative.startsWith(u'\\'))
        Invalid(ARelative);
    QString unified = ARelative;
    unified.replace(u'\\', u'/');
    const QStringList parts = unified.split(u'/');
    // ".." could climb out of the root, and a zero character would cut the name short in the
    // system calls.
    for (const QString& p : parts)
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..") || p.contains(QChar(0)))
            Invalid(ARelative);
    return parts;
}

QString CanonicalRoot(const QString& AWorkspace)
{
    // Links in the workspace path itself are resolved here, so the root may be reached through
    // one; only entries below it may not be links. The result is empty when the folder does not
    // exist.
    const QString root = QFileInfo(AWorkspace).canonicalFilePath();
    if (root.isEmpty())
        throw EQuorvelException(QStringLiteral("Workspace folder does not exist: %1").arg(AWorkspace));
    return root;
}

// Walks the segments below the root; false when the walk stopped at a missing entry.
bool Walk(const QString& ARoot, const QStringList& AParts, const QString& AGiven, QString& AFull, bool& AIsFile)
{
    // AFull ends up as the complete path even when the walk stops early. For "units/new/A.pas"
    // with no "new" folder, the result is false and AFull still ends in "/units/new/A.pas".
    AFull = ARoot;
    AIsFile = false;
    for (qsizetype i = 0; i < AParts.size(); ++i) {
        AFull += u'/' + AParts[i];
        struct stat st;
        if (::lstat(QFile::encodeName(AFull).constData(), &st) != 0) {
            // The rest of the way does not exist yet.
            for (qsizetype j = i + 1; j < AParts.size(); ++j)
                AFull += u'/' + AParts[j];
            return false;
        }
        if (S_ISLNK(st.st_mode))
            throw EQuorvelException(QStringLiteral("Workspace path is a symbolic link: %1").arg(AGiven));
        const bool last = i == AParts.size() - 1;
        // An entry in the middle of the path must be a folder, or nothing could lie below it.
        if (!last && !S_ISDIR(st.st_mode))
            Invalid(AGiven);
        // Stays false when the path ends at a folder or a special file, which lets callers tell
        // "exists" from "is a regular file".
        if (last)
            AIsFile = S_ISREG(st.st_mode);
    }
    return true;
}

} // namespace

QString ResolveWorkspacePath(const QString& AWorkspace, const QString& ARelative, bool AMustExist)
{
    Segments(ARelative); // a bad path is reported before a missing folder
    return ResolveBelowWorkspaceRoot(CanonicalRoot(AWorkspace), ARelative, AMustExist);
}

// Lets a caller resolve the root once and reuse it for many paths, as the import does.
QString CanonicalWorkspaceRoot(const QString& AWorkspace)
{
    return CanonicalRoot(AWorkspace);
}

QString ResolveBelowWorkspaceRoot(const QString& ACanonicalRoot, const QString& ARelative, bool AMustExist)
{
    const QStringList parts = Segments(ARelative);
    QString full;
    bool isFile = false;
    const bool exists = Walk(ACanonicalRoot, parts, ARelative, full, isFile);
    // Without AMustExist the result may be missing or a folder, so such callers test it
    // themselves.
    if (AMustExist && (!exists || !isFile))
        throw EQuorvelException(QStringLiteral("Workspace file not found: %1").arg(ARelative));
    return full;
}

QString WorkspaceWritePath(const QString& AWorkspace, const QString& ARelative)
{
    const QStringList parts = Segments(ARelative);
    QString full;
    bool isFile = false;
    // A missing target is fine, since the write will create it; an existing one must be a regular
    // file.
    if (Walk(CanonicalRoot(AWorkspace), parts, ARelative, full, isFile) && !isFile)
        Invalid(ARelative);
    return full;
}

namespace {

// Closes a file handle on every way out of a scope.
struct TCloseOnExit {
    int Fd;
    ~TCloseOnExit() { ::close(Fd); }
};

[[noreturn]] void NotFound(const QString& AGiven)
{
    throw EQuorvelException(QStringLiteral("Workspace file not found: %1").arg(AGiven));
}

[[noreturn]] void SymbolicLink(const QString& AGiven)
{
    throw EQuorvelException(QStringLiteral("Workspace path is a symbolic link: %1").arg(AGiven));
}

// Opens one segment below a folder handle without following a link at its end. For the last
// segment AFolder is false: the file is opened non-blocking (a FIFO never holds the import up)
// and must be a regular file.
int OpenSegment(int AParent, const QString& ASegment, bool AFolder, const QString& AGiven, qint64* ASize = nullptr)
{
    const QByteArray name = QFile::encodeName(ASegment);
    // O_NOFOLLOW guards only the last component of a path. That is why callers pass a single
    // segment relative to an open folder and not a longer path.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (AFolder ? O_DIRECTORY : O_NONBLOCK);
    int fd;
    do
        fd = ::openat(AParent, name.constData(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved at once, because the fstatat below can overwrite errno.
        const int error = errno;
        // O_NOFOLLOW refuses a link (ELOOP, or ENOTDIR for a folder): name it as such.
        struct stat st;
        if (::fstatat(AParent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            SymbolicLink(AGiven);
        // Not a link, so a plain file stands where the path needs a folder.
        if (error == ENOTDIR)
            Invalid(AGiven);
        if (error == ENOENT || error == ELOOP)
            NotFound(AGiven);
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(AGiven, QString::fromLocal8Bit(std::strerror(error))));
    }
    if (!AFolder) {
        struct stat st;
        // The open also succeeds for a folder or a FIFO, so the type is checked on the handle
        // itself. The size below comes from the same handle and thus belongs to the file that will
        // be read.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            NotFound(AGiven);
        }
        if (ASize)
            *ASize = qint64(st.st_size);
    }
    return fd;
}

} // namespace

TWorkspaceFileReader::TWorkspaceFileReader(const QString& ACanonicalRoot)
{
    FRootHandle = ::open(QFile::encodeName(ACanonicalRoot).constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (FRootHandle < 0)
        throw EFOpenError(QStringLiteral("Cannot open folder \"%1\". %2").arg(ACanonicalRoot, QString::fromLocal8Bit(std::strerror(errno))));
}

TWorkspaceFileReader::~TWorkspaceFileReader()
{
    // The table owns the folder handles; the numbers copied into prepared files are only borrowed
    // and mean nothing after this.
    for (const int fd : std::as_const(FFolders))
        ::close(fd);
    ::close(FRootHandle);
}

// Returns the handle of the folder that holds the last segment. "forms/sub/A.dfm" looks up or
// opens "forms" and then "forms/sub"; a file directly in the root gets the root's handle. Each
// folder is opened once, however many files it holds.
int TWorkspaceFileReader::FolderHandle(const QStringList& AParts, const QString& AGiven)
{
    int handle = FRootHandle;
    QString key;
    for (qsizetype i = 0; i + 1 < AParts.size(); ++i) {
        if (i > 0)
            key += u'/';
        key += AParts[i];
        const auto found = FFolders.constFind(key);
        if (found != FFolders.cend()) {
            handle = *found;
            continue;
        }
        handle = OpenSegment(handle, AParts[i], true, AGiven);
        FFolders.insert(key, handle);
    }
    return handle;
}

QByteArray TWorkspaceFileReader::ReadBytes(const QString& ARelative)
{
    return Read(Prepare(ARelative));
}

// Opens the folders but not the file, so a missing file shows up only in Read. It can add to
// FFolders and so must not run in parallel with other calls on the same reader.
TWorkspaceFileReader::TPrepared TWorkspaceFileReader::Prepare(const QString& ARelative)
{
    const QStringList parts = Segments(ARelative);
    TPrepared file;
    file.Folder = FolderHandle(parts, ARelative);
    file.Name = parts.last();
    file.Given = ARelative;
    return file;
}

// Opens a handle of its own and leaves the reader unchanged, so several threads may call it at
// once.
QByteArray TWorkspaceFileReader::Read(const TPrepared& AFile) const
{
    const QString& ARelative = AFile.Given;
    qint64 size = 0;
    const int fd = OpenSegment(AFile.Folder, AFile.Name, false, ARelative, &size);
    const TCloseOnExit closer{fd};
    // Straight into the array at the size the file has now, then on to the end, whatever the
    // size said.
    QByteArray bytes(qsizetype(qBound<qint64>(0, size, kMaxDirectReadSize)), Qt::Uninitialized);
    qsizetype filled = 0;
    // A single read may return less than asked, so this repeats until the array is full or the
    // file ends. If the size was 10 but only 6 bytes are left, filled stops at 6.
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got < 0) {
                const int error = errno;
                throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(ARelative, QString::fromLocal8Bit(std::strerror(error))));
            }
            break;
        }
        filled += qsizetype(got);
    }
    // Drops the tail that was never filled; the array was created uninitialized.
    bytes.truncate(filled);
    // Picks up what lies beyond kMaxDirectReadSize or was added after the size was taken. For an
    // unchanged smaller file the first read here returns 0 and ends the loop.
    for (;;) {
        char buffer[65536];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(ARelative, QString::fromLocal8Bit(std::strerror(error))));
        }
        if (got == 0)
            break;
        bytes.append(buffer, qsizetype(got));
    }
    return bytes;
}
