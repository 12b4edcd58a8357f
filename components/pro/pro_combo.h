#pragma once
// The Pro combo box: the chosen caption with a chevron, and a drop-down of rows (36 px each,
// at most eight shown) rebuilt at each opening. A row click is applied after the click
// returns, through the UI queue. The other data control, the grid, has its own file and comes
// with this header.

#include "components/pro/pro_control.h"
#include "components/pro/pro_grid.h"
#include "platform/component/weakref.h"
#include "platform/rtl/stringlist.h"

class TPath;
class TPopup;

inline constexpr float kQvProComboRowHeight = 36;
inline constexpr int kQvProComboVisibleRows = 8;

class TQVProComboBox : public TQvProVisualControl {
  QV_OBJECT(TQVProComboBox)
  explicit TQVProComboBox(TComponent* AOwner = nullptr);

  qint32 ItemIndex() const { return FItemIndex; }
  // No range check: an index outside the items shows no caption.
  void SetItemIndex(qint32 v);
  QString Text() const { return ItemByIndex(FItemIndex); }
  void AddItem(const QString& AText, const QString& AValue);
  QString ValueByIndex(qint32 AIndex) const;
  QString ItemByIndex(qint32 AIndex) const;
  void SetNextFocus(TControl* AControl) { FNextFocus = TWeakRef<TControl>(AControl); }
  TNotifyEvent OnChange;

  TPopup* Popup() const { return FPopup; }
  TRectangle* ListPanel() const { return FListPanel; }
  TText* ValueText() const { return FValueText; }
  void Click() override;

protected:
  void ApplyContentSettings() override;
  void UpdateErrorState() override;
  void DoMouseEnter() override;
  void DoMouseLeave() override;
  void DoEnter() override;
  void DoExit() override;
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;

private:
  void RebuildRows();
  void UpdateComboBorder();
  static void RowClick(void* self, TObject* sender);
  TStringList FItems;
  TStringList FValues;
  qint32 FItemIndex = -1;
  TText* FValueText = nullptr;
  TPath* FChevron = nullptr;
  TPopup* FPopup = nullptr;
  TRectangle* FListPanel = nullptr;
  bool FComboHovered = false;
  bool FFocused = false;
  TWeakRef<TControl> FNextFocus;
};
