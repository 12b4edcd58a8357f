/*
 * Finds or creates the root of the local workspaces and builds a project's folder path below it.
 */
#include "ide/model/workspacedir.h"

#include "ide/model/apppaths.h"
#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

QString EnsureWorkspacesDir()
{
    const QString dir = WorkspacesDir();
    const QFileInfo info(dir);
    if (info.isDir())
        return dir;
    // A fresh QFileInfo looks again, since info may hold the state from before mkpath. A plain
    // file in the way gives ENOTDIR.
    if (info.exists() || !QDir().mkpath(dir) || !QFileInfo(dir).isDir())
        throw EInOutError(QStringLiteral("Cannot create folder \"%1\"").arg(dir), info.exists() ? ENOTDIR : EACCES);
    return dir;
}

QString ProjectWorkspaceDir(const QString& AFirmGuid, const QString& AProjectGuid)
{
    return Paths::Combine(EnsureWorkspacesDir(), SanitizeFilePart(AFirmGuid) + u'_' + SanitizeFilePart(AProjectGuid));
}
