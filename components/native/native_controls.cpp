/*
 * Supplies the few method bodies the thin wrapper controls need and registers each wrapper with
 * the type system, so that its properties and methods can be reached by name. The wrappers hold
 * little state of their own: a grid cell, a tilt direction or a presentation name is worked out
 * from the base control at the time of the call. The registration blocks map names to getters and
 * setters, and a nullptr setter leaves a property read-only. SetText and SetName go through small
 * lambdas that take the object and forward to its own method.
 */
#include "components/native/native_controls.h"

#include "platform/typeinfo/builder.h"

// Drops the parent, the visibility and the name, but deletes nothing: caption, tags and owner are
// not touched here. A detached button given a parent again stays hidden until SetVisible(true) is
// called.
void TqvButton::Detach() {
  SetParent(nullptr);
  SetVisible(false);
  SetName(QString());
}

TqvSwitch::TqvSwitch(TComponent* AOwner) : TSwitch(AOwner) {}

// A Platform control type gives "Grid-native"; every other control type falls through to
// "Grid-style".
QString TqvStringGrid::DefinePresentationName() const {
  return QStringLiteral("Grid-") + (ControlType() == TControlType::Platform ? QStringLiteral("native") : QStringLiteral("style"));
}

// Both indexes are zero-based and checked before Cells is asked, so with 3 columns ACol 2 is the
// last that reads a cell and ACol 3 or -1 gives an empty string. A caller can't tell that result
// from a cell that is really empty.
QString TqvStringGrid::GetCellValue(qint32 ACol, qint32 ARow) const {
  if (ACol < 0 || ARow < 0 || ACol >= ColumnCount() || ARow >= RowCount()) return QString();
  return Cells(ACol, ARow);
}

// The comparison is strict on both sides, so a value of exactly 11 or -11 still counts as level.
// For example -1.96133 m/s2 is -0.2 g, which makes x -20 and the result 1; 0.05 g makes x 5 and
// the result 0.
qint32 TQvMotionSensor::GetDirectionX() const {
  const double x = 100 * SensorAccelerationX();
  return x < -kDirectionThreshold ? 1 : x > kDirectionThreshold ? 2 : 0;
}

// Here the positive side gives 1: 0.2 g makes y 20 and the result 1, -0.2 g gives 2. Code shared
// between the axes would have to keep this difference.
qint32 TQvMotionSensor::GetDirectionY() const {
  const double y = 100 * SensorAccelerationY();
  return y > kDirectionThreshold ? 1 : y < -kDirectionThreshold ? 2 : 0;
}

// ---- registration ----

#define QV_NATIVE_TAGGED_CLASS(Name, Base) \
  QV_CLASS(Name, Base) QV_NATIVE_CREATE(Name) QV_NATIVE_TAGS(Name) QV_END_CLASS

// Classes listed here register creation and tags and nothing else. TQvPanel comes from the same
// kind of header macro but has its own block below, because it registers its position as well.
QV_NATIVE_TAGGED_CLASS(TQvCheckBox, TCheckBox)
QV_NATIVE_TAGGED_CLASS(TQvRadioButton, TRadioButton)
QV_NATIVE_TAGGED_CLASS(TQvExpander, TExpander)
QV_NATIVE_TAGGED_CLASS(TQvMemo, TMemo)
QV_NATIVE_TAGGED_CLASS(TQvTimer, TTimer)
QV_NATIVE_TAGGED_CLASS(TQvScaledLayout, TScaledLayout)
QV_NATIVE_TAGGED_CLASS(TQvFramedScrollBox, TFramedScrollBox)
QV_NATIVE_TAGGED_CLASS(TQVGridLayout, TGridLayout)

#undef QV_NATIVE_TAGGED_CLASS

QV_CLASS(TQvPanel, TPanel)
  QV_NATIVE_CREATE(TQvPanel)
  QV_NATIVE_TAGS(TQvPanel)
  QV_NATIVE_POSITION(TQvPanel)
QV_END_CLASS

QV_CLASS(TqvRectangle, TRectangle)
  QV_NATIVE_CREATE(TqvRectangle)
  QV_NATIVE_TAGS(TqvRectangle)
  .Property("Thickness", &TqvRectangle::Thickness, &TqvRectangle::SetThickness).Published().Stored(false)
QV_END_CLASS

QV_CLASS(TQvCircle, TCircle)
  QV_NATIVE_CREATE(TQvCircle)
  QV_NATIVE_TAGS(TQvCircle)
  .Property("Thickness", &TQvCircle::Thickness, &TQvCircle::SetThickness).Published().Stored(false)
QV_END_CLASS

QV_CLASS(TqvLabel, TLabel)
  QV_NATIVE_CREATE(TqvLabel)
  QV_NATIVE_TAGS(TqvLabel)
  .Property("Caption", &TqvLabel::Caption, &TqvLabel::SetCaption).Published().Stored(false)
  .Property("KxTag", &TqvLabel::KxTag, &TqvLabel::SetTagText).Published().Default("")
  .Property("QvTag", &TqvLabel::QvTag, &TqvLabel::SetTagText).Published().Default("")
  .Property("KxFocusControl", &TqvLabel::KxFocusControl, &TqvLabel::SetKxFocusControl).Published()
  .Property("QvFocusControl", &TqvLabel::QvFocusControl, &TqvLabel::SetQvFocusControl).Published()
  QV_NATIVE_POSITION(TqvLabel)
  .Method("SetText", [](TqvLabel& l, const QString& Value) { l.SetText(Value); }).Params({"Value"})
QV_END_CLASS

QV_CLASS(TqvButton, TButton)
  QV_NATIVE_CREATE(TqvButton)
  QV_NATIVE_TAGS(TqvButton)
  .Property("Caption", &TqvButton::Caption, &TqvButton::SetCaption).Published().Stored(false)
  .Property("KxTag", &TqvButton::KxTag, &TqvButton::SetTagText).Published().Default("")
  .Property("QvTag", &TqvButton::QvTag, &TqvButton::SetTagText).Published().Default("")
  QV_NATIVE_POSITION(TqvButton)
  .Method("SetText", [](TqvButton& b, const QString& Value) { b.SetText(Value); }).Params({"Value"})
  .Method("Detach", &TqvButton::Detach)
QV_END_CLASS

QV_CLASS(TqvSwitch, TSwitch)
  QV_NATIVE_CREATE(TqvSwitch)
  QV_NATIVE_TAGS(TqvSwitch)
QV_END_CLASS

QV_CLASS(TqvStringGrid, TStringGrid)
  QV_NATIVE_CREATE(TqvStringGrid)
  QV_NATIVE_TAGS(TqvStringGrid)
  .Property("ColorControlColID", &TqvStringGrid::ColorControlColID, &TqvStringGrid::SetColorControlColID).Published().Default(0)
  .Property("ColorControlCellValue", &TqvStringGrid::ColorControlCellValue, &TqvStringGrid::SetColorControlCellValue).Published().Default("")
  .Property("QVUseDefaultDrawCell", &TqvStringGrid::QVUseDefaultDrawCell, &TqvStringGrid::SetQVUseDefaultDrawCell).Published().Default(false)
  .Property("SelectedRow", &TqvStringGrid::SelectedRow, &TqvStringGrid::SetSelectedRow).Published().Default(0)
  .Method("GetCellValue", &TqvStringGrid::GetCellValue).Params({"ACol", "ARow"})
QV_END_CLASS

QV_CLASS(TQvMotionSensor, TMotionSensor)
  QV_NATIVE_CREATE(TQvMotionSensor)
  QV_NATIVE_TAGS(TQvMotionSensor)
  .Property("SensorAccelerationX", &TQvMotionSensor::SensorAccelerationX, nullptr)
  .Property("SensorAccelerationY", &TQvMotionSensor::SensorAccelerationY, nullptr)
  .Method("GetDirectionX", &TQvMotionSensor::GetDirectionX)
  .Method("GetDirectionY", &TQvMotionSensor::GetDirectionY)
QV_END_CLASS

QV_CLASS(TqvControl, TComponent)
  QV_NATIVE_CREATE(TqvControl)
  .Method("ComponentName", &TqvControl::ComponentName)
  .Method("SetName", [](TqvControl& c, const QString& AName) { c.SetName(AName); }).Params({"AName"})
  .Method("GetClassName", &TqvControl::GetClassName)
QV_END_CLASS
