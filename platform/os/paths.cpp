/*
 * Resolves folders from environment overrides first and defaults second, and replaces files by
 * renaming a finished temporary over the target. Most path building goes through Combine, and
 * folder creation through ForceDirectories. The general writer relies on QSaveFile and reports
 * through a bool and a text, which its raising variant turns into an exception type. The private
 * writer uses system calls directly, to control the file's mode and the moment data reaches the
 * disk.
 */
#include "platform/os/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/exceptions.h"

namespace Paths {
namespace {

QString EnvPath(const char* name)
{
    // A blank value counts as unset. A relative one is resolved against the current directory, so
    // the result can change if the process changes directory between calls.
    const QString v = qEnvironmentVariable(name).trimmed();
    return v.isEmpty() ? QString() : QDir::cleanPath(QDir(v).absolutePath());
}

} // namespace

QString ProgramPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Without an application object Qt cannot give the path, so the kernel's link to the running
    // executable is resolved.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString ProgramDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(ProgramPath()).absolutePath();
}

QString DataDir()
{
    const QString env = EnvPath("QUORVEL_DATA_DIR");
    return env.isEmpty() ? Combine(ProgramDir(), QStringLiteral("data")) : env;
}

QString DocumentsDir()
{
    QString dir = EnvPath("QUORVEL_DOCUMENTS_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    ForceDirectories(dir);
    return dir;
}

QString ConfigDir(QString* error)
{
    QString dir = EnvPath("QUORVEL_CONFIG_DIR");
    if (dir.isEmpty()) {
        QString base = qEnvironmentVariable("XDG_CONFIG_HOME").trimmed();
        // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory specification asks, and
        // ~/.config is used.
        if (base.isEmpty() || !QDir::isAbsolutePath(base))
            base = Combine(QDir::homePath(), QStringLiteral(".config"));
        dir = Combine(base, QStringLiteral("quorvel"));
    }
    if (!ForceDirectories(dir)) {
        if (error)
            *error = QStringLiteral("Cannot create the configuration folder \"%1\"").arg(dir);
        return QString();
    }
    const QByteArray native = QFile::encodeName(dir);
    struct stat st {};
    // lstat does not follow links, so a symbolic link in the folder's place fails the directory
    // test even when it leads to a folder the user owns.
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        if (error)
            *error = QStringLiteral("The configuration folder \"%1\" does not belong to the current user").arg(dir);
        return QString();
    }
    // mkpath creates the folder with the process's default mode, often 0755; that, or a looser
    // existing folder, is narrowed to 0700 here. The ownership test comes first so that only the
    // user's own folder is changed.
    if ((st.st_mode & 0777) != 0700 && chmod(native.constData(), 0700) != 0) {
        if (error)
            *error = QStringLiteral("Cannot restrict the configuration folder \"%1\"").arg(dir);
        return QString();
    }
    return dir;
}

QString TempDir()
{
    return QDir::cleanPath(QDir::tempPath());
}

bool ForceDirectories(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    QDir d;
    return d.mkpath(path) && QFileInfo(path).isDir();
}

QString Combine(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    QString left = a;
    // Stops at one character so that the root stays "/". For example, "/a//" and "/b" give "/a/b",
    // while "/" and "b" give "/b".
    while (left.size() > 1 && left.endsWith(QLatin1Char('/')))
        left.chop(1);
    QString right = b;
    while (right.startsWith(QLatin1Char('/')))
        right.remove(0, 1);
    if (left == QLatin1String("/"))
        return left + right;
    return left + QLatin1Char('/') + right;
}

bool WriteFileAtomic(const QString& path, const QByteArray& data, QString* error)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!ForceDirectories(parent)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder \"%1\"").arg(parent);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString());
        // Returning without commit leaves the old target as it was.
        return false;
    }
    if (file.write(data) != data.size()) {
        if (error)
            *error = QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    // The rename happens here, so errors can still surface after every write has succeeded.
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

void WriteFileAtomicOrRaise(const QString& path, const QByteArray& data)
{
    QString error;
    if (!WriteFileAtomic(path, data, &error)) {
        // The exception type is chosen by the message's opening words, so the "Cannot create"
        // texts in WriteFileAtomic must keep that beginning.
        if (error.startsWith(QLatin1String("Cannot create")))
            throw EFCreateError(error);
        throw EWriteError(error);
    }
}

void WritePrivateFileAtomic(const QString& path, const QByteArray& data)
{
    // Reads errno when called, so it must run before another system call can overwrite the value.
    const auto errnoText = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temp = target + ".tmp-" + QByteArray::number(static_cast<qint64>(getpid()));
    // Clears a leftover of an earlier process that had the same id; O_EXCL below would otherwise
    // refuse the name.
    unlink(temp.constData());
    // O_EXCL guarantees a new file, so mode 0600 applies from its creation and no existing file's
    // wider mode is inherited.
    const int fd = open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, errnoText()));
    qsizetype done = 0;
    bool ok = true;
    while (done < data.size()) {
        // write may accept only part of the data, so the loop continues from done; an interrupted
        // call is simply repeated.
        const ssize_t n = write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += n;
    }
    QString reason;
    // Data is flushed before the rename; otherwise a crash could leave the target's name on
    // incomplete contents.
    if (!ok || fsync(fd) != 0)
        reason = errnoText();
    close(fd);
    if (reason.isEmpty() && rename(temp.constData(), target.constData()) != 0)
        reason = errnoText();
    if (!reason.isEmpty()) {
        unlink(temp.constData());
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, reason));
    }
    // The rename itself reaches the disk with the folder.
    const int dir = open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the new file is already in place, so a failure here is not reported.
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

} // namespace Paths
