/*
 * Holds the theme's settings within their limits and keeps a set of the addresses of all living
 * themes. Constructors add to the set and the destructor removes, so code that kept a pointer can
 * ask whether its theme still exists.
 */
#include "ide/model/theme.h"

#include <QSet>

#include <algorithm>

namespace {
// The set is built on first use, so a theme created during static start-up finds it ready.
QSet<const TIDETheme*>& LiveThemes() {
  static QSet<const TIDETheme*> live;
  return live;
}
}  // namespace

TIDETheme::TIDETheme() { LiveThemes().insert(this); }

// Written by hand because a default copy would take the values but not register the new address.
TIDETheme::TIDETheme(const TIDETheme& AOther)
    : FKind(AOther.FKind), FTabSize(AOther.FTabSize), FEditorFontSize(AOther.FEditorFontSize) {
  LiveThemes().insert(this);
}

TIDETheme::~TIDETheme() { LiveThemes().remove(this); }

// Only the address is compared, so a pointer to a deleted theme may be passed; null gives false.
bool TIDETheme::IsAlive(const TIDETheme* ATheme) { return ATheme && LiveThemes().contains(ATheme); }

void TIDETheme::SetTabSize(int AValue) { FTabSize = std::clamp(AValue, kMinTabSize, kMaxTabSize); }

void TIDETheme::SetEditorFontSize(int AValue) {
  FEditorFontSize = std::clamp(AValue, kMinEditorFontSize, kMaxEditorFontSize);
}
