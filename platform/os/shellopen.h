#pragma once
// Handing an address to the desktop's opener. Only web addresses (http, https), mailto:, tel: and
// sms: addresses and existing local folders are handed on; anything else (programs, documents,
// other schemes) is refused with an error, so text from a script can never start a program.

#include <QString>
#include <QUrl>

#include <functional>

namespace ShellOpen {

// Checks target (trimmed) and gives the address to open; false with error when it is refused.
bool Check(const QString& target, QUrl& url, QString* error = nullptr);
// Checks target and opens it; false with error when it is refused or the desktop cannot open it.
// A target that is empty after trimming is ignored (true).
bool Open(const QString& target, QString* error = nullptr);

// Replaces the opener (the default is QDesktopServices::openUrl); an empty function restores it.
using Opener = std::function<bool(const QUrl&)>;
void SetOpener(Opener opener);

} // namespace ShellOpen
