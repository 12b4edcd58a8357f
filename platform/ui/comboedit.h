// An edit with a drop-down list of Items, on an editable QComboBox. Choosing an item sets
// ItemIndex and Text; typed text selects the item it equals (else ItemIndex is -1).
// OnChange fires when Text changes from code, by choosing, or when typing ends (Return or
// leaving); OnChangeTracking on every change of the text.
#pragma once

#include "platform/ui/edits.h"

class TComboEdit : public TNativeControl {
  QV_OBJECT(TComboEdit)
  explicit TComboEdit(TComponent* AOwner = nullptr);
  ~TComboEdit() override;
  TStringList* Items() const { return FItems.get(); }
  qint32 ItemIndex() const { return FItemIndex; }
  void SetItemIndex(qint32 v);
  qint32 Count() const { return FItems->Count(); }
  QString Text() const;
  void SetText(const QString& v);
  bool ReadOnly() const;
  void SetReadOnly(bool v);
  QString DefaultStyleLookupName() const override { return QStringLiteral("comboeditstyle"); }
  QComboBox* Combo() const;
  // Opens / closes the list (OnPopup, OnClosePopup).
  void DropDown();
  void CloseDropDown();
  void Clear();
  // Takes the typed text as editing end does.
  void FinishEditing();
  void Loaded() override;

  TNotifyEvent OnChange, OnChangeTracking, OnClosePopup, OnPopup;

protected:
  void DoExit() override;
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;

private:
  void ItemsChanged();
  void Commit(const QString& text, qint32 index);
  void ShowState();
  std::unique_ptr<TStringList> FItems;
  qint32 FItemIndex = -1;
  QString FText, FLoadedText;
  bool FSyncing = false;
};
