#pragma once
// Writing log lines to the process's standard output, as the IDE reads them from the runner:
// UTF-8 text followed by CR LF, one write per line so lines of several threads do not mix.

#include <QString>

namespace StdOutput {

// True when standard output is open.
bool Usable();
// Writes text + CR LF in one write; false when standard output is not usable or the reader has
// gone (a closed pipe never ends the process).
bool WriteLine(const QString& text);

} // namespace StdOutput
