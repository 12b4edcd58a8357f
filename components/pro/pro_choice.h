#pragma once
// The Pro choice controls: the switch (a pill track with a sliding thumb) and the radio group
// (captioned rows of which at most one is marked). Both draw fixed colours of their own.

#include "components/pro/pro_control.h"
#include "platform/rtl/stringlist.h"

#include <QList>

class TCircle;
class TLayout;

inline constexpr TAlphaColor kQvProAccentColor = 0xFF4C6FFF;
inline constexpr TAlphaColor kQvProMutedColor = 0xFFCBD5E1;
inline constexpr float kQvProSwitchTrackWidth = 50;
inline constexpr float kQvProSwitchTrackHeight = 28;
inline constexpr float kQvProSwitchThumbSize = 22;
inline constexpr float kQvProSwitchThumbInset = 3;
inline constexpr float kQvProSwitchSlideSeconds = 0.15f;
inline constexpr float kQvProRadioRowHeight = 32;

class TQvProSwitch : public TQvProVisualControl {
  QV_OBJECT(TQvProSwitch)
  explicit TQvProSwitch(TComponent* AOwner = nullptr);

  bool IsChecked() const { return FIsChecked; }
  void SetIsChecked(bool v);
  TNotifyEvent OnSwitch;

  TRectangle* Track() const { return FTrack; }
  TCircle* Thumb() const { return FThumb; }
  void ApplySettings() override;
  void Click() override;

protected:
  void Resize() override;

private:
  void UpdateLook();
  TRectangle* FTrack = nullptr;
  TCircle* FThumb = nullptr;
  bool FIsChecked = false;
};

class TQvProRadioGroup : public TQvProVisualControl {
  QV_OBJECT(TQvProRadioGroup)
  explicit TQvProRadioGroup(TComponent* AOwner = nullptr);

  qint32 ItemIndex() const { return FItemIndex; }
  // No range check: an index outside the items is stored and marks no row.
  void SetItemIndex(qint32 v);
  void AddItem(const QString& AText);
  const TStringList& Items() const { return FItems; }
  TNotifyEvent OnChange;

  TCircle* OuterRing(int i) const { return FOuterRings.value(i); }
  TCircle* InnerDot(int i) const { return FInnerDots.value(i); }
  TLayout* Row(int i) const { return FRows.value(i); }

private:
  static void RowClicked(void* self, TObject* sender);
  void UpdateMarks();
  TStringList FItems;
  qint32 FItemIndex = -1;
  QList<TCircle*> FOuterRings;
  QList<TCircle*> FInnerDots;
  QList<TLayout*> FRows;
};
