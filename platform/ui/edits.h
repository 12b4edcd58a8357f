// Controls that edit natively: a Qt editor widget fills the control's peer and takes the
// mouse and the focus; keys go through the form's key route first (the control's KeyDown,
// then the editor, then DialogKey and Tab). Opacity reaches them as an effect on the peer.
#pragma once

#include "platform/rtl/stringlist.h"
#include "platform/ui/stdctrls.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class TNativeControl : public TStyledControl {
  QV_OBJECT(TNativeControl)
  explicit TNativeControl(TComponent* AOwner = nullptr) : TStyledControl(AOwner) {}
  ~TNativeControl() override;
  // The editor widget (inside the peer).
  QWidget* Native() const { return FNative; }

protected:
  // Takes the editor: it fills the peer, its keys take the route, its focus is ours.
  void AdoptNative(QWidget* native);
  bool IsNativePeer() const override { return true; }
  void AbsoluteChanged() override;
  void Resize() override;
  // The transparent look ("transparentedit" ...): no frame, no background.
  void ApplyTransparency(bool transparent);
  // The frame and background follow the look: without parts, they show unless the look is
  // `transparentName`; with parts, while the "background" part is visible with a fill (else
  // the editor is transparent over the parts, which the control paints).
  void ApplyNativeLook(const QString& transparentName);

  void StylePartChanged() override;

public:
  void Paint(QPainter& painter) override;

private:
  void PlaceNative();
  QWidget* FNative = nullptr;
  QObject* FFilter = nullptr;
  bool FTransparent = false, FNativeAutoFill = false;
  QString FTransparentName;
  TAlphaColor FBaseSet = 0;  // the editor's base colour as the background part last set it
  float FBaseFontSize = 0;
};

// A one-line edit on QLineEdit. OnChangeTracking fires on every change of the text; OnChange
// when editing ends (Return or leaving) with a text other than when it began.
class TEdit : public TNativeControl {
  QV_OBJECT(TEdit)
  explicit TEdit(TComponent* AOwner = nullptr);
  QString Text() const;
  void SetText(const QString& v);
  QString TextPrompt() const;
  void SetTextPrompt(const QString& v);
  bool Password() const;
  void SetPassword(bool v);
  bool ReadOnly() const;
  void SetReadOnly(bool v);
  qint32 MaxLength() const { return FMaxLength; }
  void SetMaxLength(qint32 v);
  bool KillFocusByReturn() const { return FKillFocusByReturn; }
  void SetKillFocusByReturn(bool v) { FKillFocusByReturn = v; }
  TAlphaColor FontColor() const { return FFontColor; }
  void SetFontColor(TAlphaColor v);
  float FontSize() const;
  void SetFontSize(float v);
  // The characters typing may enter (empty: any); control characters always pass.
  QString FilterChar() const { return FFilterChar; }
  void SetFilterChar(const QString& v) { FFilterChar = v; }
  QString DefaultStyleLookupName() const override { return QStringLiteral("editstyle"); }
  QLineEdit* LineEdit() const;
  // Ends editing as Return or leaving does (OnChange when the text changed).
  void FinishEditing();
  void SelectAll();

  TNotifyEvent OnChange, OnChangeTracking, OnTyping;

protected:
  void DoExit() override;
  void DoEnter() override;
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;

  void StyleLookupChanged() override;
  void StyleApplied() override { StyleLookupChanged(); }

private:
  QString FTextAtStart;
  QString FFilterChar;
  qint32 FMaxLength = 0;
  bool FKillFocusByReturn = false;
  TAlphaColor FFontColor = 0xFF000000;
};

// An edit with the search look; lists filter by its text as it changes.
class TSearchBox : public TEdit {
  QV_OBJECT(TSearchBox)
  explicit TSearchBox(TComponent* AOwner = nullptr);
  QString DefaultStyleLookupName() const override { return QStringLiteral("searchboxstyle"); }
};

// A multi-line edit on QPlainTextEdit; Lines and the editor stay in step both ways.
class TMemo : public TNativeControl {
  QV_OBJECT(TMemo)
  explicit TMemo(TComponent* AOwner = nullptr);
  ~TMemo() override;
  TStringList* Lines() const { return FLines.get(); }
  QString Text() const;
  void SetText(const QString& v);
  bool ReadOnly() const;
  void SetReadOnly(bool v);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  QString DefaultStyleLookupName() const override { return QStringLiteral("memostyle"); }
  QPlainTextEdit* TextEdit() const;
  // Adds one line at the end, touching only the new text block (Lines kept in step), and moves
  // the caret to the end so the view follows. With AMaxLines > 0 whole lines are removed from the
  // top until at most that many remain. A read-only memo keeps no undo history for it, so a
  // long-running log does not grow without bound.
  void AppendLine(const QString& ALine, int AMaxLines = 0);

  TNotifyEvent OnChange, OnChangeTracking;

protected:
  void DoEnter() override;
  void DoExit() override;
  void StyleLookupChanged() override;
  void StyleApplied() override { StyleLookupChanged(); }

private:
  void LinesChanged();
  void EditorChanged();
  std::unique_ptr<TStringList> FLines;
  bool FSyncing = false, FWordWrap = false;
  QString FTextAtStart;
};

// A drop-down list of Items; ItemIndex -1 is none. OnChange fires when ItemIndex changes.
class TComboBox : public TNativeControl {
  QV_OBJECT(TComboBox)
  explicit TComboBox(TComponent* AOwner = nullptr);
  ~TComboBox() override;
  TStringList* Items() const { return FItems.get(); }
  qint32 ItemIndex() const { return FItemIndex; }
  void SetItemIndex(qint32 v);
  qint32 Count() const { return FItems->Count(); }
  // The text of the chosen item (empty for none).
  QString Selected() const;
  void Clear();
  QString DefaultStyleLookupName() const override { return QStringLiteral("comboboxstyle"); }
  QComboBox* Combo() const;
  void DropDown();
  void Loaded() override;

  TNotifyEvent OnChange, OnClosePopup, OnPopup;

private:
  void ItemsChanged();
  std::unique_ptr<TStringList> FItems;
  qint32 FItemIndex = -1;
  bool FSyncing = false;
};
