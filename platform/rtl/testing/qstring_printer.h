// Lets GoogleTest print QString values (and lists of them) as readable UTF-8 in failure messages.
// Include it in a test file before the assertions that compare texts.
#pragma once

#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toUtf8().toStdString() << '"'; }
