// A titled group of radio items: Items (one line each), ItemIndex (-1 none) and OnChange,
// fired on every change of ItemIndex, by a click or in code. Painted: the title on top, then
// one row of ItemHeight per item.
#pragma once

#include "platform/rtl/stringlist.h"
#include "platform/ui/stdctrls.h"

#include <memory>

class TKitRadioGroupTitle : public TPersistent {
  QV_OBJECT(TKitRadioGroupTitle)
  TKitRadioGroupTitle() = default;
  QString Text() const { return FText; }
  void SetText(const QString& v);
  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  TAlphaColor FontColor() const { return FFontColor; }
  void SetFontColor(TAlphaColor v);
  float Height() const { return FHeight; }
  void SetHeight(float v);
  void Assign(const TPersistent* source) override;
  std::function<void()> OnChanged;

private:
  void Changed() {
    if (OnChanged) OnChanged();
  }
  QString FText;
  bool FVisible = true;
  TAlphaColor FFontColor = 0xFF141A24;
  float FHeight = 24;
};

class TKitRadioGroup : public TStyledControl {
  QV_OBJECT(TKitRadioGroup)
  explicit TKitRadioGroup(TComponent* AOwner = nullptr);
  ~TKitRadioGroup() override;
  TStringList* Items() const { return FItems.get(); }
  qint32 ItemIndex() const { return FItemIndex; }
  // Out of range becomes -1.
  void SetItemIndex(qint32 v);
  TKitRadioGroupTitle* Title() const { return FTitle.get(); }
  void SetTitle(TKitRadioGroupTitle* v) { FTitle->Assign(v); }
  float ItemHeight() const { return FItemHeight; }
  void SetItemHeight(float v);
  TAlphaColor FontColor() const { return FFontColor; }
  void SetFontColor(TAlphaColor v);
  TAlphaColor AccentColor() const { return FAccentColor; }
  void SetAccentColor(TAlphaColor v);
  // The items as one text, a line each (form text holds them as "Items.Strings").
  QString ItemsText() const { return FItems->Text(); }
  void SetItemsText(const QString& v) { FItems->SetText(v); }
  // The item row under a point in own coordinates, or -1.
  qint32 ItemAtPoint(float x, float y) const;
  QRectF ItemRect(qint32 index) const;

  void Paint(QPainter& painter) override;
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override;
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;
  void Loaded() override;
  TNotifyEvent OnChange;

private:
  float ItemsTop() const;
  std::unique_ptr<TStringList> FItems;
  std::unique_ptr<TKitRadioGroupTitle> FTitle;
  qint32 FItemIndex = -1;
  float FItemHeight = 24;
  TAlphaColor FFontColor = 0xFF141A24, FAccentColor = 0xFF1F61B0;
};
