// A number edit on QLineEdit: Value stays within Min .. Max (whole numbers for the Integer
// type, DecimalDigits shown for Float). Typed text becomes the value when editing ends
// (Return or leaving); a text that is not a number puts the value's text back.
#pragma once

#include "platform/ui/edits.h"

class QAction;

enum class TNumValueType { Integer, Float };
QV_ENUM(TNumValueType, "Integer", "Float")

class TNumberBox : public TNativeControl {
  QV_OBJECT(TNumberBox)
  explicit TNumberBox(TComponent* AOwner = nullptr);
  double Value() const { return FValue; }
  void SetValue(double v);
  double Min() const { return FMin; }
  void SetMin(double v);
  double Max() const { return FMax; }
  void SetMax(double v);
  TNumValueType ValueType() const { return FValueType; }
  void SetValueType(TNumValueType v);
  qint32 DecimalDigits() const { return FDecimalDigits; }
  void SetDecimalDigits(qint32 v);
  // The step of the minus and plus buttons and of Up/Down (HorzIncrement); PageUp/PageDown
  // step by VertIncrement.
  double HorzIncrement() const { return FHorzIncrement; }
  void SetHorzIncrement(double v) { FHorzIncrement = v; }
  double VertIncrement() const { return FVertIncrement; }
  void SetVertIncrement(double v) { FVertIncrement = v; }
  bool ReadOnly() const;
  void SetReadOnly(bool v);
  // Shows a minus button at the left and a plus button at the right inside the edit.
  bool SpinButtons() const { return FSpinButtons; }
  void SetSpinButtons(bool v);
  // Value + steps x HorzIncrement, fitted into the range (nothing when read-only).
  void StepBy(double steps);
  void StepUp() { StepBy(1); }
  void StepDown() { StepBy(-1); }
  // The value as shown; setting it reads a number (a bad text changes nothing).
  QString Text() const;
  void SetText(const QString& v);
  QString DefaultStyleLookupName() const override { return QStringLiteral("numberboxstyle"); }
  QLineEdit* LineEdit() const;
  // Takes the typed text as editing end does.
  void FinishEditing();
  void Loaded() override;

  // OnChange when the value changes; OnChangeTracking on every change of the text.
  TNotifyEvent OnChange, OnChangeTracking;

protected:
  void DoExit() override;
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;

private:
  double Fit(double v) const;
  QString Format(double v) const;
  void ShowValue();
  double FValue = 0, FMin = 0, FMax = 100, FHorzIncrement = 1, FVertIncrement = 5;
  TNumValueType FValueType = TNumValueType::Integer;
  qint32 FDecimalDigits = 2;
  bool FSyncing = false, FSpinButtons = false;
  QAction *FMinus = nullptr, *FPlus = nullptr;
};
