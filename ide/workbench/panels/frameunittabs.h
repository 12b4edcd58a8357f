#pragma once
// The strip of tabs of the open units above the editor. Each tab's tag is its document's index
// in the project; the main unit's tab has no close button.

#include "platform/os/mainqueue.h"
#include "platform/ui/stdctrls.h"

#include <functional>

class TIDEDocument;
class TIDEProject;
class TIDETheme;
class TKitTabSet;

using TIDETabChangeEvent = std::function<void(TObject* Sender, int ADocIndex)>;
using TIDETabCloseEvent = std::function<void(TObject* Sender, int ADocIndex)>;

class TFrameUnitTabs : public TFrame {
public:
  explicit TFrameUnitTabs(TComponent* AOwner = nullptr);
  ~TFrameUnitTabs() override;

  void Rebuild(TIDEProject* AProject);
  void SelectDocIndex(int ADocIndex);
  void ApplyTheme(TIDETheme* ATheme);

  TKitTabSet* Tabs() const { return FTabs; }
  int ActiveIndex() const { return FActiveIndex; }
  // What a tab's close button does: queues OnTabClose for the tab's document, which is looked
  // up again when the call runs (a document deleted meanwhile raises nothing).
  void RequestClose(int ATabIndex);

  TIDETabChangeEvent OnTabChange;
  TIDETabCloseEvent OnTabClose;

private:
  TKitTabSet* FTabs = nullptr;
  TIDEProject* FProject = nullptr;
  TIDETheme* FTheme = nullptr;
  int FActiveIndex = -1;
  bool FUpdating = false;
  TWeakGuard FGuard;
};
