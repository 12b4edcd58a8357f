/*
 * Declares an edit whose look follows from two flags and the inherited error state, and whose text
 * drives a list view it does not own. The protected overrides take the base edit's events and turn
 * them into a repaint or a new filter run.
 */
#pragma once
// The Pro search edit: a Pro edit with a magnifier, hover and focus colours, that filters a
// Pro list view on every text change.

#include "components/pro/pro_edit.h"
#include "platform/component/weakref.h"

class TLayout;
class TPath;
class TQvProListView;

inline constexpr TAlphaColor kQvProSearchIdleIcon = 0xFF64748B;
inline constexpr TAlphaColor kQvProSearchHoverBorder = 0xFFC7D2FE;

class TQvProSearchEdit : public TQvProEdit {
  QV_OBJECT(TQvProSearchEdit)
  explicit TQvProSearchEdit(TComponent* AOwner = nullptr);

  bool qvBarcodeReader() const { return FBarcodeReader; }
  void SetqvBarcodeReader(bool v) { FBarcodeReader = v; }
  TQvProListView* TargetListView() const { return FTargetListView.Get(); }
  void SetTargetListView(TQvProListView* v);
  TPath* SearchIcon() const { return FSearchIcon; }
  void ApplySettings() override;
  void UpdateSearchVisual();

protected:
  void UpdateErrorState() override;
  void DoMouseEnter() override;
  void DoMouseLeave() override;
  void InnerChange() override;
  void InnerChangeTracking() override;
  void InnerEnter() override;
  void InnerExit() override;

private:
  void FilterTarget();
  TLayout* FSearchIconSlot = nullptr;
  // Null until the constructor makes it; UpdateSearchVisual tests for that.
  TPath* FSearchIcon = nullptr;
  bool FBarcodeReader = false;
  // Once the list view is freed this yields null, and typing no longer filters anything.
  TWeakRef<TQvProListView> FTargetListView;
  bool FSearchHovered = false;
  bool FSearchFocused = false;
};
