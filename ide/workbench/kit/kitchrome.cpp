#include "ide/workbench/kit/kitchrome.h"

#include "ide/workbench/kit/themepaint.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <memory>

TKitPageWheelBlocker* KitPageWheelBlocker() { return TKitPageWheelBlocker::Shared(); }

TIDETheme* IDETheme() {
  static const std::unique_ptr<TIDETheme> theme = std::make_unique<TIDETheme>();
  return theme.get();
}

void KitReplaceControl(TControl* ARuntime, TControl* ADesigned) {
  if (!ARuntime || !ADesigned) return;
  ARuntime->SetParent(ADesigned->Parent());
  ARuntime->SetAlign(ADesigned->Align());
  ARuntime->Margins()->Assign(ADesigned->Margins());
  if (ADesigned->Align() == TAlignLayout::None) ARuntime->SetBounds(ADesigned->Position()->X(), ADesigned->Position()->Y(),
                                                                    ADesigned->Width(), ADesigned->Height());
  ADesigned->SetVisible(false);
  ADesigned->SetHitTest(false);
  ADesigned->SetAlign(TAlignLayout::None);
  ADesigned->SetBounds(ADesigned->Position()->X(), ADesigned->Position()->Y(), 0, 0);
}

TRectangle* KitCreateToolSeparator(TComponent* AOwner, TFmxObject* AParent, TAlignLayout AAlign) {
  auto* r = new TRectangle(AOwner);
  r->SetParent(AParent);
  r->SetAlign(AAlign);
  r->SetWidth(1);
  r->SetHitTest(false);
  r->Margins()->SetAll(6, 14, 6, 14);
  r->Stroke()->SetKind(TBrushKind::None);
  r->Fill()->SetKind(TBrushKind::Solid);
  return r;
}

void KitStyleButton(TCustomButton* ABtn, bool APrimary) {
  if (!ABtn) return;
  ABtn->SetCanFocus(false);
  PaintButton(IDETheme(), ABtn, APrimary);
}
