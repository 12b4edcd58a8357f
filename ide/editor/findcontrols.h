// The few controls the find window needs, until the UI pack's edit, button and label arrive: a
// one-line edit (a QLineEdit inside the control's peer), a painted push or toggle button whose
// Tag is 1 while on, and a painted label. Colours come from a small set of our own.
#pragma once

#include "ide/editor/syntaxmemocolors.h"
#include "platform/ui/control.h"

#include <functional>

class QLineEdit;

struct TFindColors {
  TAlphaColorValue Background = 0xFFF7F8FA, Text = 0xFF1F2937, Button = 0xFFFFFFFF, Border = 0xFFD1D5DB,
                   Accent = 0xFF1F61B0;
};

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

class TFindButton : public TControl {
 public:
  explicit TFindButton(TComponent* AOwner, const QString& AText);
  QString Text;
  QString Hint;
  bool IsToggle = false;
  TFindColors Colors;
  std::function<void()> OnPress;
  void Click() override;
  void Paint(QPainter& APainter) override;
};

class TFindLabel : public TControl {
 public:
  explicit TFindLabel(TComponent* AOwner);
  QString Text;
  TAlphaColorValue Color = 0xFF1F2937;
  void SetTextAndRepaint(const QString& AText);
  void Paint(QPainter& APainter) override;
};
