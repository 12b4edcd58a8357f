#pragma once
// The Pro edit: a one-line text field on a transparent edit, with a field kind that filters
// typing, picks the on-screen keyboard (stored only here) and answers the type questions of
// data-entry scripts (IsNull, GetAsFloat, SQLText). Its events carry the Pro edit as sender.

#include "components/pro/pro_control.h"
#include "platform/component/weakref.h"
#include "platform/ui/edits.h"

enum TQvTypeOfField : qint32 {
  taString, taText, taNone, taFloat, taInteger, taDate, taTime, taShortTime, taImage, taForFloat
};
QV_ENUM(TQvTypeOfField, "taString", "taText", "taNone", "taFloat", "taInteger", "taDate", "taTime", "taShortTime",
        "taImage", "taForFloat")

enum TQvFieldType : quint8 { qftString, qftInteger, qftFloat, qftDate };
QV_ENUM(TQvFieldType, "qftString", "qftInteger", "qftFloat", "qftDate")

// The on-screen keyboard kinds; no keyboard shows here, the choice is only kept.
enum class TVirtualKeyboardType {
  Default, NumbersAndPunctuation, NumberPad, PhonePad, Alphabet, URL, NamePhonePad, EmailAddress, DecimalNumberPad
};
QV_ENUM(TVirtualKeyboardType, "Default", "NumbersAndPunctuation", "NumberPad", "PhonePad", "Alphabet", "URL",
        "NamePhonePad", "EmailAddress", "DecimalNumberPad")

class TQvProEdit;

// The inner edit of a Pro edit.
// Routes Tab to the owning Pro edit before its own handling.
class TQvProInnerEdit : public TEdit {
  QV_OBJECT(TQvProInnerEdit)
  explicit TQvProInnerEdit(TComponent* AOwner = nullptr) : TEdit(AOwner) {}

protected:
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;
  void DialogKey(quint16& key, TShiftState shift) override;
};

class TQvProEdit : public TQvProVisualControl {
  QV_OBJECT(TQvProEdit)
  explicit TQvProEdit(TComponent* AOwner = nullptr);

  TEdit* Edit() const { return FEdit; }
  QString Text() const { return FEdit->Text(); }
  void SetText(const QString& v) { FEdit->SetText(v); }
  QString TextPrompt() const { return FEdit->TextPrompt(); }
  void SetTextPrompt(const QString& v) { FEdit->SetTextPrompt(v); }
  bool ReadOnly() const { return FEdit->ReadOnly(); }
  void SetReadOnly(bool v) { FEdit->SetReadOnly(v); }
  bool Password() const { return FEdit->Password(); }
  void SetPassword(bool v) { FEdit->SetPassword(v); }
  QChar PasswordChar() const { return Password() ? QChar(u'*') : QChar(0); }
  void SetPasswordChar(QChar c) { SetPassword(!c.isNull()); }
  TQvFieldType FieldType() const;
  void SetFieldType(TQvFieldType v);
  qint32 QvTypeOfField() const { return FTypeOfField; }
  void SetQvTypeOfField(qint32 v);
  bool IsNull() const;
  bool IsKind(TQvTypeOfField k) const { return FTypeOfField == k; }
  QString SQLText() const;
  double GetAsFloat() const;
  QString FilterChar() const { return FFilterChar; }
  void SetFilterChar(const QString& v) { FFilterChar = v; }
  qint32 MaxLength() const { return FEdit->MaxLength(); }
  void SetMaxLength(qint32 v) { FEdit->SetMaxLength(std::max(0, v)); }
  TVirtualKeyboardType KeyboardType() const { return FKeyboardType; }
  void SetKeyboardType(TVirtualKeyboardType v) { FKeyboardType = v; }
  qint32 SelStart() const;
  void SetSelStart(qint32 v);
  qint32 SelLength() const;
  void SetSelLength(qint32 v);
  QString SelText() const;
  void SetSelText(const QString& v);
  qint32 CaretPosition() const;
  void SetCaretPosition(qint32 v);
  bool KillFocusByReturn() const { return FEdit->KillFocusByReturn(); }
  void SetKillFocusByReturn(bool v) { FEdit->SetKillFocusByReturn(v); }
  bool InnerCanFocus() const { return FEdit->CanFocus(); }
  void SetInnerCanFocus(bool v);
  TControl* QvGuideButton() const { return FQvGuideButton.Get(); }
  void SetQvGuideButton(TControl* v) { FQvGuideButton = TWeakRef<TControl>(v); }
  TControl* NextFocus() const { return FNextFocus.Get(); }
  void SetNextFocus(TControl* AControl) { FNextFocus = TWeakRef<TControl>(AControl); }
  float ContentMargin(int side) const;
  void SetContentMargin(int side, float v);

  void SelectAll() { FEdit->SelectAll(); }
  void DeleteSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void ResetSelection();
  void GoToTextEnd();
  void GoToTextBegin();
  void Undo();
  bool HasSelection() const;

  TNotifyEvent OnChange, OnChangeTracking;

  // The inner edit's key handler: the character filter, Tab to the next edit (or into the
  // SetNextFocus target), then the script's OnKeyDown.
  virtual void InnerKeyDown(quint16& key, QChar& keyChar, TShiftState shift);

protected:
  void ApplyContentSettings() override;
  virtual void InnerChange();
  virtual void InnerChangeTracking();
  virtual void InnerEnter();
  virtual void InnerExit();

private:
  bool Admits(QChar c) const;
  TQvProInnerEdit* FEdit = nullptr;
  TWeakRef<TControl> FNextFocus;
  qint32 FTypeOfField = taString;
  TWeakRef<TControl> FQvGuideButton;
  QString FFilterChar;
  TVirtualKeyboardType FKeyboardType = TVirtualKeyboardType::Default;
};
