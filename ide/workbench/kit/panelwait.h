#pragma once
// TIDEPanelWait: the wait overlay a panel keeps per busy area. A dimmed layer over the area
// with a spinning arc and a caption that changes every 2.2 s; it swallows the clicks meant
// for the area below. Built once on first use, then only switched on and off; its controls
// belong to the owning frame.

#include "platform/component/component.h"

#include <QString>

class TControl;
class TFloatAnimation;
class TLabel;
class TLayout;
class TTimer;

inline constexpr quint32 kWaitDimColor = 0x660A0E14;
inline constexpr quint32 kWaitArcColor = 0xFF1F61B0;
inline constexpr float kWaitBoxWidth = 220;
inline constexpr float kWaitBoxHeight = 80;
inline constexpr float kWaitSpinSeconds = 0.85f;
inline constexpr quint32 kWaitCaptionMs = 2200;
inline constexpr int kWaitCaptionCount = 4;

// The caption of an index 0..3 in the interface language (index 0 for any other).
QString WaitCaption(int AIndex);

// Cycles the caption; owned by the host layout.
class TIDEPanelWaitPulse : public TComponent {
public:
  explicit TIDEPanelWaitPulse(TComponent* AOwner) : TComponent(AOwner) {}
  void Bind(TLabel* ACaption);
  void Reset();
  void ApplyCurrent();
  void Advance();
  int Index() const { return FIndex; }

private:
  TLabel* FCaption = nullptr;
  int FIndex = 0;
};

struct TIDEPanelWait {
  TIDEPanelWait() = default;
  TIDEPanelWait(const TIDEPanelWait&) = delete;
  TIDEPanelWait& operator=(const TIDEPanelWait&) = delete;

  TLayout* Host = nullptr;
  TFloatAnimation* SpinAni = nullptr;
  TLabel* Caption = nullptr;
  TTimer* Ticker = nullptr;
  TIDEPanelWaitPulse* Pulse = nullptr;

  // Builds the overlay once, owned by AOwner and over AParent; nothing for null arguments.
  void Build(TComponent* AOwner, TControl* AParent);
  // Shows and restarts, or hides and stops; nothing before Build.
  void SetActive(bool AActive);
  // The current caption again, in the current interface language.
  void ApplyStrings();
  bool Active() const;
};
