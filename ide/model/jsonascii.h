#pragma once
// A fast writer for the model's files and record arrays: JSON strings in the escaped style of
// the JSON layer (pure ASCII: the short escapes \" \\ \b \t \n \f \r, every other character
// below U+0020 or above U+007F as \uXXXX), appended to bytes without building a document.

#include <QByteArray>
#include <QString>
#include <QStringView>

// Appends the quoted, escaped string.
void AppendAsciiJsonString(QByteArray& AOut, QStringView AText);
void AppendAsciiJsonString(QString& AOut, QStringView AText);
