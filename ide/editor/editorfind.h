// Text search behind the editor's find and replace bar: plain or regular-expression patterns with
// the options case-sensitive and whole word. Positions and lengths count UTF-16 code units. The
// functions never wrap, never touch a control, never raise, and may run on any thread: errors of
// the regular-expression engine (a pattern that does not compile, a match that runs into the
// engine's limits) come back as the error text.
#pragma once

#include <QString>

#include <utility>
#include <vector>

struct TEditorFindOptions {
  bool CaseSensitive = false;
  bool WholeWord = false;
  bool UseRegex = false;
};

struct TEditorFindMatch {
  bool Found = false;
  int Index = 0;  // 1-based position in the searched text
  int Length = 0;
};

// Limits of one regular-expression match call: a runaway pattern ends with the engine's message.
inline constexpr unsigned kEditorFindMatchLimit = 10'000'000;
inline constexpr unsigned kEditorFindDepthLimit = 100'000;
inline constexpr unsigned kEditorFindHeapLimitKiB = 64 * 1024;

// The first match whose 0-based start is at or after AStart (clamped to the text).
bool EditorFindForward(const QString& AText, const QString& APattern, int AStart,
                       const TEditorFindOptions& AOptions, TEditorFindMatch& AMatch, QString& AError);
// The last match whose 0-based start is below AStart (clamped to the text).
bool EditorFindBackward(const QString& AText, const QString& APattern, int AStart,
                        const TEditorFindOptions& AOptions, TEditorFindMatch& AMatch, QString& AError);
// The number of matches (those counted before an error, when one occurs).
int EditorCountMatches(const QString& AText, const QString& APattern, const TEditorFindOptions& AOptions,
                       QString& AError);
// The 1-based number of the last match that holds APosition (an empty match holds its own
// position), 0 when none does; ACount gets the total. True when the count is above 0.
bool EditorMatchOrdinal(const QString& AText, const QString& APattern, int APosition,
                        const TEditorFindOptions& AOptions, int& AOrdinal, int& ACount, QString& AError);

// The ranges (0-based start, length) that Replace All replaces in [AScopeStart, AScopeStart +
// AScopeLength) of AText: successive matches of the scope's text, each starting at or after the end
// of the previous one, and one code point past an empty match, so the walk always ends. False
// (with the ranges found so far) when the engine reports an error.
bool EditorCollectReplaceRanges(const QString& AText, const QString& APattern, int AScopeStart,
                                int AScopeLength, const TEditorFindOptions& AOptions,
                                std::vector<std::pair<int, int>>& ARanges, QString& AError);
