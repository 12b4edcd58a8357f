#pragma once
// TIDEModalOverlay: an in-window modal card over the whole form. A dimmed backdrop (a click on
// it closes), a centred white card that swallows its clicks, a title, a content area and a
// button bar. It does not block the message loop; the host routes Esc and Enter to it.
// All texts are plain: nothing in a title or message is read as markup.

#include "platform/kit/kitbutton.h"
#include "platform/ui/stdctrls.h"

class TRectangle;

inline constexpr quint32 kOverlayDimColor = 0x99000000;
inline constexpr quint32 kOverlayCardStroke = 0xFFE5E7EB;
inline constexpr float kOverlayCardRadius = 12;
inline constexpr float kOverlayPadding = 24;
inline constexpr quint32 kOverlayTitleColor = 0xFF111827;

class TIDEModalOverlay : public TFrame {
public:
  // Builds the card AWidth x AHeight; the overlay is hidden until shown.
  TIDEModalOverlay(TComponent* AOwner, float AWidth, float AHeight);

  TRectangle* RectOverlay = nullptr;
  TLayout* LytCenter = nullptr;
  TRectangle* RectCard = nullptr;
  TLayout* LytContent = nullptr;
  TLabel* LblTitle = nullptr;
  TLayout* LytButtons = nullptr;
  TNotifyEvent OnHidden;

  // Shows the overlay over its parent and brings it to the front.
  void ShowOnTop();
  // Hides a visible overlay and fires OnHidden; nothing when it is hidden.
  void HideModal();
  // Esc: hides a visible overlay; true when it was visible.
  bool HandleEscape();
  // Enter: the overlay's confirming action; true when it took the key.
  virtual bool HandleEnter() { return false; }
  void SetCardSize(float AWidth, float AHeight);

protected:
  // A right-aligned pack button of the button bar, AWidth x 40.
  TKitButton* AddBarButton(float AWidth);
  static void HideHandler(void* data, TObject* sender);
};
