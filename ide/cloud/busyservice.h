#pragma once
// The IDE's loading overlay while cloud requests are in flight: a translucent scrim that swallows
// the mouse over the covered form and a small card with a spinning arc and "Loading…". Waits nest:
// the overlay shows from the first BeginWait until the count returns to 0.
//
// BeginWait and EndWait may be called from any thread (off the UI thread they are queued to it, so
// their effects arrive in call order but later); everything else runs on the UI thread. The shell
// attaches the service to its form at start and detaches it at shutdown; a BeginWait moves the
// overlay, with its count, to the active visible form.
#include <memory>

class TArc;
class TFloatAnimation;
class TFmxObject;
class TLabel;
class TLayout;
class TRectangle;
class TBusyHostWatch;

class TAppBusyService {
public:
  TAppBusyService();
  ~TAppBusyService();
  TAppBusyService(const TAppBusyService&) = delete;
  TAppBusyService& operator=(const TAppBusyService&) = delete;

  void Attach(TFmxObject* AParent);
  // Count to 0, controls forgotten, the host taken off its parent and freed (only forgotten when
  // it is being destroyed already).
  void Detach();
  void BeginWait();
  void EndWait();
  int WaitCount() const { return FCount; }

  // The overlay's pieces (nil while detached), for the shell and tests.
  TLayout* Host() const { return FHost; }
  TRectangle* Scrim() const { return FScrim; }
  TRectangle* Card() const { return FCard; }
  TArc* Spinner() const { return FSpinner; }
  TFloatAnimation* SpinAnimation() const { return FSpinAni; }
  TLabel* Label() const { return FLabel; }
  bool Showing() const;

private:
  friend class TBusyHostWatch;
  void Step(int ADelta);
  void FollowActiveForm();
  void BuildOverlay(TFmxObject* AParent);
  void UpdateOverlay();
  void ForgetControls();

  TLayout* FHost = nullptr;
  TRectangle* FScrim = nullptr;
  TRectangle* FCard = nullptr;
  TArc* FSpinner = nullptr;
  TFloatAnimation* FSpinAni = nullptr;
  TLabel* FLabel = nullptr;
  int FCount = 0;
  std::unique_ptr<TBusyHostWatch> FWatch;
};

TAppBusyService& AppBusyService();
