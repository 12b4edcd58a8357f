// TTimer: fires OnTimer every Interval milliseconds while Enabled, on the UI clock's frames
// (so tests step it by hand with the manual clock). A late frame fires once, not a burst.
#pragma once

#include "platform/ui/fmxobject.h"

class TTimer : public TFmxObject {
  QV_OBJECT(TTimer)
  explicit TTimer(TComponent* AOwner = nullptr);
  ~TTimer() override;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  quint32 Interval() const { return FInterval; }
  void SetInterval(quint32 v);
  TNotifyEvent OnTimer;
  void Loaded() override;

protected:
  virtual void DoOnTimer();

private:
  void Update();
  void Frame(double now);
  bool FEnabled = true;
  quint32 FInterval = 1000;
  int FSubscription = 0;
  double FDue = 0;
};
