/*
 * Puts a transparent inner edit inside a Pro frame and makes the pair behave as one control. Text,
 * caret and selection live in the inner edit and its QLineEdit; the outer control holds the
 * settings, field type and filter. Events of the inner edit pass through the Inner methods, where
 * a descendant can step in, and are raised again with the outer control as sender. Keys are
 * filtered there before OnKeyDown sees them, and Tab is offered to the focus traversal first. A
 * key set to zero on the way back counts as consumed.
 */
#include "components/pro/pro_edit.h"

#include "components/forms/edit_focus.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"

#include <QLineEdit>

#include <algorithm>

namespace {
// Admits also compares the current filter with this text to tell whether a float field still has
// its default filter.
const QString kFloatFilter = QStringLiteral("0123456789,");
const QString kIntegerFilter = QStringLiteral("0123456789");
}  // namespace

// Builds the inner edit, connects its events and only then sets the default look, because applying
// the settings needs FEdit.
TQvProEdit::TQvProEdit(TComponent* AOwner) : TQvProVisualControl(AOwner) {
  TControl::SetHeight(30);
  FEdit = new TQvProInnerEdit(this);
  FEdit->SetStyleLookup(QStringLiteral("transparentedit"));
  FEdit->SetParent(this);
  FEdit->SetAlign(TAlignLayout::Client);
  FEdit->SetTabStop(true);
  FEdit->SetCanFocus(true);
  // Only the inner edit may take the focus; a focusable frame would add a second stop to the same
  // field.
  SetCanFocus(false);
  FEdit->Margins()->SetLeft(6);
  FEdit->Margins()->SetRight(6);
  FEdit->Margins()->SetTop(2);
  FEdit->Margins()->SetBottom(2);
  FEdit->OnChange = TNotifyEvent::Make(this, [](void* s, TObject*) { static_cast<TQvProEdit*>(s)->InnerChange(); });
  FEdit->OnChangeTracking =
      TNotifyEvent::Make(this, [](void* s, TObject*) { static_cast<TQvProEdit*>(s)->InnerChangeTracking(); });
  FEdit->OnEnter = TNotifyEvent::Make(this, [](void* s, TObject*) { static_cast<TQvProEdit*>(s)->InnerEnter(); });
  FEdit->OnExit = TNotifyEvent::Make(this, [](void* s, TObject*) { static_cast<TQvProEdit*>(s)->InnerExit(); });
  using TKeyHandler = TEventOf<TObject*, quint16&, QChar&, TShiftState>;
  // Key and character travel by reference all the way, so when InnerKeyDown zeroes them the inner
  // edit sees the key as used.
  static_cast<TMethod&>(FEdit->OnKeyDown) =
      TKeyHandler::Make(this, [](void* s, TObject*, quint16& key, QChar& ch, TShiftState shift) {
        static_cast<TQvProEdit*>(s)->InnerKeyDown(key, ch, shift);
      });
  static_cast<TMethod&>(FEdit->OnKeyUp) =
      TKeyHandler::Make(this, [](void* s, TObject*, quint16& key, QChar& ch, TShiftState shift) {
        // Key releases have no Inner method: they are neither filtered nor checked for Tab, just
        // passed on with the outer control as sender.
        auto* e = static_cast<TQvProEdit*>(s);
        e->OnKeyUp.Invoke(e, key, ch, shift);
      });
  // Has to come before the settings below, or ApplyContentSettings would return early and they
  // would not reach the inner edit.
  FPartsReady = true;
  TQvProSettings* st = ProSettings();
  // Brackets the four defaults so that they are handled as one change of the settings.
  st->BeginUpdate();
  st->SetBackgroundColor(0xFFFFFFFF);
  st->SetIsFill(true);
  st->SetIsTransparent(false);
  st->SetFontHorzAlign(faCenter);
  st->EndUpdate();
}

void TQvProEdit::ApplyContentSettings() {
  // The settings can be applied while the control is still being constructed and FEdit is null.
  if (!FPartsReady) return;
  const TQvProSettings* s = ProSettings();
  FEdit->SetFontColor(s->FontColor());
  QLineEdit* le = FEdit->LineEdit();
  TFont font;
  // Starts from the family the line edit already uses; ApplyFontSettings then lays the settings
  // over it.
  font.SetFamily(le->font().family());
  ApplyFontSettings(&font, s);
  le->setFont(font.ToQFont());
  FEdit->SetFontSize(s->FontSize());
  // setAlignment replaces both directions at once, so the vertical part is read first and merged
  // back in. A horizontal value other than leading or trailing is centred.
  const Qt::Alignment v = le->alignment() & Qt::AlignVertical_Mask;
  switch (s->FontHorzAlign()) {
    case faLeading: le->setAlignment(Qt::AlignLeft | v); break;
    case faTrailing: le->setAlignment(Qt::AlignRight | v); break;
    default: le->setAlignment(Qt::AlignHCenter | v); break;
  }
}

// A narrower view of FTypeOfField: types without a counterpart, such as taTime or taForFloat, read
// as qftString. Writing that result back through SetFieldType would lose the original type, so
// code that must keep it uses QvTypeOfField.
TQvFieldType TQvProEdit::FieldType() const {
  switch (FTypeOfField) {
    case taFloat: return qftFloat;
    case taInteger: return qftInteger;
    case taDate: return qftDate;
    default: return qftString;
  }
}

void TQvProEdit::SetFieldType(TQvFieldType v) {
  SetQvTypeOfField(v == qftInteger ? taInteger : v == qftFloat ? taFloat : v == qftDate ? taDate : taString);
}

// The type brings its own filter and keyboard and overwrites both, even when the same type is set
// again. A custom FilterChar or KeyboardType must therefore be set after the type. Text already in
// the field is not checked.
void TQvProEdit::SetQvTypeOfField(qint32 v) {
  FTypeOfField = v;
  FKeyboardType = TVirtualKeyboardType::Default;
  FFilterChar.clear();
  switch (v) {
    case taFloat:
    case taForFloat:
      FFilterChar = kFloatFilter;
      FKeyboardType = TVirtualKeyboardType::DecimalNumberPad;
      break;
    case taInteger:
      FFilterChar = kIntegerFilter;
      FKeyboardType = TVirtualKeyboardType::NumberPad;
      break;
    case taDate:
    case taTime:
    case taShortTime: FKeyboardType = TVirtualKeyboardType::NumbersAndPunctuation; break;
    default: break;
  }
}

// Null means that the text cannot be read as the field's type, not just that it is empty: "abc" in
// an integer field is null, while "0" is not. Types without a parser here are null when nothing
// but blanks is left.
bool TQvProEdit::IsNull() const {
  const QString t = Text().trimmed();
  TDateTime d;
  double f;
  switch (FTypeOfField) {
    case taFloat:
    case taInteger:
    // Integers share the floating point parser, so a fraction in an integer field does not count
    // as null.
    case taForFloat: return !TryStrToFloat(t, f);
    case taDate: return !TryStrToDate(t, d);
    case taTime:
    case taShortTime: return !TryStrToTime(t, d);
    default: return t.isEmpty();
  }
}

// Unreadable text and a real zero both return 0; IsNull tells them apart for the numeric field
// types.
double TQvProEdit::GetAsFloat() const {
  double f = 0;
  return TryStrToFloat(Text().trimmed(), f) ? f : 0;
}

// Returns the text as a quoted literal whatever the field type, with each quote inside doubled:
// it's becomes 'it''s', and an empty field gives two quotes with nothing between.
QString TQvProEdit::SQLText() const {
  QString t = Text();
  t.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// The filter; a float field also takes the decimal separator of the format settings, so a
// decimal can be typed under a dot locale too.
bool TQvProEdit::Admits(QChar c) const {
  // Codes below 32 pass under every filter, because Backspace, Tab and keys that carry no
  // character arrive that way and would otherwise be dead in a filtered field.
  if (FFilterChar.isEmpty() || c.unicode() < 32 || FFilterChar.contains(c)) return true;
  // The extra separator is admitted only while the default filter is in place; a filter set by the
  // form is taken literally.
  return (FTypeOfField == taFloat || FTypeOfField == taForFloat) && FFilterChar == kFloatFilter &&
         c == FormatSettings().DecimalSeparator;
}

// The gate for keys on their way to OnKeyDown. A refused character is zeroed and ends here, so the
// form's handler never sees it.
void TQvProEdit::InnerKeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  if (!Admits(keyChar)) {
    key = 0;
    keyChar = QChar(0);
    return;
  }
  if (key == VirtualKeys::vkTab || keyChar == QChar(9)) {
    // FNextFocus steers forward moves only. Shift+Tab, or a forward Tab with no target set,
    // follows the general edit order from FEdit.
    const bool back = shift.Contains(ssShift);
    TControl* next = FNextFocus.Get();
    const bool moved = back || !next ? QvEditFocusTraversal::FocusNextEdit(FEdit, back)
                                     : QvEditFocusTraversal::FocusFirstEdit(next);
    // When no edit took the focus the key stays intact, so the caller can still give Tab its
    // default handling.
    if (moved) {
      key = 0;
      keyChar = QChar(0);
    }
  }
  // Also raised after a successful Tab move, but then with key and character already zero.
  OnKeyDown.Invoke(this, key, keyChar, shift);
}

// These four raise the public events with this control as sender, so handlers do not meet the
// inner edit. An override that does not call the base version silences the event.
void TQvProEdit::InnerChange() { OnChange.Invoke(this); }
void TQvProEdit::InnerChangeTracking() { OnChangeTracking.Invoke(this); }
void TQvProEdit::InnerEnter() { OnEnter.Invoke(this); }
void TQvProEdit::InnerExit() { OnExit.Invoke(this); }

qint32 TQvProEdit::SelStart() const {
  QLineEdit* le = FEdit->LineEdit();
  // Qt reports a selection start of -1 when nothing is selected, so the caret position stands in
  // for it.
  return le->hasSelectedText() ? qint32(le->selectionStart()) : qint32(le->cursorPosition());
}

void TQvProEdit::SetSelStart(qint32 v) {
  // Moving the cursor drops the current selection, so SelStart is set first and SelLength after
  // it.
  FEdit->LineEdit()->setCursorPosition(std::clamp<qint32>(v, 0, qint32(Text().size())));
}

qint32 TQvProEdit::SelLength() const { return qint32(FEdit->LineEdit()->selectedText().size()); }

void TQvProEdit::SetSelLength(qint32 v) {
  const qint32 start = SelStart();
  // The length is cut at the end of the text: with 10 characters and a start of 7, a request for 5
  // selects 3. Negative lengths become 0.
  const qint32 len = std::clamp<qint32>(v, 0, qint32(Text().size()) - start);
  FEdit->LineEdit()->setSelection(start, len);
}

QString TQvProEdit::SelText() const { return FEdit->LineEdit()->selectedText(); }
// Replaces the selected text, or inserts at the caret when there is no selection.
void TQvProEdit::SetSelText(const QString& v) { FEdit->LineEdit()->insert(v); }
// Differs from SelStart while text is selected: the cursor may stand at the end of the selection,
// whereas SelStart gives its beginning.
qint32 TQvProEdit::CaretPosition() const { return qint32(FEdit->LineEdit()->cursorPosition()); }

void TQvProEdit::SetCaretPosition(qint32 v) {
  FEdit->LineEdit()->setCursorPosition(std::clamp<qint32>(v, 0, qint32(Text().size())));
}

// The published CanFocus means the inner edit. The frame is switched off again each time, so
// enabling focus never makes both of them focusable.
void TQvProEdit::SetInnerCanFocus(bool v) {
  SetCanFocus(false);
  FEdit->SetCanFocus(v);
}

// Sides are numbered 0 left, 1 top, 2 right, and anything else is bottom. The values are the inner
// edit's Padding, separate from the Margins set in the constructor, so changing them leaves the
// gap to the frame alone.
float TQvProEdit::ContentMargin(int side) const {
  const TBounds* p = FEdit->Padding();
  return side == 0 ? p->Left() : side == 1 ? p->Top() : side == 2 ? p->Right() : p->Bottom();
}

void TQvProEdit::SetContentMargin(int side, float v) {
  TBounds* p = FEdit->Padding();
  if (side == 0) p->SetLeft(v);
  else if (side == 1) p->SetTop(v);
  else if (side == 2) p->SetRight(v);
  else p->SetBottom(v);
}

void TQvProEdit::DeleteSelection() { FEdit->LineEdit()->del(); }
void TQvProEdit::CopyToClipboard() { FEdit->LineEdit()->copy(); }
void TQvProEdit::CutToClipboard() { FEdit->LineEdit()->cut(); }
void TQvProEdit::PasteFromClipboard() { FEdit->LineEdit()->paste(); }
void TQvProEdit::ResetSelection() { FEdit->LineEdit()->deselect(); }
// The false argument moves the cursor without extending the selection; the same holds for home
// below.
void TQvProEdit::GoToTextEnd() { FEdit->LineEdit()->end(false); }
void TQvProEdit::GoToTextBegin() { FEdit->LineEdit()->home(false); }
void TQvProEdit::Undo() { FEdit->LineEdit()->undo(); }
bool TQvProEdit::HasSelection() const { return FEdit->LineEdit()->hasSelectedText(); }

// ---- TQvProInnerEdit ----

void TQvProInnerEdit::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  // The cast gives null when the owner is not a TQvProEdit; the control then behaves as a plain
  // TEdit.
  auto* pro = dynamic_cast<TQvProEdit*>(Owner());
  // Tab is offered to the Pro edit before TEdit handles it, so that the focus can move by the Pro
  // rules first.
  if (pro && (key == VirtualKeys::vkTab || keyChar == QChar(9))) {
    pro->InnerKeyDown(key, keyChar, shift);
    // Both values zero means the Tab was used up. Otherwise it continues to TEdit with whatever
    // InnerKeyDown left in it.
    if (key == 0 && keyChar.isNull()) return;
  }
  TEdit::KeyDown(key, keyChar, shift);
}

void TQvProInnerEdit::DialogKey(quint16& key, TShiftState shift) {
  auto* pro = dynamic_cast<TQvProEdit*>(Owner());
  if (pro && key == VirtualKeys::vkTab) {
    // A dialog key comes without a character, so a Tab character is supplied for InnerKeyDown. It
    // is a local copy, which is why only key is tested afterwards.
    QChar ch(9);
    pro->InnerKeyDown(key, ch, shift);
    if (key == 0) return;
  }
  // Reached for every other dialog key, and for a Tab that moved no focus and was not consumed by
  // a handler.
  TEdit::DialogKey(key, shift);
}

// ---- reflection ----

QV_CLASS(TQvProInnerEdit, TEdit)
QV_END_CLASS

#define QV_KIND(NAME, KIND) .Property(NAME, [](TQvProEdit& e) { return e.IsKind(KIND); }, nullptr).Published().Stored(false)

QV_CLASS(TQvProEdit, TQvProVisualControl)
  .Factory(ComponentFactory<TQvProEdit>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQvProEdit(AOwner); }).Params({"AOwner"})
  .Property("Text", &TQvProEdit::Text, &TQvProEdit::SetText).Published().Default("")
  .Property("TextPrompt", &TQvProEdit::TextPrompt, &TQvProEdit::SetTextPrompt).Published().Default("")
  .Property("ReadOnly", &TQvProEdit::ReadOnly, &TQvProEdit::SetReadOnly).Published().Default(false)
  .Property("Password", &TQvProEdit::Password, &TQvProEdit::SetPassword).Published().Default(false)
  .Property("IsPassword", &TQvProEdit::Password, &TQvProEdit::SetPassword).Published().Stored(false)
  .Property("PasswordChar", &TQvProEdit::PasswordChar, &TQvProEdit::SetPasswordChar).Published().Stored(false)
  .Property("FieldType", &TQvProEdit::FieldType, &TQvProEdit::SetFieldType).Published().Stored(false).Default(int(qftString))
  .Property("QvTypeOfField", &TQvProEdit::QvTypeOfField, &TQvProEdit::SetQvTypeOfField).Published().Default(0)
  .Property("IsNull", &TQvProEdit::IsNull, nullptr).Published().Stored(false)
  QV_KIND("IsString", taString) QV_KIND("IsText", taText) QV_KIND("IsNone", taNone) QV_KIND("IsFloat", taFloat)
  QV_KIND("IsInteger", taInteger) QV_KIND("IsDate", taDate) QV_KIND("IsTime", taTime)
  QV_KIND("IsShortTime", taShortTime) QV_KIND("IsImage", taImage) QV_KIND("IsForFloat", taForFloat)
  .Property("SQLText", &TQvProEdit::SQLText, nullptr).Published().Stored(false)
  .Property("FilterChar", &TQvProEdit::FilterChar, &TQvProEdit::SetFilterChar).Published().Default("")
  .Property("OnChange", &TQvProEdit::OnChange, &TQvProEdit::OnChange).Published()
  .Property("OnChangeTracking", &TQvProEdit::OnChangeTracking, &TQvProEdit::OnChangeTracking).Published()
  .Property("MaxLength", &TQvProEdit::MaxLength, &TQvProEdit::SetMaxLength).Published().Default(0)
  .Property("KeyboardType", &TQvProEdit::KeyboardType, &TQvProEdit::SetKeyboardType).Published().Default(int(TVirtualKeyboardType::Default))
  .Property("SelStart", &TQvProEdit::SelStart, &TQvProEdit::SetSelStart).Published().Stored(false)
  .Property("SelLength", &TQvProEdit::SelLength, &TQvProEdit::SetSelLength).Published().Stored(false)
  .Property("SelText", &TQvProEdit::SelText, &TQvProEdit::SetSelText).Published().Stored(false)
  .Property("CaretPosition", &TQvProEdit::CaretPosition, &TQvProEdit::SetCaretPosition).Published().Stored(false)
  .Property("KillFocusByReturn", &TQvProEdit::KillFocusByReturn, &TQvProEdit::SetKillFocusByReturn).Published().Default(false)
  .Property("CanFocus", &TQvProEdit::InnerCanFocus, &TQvProEdit::SetInnerCanFocus).Published().Stored(false)
  .Property("QvGuideButton", &TQvProEdit::QvGuideButton, &TQvProEdit::SetQvGuideButton).Published()
  .Property("ContentMarginsLeft", [](TQvProEdit& e) { return e.ContentMargin(0); }, [](TQvProEdit& e, float v) { e.SetContentMargin(0, v); }).Published().Default(0.0)
  .Property("ContentMarginsTop", [](TQvProEdit& e) { return e.ContentMargin(1); }, [](TQvProEdit& e, float v) { e.SetContentMargin(1, v); }).Published().Default(0.0)
  .Property("ContentMarginsRight", [](TQvProEdit& e) { return e.ContentMargin(2); }, [](TQvProEdit& e, float v) { e.SetContentMargin(2, v); }).Published().Default(0.0)
  .Property("ContentMarginsBottom", [](TQvProEdit& e) { return e.ContentMargin(3); }, [](TQvProEdit& e, float v) { e.SetContentMargin(3, v); }).Published().Default(0.0)
  .Method("SetNextFocus", &TQvProEdit::SetNextFocus).Params({"AControl"})
  .Method("GetAsFloat", &TQvProEdit::GetAsFloat)
  .Method("SelectAll", &TQvProEdit::SelectAll)
  .Method("DeleteSelection", &TQvProEdit::DeleteSelection)
  .Method("CopyToClipboard", &TQvProEdit::CopyToClipboard)
  .Method("CutToClipboard", &TQvProEdit::CutToClipboard)
  .Method("PasteFromClipboard", &TQvProEdit::PasteFromClipboard)
  .Method("ResetSelection", &TQvProEdit::ResetSelection)
  .Method("GoToTextEnd", &TQvProEdit::GoToTextEnd)
  .Method("GoToTextBegin", &TQvProEdit::GoToTextBegin)
  .Method("Undo", &TQvProEdit::Undo)
  .Method("HasSelection", &TQvProEdit::HasSelection)
QV_END_CLASS
#undef QV_KIND
