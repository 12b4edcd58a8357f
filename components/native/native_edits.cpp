/*
 * Gives the wrapped edits their behaviour: input rules by field kind, Tab traversal, stepping
 * buttons, values paired with combo items, and an image that follows a settings object. In the
 * typed edit the stored kind drives everything: setting it picks the filter and keyboard, and
 * IsNull and the registered Is properties read it back. The number box and the image work through
 * callbacks that receive the control as their data pointer, so a click ends in StepByTag and a
 * settings change in ApplySettings. The combo box keeps two lists that match by index and have to
 * be changed together.
 */
#include "components/native/native_edits.h"

#include "components/forms/edit_focus.h"
#include "components/pro/pro_settings.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strutils.h"
#include "platform/typeinfo/builder.h"
#include "platform/ui/formtext.h"

#include <QLineEdit>

namespace {
// The comma is what sets decimal entry apart from the digits-only set used for integers.
const QString kFloatChars = QStringLiteral("0123456789,");
const QString kIntegerChars = QStringLiteral("0123456789");
}  // namespace

// ---- TqvEdit ----

TqvEdit::TqvEdit(TComponent* AOwner) : TEdit(AOwner) {
  // Leading rather than left alignment, so the text starts at the side the layout direction begins
  // on.
  LineEdit()->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
}

// A new kind replaces the filter and also resets the keyboard, so a keyboard chosen with
// SetKeyboardType lasts only if it is set after the kind. Setting the same kind again returns
// early and leaves that choice alone. Text already in the edit is not checked or changed here.
void TqvEdit::SetQvTypeOfField(TQvTypeOfField v) {
  if (v == FTypeOfField) return;
  FTypeOfField = v;
  // Reset before the switch, so the kinds that land in the default branch don't keep the keyboard
  // of the previous kind.
  FKeyboardType = TVirtualKeyboardType::Default;
  switch (v) {
    case taFloat:
    case taForFloat:
      SetFilterChar(kFloatChars);
      FKeyboardType = TVirtualKeyboardType::DecimalNumberPad;
      break;
    case taInteger:
      SetFilterChar(kIntegerChars);
      FKeyboardType = TVirtualKeyboardType::NumberPad;
      break;
    case taDate:
    case taTime:
    case taShortTime:
      SetFilterChar(QString());
      FKeyboardType = TVirtualKeyboardType::NumbersAndPunctuation;
      break;
    default: SetFilterChar(QString()); break;
  }
}

// Each single quote is doubled and the whole is put in quotes: it's becomes 'it''s', and an empty
// text becomes ''. The field kind plays no part, so a number is quoted too, and the text is not
// trimmed.
QString TqvEdit::SQLText() const {
  QString t = Text();
  t.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// The text is trimmed first, so a text field holding only spaces counts as null. The numeric kinds
// share the float parser, and the date and time kinds are null whenever their parser rejects the
// text. The parsed values d and f are thrown away; only success matters.
bool TqvEdit::IsNull() const {
  const QString t = Trim(Text());
  TDateTime d;
  double f;
  switch (FTypeOfField) {
    case taFloat:
    case taInteger:
    case taForFloat: return !TryStrToFloat(t, f);
    case taDate: return !TryStrToDate(t, d);
    case taTime:
    case taShortTime: return !TryStrToTime(t, d);
    default: return t.isEmpty();
  }
}

// The callers take true to mean that the key has been used up, and pass the key on to the base
// class on false.
bool TqvEdit::MoveFocus(TShiftState shift) { return QvEditFocusTraversal::FocusNextEdit(this, shift.Contains(ssShift)); }

void TqvEdit::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  // Tab can come as a key code or as character 9, so either one starts the move. Both are zeroed
  // afterwards so that nothing further along handles the same Tab again.
  if ((key == VirtualKeys::vkTab || keyChar == QChar(9)) && MoveFocus(shift)) {
    key = 0;
    keyChar = QChar(0);
    return;
  }
  TEdit::KeyDown(key, keyChar, shift);
}

void TqvEdit::DialogKey(quint16& key, TShiftState shift) {
  // The same move for a Tab that arrives as a dialog key, where there is no character to clear.
  if (key == VirtualKeys::vkTab && MoveFocus(shift)) {
    key = 0;
    return;
  }
  TEdit::DialogKey(key, shift);
}

// ---- TQvNumberBox ----

TQvNumberBox::TQvNumberBox(TComponent* AOwner) : TNumberBox(AOwner) {
  // Builds one step button. The box is both owner and parent, so the button goes with it, and the
  // tag carries the direction the click handler reads.
  auto make = [this](const QString& text, qint32 tag, TAlignLayout align) {
    auto* b = new TButton(this);
    b->SetText(text);
    b->SetTag(tag);
    b->SetParent(this);
    b->SetWidth(kButtonWidth);
    // Without focus of its own, the button leaves the focus where it was when it is clicked.
    b->SetCanFocus(false);
    b->SetAlign(align);
    SetInternalChild(b);
    // The lambda captures nothing: the box arrives as d and the clicked button as sender, which
    // lets one handler serve both buttons.
    b->OnClick = TNotifyEvent::Make(this, [](void* d, TObject* sender) {
      static_cast<TQvNumberBox*>(d)->StepByTag(qint32(static_cast<TButton*>(sender)->Tag()));
    });
    return b;
  };
  FMinus = make(QStringLiteral("-"), -1, TAlignLayout::Left);
  FPlus = make(QStringLiteral("+"), 1, TAlignLayout::MostRight);
  LineEdit()->setAlignment(Qt::AlignCenter);
}

// The sum is clamped before it is set: with value 9, increment 2 and maximum 10, a plus click
// computes 11 and stores 10. An increment of 0 or less counts as 1, and a tag of 0 steps down just
// as -1 does.
void TQvNumberBox::StepByTag(qint32 tag) {
  const double step = HorzIncrement() > 0 ? HorzIncrement() : 1;
  double v = tag < 1 ? Value() - step : Value() + step;
  if (v > Max())
    v = Max();
  else if (v < Min())
    v = Min();
  SetValue(v);
}

// The buttons are raised after the base call, so that whatever it puts in place for the new style
// can't cover them. The pointers are tested because they are still null while the constructor is
// building the buttons.
void TQvNumberBox::StyleLookupChanged() {
  TNumberBox::StyleLookupChanged();
  if (FMinus) FMinus->BringToFront();
  if (FPlus) FPlus->BringToFront();
}

// ---- TqvComboBox ----

TqvComboBox::TqvComboBox(TComponent* AOwner) : TComboBox(AOwner), FValues(std::make_unique<TStringList>()) {}
// Defined here because the header only forward-declares TStringList, and the unique_ptr needs the
// complete type to delete it.
TqvComboBox::~TqvComboBox() = default;

// Item and value are paired by position only, so both lists grow together. An item added through
// Items() alone would get no value, and the value of the next AddItem would then sit one index too
// low.
void TqvComboBox::AddItem(const QString& AText, const QString& AValue) {
  Items()->Add(AText);
  FValues->Add(AValue);
}

// Checked against the value list, not the item list, so an item without a value gives an empty
// string. An index of -1, for nothing chosen, does too.
QString TqvComboBox::ValueByIndex(qint32 AIndex) const {
  return AIndex >= 0 && AIndex < FValues->Count() ? FValues->Strings(AIndex) : QString();
}

// Returns the text of the item at the index, not an index.
QString TqvComboBox::GetItemIndex(qint32 AIndex) const {
  return AIndex >= 0 && AIndex < Items()->Count() ? Items()->Strings(AIndex) : QString();
}

// Both lists are emptied so that later additions pair up from 0 again. Scripts reach this as
// ClearItems and as Clear.
void TqvComboBox::ClearItems() {
  Items()->Clear();
  FValues->Clear();
  SetItemIndex(-1);
}

// ---- TQvDateEdit ----

QString TQvDateEdit::DateStr() const { return IsEmpty() ? QString() : DateTimeToStr(Date()); }

// ---- TQvImage ----

TQvImage::TQvImage(TComponent* AOwner) : TImage(AOwner), FSettings(std::make_unique<TQvProSettings>()) {
  // Any change the settings object reports re-applies the wrap mode, so callers can edit
  // qvProSettings() in place.
  FSettings->OnChange = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TQvImage*>(d)->ApplySettings(); });
}

// The handler is taken off first: FSettings is destroyed after this body has run, and a
// notification from it must not reach an image that is already being torn down.
TQvImage::~TQvImage() { FSettings->OnChange = TNotifyEvent(); }

// For another object the settings are copied and applying them is left to the OnChange handler.
// The caller keeps its own object; FSettings is never replaced, so pointers from qvProSettings()
// stay valid.
void TQvImage::SetqvProSettings(TQvProSettings* v) {
  if (v && v != FSettings.get())
    FSettings->Assign(v);
  else
    ApplySettings();
}

// Stretch is tested first, so it wins when PictureStretch and PictureAutoFit are both set.
void TQvImage::ApplySettings() {
  SetWrapMode(FSettings->PictureStretch() ? TImageWrapMode::Stretch
              : FSettings->PictureAutoFit() ? TImageWrapMode::Fit
                                            : TImageWrapMode::Original);
  Repaint();
}

// ---- registration ----

#define QV_NATIVE_KIND(NAME, KIND) \
  .Property(NAME, [](const TqvEdit& e) { return e.IsKind(KIND); }, nullptr).Published().Stored(false)

// The Is properties are computed from the stored kind through IsKind and have no setter; to change
// them, set QvTypeOfField.
QV_CLASS(TqvEdit, TEdit)
  QV_NATIVE_CREATE(TqvEdit)
  QV_NATIVE_TAGS(TqvEdit)
  .Property("QvTypeOfField", &TqvEdit::QvTypeOfField, &TqvEdit::SetQvTypeOfField).Published().Default(int(taString))
  .Property("KeyboardType", &TqvEdit::KeyboardType, &TqvEdit::SetKeyboardType).Published().Default(int(TVirtualKeyboardType::Default))
  .Property("SQLText", &TqvEdit::SQLText, nullptr).Published().Stored(false)
  .Property("IsNull", &TqvEdit::IsNull, nullptr).Published().Stored(false)
  QV_NATIVE_KIND("IsString", taString)
  QV_NATIVE_KIND("IsText", taText)
  QV_NATIVE_KIND("IsNone", taNone)
  QV_NATIVE_KIND("IsFloat", taFloat)
  QV_NATIVE_KIND("IsInteger", taInteger)
  QV_NATIVE_KIND("IsDate", taDate)
  QV_NATIVE_KIND("IsTime", taTime)
  QV_NATIVE_KIND("IsShortTime", taShortTime)
  QV_NATIVE_KIND("IsImage", taImage)
  QV_NATIVE_KIND("IsForFloat", taForFloat)
  QV_NATIVE_POSITION(TqvEdit)
QV_END_CLASS

#undef QV_NATIVE_KIND

QV_CLASS(TQvNumberBox, TNumberBox)
  QV_NATIVE_CREATE(TQvNumberBox)
  QV_NATIVE_TAGS(TQvNumberBox)
  .Property("KeyboardType", &TQvNumberBox::KeyboardType, &TQvNumberBox::SetKeyboardType).Published().Default(int(TVirtualKeyboardType::NumberPad))
QV_END_CLASS

QV_CLASS(TqvComboBox, TComboBox)
  QV_NATIVE_CREATE(TqvComboBox)
  QV_NATIVE_TAGS(TqvComboBox)
  .Method("AddItem", &TqvComboBox::AddItem).Params({"AText", "AValue"})
  .Method("ValueByIndex", &TqvComboBox::ValueByIndex).Params({"AIndex"})
  .Method("GetValueIndex", &TqvComboBox::GetValueIndex).Params({"AIndex"})
  .Method("GetItemIndex", &TqvComboBox::GetItemIndex).Params({"AIndex"})
  .Method("ClearItems", &TqvComboBox::ClearItems)
  .Method("Clear", &TqvComboBox::ClearItems)
QV_END_CLASS

QV_CLASS(TQvDateEdit, TDateEdit)
  QV_NATIVE_CREATE(TQvDateEdit)
  QV_NATIVE_TAGS(TQvDateEdit)
  .Property("DateStr", &TQvDateEdit::DateStr, nullptr).Published().Stored(false)
QV_END_CLASS

QV_CLASS(TQvImage, TImage)
  QV_NATIVE_CREATE(TQvImage)
  QV_NATIVE_TAGS(TQvImage)
  .Property("qvProSettings", &TQvImage::qvProSettings, &TQvImage::SetqvProSettings).Published().Stored(false)
QV_END_CLASS
