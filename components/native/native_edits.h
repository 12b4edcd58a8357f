#pragma once
// The wrapped edit controls: the typed edit with its Tab chain, the number box with its own
// minus and plus buttons, the combo box with a value per item, the date edit's date text
// and the image driven by Pro settings.

#include "components/native/native_tags.h"
#include "components/pro/pro_edit.h"  // TQvTypeOfField, TVirtualKeyboardType
#include "platform/ui/dateedit.h"
#include "platform/ui/edits.h"
#include "platform/ui/numberbox.h"
#include "platform/ui/stdctrls.h"

#include <memory>

class TQvProSettings;
class TStringList;

class TqvEdit : public TEdit, public TQvTagged {
  QV_OBJECT(TqvEdit)
  explicit TqvEdit(TComponent* AOwner = nullptr);
  TQvTypeOfField QvTypeOfField() const { return FTypeOfField; }
  // Sets the character filter and the keyboard the kind asks for.
  void SetQvTypeOfField(TQvTypeOfField v);
  TVirtualKeyboardType KeyboardType() const { return FKeyboardType; }
  void SetKeyboardType(TVirtualKeyboardType v) { FKeyboardType = v; }
  // The text as an SQL string literal.
  QString SQLText() const;
  // True when the text is no value of the field's kind (empty for the text kinds).
  bool IsNull() const;
  bool IsKind(TQvTypeOfField k) const { return FTypeOfField == k; }

protected:
  // Tab and Shift+Tab move to the next (previous) edit of the form.
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;
  void DialogKey(quint16& key, TShiftState shift) override;

private:
  bool MoveFocus(TShiftState shift);
  TQvTypeOfField FTypeOfField = taString;
  TVirtualKeyboardType FKeyboardType = TVirtualKeyboardType::Default;
};

// A number box with a "-" button at its left and a "+" button at its right, both its own
// (never written to form texts); each click steps by the horizontal increment (1 when that
// is not positive) within the range.
class TQvNumberBox : public TNumberBox, public TQvTagged {
  QV_OBJECT(TQvNumberBox)
  explicit TQvNumberBox(TComponent* AOwner = nullptr);
  static constexpr float kButtonWidth = 20;
  TButton* MinusButton() const { return FMinus; }
  TButton* PlusButton() const { return FPlus; }
  TVirtualKeyboardType KeyboardType() const { return FKeyboardType; }
  void SetKeyboardType(TVirtualKeyboardType v) { FKeyboardType = v; }
  // What a click of a button with the tag does (tag below 1: down, else up).
  void StepByTag(qint32 tag);

protected:
  void StyleLookupChanged() override;

private:
  TButton* FMinus = nullptr;
  TButton* FPlus = nullptr;
  TVirtualKeyboardType FKeyboardType = TVirtualKeyboardType::NumberPad;
};

// A combo box that keeps a value beside each item.
class TqvComboBox : public TComboBox, public TQvTagged {
  QV_OBJECT(TqvComboBox)
  explicit TqvComboBox(TComponent* AOwner = nullptr);
  ~TqvComboBox() override;
  TStringList* Values() const { return FValues.get(); }
  void AddItem(const QString& AText, const QString& AValue);
  // Empty when out of range.
  QString ValueByIndex(qint32 AIndex) const;
  QString GetValueIndex(qint32 AIndex) const { return ValueByIndex(AIndex); }
  QString GetItemIndex(qint32 AIndex) const;
  // Items and values go; nothing is chosen.
  void ClearItems();
  void Clear() { ClearItems(); }

private:
  std::unique_ptr<TStringList> FValues;
};

class TQvDateEdit : public TDateEdit, public TQvTagged {
  QV_OBJECT(TQvDateEdit)
  explicit TQvDateEdit(TComponent* AOwner = nullptr) : TDateEdit(AOwner) {}
  // The date as text in the runtime's format; empty for an empty date edit.
  QString DateStr() const;
};

// An image whose wrap mode follows its Pro settings: Stretch, else Fit, else Original.
class TQvImage : public TImage, public TQvTagged {
  QV_OBJECT(TQvImage)
  explicit TQvImage(TComponent* AOwner = nullptr);
  ~TQvImage() override;
  TQvProSettings* qvProSettings() const { return FSettings.get(); }
  // Copies another settings object in; nil or the own object re-applies.
  void SetqvProSettings(TQvProSettings* v);

private:
  void ApplySettings();
  std::unique_ptr<TQvProSettings> FSettings;
};
