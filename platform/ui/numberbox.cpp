/*
 * Keeps a number and the text of a line edit in step. Typed text only fires OnChangeTracking until
 * FinishEditing parses it; from there SetText, SetValue and Fit produce the value, and ShowValue
 * writes it back into the edit. Keys and spin buttons finish the editing first and then step from
 * the result. While the component is loading, the setters only store, and Loaded fits and shows
 * the value once at the end.
 */
#include "platform/ui/numberbox.h"

#include "platform/rtl/formatsettings.h"
#include "platform/ui/application.h"

#include <QAction>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>

#include <cmath>

TNumberBox::TNumberBox(TComponent* AOwner) : TNativeControl(AOwner) {
  auto* e = new QLineEdit;
  e->setAlignment(Qt::AlignCenter);
  // Must come before ShowValue, which reaches the edit through Native().
  AdoptNative(e);
  QObject::connect(e, &QLineEdit::textChanged, e, [this](const QString&) {
    // ShowValue sets FSyncing around its setText, so text written by the control itself does not
    // count as typing.
    if (FSyncing) return;
    try {
      OnChangeTracking.Invoke(this);
    } catch (...) {
      Application()->HandleException(this, std::current_exception());
    }
  });
  ShowValue();
  SetBounds(0, 0, 100, 22);
  Size()->SetPlatformDefault(true);
}

namespace {
// A small drawn minus or plus sign for the spin buttons.
QIcon SignIcon(bool plus) {
  QPixmap pm(16, 16);
  // A new QPixmap has undefined content, so it is cleared before anything is drawn.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
  p.drawLine(QPointF(3.5, 8), QPointF(12.5, 8));
  if (plus) p.drawLine(QPointF(8, 3.5), QPointF(8, 12.5));
  return QIcon(pm);
}
}  // namespace

void TNumberBox::SetSpinButtons(bool v) {
  if (v == FSpinButtons) return;
  FSpinButtons = v;
  // The two actions are made on first use and afterwards only shown or hidden, so switching the
  // buttons off and on does not connect them twice.
  if (v && !FMinus) {
    FMinus = LineEdit()->addAction(SignIcon(false), QLineEdit::LeadingPosition);
    FPlus = LineEdit()->addAction(SignIcon(true), QLineEdit::TrailingPosition);
    auto step = [this](double steps) {
      try {
        // Takes pending text first: with value 3 and a typed 7, plus gives 8 and not 4.
        FinishEditing();
        StepBy(steps);
      } catch (...) {
        Application()->HandleException(this, std::current_exception());
      }
    };
    QObject::connect(FMinus, &QAction::triggered, LineEdit(), [step] { step(-1); });
    QObject::connect(FPlus, &QAction::triggered, LineEdit(), [step] { step(1); });
  }
  if (FMinus) FMinus->setVisible(v);
  if (FPlus) FPlus->setVisible(v);
}

void TNumberBox::StepBy(double steps) {
  if (ReadOnly() || !std::isfinite(steps)) return;
  SetValue(FValue + steps * FHorzIncrement);
}

QLineEdit* TNumberBox::LineEdit() const { return static_cast<QLineEdit*>(Native()); }

// Infinity and NaN fall back to the current value. Rounding comes before the clamp so that the
// result is within the range: for Integer in 0 .. 100, 2.5 gives 3 and 100.7 gives 100. std::clamp
// needs FMin <= FMax, which SetMin and SetMax maintain.
double TNumberBox::Fit(double v) const {
  if (!std::isfinite(v)) v = FValue;
  if (FValueType == TNumValueType::Integer) v = std::round(v);
  return std::clamp(v, FMin, FMax);
}

QString TNumberBox::Format(double v) const {
  QString s = FValueType == TNumValueType::Integer ? QString::number(v, 'f', 0) : QString::number(v, 'f', FDecimalDigits);
  // A small negative such as -0.4 rounds to negative zero, which would otherwise show its sign.
  if (s == QLatin1String("-0")) s = QStringLiteral("0");
  return s.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
}

void TNumberBox::ShowValue() {
  QScopedValueRollback<bool> guard(FSyncing, true);
  LineEdit()->setText(Format(FValue));
}

void TNumberBox::SetValue(double v) {
  // While loading, the range may not be read yet: Loaded fits the value.
  if (IsLoading()) {
    FValue = v;
    return;
  }
  v = Fit(v);
  const bool changed = v != FValue;
  FValue = v;
  // Runs even when the value is unchanged: with value and Max both 100, a typed 150 fits to 100
  // and the edit must lose the 150. OnChange comes last, so its handler sees the new value and
  // text.
  ShowValue();
  if (changed) OnChange.Invoke(this);
}

void TNumberBox::SetMin(double v) {
  if (!std::isfinite(v)) return;
  FMin = v;
  // The limit set last wins and pushes the other along: Min 120 on a range of 0 .. 100 makes both
  // limits 120, and outside loading the value follows.
  if (FMax < FMin) FMax = FMin;
  if (!IsLoading()) SetValue(FValue);
}

void TNumberBox::SetMax(double v) {
  if (!std::isfinite(v)) return;
  FMax = v;
  if (FMin > FMax) FMin = FMax;
  if (!IsLoading()) SetValue(FValue);
}

void TNumberBox::SetValueType(TNumValueType v) {
  FValueType = v;
  if (!IsLoading()) SetValue(FValue);
}

void TNumberBox::SetDecimalDigits(qint32 v) {
  FDecimalDigits = std::clamp(v, 0, 15);
  if (!IsLoading()) ShowValue();
}

void TNumberBox::Loaded() {
  TNativeControl::Loaded();
  // Assigned directly rather than through SetValue, so finishing the load does not fire OnChange.
  FValue = Fit(FValue);
  ShowValue();
}

bool TNumberBox::ReadOnly() const { return LineEdit()->isReadOnly(); }
void TNumberBox::SetReadOnly(bool v) { LineEdit()->setReadOnly(v); }
QString TNumberBox::Text() const { return LineEdit()->text(); }

void TNumberBox::SetText(const QString& v) {
  QString t = v.trimmed();
  t.replace(FormatSettings().DecimalSeparator, QLatin1Char('.'));
  bool ok = false;
  const double d = t.toDouble(&ok);
  if (ok && std::isfinite(d)) SetValue(d);
  else ShowValue();
}

void TNumberBox::FinishEditing() { SetText(Text()); }

void TNumberBox::DoExit() {
  FinishEditing();
  TNativeControl::DoExit();
}

void TNumberBox::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  // The inherited handling takes key by reference; if it sets key to 0, none of the tests below
  // match.
  TNativeControl::KeyDown(key, keyChar, shift);
  if (key == VirtualKeys::vkReturn) FinishEditing();
  double steps = 0;
  if (key == VirtualKeys::vkUp) steps = 1;
  else if (key == VirtualKeys::vkDown) steps = -1;
  else if ((key == VirtualKeys::vkPrior || key == VirtualKeys::vkNext) && FHorzIncrement != 0)
    steps = (key == VirtualKeys::vkPrior ? 1 : -1) * FVertIncrement / FHorzIncrement;
  if (steps == 0 || ReadOnly()) return;
  FinishEditing();
  StepBy(steps);
  key = 0;
}

// The defaults repeat the initial field values in the header; change both together.
QV_CLASS(TNumberBox, TNativeControl)
  .Factory(ComponentFactory<TNumberBox>())
  .Constructor("Create", [](TComponent* AOwner) { return new TNumberBox(AOwner); }).Params({"AOwner"})
  .Property("Min", &TNumberBox::Min, &TNumberBox::SetMin).Published().Default(0.0)
  .Property("Max", &TNumberBox::Max, &TNumberBox::SetMax).Published().Default(100.0)
  .Property("Value", &TNumberBox::Value, &TNumberBox::SetValue).Published().Default(0.0)
  .Property("ValueType", &TNumberBox::ValueType, &TNumberBox::SetValueType).Published().Default(int(TNumValueType::Integer))
  .Property("DecimalDigits", &TNumberBox::DecimalDigits, &TNumberBox::SetDecimalDigits).Published().Default(2)
  .Property("HorzIncrement", &TNumberBox::HorzIncrement, &TNumberBox::SetHorzIncrement).Published().Default(1.0)
  .Property("VertIncrement", &TNumberBox::VertIncrement, &TNumberBox::SetVertIncrement).Published().Default(5.0)
  .Property("ReadOnly", &TNumberBox::ReadOnly, &TNumberBox::SetReadOnly).Published().Default(false)
  .Property("SpinButtons", &TNumberBox::SpinButtons, &TNumberBox::SetSpinButtons).Published().Default(false)
  .Method("StepBy", &TNumberBox::StepBy).Params({"ASteps"})
  .Method("StepUp", &TNumberBox::StepUp)
  .Method("StepDown", &TNumberBox::StepDown)
  .Property("Text", &TNumberBox::Text, &TNumberBox::SetText).Stored(false)
  .Property("OnChange", &TNumberBox::OnChange, &TNumberBox::OnChange).Published()
  .Property("OnChangeTracking", &TNumberBox::OnChangeTracking, &TNumberBox::OnChangeTracking).Published()
QV_END_CLASS
