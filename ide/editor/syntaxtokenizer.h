// The three line tokenizers of the code editor. Each turns one line into a gapless run of tokens,
// given whether the line before it ended inside a multi-line comment; the result says whether this
// line does. Pure functions: any thread.
#pragma once

#include "ide/editor/syntaxtypes.h"

#include <QStringView>

// Tokenizes ALine in ALanguage into AOut (cleared first); returns the outgoing comment state.
bool TokenizeSyntaxLine(TSyntaxLanguage ALanguage, QStringView ALine, bool AInState, TSyntaxTokens& AOut);

bool TokenizePascalLine(QStringView ALine, bool AInState, TSyntaxTokens& AOut);
bool TokenizeSqlLine(QStringView ALine, bool AInState, TSyntaxTokens& AOut);
// WyxObject carries nothing between lines: the outgoing state is always False.
void TokenizeWyxObjectLine(QStringView ALine, TSyntaxTokens& AOut);

// Only the outgoing comment state of a line, as TokenizeSyntaxLine would give it, without making
// tokens (the model keeps the states of every line and makes tokens for the lines shown).
bool SyntaxLineEndState(TSyntaxLanguage ALanguage, QStringView ALine, bool AInState);

// Short name of a token kind ("text", "keyword", ...), as the token case files write it.
const char* SyntaxTokenKindName(TSyntaxTokenKind AKind);
