#pragma once
// What the page frames of the shell share: building controls by name, the account-page card
// (grey backdrop, centred white card, stacked labels, inputs and buttons) and the button styling
// of the UI pack's buttons in the presets' theme.
#include "platform/ui/graphics/alphacolor.h"
#include "platform/ui/edits.h"
#include "platform/ui/stdctrls.h"

#include <initializer_list>

class TComponent;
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
// A page's buttons while a request runs: all disabled when busy, the first styled primary and the
// others secondary.
void SetPageButtonsBusy(bool ABusy, TKitButton* APrimary, std::initializer_list<TKitButton*> AOthers);
// Sets the error line's text; visible exactly when the text is non-empty.
void ShowErrorLine(TLabel* ALabel, const QString& AText);

// A failed request: the error's user text in the error line and as an error toast.
void ShowFailure(TLabel* AErrorLine, const QString& AUserText);
// A success toast with the reply's message, or the page's own text when the reply has none.
void ToastSuccess(const QString& AReplyMessage, const QString& AOwnText);

// The first rule a confirmation code and a new password with its confirmation fail, in the
// pages' order (code, password, password rule, match), as the text to show; empty when all pass.
QString NewPasswordRuleError(const QString& ACode, const QString& APassword, const QString& AConfirm);

// True (and key and key character cleared) when the key is Enter.
bool TakeEnter(quint16& AKey, QChar& AKeyChar);

// Points an input's OnKeyDown at a page's key-down handler.
template <class P, void (P::*KeyDown)(quint16&, QChar&)>
void WireKeyDown(TEdit* AEdit, P* APage)
{
  static_cast<TMethod&>(AEdit->OnKeyDown) = TEventOf<TObject*, quint16&, QChar&, TShiftState>::Make(
      APage, [](void* d, TObject*, quint16& key, QChar& ch, TShiftState) { (static_cast<P*>(d)->*KeyDown)(key, ch); });
}

// A notify event running a page's handler without arguments.
template <class P, void (P::*Method)()>
TNotifyEvent Notify(P* APage)
{
  return TNotifyEvent::Make(APage, [](void* d, TObject*) { (static_cast<P*>(d)->*Method)(); });
}

}  // namespace pagekit
