// The few controls the find window needs beside the pack's button: a one-line edit (a QLineEdit
// inside the control's peer), a push or toggle button on the pack's button whose Tag is 1 while
// on, and a painted label.
#pragma once

#include "ide/editor/syntaxmemocolors.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/control.h"

#include <functional>

class QLineEdit;

class TFindEdit : public TControl {
 public:
  explicit TFindEdit(TComponent* AOwner);
  ~TFindEdit() override;
  QString Text() const;
  void SetText(const QString& AText);
  void SetPromptText(const QString& AText);
  QLineEdit* Edit() const { return edit_; }
  void FocusEdit();
  // Every change of the text, and Enter or Escape (Key is cleared when handled).
  std::function<void()> OnChangeTracking;
  std::function<void(quint16& AKey)> OnKey;
  void Resize() override;

 private:
  class KeyFilter;
  QLineEdit* edit_ = nullptr;
  KeyFilter* filter_ = nullptr;
};

// The pack's button, made ready as the workbench's buttons are (text and hint shown, never
// focused); a toggle keeps its state in Tag (1 = on).
class TFindButton : public TKitButton {
 public:
  explicit TFindButton(TComponent* AOwner, const QString& AText);
  bool IsToggle = false;
  bool On() const { return IsToggle && Tag() == 1; }
  std::function<void()> OnPress;
  void Click() override;
};

class TFindLabel : public TControl {
 public:
  explicit TFindLabel(TComponent* AOwner);
  QString Text;
  TAlphaColorValue Color = 0xFF1F2937;
  void SetTextAndRepaint(const QString& AText);
  void Paint(QPainter& APainter) override;
};
