/*
 * Every access goes through Available(), which requires a QGuiApplication instance, because a
 * program running on a plain QCoreApplication has no clipboard to ask for.
 */
#include "platform/os/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Clipboard {

bool Available()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr && QGuiApplication::clipboard();
}

QString Text()
{
    return Available() ? QGuiApplication::clipboard()->text() : QString();
}

bool SetText(const QString& text)
{
    if (!Available())
        return false;
    QGuiApplication::clipboard()->setText(text);
    return true;
}

} // namespace Clipboard
