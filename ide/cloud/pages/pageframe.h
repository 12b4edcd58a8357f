#pragma once
// What the page frames of the shell share: building controls by name, the account-page card
// (grey backdrop, centred white card, stacked labels, inputs and buttons) and the button styling
// of the UI pack's buttons in the presets' theme.
#include "platform/ui/graphics/alphacolor.h"
#include "platform/ui/stdctrls.h"

class TComponent;
class TEdit;
class TFmxObject;
class TKitButton;
class TRectangle;

namespace pagekit {

inline constexpr TAlphaColor kPageBg = 0xFFF3F4F6;
inline constexpr TAlphaColor kCardStroke = 0xFFE5E7EB;
inline constexpr TAlphaColor kBrand = 0xFF3B82F6;
inline constexpr TAlphaColor kTitle = 0xFF111827;
inline constexpr TAlphaColor kMuted = 0xFF6B7280;
inline constexpr TAlphaColor kError = 0xFFEF4444;
inline constexpr float kCardWidth = 420;
inline constexpr float kCardRadius = 12;

template <class T>
T* Add(TFmxObject* AParent, TComponent* AOwner, const char* AName)
{
  auto* c = new T(AOwner);
  c->SetName(QString::fromLatin1(AName));
  c->SetParent(AParent);
  return c;
}

// The controls every account page starts with.
struct TAccountCard {
  TRectangle* RectBg = nullptr;
  TLayout* LytCenter = nullptr;
  TRectangle* RectCard = nullptr;
  TLayout* LytContent = nullptr;
};
TAccountCard BuildAccountCard(TControl* APage, float ACardHeight);

// Controls aligned to the top stack in the order they are made: each goes below the last.
void StackBelow(TLayout* AContent, TControl* AControl);

// Stacked children of the card's content, top to bottom in the order they are made.
TLabel* AddBrand(TLayout* AContent, TComponent* AOwner, const char* AName);
TLabel* AddTitle(TLayout* AContent, TComponent* AOwner, const char* AName);
TLabel* AddSubtitle(TLayout* AContent, TComponent* AOwner, const char* AName);
TLabel* AddFieldLabel(TLayout* AContent, TComponent* AOwner, const char* AName);
TEdit* AddInput(TLayout* AContent, TComponent* AOwner, const char* AName, float AMarginBelow = 10);
TLabel* AddErrorLine(TLayout* AContent, TComponent* AOwner, const char* AName);
TKitButton* AddPrimaryButton(TLayout* AContent, TComponent* AOwner, const char* AName);
TKitButton* AddSecondaryButton(TLayout* AContent, TComponent* AOwner, const char* AName);

// Primary: the accent fill with white text; secondary: the panel fill with the border stroke.
// A disabled button keeps its colours and is drawn faded by the control.
void StylePageButton(TKitButton* ABtn, bool APrimary);
// Sets the error line's text; visible exactly when the text is non-empty.
void ShowErrorLine(TLabel* ALabel, const QString& AText);

}  // namespace pagekit
