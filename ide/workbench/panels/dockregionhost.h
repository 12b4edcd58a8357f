#pragma once
// Presents the panels of one dock region inside a layout of the IDE form: each panel in a titled
// slot with an optional close button, stacked top to bottom with splitters between them. The
// panels' controls are borrowed: clearing hands them back unparented, and one freed meanwhile
// is skipped.

#include "ide/workbench/panels/docklayout.h"
#include "platform/os/mainqueue.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TControl;
class TIDETheme;
class TLayout;
class TObject;

struct TIDEDockPanelControl {
  TIDEDockPanelId Id = dpStructure;
  QString Title;
  TControl* Control = nullptr;  // not owned
  float Size = 0;
  bool CanClose = false;
};

using TIDEDockCloseRequest = std::function<void(TObject* Sender, TIDEDockPanelId APanel)>;

class TIDEDockRegionHost {
public:
  static constexpr float kHeaderHeight = 28;
  static constexpr float kSplitterHeight = 6;
  static constexpr float kSplitterMinSize = 80;
  static constexpr float kMinRememberedSize = 80;  // smaller remembered sizes give the default
  static constexpr float kDefaultSlotHeight = 160;
  static constexpr quint32 kLineColor = 0xFFD4DBE4;
  static constexpr quint32 kTitleColor = 0xFF374151;

  TIDEDockRegionHost(TLayout* AHost, TIDEDockRegion ARegion);
  ~TIDEDockRegionHost();
  TIDEDockRegionHost(const TIDEDockRegionHost&) = delete;
  TIDEDockRegionHost& operator=(const TIDEDockRegionHost&) = delete;

  void Present(const std::vector<TIDEDockPanelControl>& AItems);
  void CaptureSizes(TIDEDockLayout* ALayout) const;
  void ApplyTheme(TIDETheme* ATheme);
  // Hands every borrowed control back (unparented) and frees the slots and splitters.
  void Clear();

  TLayout* Host() const;
  TIDEDockRegion Region() const { return FRegion; }
  int SlotCount() const;

  TIDEDockCloseRequest OnCloseRequest;

private:
  class TWatch;
  struct TSlot;
  void BuildSlot(const TIDEDockPanelControl& AItem, bool ALast);
  void PaintSlot(TSlot& ASlot);
  void Forget(TObject* AObject);

  TIDEDockRegion FRegion;
  TIDETheme* FTheme = nullptr;
  std::unique_ptr<TWatch> FWatch;  // hears of freed host, slots and borrowed controls
  std::vector<std::unique_ptr<TSlot>> FSlots;
  std::vector<TControl*> FSplitters;
  TLayout* FHost = nullptr;
  TWeakGuard FGuard;
};
