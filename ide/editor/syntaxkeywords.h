// Keyword tables, character classes and the language guess of the code editor.
#pragma once

#include "ide/editor/syntaxtypes.h"

#include <QString>

#include <span>

namespace SyntaxKeywords {

// Sizes of the four consecutive blocks of the table.
inline constexpr int kPascalCount = 64;
inline constexpr int kCompletionWordCount = 4;
inline constexpr int kWyxObjectCount = 44;
inline constexpr int kSqlCount = 145;
inline constexpr int kTableCount = kPascalCount + kCompletionWordCount + kWyxObjectCount + kSqlCount;

// The whole table (257 words) and its blocks, in table order.
std::span<const char16_t* const> Table();
std::span<const char16_t* const> PascalKeywords();
std::span<const char16_t* const> CompletionWords();
std::span<const char16_t* const> WyxObjectKeywords();
std::span<const char16_t* const> SqlKeywords();

}  // namespace SyntaxKeywords

// ASCII character classes; every character above 255 belongs to none.
bool IsIdentStart(char16_t c);
bool IsIdentChar(char16_t c);
bool IsWyxIdentStart(char16_t c);
bool IsWyxIdentChar(char16_t c);
bool IsDigitChar(char16_t c);
bool IsHexDigitChar(char16_t c);
bool IsPascalOperatorChar(char16_t c);
bool IsSqlOperatorChar(char16_t c);
bool IsWyxObjectOperatorChar(char16_t c);

// True when AWord, with its ASCII letters lower-cased, is one of ALanguage's keywords. The four
// completion words never count.
bool IsSyntaxKeyword(QStringView AWord, TSyntaxLanguage ALanguage);

// Guesses from a source text whether it is WyxObject (True) or WyxPascal (False, also on a tie).
bool GuessIsWyxObject(const QString& ASource);
