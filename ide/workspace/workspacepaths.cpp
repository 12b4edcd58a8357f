#include "ide/workspace/workspacepaths.h"

#include "platform/rtl/exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

[[noreturn]] void Invalid(const QString& APath)
{
    throw EQuorvelException(QStringLiteral("Invalid path in project.json: %1").arg(APath));
}

QStringList Segments(const QString& ARelative)
{
    if (ARelative.isEmpty() || ARelative.startsWith(u'/') || ARelative.startsWith(u'\\'))
        Invalid(ARelative);
    QString unified = ARelative;
    unified.replace(u'\\', u'/');
    const QStringList parts = unified.split(u'/');
    for (const QString& p : parts)
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..") || p.contains(QChar(0)))
            Invalid(ARelative);
    return parts;
}

QString CanonicalRoot(const QString& AWorkspace)
{
    const QString root = QFileInfo(AWorkspace).canonicalFilePath();
    if (root.isEmpty())
        throw EQuorvelException(QStringLiteral("Workspace folder does not exist: %1").arg(AWorkspace));
    return root;
}

// Walks the segments below the root; false when the walk stopped at a missing entry.
bool Walk(const QString& ARoot, const QStringList& AParts, const QString& AGiven, QString& AFull, bool& AIsFile)
{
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
        if (!last && !S_ISDIR(st.st_mode))
            Invalid(AGiven);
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
    if (AMustExist && (!exists || !isFile))
        throw EQuorvelException(QStringLiteral("Workspace file not found: %1").arg(ARelative));
    return full;
}

QString WorkspaceWritePath(const QString& AWorkspace, const QString& ARelative)
{
    const QStringList parts = Segments(ARelative);
    QString full;
    bool isFile = false;
    if (Walk(CanonicalRoot(AWorkspace), parts, ARelative, full, isFile) && !isFile)
        Invalid(ARelative);
    return full;
}
