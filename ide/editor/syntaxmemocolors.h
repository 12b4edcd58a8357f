// Colours, markers and diagnostics of the code editor's painting. Colours are $AARRGGBB.
#pragma once

#include "ide/editor/syntaxtypes.h"

#include <QString>

#include <cstdint>

using TAlphaColorValue = uint32_t;

// The editor's colour set: the two built-in sets stand in for the workbench theme's, which will
// pass its own through ApplyColors.
struct TSyntaxMemoColors {
  TAlphaColorValue Background, Text, Keyword, Comment, StringLit, Number, Directive, Operator, Selection,
      Caret, GutterBg, GutterText, ExecHighlight;

  static TSyntaxMemoColors DefaultDark();
  static TSyntaxMemoColors DefaultLight();
  TAlphaColorValue TokenColor(TSyntaxTokenKind AKind) const;
};

enum class TSyntaxMarkerKind : uint8_t { smkNone, smkBookmark, smkBreakpoint, smkExec, smkError, smkWarning };
TAlphaColorValue MarkerColor(TSyntaxMarkerKind AKind);

enum class TSyntaxDiagSeverity : uint8_t { sdsError, sdsWarning, sdsInfo };
TAlphaColorValue SquiggleColor(TSyntaxDiagSeverity ASeverity);

struct TSyntaxDiagnostic {
  int Line = 0;
  int Col = 0;
  int Len = 0;
  TSyntaxDiagSeverity Severity = TSyntaxDiagSeverity::sdsError;
  QString Message;
};

inline constexpr TAlphaColorValue kBraceMatchFill = 0x402264B8;
