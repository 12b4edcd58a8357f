#pragma once
// The self-sizing wrappers: the layout that grows to its children, the flow layout that fits
// its height to its content and takes its justification and direction as text, the slide-in
// menu frame, and the scroll boxes that report the size their alignment will give them
// while the form is still being built.

#include "components/native/native_controls.h"

class TFloatAnimation;

enum TQvAutoResizeDirection : qint32 { ardNone, ardHorizontal, ardVertical };
QV_ENUM(TQvAutoResizeDirection, "ardNone", "ardHorizontal", "ardVertical")

// The width (or height) a control reports while it or its parent is updating: what its
// alignment will give it from its parent, else its own. `ownStateOnly`: only the control's
// own update state counts.
float QvAlignedExtent(const TControl* c, bool horizontal, bool ownStateOnly);

class TQvLayout : public TLayout, public TQvTagged {
  QV_OBJECT(TQvLayout)
  explicit TQvLayout(TComponent* AOwner = nullptr) : TLayout(AOwner) {}
  TQvAutoResizeDirection AutoResize() const { return FAutoResize; }
  // Any direction but ardNone fits the layout to its children now and after every realign.
  void SetAutoResize(TQvAutoResizeDirection v);
  // The height as its alignment will make it while the layout itself is updating.
  float AlignedHeight() const { return QvAlignedExtent(this, false, true); }

protected:
  void DoRealigned() override;

private:
  void FitToChildren();
  TQvAutoResizeDirection FAutoResize = ardNone;
  bool FAutoResizeSelected = false;
  bool FFitting = false;
};

class TQvFlowLayout : public TFlowLayout, public TQvTagged {
  QV_OBJECT(TQvFlowLayout)
  explicit TQvFlowLayout(TComponent* AOwner = nullptr);
  // The names of the current values; writing takes a name or an alias (without case,
  // trimmed) and raises EArgumentException for anything else.
  QString JustifyText() const;
  void SetJustifyText(const QString& v);
  QString JustifyLastLineText() const;
  void SetJustifyLastLineText(const QString& v);
  QString FlowDirectionText() const;
  void SetFlowDirectionText(const QString& v);

protected:
  void DoRealigned() override;
  void Resize() override;

private:
  void FitHeight();
  bool FFitting = false;
};

class TQvVertScrollBox : public TVertScrollBox, public TQvTagged {
  QV_OBJECT(TQvVertScrollBox)
  explicit TQvVertScrollBox(TComponent* AOwner = nullptr) : TVertScrollBox(AOwner) {}
  // Frees every child of the content with its subtree, last first.
  void ClearCards();
};

class TQvHorzScrollBox : public THorzScrollBox, public TQvTagged {
  QV_OBJECT(TQvHorzScrollBox)
  explicit TQvHorzScrollBox(TComponent* AOwner = nullptr) : THorzScrollBox(AOwner) {}
};

// A side menu over a translucent blank: the menu bar (280 wide) holds a scroll box that
// takes the menu's entries. QvMenuPosition 0 puts the bar at the right, any other value at
// the left.
class TQvMenuFrame : public TQvLayout {
  QV_OBJECT(TQvMenuFrame)
  explicit TQvMenuFrame(TComponent* AOwner = nullptr);
  static constexpr TAlphaColor kBlankSpaceColor = 0x66000000;
  static constexpr float kMenuBarWidth = 280;
  qint32 QvMenuPosition() const { return FMenuPosition; }
  void SetQvMenuPosition(qint32 v);
  TqvRectangle* RecBlankSpace() const { return FRecBlankSpace; }
  TQvVertScrollBox* VertScrollBox() const { return FVertScrollBox; }
  TqvRectangle* MenuBar() const { return FMenuBar; }
  TFloatAnimation* MenuAnimation() const { return FMenuAnimation; }
  void Show();
  void CloseMenuBar() { SetVisible(false); }
  // Puts a control (any platform object) into the menu's scroll box; anything else is ignored.
  void AddNewObjectToMenu(TObject* AObject);

protected:
  void DoAddObject(TFmxObject* child) override;

private:
  qint32 FMenuPosition = 1;
  TqvRectangle* FRecBlankSpace = nullptr;
  TQvVertScrollBox* FVertScrollBox = nullptr;
  TqvRectangle* FMenuBar = nullptr;
  TFloatAnimation* FMenuAnimation = nullptr;
};
