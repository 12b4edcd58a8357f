#pragma once
// The narrow strips at the window's edges: the activity bar on the left switches the left
// sidebar between five views; the right rail holds the button that opens the cloud tables.

#include <functional>
#include <memory>

class TFmxObject;
class TIDETheme;
class TKitButton;
class TLayout;
class TObject;
class TRectangle;
class TComponent;

enum TIDEActivityView : int { avDesign, avUnits, avAssets, avDebug, avVersionControl };
inline constexpr int kActivityViewCount = 5;

using TIDEActivityChangeEvent = std::function<void(TObject* Sender, TIDEActivityView AView)>;

class TIDEActivityBar {
public:
  static constexpr float kWidth = 48;
  static constexpr float kButtonHeight = 40;
  static constexpr unsigned kBackground = 0xFFF4F6F8;

  explicit TIDEActivityBar(TFmxObject* AParent);
  ~TIDEActivityBar();
  TIDEActivityBar(const TIDEActivityBar&) = delete;
  TIDEActivityBar& operator=(const TIDEActivityBar&) = delete;

  void ApplyTheme(TIDETheme* ATheme);
  void ApplyStrings();
  void SetDesignAvailable(bool AAvailable);
  void SetOpen(bool AOpen);
  void SetView(TIDEActivityView AView, bool ANotify);

  TIDEActivityView View() const { return FView; }
  bool DesignAvailable() const { return FDesignAvailable; }
  bool Open() const { return FOpen; }
  TLayout* Host() const { return FHost; }
  TKitButton* Button(TIDEActivityView AView) const;
  // Primary (highlighted) exactly when the bar is open and the button's view is the current one.
  bool ButtonPrimary(TIDEActivityView AView) const { return FOpen && AView == FView; }

  TIDEActivityChangeEvent OnChange;

private:
  void Paint();

  TLayout* FHost = nullptr;
  std::unique_ptr<TComponent> FWatch;  // forgets the host when its parent frees it first
  TRectangle* FBackground = nullptr;
  TKitButton* FButtons[kActivityViewCount] = {};
  TIDEActivityView FView = avUnits;
  bool FDesignAvailable = false;
  bool FOpen = true;
  TIDETheme* FTheme = nullptr;
};

class TIDERightRail {
public:
  static constexpr float kWidth = 48;

  explicit TIDERightRail(TFmxObject* AParent);
  ~TIDERightRail();
  TIDERightRail(const TIDERightRail&) = delete;
  TIDERightRail& operator=(const TIDERightRail&) = delete;

  void ApplyTheme(TIDETheme* ATheme);
  void ApplyStrings();
  void SetCloudAvailable(bool AAvailable);
  void SetCloudOpen(bool AOpen);

  bool Available() const { return FAvailable; }
  bool CloudOpen() const { return FOpen; }
  TLayout* Host() const { return FHost; }
  TKitButton* CloudButton() const { return FButton; }

  std::function<void(TObject* Sender)> OnCloudClick;

private:
  void Paint();

  TLayout* FHost = nullptr;
  std::unique_ptr<TComponent> FWatch;
  TRectangle* FBackground = nullptr;
  TKitButton* FButton = nullptr;
  bool FAvailable = false;
  bool FOpen = false;
  TIDETheme* FTheme = nullptr;
};
