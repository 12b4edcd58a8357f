#include "ide/model/theme.h"

#include <algorithm>

void TIDETheme::SetTabSize(int AValue) { FTabSize = std::clamp(AValue, kMinTabSize, kMaxTabSize); }

void TIDETheme::SetEditorFontSize(int AValue) {
  FEditorFontSize = std::clamp(AValue, kMinEditorFontSize, kMaxEditorFontSize);
}
