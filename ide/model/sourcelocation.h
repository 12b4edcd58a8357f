#pragma once
// The unit, line and column that a compiler, validator or runtime message names, so the IDE can
// jump there. The line is that of the unit's stored text; callers convert it to an editor line
// (StoredLineToEditorLine).

#include <QString>

struct TIDESourceLocation {
    QString UnitName;
    int Line = 0;
    int Column = 0;
};

// True when a line above 0 was found.
bool ParseSourceLocation(const QString& AText, TIDESourceLocation& ALocation);

// 1-based position of the word (upper-cased with a length-preserving mapping on both sides)
// where no letter, digit or "_" stands before it; 0 when none.
int FindWord(const QString& AText, const QString& AWord);
// The quoted text or identifier after the word and its spaces.
QString ValueAfterWord(const QString& AText, const QString& AWord);
// The first digit run after the word, when it is a number above 0.
bool NumberAfterWord(const QString& AText, const QString& AWord, int& AValue);
