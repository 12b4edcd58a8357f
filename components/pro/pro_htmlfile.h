#pragma once
// Local HTML files for the Pro web browser: the bytes are decoded (byte-order marks, then
// UTF-8, then the ANSI code page: windows-1254 under a Turkish locale, else windows-1252) and
// rewritten to plain ASCII, every character from 128 up as a numeric character reference, so
// the page shows the same whatever encoding the browser assumes.

#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QString>

QV_DECLARE_EXCEPTION(EFileNotFoundException, Exception);

// The text of the bytes; never fails (undecodable bytes fall back to the ANSI code page).
QString DecodeHtmlFileBytes(const QByteArray& bytes, bool turkish);
// Drops the control characters but tab, line feed and carriage return, and writes every
// code point from 128 up as "&#N;" (a surrogate pair as one reference; a lone surrogate as
// its own code unit).
QString RewriteHtmlAsAscii(const QString& text);
// The page text of a file: the two steps above. EFileNotFoundException "The specified file
// was not found: <full path>" when there is no such file.
QString LoadHtmlFileAsPage(const QString& fileName);
