/*
 * Sorts the text into one of two routes, a local path or a URL with a scheme, and yields a URL
 * only once that route's tests have passed. Open runs Check first, then hands the result to the
 * installed opener or, without one, to Qt's desktop service. The installed opener is shared
 * between threads, so g_lock guards it.
 */
#include "platform/os/shellopen.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <mutex>

namespace ShellOpen {
namespace {

std::mutex g_lock;
Opener g_opener;

bool Refuse(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool Check(const QString& target, QUrl& url, QString* error)
{
    const QString t = target.trimmed();
    // Cleared before the first test, so a refused target leaves an empty URL and not the caller's
    // old one.
    url = QUrl();
    if (t.isEmpty())
        return Refuse(error, QStringLiteral("Nothing to open"));

    // A local folder, as a path or a file: URL.
    QString local;
    if (t.startsWith(QLatin1Char('/')))
        local = t;
    else if (t.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        local = QUrl(t).toLocalFile();
    // A file: URL may yield no local path at all. The second test keeps it in this branch, where
    // it is refused as missing.
    if (!local.isEmpty() || t.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QFileInfo fi(local);
        if (local.isEmpty() || !fi.exists())
            return Refuse(error, QStringLiteral("The folder \"%1\" does not exist").arg(t));
        if (!fi.isDir())
            return Refuse(error, QStringLiteral("Only folders can be opened, not \"%1\"").arg(t));
        url = QUrl::fromLocalFile(fi.absoluteFilePath());
        return true;
    }

    const QUrl u(t, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || scheme.isEmpty())
        return Refuse(error, QStringLiteral("\"%1\" is not an address that can be opened").arg(t));
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (u.host().isEmpty())
            return Refuse(error, QStringLiteral("The address \"%1\" has no host").arg(t));
    } else if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel") || scheme == QLatin1String("sms")) {
        // A query alone is enough: "mailto:?subject=x" passes, while a bare "mailto:" is refused.
        if (u.path().trimmed().isEmpty() && u.query().isEmpty())
            return Refuse(error, QStringLiteral("The address \"%1\" is empty").arg(t));
    } else {
        return Refuse(error, QStringLiteral("Addresses of the kind \"%1:\" are not opened").arg(u.scheme()));
    }
    url = u;
    return true;
}

bool Open(const QString& target, QString* error)
{
    if (target.trimmed().isEmpty())
        return true;
    QUrl url;
    if (!Check(target, url, error))
        return false;
    // The copy is called after the lock is released, so an opener may itself call SetOpener
    // without a deadlock.
    Opener opener;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        opener = g_opener;
    }
    bool ok;
    if (opener) {
        ok = opener(url);
    } else {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return Refuse(error, QStringLiteral("There is no desktop to open \"%1\"").arg(url.toString()));
        ok = QDesktopServices::openUrl(url);
    }
    if (!ok)
        return Refuse(error, QStringLiteral("The desktop could not open \"%1\"").arg(url.toString()));
    return true;
}

void SetOpener(Opener opener)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_opener = std::move(opener);
}

} // namespace ShellOpen
