/*
 * Supplies the dark and light colour sets and maps token kinds, line markers and diagnostic
 * severities to colours through plain lookups that keep no state.
 */
#include "ide/editor/syntaxmemocolors.h"

TSyntaxMemoColors TSyntaxMemoColors::DefaultDark() {
  // The values are matched to the struct's fields by position, so a field added or moved there
  // must be added or moved here and in the light set. The third value, 0xFFC678DD, lands in
  // Keyword.
  return {0xFF0F141C, 0xFFC8D0DB, 0xFFC678DD, 0xFF5C6370, 0xFF98C379, 0xFFD19A66, 0xFFE5C07B,
          0xFF56B6C2, 0xFF264F78, 0xFFE6EDF7, 0xFF121821, 0xFF6B7380, 0xFF3B82F6};
}

TSyntaxMemoColors TSyntaxMemoColors::DefaultLight() {
  return {0xFFFAFBFC, 0xFF383A42, 0xFFA626A4, 0xFFA0A1A7, 0xFF50A14F, 0xFF986801, 0xFFC18401,
          0xFF0184BC, 0xFFB8D7F4, 0xFF383A42, 0xFFF0F2F5, 0xFF9AA0A6, 0xFF3B82F6};
}

TAlphaColorValue TSyntaxMemoColors::TokenColor(TSyntaxTokenKind AKind) const {
  switch (AKind) {
    case TSyntaxTokenKind::stkKeyword: return Keyword;
    case TSyntaxTokenKind::stkNumber: return Number;
    case TSyntaxTokenKind::stkString: return StringLit;
    case TSyntaxTokenKind::stkComment: return Comment;
    case TSyntaxTokenKind::stkDirective: return Directive;
    case TSyntaxTokenKind::stkOperator: return Operator;
    default: return Text;
  }
}

TAlphaColorValue MarkerColor(TSyntaxMarkerKind AKind) {
  switch (AKind) {
    case TSyntaxMarkerKind::smkBookmark: return 0xFF3B82F6;
    case TSyntaxMarkerKind::smkBreakpoint:
    case TSyntaxMarkerKind::smkError: return 0xFFE5484D;
    case TSyntaxMarkerKind::smkExec:
    case TSyntaxMarkerKind::smkWarning: return 0xFFF5A623;
    // Zero has an alpha of 0, so a line with smkNone gets a fully transparent colour.
    default: return 0;
  }
}

TAlphaColorValue SquiggleColor(TSyntaxDiagSeverity ASeverity) {
  switch (ASeverity) {
    case TSyntaxDiagSeverity::sdsError: return 0xFFE5484D;
    case TSyntaxDiagSeverity::sdsWarning: return 0xFFF5A623;
    default: return 0xFF3B82F6;
  }
}
