/*
 * Names the IDE's own files by joining fixed names to the data folder, and creates the folders
 * when asked. The path functions only build names, so a writer calls EnsureDataDir or
 * EnsureProjectsDir before opening a file. Firm and project parts pass through SanitizeFilePart,
 * which keeps slashes and dots out of them. SyncFolder comes last, once a file has been moved into
 * its folder.
 */
#include "ide/model/apppaths.h"

#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString InData(const QString& AName) { return Paths::Combine(DataDir(), AName); }

void EnsureFolder(const QString& APath)
{
    // isDir follows symbolic links, so a link to a folder is accepted as the folder.
    QFileInfo info(APath);
    if (info.isDir())
        return;
    if (info.exists())
        throw EInOutError(QStringLiteral("Cannot create folder \"%1\": %2").arg(APath, QString::fromLocal8Bit(strerror(ENOTDIR))),
                          ENOTDIR);
    // mkpath reports only success or failure, so the missing parts are created again one by one to
    // obtain errno.
    if (!QDir().mkpath(APath)) {
        // Find the reason the system gives for the deepest missing part.
        int err = EACCES;
        QString probe = QDir::cleanPath(APath);
        QStringList missing;
        // Walks up to the nearest existing folder and puts parents first: for /a/b/c with only /a
        // present, the list is /a/b, /a/b/c.
        while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
            missing.prepend(probe);
            const QString parent = QFileInfo(probe).path();
            // The root is its own parent, and without this stop the walk would not end.
            if (parent == probe)
                break;
            probe = parent;
        }
        for (const QString& part : missing)
            if (::mkdir(QFile::encodeName(part).constData(), 0777) != 0 && errno != EEXIST) {
                err = errno;
                break;
            }
        // The second attempt, or another process, may have created the folder meanwhile; then
        // there is no error to report.
        if (QFileInfo(APath).isDir())
            return;
        throw EInOutError(QStringLiteral("Cannot create folder \"%1\": %2").arg(APath, QString::fromLocal8Bit(strerror(err))), err);
    }
}

bool KeepsChar(char32_t cp)
{
    if (cp == U'-')
        return true;
    // Combining marks are not in the list, so an accent stored as its own code point becomes "_".
    switch (QChar::category(cp)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return false;
    }
}

} // namespace

QString ExeDir() { return Paths::ProgramDir() + u'/'; }
QString DataDir() { return Paths::DataDir(); }
QString WorkspacesDir() { return InData(QStringLiteral("workspaces")); }
QString SessionJsonPath() { return InData(QStringLiteral("session.json")); }
QString SettingsJsonPath() { return InData(QStringLiteral("settings.json")); }
QString WindowJsonPath() { return InData(QStringLiteral("window.json")); }
QString DockLayoutJsonPath() { return InData(QStringLiteral("ide-dock.json")); }
QString AppLogPath() { return InData(QStringLiteral("app.log")); }
QString ProjectsDir() { return InData(QStringLiteral("projects")); }
QString ScriptApiJsonPath() { return InData(QStringLiteral("script-api.json")); }

QString ProjectMetaPath(const QString& AFirm, const QString& AProject)
{
    // Firm "{AB-1}" and project "C2" give "_AB-1__C2.meta.json".
    return Paths::Combine(ProjectsDir(), SanitizeFilePart(AFirm) + u'_' + SanitizeFilePart(AProject) +
                                             QStringLiteral(".meta.json"));
}

QString ProjectDraftsPath(const QString& AFirm, const QString& AProject)
{
    return Paths::Combine(ProjectsDir(), SanitizeFilePart(AFirm) + u'_' + SanitizeFilePart(AProject) +
                                             QStringLiteral(".drafts.json"));
}

void EnsureDataDir() { EnsureFolder(DataDir()); }

void EnsureProjectsDir()
{
    EnsureDataDir();
    EnsureFolder(ProjectsDir());
}

QString SanitizeFilePart(const QString& AText)
{
    QString out;
    out.reserve(AText.size());
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText[i];
        // A surrogate pair is judged as one code point, so an emoji becomes a single "_". The
        // extra step of i skips its second half.
        if (c.isHighSurrogate() && i + 1 < n && AText[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(c, AText[i + 1]);
            if (KeepsChar(cp)) {
                out.append(c);
                out.append(AText[i + 1]);
            } else {
                out.append(u'_');
            }
            ++i;
        } else if (c.isSurrogate()) {
            out.append(u'_');
        } else {
            out.append(KeepsChar(c.unicode()) ? c : QChar(u'_'));
        }
    }
    return out.isEmpty() ? QStringLiteral("x") : out;
}

bool SyncFolder(const QString& AFolder)
{
    // fsync needs a descriptor, and a folder can be opened for reading only. O_DIRECTORY makes the
    // call fail on anything else.
    const int fd = ::open(QFile::encodeName(AFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
