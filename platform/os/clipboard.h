#pragma once
// The desktop clipboard as text. Without a GUI application (headless programs) there is no
// clipboard: reading gives an empty text and writing does nothing.

#include <QString>

namespace Clipboard {

bool Available();
QString Text();
// Puts text (as given) on the clipboard; false when there is no clipboard.
bool SetText(const QString& text);

} // namespace Clipboard
