/*
 * Turns an object name into a file path inside a private per-user folder. ObjectPath validates the
 * name with BaseName, then lets RuntimeDir choose and check the folder, and joins both with a
 * suffix. Failure travels as an empty string, with the reason in error when the caller passed one.
 * Asking for a path can itself create the folder.
 */
#include "platform/os/ipcnames.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace IpcNames {
namespace {

// Accepts dir only when it is a real folder of the effective user, and tightens its mode to 0700
// if group or others have any access. An existing folder passes through the same checks as a new
// one.
bool OwnedPrivateDir(const QString& dir, bool create, QString* error)
{
    const QByteArray native = QFile::encodeName(dir);
    if (create) {
        QDir parent = QDir(dir);
        parent.cdUp();
        QDir().mkpath(parent.absolutePath());
        // The last level is made with mkdir, not mkpath, so it has mode 0700 from the moment it
        // exists.
        if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            if (error)
                *error = QStringLiteral("Cannot create the runtime folder \"%1\"").arg(dir);
            return false;
        }
    }
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link in place of the folder is refused.
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error)
            *error = QStringLiteral("The runtime folder \"%1\" is not a folder").arg(dir);
        return false;
    }
    if (st.st_uid != geteuid()) {
        if (error)
            *error = QStringLiteral("The runtime folder \"%1\" belongs to another user").arg(dir);
        return false;
    }
    if ((st.st_mode & 0077) != 0 && chmod(native.constData(), 0700) != 0) {
        if (error)
            *error = QStringLiteral("Cannot restrict the runtime folder \"%1\"").arg(dir);
        return false;
    }
    return true;
}

// Drops at most one prefix: "local\X" gives "X", but "Global\Local\X" gives "Local\X", whose
// backslash BaseName then refuses.
QString StripPrefix(const QString& name)
{
    static const char* const prefixes[] = {"\\\\.\\pipe\\", "Local\\", "Global\\"};
    QString s = name;
    for (const char* p : prefixes) {
        const QLatin1String prefix(p);
        if (s.startsWith(prefix, Qt::CaseInsensitive)) {
            s = s.mid(prefix.size());
            break;
        }
    }
    return s;
}

QString ObjectPath(const QString& name, const char* suffix, QString* error)
{
    const QString base = BaseName(name, error);
    if (base.isEmpty())
        return QString();
    const QString dir = RuntimeDir(error);
    if (dir.isEmpty())
        return QString();
    return dir + QLatin1Char('/') + base + QLatin1String(suffix);
}

} // namespace

QString RuntimeDir(QString* error)
{
    QString dir = qEnvironmentVariable("QUORVEL_RUNTIME_DIR").trimmed();
    // A folder set this way is final: when it is unusable the result is empty, with no fallback to
    // the other choices.
    if (!dir.isEmpty()) {
        dir = QDir::cleanPath(QDir(dir).absolutePath());
        return OwnedPrivateDir(dir, true, error) ? dir : QString();
    }
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR").trimmed();
    // A failed check here only leads on to the temporary folder, so no error text is asked for.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg) && OwnedPrivateDir(QDir::cleanPath(xdg), false, nullptr)) {
        dir = QDir::cleanPath(xdg) + QStringLiteral("/quorvel");
        return OwnedPrivateDir(dir, true, error) ? dir : QString();
    }
    // The user id in the name keeps users apart in a temporary folder they share.
    dir = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/quorvel-%1").arg(geteuid());
    return OwnedPrivateDir(dir, true, error) ? dir : QString();
}

QString BaseName(const QString& name, QString* error)
{
    const QString base = StripPrefix(name.trimmed());
    bool ok = !base.isEmpty() && base.size() <= 100 && !base.startsWith(QLatin1Char('.')) &&
              !base.contains(QLatin1String(".."));
    for (QChar c : base) {
        if (!ok)
            break;
        // Plain ASCII ranges are compared, so accented letters, slashes and spaces are refused,
        // and 100 characters are at most 100 bytes in the file name.
        const ushort u = c.unicode();
        ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' ||
             u == '_' || u == '-';
    }
    if (!ok) {
        if (error)
            *error = QStringLiteral("Invalid object name \"%1\"").arg(name);
        return QString();
    }
    // Windows object names ignore case; so do ours.
    return base.toLower();
}

QString StopEventPath(const QString& name, QString* error)
{
    return ObjectPath(name, ".event", error);
}

QString ChannelPath(const QString& name, QString* error)
{
    return ObjectPath(name, ".sock", error);
}

} // namespace IpcNames
