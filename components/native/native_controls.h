#pragma once
// The wrapped standard controls that add little beyond their platform class: tags, Left and
// Top, the label's and button's caption and tag pair, the shapes' thickness, the switch's
// and grid's presentation names, the motion sensor's directions and the plain component
// scripts create as a name holder.

#include "components/native/native_tags.h"
#include "platform/component/weakref.h"
#include "platform/ui/containers.h"
#include "platform/ui/desktop.h"
#include "platform/ui/edits.h"
#include "platform/ui/grid.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/timer.h"

// A wrapper that adds the tags only.
#define QV_NATIVE_TAGGED(Name, Base)                            \
  class Name : public Base, public TQvTagged {                  \
    QV_OBJECT(Name)                                             \
    explicit Name(TComponent* AOwner = nullptr) : Base(AOwner) {} \
  };

QV_NATIVE_TAGGED(TQvCheckBox, TCheckBox)
QV_NATIVE_TAGGED(TQvRadioButton, TRadioButton)
QV_NATIVE_TAGGED(TQvExpander, TExpander)
QV_NATIVE_TAGGED(TQvMemo, TMemo)
QV_NATIVE_TAGGED(TQvTimer, TTimer)
QV_NATIVE_TAGGED(TQvScaledLayout, TScaledLayout)
QV_NATIVE_TAGGED(TQvFramedScrollBox, TFramedScrollBox)
QV_NATIVE_TAGGED(TQVGridLayout, TGridLayout)
QV_NATIVE_TAGGED(TQvPanel, TPanel)

#undef QV_NATIVE_TAGGED

// Rectangle and circle: Thickness is the stroke's.
class TqvRectangle : public TRectangle, public TQvTagged {
  QV_OBJECT(TqvRectangle)
  explicit TqvRectangle(TComponent* AOwner = nullptr) : TRectangle(AOwner) {}
  float Thickness() const { return Stroke()->Thickness(); }
  void SetThickness(float v) { Stroke()->SetThickness(v); }
};

class TQvCircle : public TCircle, public TQvTagged {
  QV_OBJECT(TQvCircle)
  explicit TQvCircle(TComponent* AOwner = nullptr) : TCircle(AOwner) {}
  float Thickness() const { return Stroke()->Thickness(); }
  void SetThickness(float v) { Stroke()->SetThickness(v); }
};

// The label's and button's script members: Caption is the text; KxTag and QvTag are kept
// apart but one setter writes both.
class TqvLabel : public TLabel, public TQvTagged {
  QV_OBJECT(TqvLabel)
  explicit TqvLabel(TComponent* AOwner = nullptr) : TLabel(AOwner) {}
  QString Caption() const { return Text(); }
  void SetCaption(const QString& v) { SetText(v); }
  QString KxTag() const { return FKxTag; }
  QString QvTag() const { return FQvTag; }
  void SetTagText(const QString& v) { FKxTag = v, FQvTag = v; }
  TControl* KxFocusControl() const { return FKxFocusControl.Get(); }
  void SetKxFocusControl(TControl* v) { FKxFocusControl = TWeakRef<TControl>(v); }
  TControl* QvFocusControl() const { return FQvFocusControl.Get(); }
  void SetQvFocusControl(TControl* v) { FQvFocusControl = TWeakRef<TControl>(v); }

private:
  QString FKxTag, FQvTag;
  TWeakRef<TControl> FKxFocusControl, FQvFocusControl;
};

class TqvButton : public TButton, public TQvTagged {
  QV_OBJECT(TqvButton)
  explicit TqvButton(TComponent* AOwner = nullptr) : TButton(AOwner) {}
  QString Caption() const { return Text(); }
  void SetCaption(const QString& v) { SetText(v); }
  QString KxTag() const { return FKxTag; }
  QString QvTag() const { return FQvTag; }
  void SetTagText(const QString& v) { FKxTag = v, FQvTag = v; }
  // Takes the button off its form: no parent, hidden, no name.
  void Detach();

private:
  QString FKxTag, FQvTag;
};

// The switch and the grid keep the standard presentation although their class names differ
// (the presentation name is what a style book would look up): the switch defines
// "Switch-style", the grid "Grid-" and the control type's suffix. An OnPresentationNameChoosing
// handler (from code, form text or a script) sees that name and may answer another; without
// one, or once it is removed, the wrapper's own name stands.
class TqvSwitch : public TSwitch, public TQvTagged {
  QV_OBJECT(TqvSwitch)
  explicit TqvSwitch(TComponent* AOwner = nullptr);
  QString DefinePresentationName() const override { return QStringLiteral("Switch-style"); }
};

class TqvStringGrid : public TStringGrid, public TQvTagged {
  QV_OBJECT(TqvStringGrid)
  explicit TqvStringGrid(TComponent* AOwner = nullptr) : TStringGrid(AOwner) {}
  QString DefinePresentationName() const override;
  // The cell's text; empty outside the columns and rows.
  QString GetCellValue(qint32 ACol, qint32 ARow) const;
  // Kept for scripts; the grid does not read them.
  qint32 ColorControlColID() const { return FColorControlColID; }
  void SetColorControlColID(qint32 v) { FColorControlColID = v; }
  QString ColorControlCellValue() const { return FColorControlCellValue; }
  void SetColorControlCellValue(const QString& v) { FColorControlCellValue = v; }
  bool QVUseDefaultDrawCell() const { return FQVUseDefaultDrawCell; }
  void SetQVUseDefaultDrawCell(bool v) { FQVUseDefaultDrawCell = v; }
  qint32 SelectedRow() const { return FSelectedRow; }
  void SetSelectedRow(qint32 v) { FSelectedRow = v; }

private:
  qint32 FColorControlColID = 0, FSelectedRow = 0;
  QString FColorControlCellValue;
  bool FQVUseDefaultDrawCell = false;
};

// The platform sensor's acceleration in g (it reads m/s2) and the direction a tilt points.
class TQvMotionSensor : public TMotionSensor, public TQvTagged {
  QV_OBJECT(TQvMotionSensor)
  explicit TQvMotionSensor(TComponent* AOwner = nullptr) : TMotionSensor(AOwner) {}
  static constexpr double kStandardGravity = 9.80665;
  // A tilt counts once 100 x the acceleration in g passes this.
  static constexpr double kDirectionThreshold = 11;
  double SensorAccelerationX() const { return AccelerationX() / kStandardGravity; }
  double SensorAccelerationY() const { return AccelerationY() / kStandardGravity; }
  // 1: left, 2: right, 0: level.
  qint32 GetDirectionX() const;
  // 1: up, 2: down, 0: level (the sign is the other way round from X).
  qint32 GetDirectionY() const;
};

// A bare component scripts use as a named holder.
class TqvControl : public TComponent {
  QV_OBJECT(TqvControl)
  explicit TqvControl(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  QString ComponentName() const { return Name(); }
  QString GetClassName() const { return ClassName(); }
};
