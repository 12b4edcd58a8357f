// The pack's edits: TKitEdit, a one-line edit with a prompt and a text colour, and TKitMemo,
// plain multi-line text (no syntax colouring). Both sit on the native editors of the UI
// layer and keep their events (OnChange, OnChangeTracking).
#pragma once

#include "platform/ui/edits.h"

class QStyle;

class TKitEdit : public TEdit {
  QV_OBJECT(TKitEdit)
  explicit TKitEdit(TComponent* AOwner = nullptr);
  // The colour of the text (the same as FontColor; the pack's name for it).
  TAlphaColor TextColor() const { return FontColor(); }
  void SetTextColor(TAlphaColor v) { SetFontColor(v); }
  QString DefaultStyleLookupName() const override { return QStringLiteral("kiteditstyle"); }
  // True: the editor shows no focus frame when it has the focus (the text caret stays).
  bool DisableFocusEffect() const { return FNoFocusStyle != nullptr; }
  void SetDisableFocusEffect(bool v);

private:
  QStyle* FNoFocusStyle = nullptr;  // owned by the editor widget
};

class TKitMemo : public TMemo {
  QV_OBJECT(TKitMemo)
  explicit TKitMemo(TComponent* AOwner = nullptr);
  TAlphaColor TextColor() const { return FTextColor; }
  void SetTextColor(TAlphaColor v);
  TAlphaColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TAlphaColor v);
  float FontSize() const { return FFontSize; }
  void SetFontSize(float v);
  QString DefaultStyleLookupName() const override { return QStringLiteral("kitmemostyle"); }

private:
  void ApplyLook();
  TAlphaColor FTextColor = 0xFF383A42, FBackgroundColor = 0xFFFAFBFC;
  float FFontSize = 13;
};
