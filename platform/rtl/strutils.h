// String helpers with 1-based positions, case handling, quoting and file names.
//
// Positions and counts follow the classic run-time library: out-of-range positions are
// clamped, never an error. `SameText`/`CompareText`/`UpperCase`/`LowerCase` fold ASCII
// letters only (identifiers); `AnsiUpperCase`/`AnsiLowerCase`/`AnsiSameText`/
// `AnsiCompareText` use Unicode simple case mapping, which keeps the length of the text.
#pragma once

#include <QString>
#include <QStringList>

// Count characters from 1-based `index`; index < 1 counts from 1.
QString Copy(const QString& s, int index, int count);
// 1-based position of `sub` in `s`, 0 when absent (also for an empty `sub`).
int Pos(const QString& sub, const QString& s, int offset = 1);
// Removes `count` characters from 1-based `index`; nothing when index is outside.
void Delete(QString& s, int index, int count);
// Inserts `source` at 1-based `index` (clamped to 1..length+1).
void Insert(const QString& source, QString& s, int index);

// Cut characters <= 32 (spaces and control characters).
QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);

QString UpperCase(const QString& s);
QString LowerCase(const QString& s);
bool SameText(const QString& a, const QString& b);
// <0, 0, >0 after ASCII upper-case folding.
int CompareText(const QString& a, const QString& b);
int CompareStr(const QString& a, const QString& b);
bool SameStr(const QString& a, const QString& b);

QString AnsiUpperCase(const QString& s);
QString AnsiLowerCase(const QString& s);
bool AnsiSameText(const QString& a, const QString& b);
int AnsiCompareText(const QString& a, const QString& b);
int AnsiCompareStr(const QString& a, const QString& b);
// Unicode simple case mapping of one character (length-preserving).
QChar UnicodeUpper(QChar c);
QChar UnicodeLower(QChar c);

// 'text' with inner quotes doubled.
QString QuotedStr(const QString& s);
QString AnsiQuotedStr(const QString& s, QChar quote);
// The reverse of AnsiQuotedStr; text that does not start with `quote` comes back unchanged.
QString AnsiDequotedStr(const QString& s, QChar quote);
// Reads a quoted string from the start of `s` (after the opening quote); on return `pos` is
// the 0-based index after the closing quote (or the end when there is none).
QString AnsiExtractQuotedStr(const QString& s, int& pos, QChar quote);
QString DequotedStr(const QString& s, QChar quote = u'\'');

enum TReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = int;
// rfIgnoreCase compares with Unicode simple case folding.
QString StringReplace(const QString& s, const QString& oldPattern, const QString& newPattern,
                      TReplaceFlags flags = 0);
QString StringOfChar(QChar c, int count);
QString DupeString(const QString& s, int count);
QString ReverseString(const QString& s);
QString LeftStr(const QString& s, int count);
QString RightStr(const QString& s, int count);
QString MidStr(const QString& s, int start, int count);
bool StartsText(const QString& sub, const QString& s);
bool EndsText(const QString& sub, const QString& s);
bool StartsStr(const QString& sub, const QString& s);
bool EndsStr(const QString& sub, const QString& s);
bool ContainsText(const QString& s, const QString& sub);
// Splits at every occurrence of `delimiter` (empty parts kept).
QStringList SplitString(const QString& s, const QString& delimiters);
bool IsValidIdent(const QString& s, bool allowDots = false);

// File names: "/" and "\" both separate on input; output uses the separator found in the
// input, else "/".
QChar PathDelim();
// Everything up to and including the last separator (or drive colon).
QString ExtractFilePath(const QString& fileName);
QString ExtractFileDir(const QString& fileName);
QString ExtractFileName(const QString& fileName);
// ".ext" of the last segment including the dot, "" when none.
QString ExtractFileExt(const QString& fileName);
QString ChangeFileExt(const QString& fileName, const QString& ext);
// Absolute, with "." and ".." resolved (against the current directory when relative).
QString ExpandFileName(const QString& fileName);
QString IncludeTrailingPathDelimiter(const QString& s);
QString ExcludeTrailingPathDelimiter(const QString& s);
bool IsPathDelimiter(const QString& s, int index);
