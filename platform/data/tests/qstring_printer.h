// Lets GoogleTest print QString values as readable UTF-8 in failure messages.
#pragma once

#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toUtf8().toStdString() << '"'; }
