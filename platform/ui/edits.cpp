/*
 * Wraps Qt editor widgets as controls: AdoptNative puts the widget in the control's peer and
 * installs a filter on it, and from then on geometry, font scale and look follow the control. Keys
 * and focus changes pass from the widget through the filter to the control, while text and index
 * changes arrive by Qt signals and end in the control's events. The memo and the combo box also
 * hold a string list, and FSyncing stops a change made on one side from echoing back from the
 * other. The registrations at the end expose the properties and let the lists be read from and
 * written to form text.
 */
#include "platform/ui/edits.h"

#include "platform/objtext/objidents.h"
#include "platform/ui/application.h"
#include "platform/ui/controlpeer.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// Keys of the editor take the form's route first; focus changes reach the control.
class TNativeFilter : public QObject {
public:
  // The filter is a child of the editor, so Qt deletes it together with the widget and nothing
  // here has to free it.
  TNativeFilter(TNativeControl* control, QWidget* native) : QObject(native), FControl(control), FNative(native) {}

  // FPassing is true while a key is being handed on to the editor. The filter then lets that event
  // through; without this the resent key would enter the route again, without end.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != FNative || FPassing) return false;
    switch (e->type()) {
      case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        // The lambda is the editor's turn in the key route. The event is set to ignored first, so
        // isAccepted afterwards tells whether the editor used the key.
        TControlPeer::RouteKeyPress(FControl, k, [this, k] {
          QScopedValueRollback<bool> guard(FPassing, true);
          k->ignore();
          QCoreApplication::sendEvent(FNative, k);
          return k->isAccepted();
        });
        // Accepted even if nobody used the key: Qt offers an unaccepted key to the parent widget
        // next, which would handle it a second time.
        k->accept();
        return true;
      }
      case QEvent::ShortcutOverride:
        return false;
      case QEvent::FocusIn:
        // Runs before the editor has seen the event itself; returning false lets it still do its
        // own focus work, such as showing the caret.
        Call([](TNativeControl* c) { c->DoEnter(); });
        return false;
      case QEvent::FocusOut:
        Call([](TNativeControl* c) { c->DoExit(); });
        return false;
      default:
        return false;
    }
  }

private:
  template <class F>
  void Call(F f) {
    // Called from inside Qt's event delivery, which exceptions must not cross, so an error in a
    // focus handler is reported here.
    try {
      f(FControl);
    } catch (...) {
      Application()->HandleException(FControl, std::current_exception());
    }
  }
  TNativeControl* FControl;
  QWidget* FNative;
  bool FPassing = false;
};
}  // namespace

// ---- TNativeControl ----

TNativeControl::~TNativeControl() {
  // Without the filter, a late key or focus event from the editor cannot reach a control whose
  // derived parts are already destroyed.
  if (FNative) FNative->removeEventFilter(FFilter);
}

// Called from the derived constructors, right after they create the widget. The font size and fill
// are read here, before any scaling or look changes them, because later changes are worked out
// from these starting values. The explicit show is needed because setParent hides a widget.
void TNativeControl::AdoptNative(QWidget* native) {
  FNative = native;
  native->setParent(Peer());
  FFilter = new TNativeFilter(this, native);
  native->installEventFilter(FFilter);
  SetCanFocus(true);
  // Focus given to the peer goes on to the editor, whose focus events then come back through the
  // filter.
  Peer()->setFocusProxy(native);
  FBaseFontSize = float(native->font().pointSizeF());
  FNativeAutoFill = native->autoFillBackground();
  native->show();
  PlaceNative();
}

// Rounds outward to whole pixels, so the editor covers the control completely: a mapped span from
// 0.3 to 99.8 becomes 0 to 100. Does nothing until an editor has been adopted.
void TNativeControl::PlaceNative() {
  if (!FNative) return;
  FNative->setGeometry(ToPeer().mapRect(LocalRect()).toAlignedRect());
}

void TNativeControl::Resize() {
  PlaceNative();
  TStyledControl::Resize();
}

void TNativeControl::AbsoluteChanged() {
  TStyledControl::AbsoluteChanged();
  if (!FNative) return;
  PlaceNative();
  // Scale reaches the native editor through its font.
  const float k = float(AbsoluteScale().y());
  // Scaled from the stored base and not from the current font, so repeated changes do not
  // multiply: base 9 gives 18 at scale 2, then 13.5 at scale 1.5. A font set in pixels reports a
  // point size of -1 and is left alone.
  if (FBaseFontSize > 0) {
    QFont f = FNative->font();
    f.setPointSizeF(FBaseFontSize * k);
    FNative->setFont(f);
  }
}

void TNativeControl::ApplyTransparency(bool transparent) {
  if (!FNative) return;
  // QLineEdit is not a QFrame, so it needs its own call; the memo's QPlainTextEdit takes the
  // QFrame branch. An editor that is neither changes only its background.
  if (auto* e = qobject_cast<QLineEdit*>(FNative)) e->setFrame(!transparent);
  if (auto* e = qobject_cast<QFrame*>(FNative)) e->setFrameShape(transparent ? QFrame::NoFrame : QFrame::StyledPanel);
  FNative->setAttribute(Qt::WA_TranslucentBackground, transparent);
  // Back from transparent, the editor fills its background as it did when it came.
  FNative->setAutoFillBackground(transparent ? false : FNativeAutoFill);
  FNative->setStyleSheet(transparent ? QStringLiteral("background: transparent;") : QString());
}

void TNativeControl::ApplyNativeLook(const QString& transparentName) {
  FTransparentName = transparentName;
  // The name decides only while there are no style parts; once there are, the background part
  // below overrides this result.
  bool transparent = ResourceName().compare(transparentName, Qt::CaseInsensitive) == 0;
  TShape* background = nullptr;
  if (HasStyleParts()) {
    background = dynamic_cast<TShape*>(FindStyleResource(QStringLiteral("background")));
    transparent = !background || !background->Visible() || !background->Fill()->IsVisible();
  }
  // Framed, the editor's base takes the colour of a solid background part (the built-in
  // styles give the base colour it has anyway).
  if (FNative && background && !transparent && background->Fill()->Kind() == TBrushKind::Solid &&
      background->Fill()->Color() != FBaseSet) {
    // Remembering the last colour taken from the part means the palette is written only when that
    // colour changes, so a base colour set elsewhere survives repeated calls with the same style.
    FBaseSet = background->Fill()->Color();
    QPalette p = FNative->palette();
    p.setColor(QPalette::Base, ToQColor(FBaseSet));
    FNative->setPalette(p);
  }
  // Only a change is applied: what a handler set on the editor (palette, fill) stays.
  if (transparent == FTransparent) return;
  // Starts false, so an editor whose first look is framed keeps its frame and fill untouched.
  FTransparent = transparent;
  ApplyTransparency(transparent);
}

void TNativeControl::StylePartChanged() {
  // The name is empty until ApplyNativeLook has run once, so a control that never calls it, such
  // as TComboBox, ignores changes of its parts.
  if (!FTransparentName.isEmpty()) ApplyNativeLook(FTransparentName);
}

void TNativeControl::Paint(QPainter& painter) {
  // A framed editor covers the control; a transparent one shows the parts below it.
  if (FTransparent) PaintStyleParts(painter);
}

// ---- TEdit ----

TEdit::TEdit(TComponent* AOwner) : TNativeControl(AOwner) {
  auto* e = new QLineEdit;
  AdoptNative(e);
  // Qt sends textChanged for setText too, so both events also fire when code sets the text. Using
  // the editor as context ends the connection with the widget.
  QObject::connect(e, &QLineEdit::textChanged, e, [this](const QString&) {
    try {
      OnChangeTracking.Invoke(this);
      OnTyping.Invoke(this);
    } catch (...) {
      Application()->HandleException(this, std::current_exception());
    }
  });
  SetBounds(0, 0, 100, 22);
  Size()->SetPlatformDefault(true);
}

QLineEdit* TEdit::LineEdit() const { return static_cast<QLineEdit*>(Native()); }
QString TEdit::Text() const { return LineEdit()->text(); }

// Setting the same text raises no event. Otherwise OnChangeTracking and OnTyping run inside
// setText, before OnChange. While the edit has the focus, OnChange is left to FinishEditing.
void TEdit::SetText(const QString& v) {
  if (v == Text()) return;
  LineEdit()->setText(v);
  // A text set from code while not editing counts as a finished edit.
  if (!IsFocused()) {
    FTextAtStart = v;
    OnChange.Invoke(this);
  }
}

QString TEdit::TextPrompt() const { return LineEdit()->placeholderText(); }
void TEdit::SetTextPrompt(const QString& v) { LineEdit()->setPlaceholderText(v); }
bool TEdit::Password() const { return LineEdit()->echoMode() == QLineEdit::Password; }
void TEdit::SetPassword(bool v) { LineEdit()->setEchoMode(v ? QLineEdit::Password : QLineEdit::Normal); }
bool TEdit::ReadOnly() const { return LineEdit()->isReadOnly(); }
void TEdit::SetReadOnly(bool v) { LineEdit()->setReadOnly(v); }

void TEdit::SetMaxLength(qint32 v) {
  // Zero or less means no limit of its own: -5 is stored as 0 and the editor gets 32767, the
  // QLineEdit default.
  FMaxLength = std::max(0, v);
  LineEdit()->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

void TEdit::SetFontColor(TAlphaColor v) {
  FFontColor = v;
  QPalette p = LineEdit()->palette();
  p.setColor(QPalette::Text, ToQColor(v));
  LineEdit()->setPalette(p);
}

float TEdit::FontSize() const { return float(LineEdit()->font().pointSizeF()); }

void TEdit::SetFontSize(float v) {
  QFont f = LineEdit()->font();
  // QFont does not take a point size of zero or below, so such a value becomes 9.
  f.setPointSizeF(v > 0 ? v : 9);
  LineEdit()->setFont(f);
}

void TEdit::SelectAll() { LineEdit()->selectAll(); }

void TEdit::StyleLookupChanged() { ApplyNativeLook(QStringLiteral("transparentedit")); }

// FTextAtStart is moved on before the handler runs, so one edit is reported once: "a" changed to
// "ab" fires on Return, and leaving the edit afterwards finds equal texts and stays silent.
void TEdit::FinishEditing() {
  if (Text() == FTextAtStart) return;
  FTextAtStart = Text();
  OnChange.Invoke(this);
}

void TEdit::DoEnter() {
  // Taken before the inherited DoEnter, so a text change made during that call already counts as
  // an edit.
  FTextAtStart = Text();
  TNativeControl::DoEnter();
}

void TEdit::DoExit() {
  FinishEditing();
  TNativeControl::DoExit();
}

void TEdit::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  // With FilterChar "0123456789", typing "a" (code 97) is cleared here and goes no further.
  // Backspace (code 8) lies below 32 and passes, as do combinations with Ctrl or Alt, so shortcuts
  // keep working.
  if (!FFilterChar.isEmpty() && keyChar.unicode() >= 32 && !FFilterChar.contains(keyChar) &&
      !shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
    key = 0;
    keyChar = QChar(0);
    return;
  }
  TNativeControl::KeyDown(key, keyChar, shift);
  // The inherited KeyDown gets the key by reference; if it is cleared there, Return no longer ends
  // the edit.
  if (key == VirtualKeys::vkReturn) {
    // Done before the focus moves to the form, so the DoExit that follows finds nothing left to
    // report.
    FinishEditing();
    if (FKillFocusByReturn)
      if (TForm* f = ParentForm()) f->SetFocus();
  }
}

TSearchBox::TSearchBox(TComponent* AOwner) : TEdit(AOwner) {
  LineEdit()->setClearButtonEnabled(true);
  // Same text as the default registered for TSearchBox's TextPrompt; change the two together.
  SetTextPrompt(QStringLiteral("Search"));
}

// ---- TMemo ----

TMemo::TMemo(TComponent* AOwner) : TNativeControl(AOwner), FLines(std::make_unique<TStringList>()) {
  auto* e = new QPlainTextEdit;
  e->setLineWrapMode(QPlainTextEdit::NoWrap);
  AdoptNative(e);
  QObject::connect(e, &QPlainTextEdit::textChanged, e, [this] {
    try {
      EditorChanged();
    } catch (...) {
      Application()->HandleException(this, std::current_exception());
    }
  });
  FLines->OnChange = [this](TStringList&) { LinesChanged(); };
  SetBounds(0, 0, 100, 100);
  Size()->SetPlatformDefault(true);
}

// A list change during the rest of the teardown must not call LinesChanged on a memo that is being
// destroyed.
TMemo::~TMemo() { FLines->OnChange = nullptr; }

QPlainTextEdit* TMemo::TextEdit() const { return static_cast<QPlainTextEdit*>(Native()); }

// Text is read from and written to the list, not the editor; a new text reaches the editor through
// LinesChanged.
QString TMemo::Text() const { return FLines->Text(); }
void TMemo::SetText(const QString& v) { FLines->SetText(v); }
bool TMemo::ReadOnly() const { return TextEdit()->isReadOnly(); }
void TMemo::SetReadOnly(bool v) { TextEdit()->setReadOnly(v); }

void TMemo::SetWordWrap(bool v) {
  FWordWrap = v;
  TextEdit()->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// Carries a change of Lines to the editor. The guard makes EditorChanged ignore the textChanged
// that setPlainText sends. The whole text is replaced, which also resets the undo history and the
// caret.
void TMemo::LinesChanged() {
  if (FSyncing) return;
  QScopedValueRollback<bool> guard(FSyncing, true);
  QStringList lines;
  for (int i = 0; i < FLines->Count(); ++i) lines << FLines->Strings(i);
  TextEdit()->setPlainText(lines.join(QLatin1Char('\n')));
  OnChangeTracking.Invoke(this);
  // As in TEdit::SetText, a change from code without the focus counts as a finished edit; with the
  // focus, DoExit compares and reports.
  if (!IsFocused()) OnChange.Invoke(this);
}

// Carries typing to Lines, the reverse of LinesChanged, which the guard keeps from rebuilding the
// editor under the user's caret.
void TMemo::EditorChanged() {
  if (FSyncing) return;
  QScopedValueRollback<bool> guard(FSyncing, true);
  const QString text = TextEdit()->toPlainText();
  FLines->BeginUpdate();
  FLines->Clear();
  // Splitting an empty string would give one empty line, so an empty editor is kept as no lines.
  // "a" followed by a line break gives two, "a" and an empty one.
  if (!text.isEmpty()) FLines->AddStrings(text.split(QLatin1Char('\n')));
  FLines->EndUpdate();
  OnChangeTracking.Invoke(this);
}

void TMemo::AppendLine(const QString& ALine, int AMaxLines) {
  // The cursor edits below send textChanged; without the guard EditorChanged would rebuild all of
  // Lines from the editor each time.
  QScopedValueRollback<bool> guard(FSyncing, true);
  QPlainTextEdit* edit = TextEdit();
  QTextDocument* doc = edit->document();
  if (edit->isReadOnly() && doc->isUndoRedoEnabled()) doc->setUndoRedoEnabled(false);
  // A line break inside the text makes several lines, as it would in Lines.
  QStringList parts = ALine.split(QLatin1Char('\n'));
  for (QString& part : parts)
    if (part.endsWith(QLatin1Char('\r'))) part.chop(1);
  // Must be read before the new lines are added to the list.
  const bool wasEmpty = FLines->Count() == 0;
  // Lines follow without their change handler (it would rebuild the whole editor): with one set,
  // and in an update, the list keeps a copy of itself in case a handler fails, which would cost
  // the whole list on every line.
  TStringList::TNotifyEvent handler = std::exchange(FLines->OnChange, nullptr);
  // Puts the handler back on every way out, exceptions included; otherwise later changes of Lines
  // would no longer reach the editor.
  const auto restore = qScopeGuard([&] { FLines->OnChange = std::move(handler); });
  for (const QString& part : parts) FLines->Add(part);
  // A cursor on the document can edit even when the editor is read-only, since that setting stops
  // only the user's input.
  QTextCursor end(doc);
  end.movePosition(QTextCursor::End);
  QString text = parts.join(QChar::ParagraphSeparator);
  // An empty document already has one empty block, which the first line fills. Otherwise a
  // separator must open a new block: with "a" present, adding "b" and "c" inserts separator, b,
  // separator, c, giving three blocks for three lines.
  if (!wasEmpty) text.prepend(QChar::ParagraphSeparator);
  end.insertText(text);
  if (AMaxLines > 0 && FLines->Count() > AMaxLines) {
    // With 103 lines and a limit of 100, drop is 3: the first list entry is deleted three times,
    // and the selection runs from the top to the start of the fourth block, taking the separators
    // along. As at least one line remains, there is always a block to stop at.
    const int drop = FLines->Count() - AMaxLines;
    for (int i = 0; i < drop; ++i) FLines->Delete(0);
    QTextCursor top(doc);
    top.movePosition(QTextCursor::Start);
    top.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, drop);
    top.removeSelectedText();
  }
  // textCursor returns a copy, so the moved caret must be set back; doing so also scrolls it into
  // view.
  QTextCursor caret = edit->textCursor();
  caret.movePosition(QTextCursor::End);
  edit->setTextCursor(caret);
  OnChangeTracking.Invoke(this);
}

void TMemo::StyleLookupChanged() { ApplyNativeLook(QStringLiteral("transparentmemo")); }

void TMemo::DoEnter() {
  FTextAtStart = Text();
  TNativeControl::DoEnter();
}

void TMemo::DoExit() {
  if (Text() != FTextAtStart) {
    // Updated before the handler runs, so the same edit is not reported twice.
    FTextAtStart = Text();
    OnChange.Invoke(this);
  }
  TNativeControl::DoExit();
}

// ---- TComboBox ----

TComboBox::TComboBox(TComponent* AOwner) : TNativeControl(AOwner), FItems(std::make_unique<TStringList>()) {
  auto* c = new QComboBox;
  AdoptNative(c);
  QObject::connect(c, &QComboBox::currentIndexChanged, c, [this](int index) {
    // Only choices not made by this class's own syncing go on to SetItemIndex, which stores the
    // index and fires OnChange.
    if (FSyncing) return;
    try {
      SetItemIndex(index);
    } catch (...) {
      Application()->HandleException(this, std::current_exception());
    }
  });
  FItems->OnChange = [this](TStringList&) { ItemsChanged(); };
  SetBounds(0, 0, 100, 22);
  Size()->SetPlatformDefault(true);
}

TComboBox::~TComboBox() { FItems->OnChange = nullptr; }

QComboBox* TComboBox::Combo() const { return static_cast<QComboBox*>(Native()); }

// Refills the native list. QComboBox selects the first item by itself when filled from empty, so
// the guard hides that signal and the stored index is set again at the end. The index keeps its
// position, not its text: after an insertion at the top, index 1 names another item.
void TComboBox::ItemsChanged() {
  QScopedValueRollback<bool> guard(FSyncing, true);
  QStringList items;
  for (int i = 0; i < FItems->Count(); ++i) items << FItems->Strings(i);
  Combo()->clear();
  Combo()->addItems(items);
  // During loading the index may refer to items still to come, so it is neither checked nor reset
  // here; Loaded does that.
  if (IsLoading()) return;
  // If index 4 was chosen and three items remain, the choice falls back to none, which counts as a
  // change.
  if (FItemIndex >= FItems->Count()) {
    FItemIndex = -1;
    OnChange.Invoke(this);
  }
  Combo()->setCurrentIndex(FItemIndex);
}

// Settles the index kept during loading without firing OnChange, as the guard also silences the
// combo's own signal.
void TComboBox::Loaded() {
  TNativeControl::Loaded();
  // Items come after ItemIndex in form text: the index waited for them.
  if (FItemIndex < -1 || FItemIndex >= FItems->Count()) FItemIndex = -1;
  QScopedValueRollback<bool> guard(FSyncing, true);
  Combo()->setCurrentIndex(FItemIndex);
}

void TComboBox::SetItemIndex(qint32 v) {
  // Stored unchecked while loading, since the items may not be there yet.
  if (IsLoading()) {
    FItemIndex = v;
    return;
  }
  if (v < -1 || v >= FItems->Count()) v = -1;
  // Ends repeated calls for the same index, so OnChange fires only on a real change.
  if (v == FItemIndex) return;
  FItemIndex = v;
  {
    // The inner block releases the guard before OnChange runs, so a choice the handler makes
    // directly on the native combo is still noticed.
    QScopedValueRollback<bool> guard(FSyncing, true);
    Combo()->setCurrentIndex(v);
  }
  OnChange.Invoke(this);
}

QString TComboBox::Selected() const { return FItemIndex >= 0 ? FItems->Strings(FItemIndex) : QString(); }

void TComboBox::Clear() {
  FItems->Clear();
  // Outside loading, ItemsChanged has normally reset the index by now and this does nothing;
  // during loading it leaves the index alone, so the reset happens here.
  SetItemIndex(-1);
}

void TComboBox::DropDown() {
  // Comes before the list opens, so a handler can still fill Items for this popup.
  OnPopup.Invoke(this);
  Combo()->showPopup();
}

// ---- registration ----

QV_CLASS(TNativeControl, TStyledControl)
  .Property("CanFocus", &TNativeControl::CanFocus, &TNativeControl::SetCanFocus).Published().Default(true)
QV_END_CLASS

QV_CLASS(TEdit, TNativeControl)
  .Factory(ComponentFactory<TEdit>())
  .Constructor("Create", [](TComponent* AOwner) { return new TEdit(AOwner); }).Params({"AOwner"})
  .Property("Text", &TEdit::Text, &TEdit::SetText).Published().Default("")
  .Property("TextPrompt", &TEdit::TextPrompt, &TEdit::SetTextPrompt).Published().Default("")
  .Property("Password", &TEdit::Password, &TEdit::SetPassword).Published().Default(false)
  .Property("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly).Published().Default(false)
  .Property("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).Published().Default(0)
  .Property("KillFocusByReturn", &TEdit::KillFocusByReturn, &TEdit::SetKillFocusByReturn).Published().Default(false)
  .Property("FontColor", &TEdit::FontColor, &TEdit::SetFontColor).Published().Default(qint64(0xFF000000)).As("TAlphaColor")
  .Property("FontSize", &TEdit::FontSize, &TEdit::SetFontSize).Stored(false)
  .Property("FilterChar", &TEdit::FilterChar, &TEdit::SetFilterChar).Published().Default("")
  .Property("OnChange", &TEdit::OnChange, &TEdit::OnChange).Published()
  .Property("OnChangeTracking", &TEdit::OnChangeTracking, &TEdit::OnChangeTracking).Published()
  .Property("OnTyping", &TEdit::OnTyping, &TEdit::OnTyping).Published()
  .Method("SelectAll", &TEdit::SelectAll)
QV_END_CLASS

QV_CLASS(TSearchBox, TEdit)
  .Factory(ComponentFactory<TSearchBox>())
  .Constructor("Create", [](TComponent* AOwner) { return new TSearchBox(AOwner); }).Params({"AOwner"})
  .Property("TextPrompt", &TSearchBox::TextPrompt, &TSearchBox::SetTextPrompt).Published().Default("Search")
QV_END_CLASS

QV_CLASS(TMemo, TNativeControl)
  .Factory(ComponentFactory<TMemo>())
  .Constructor("Create", [](TComponent* AOwner) { return new TMemo(AOwner); }).Params({"AOwner"})
  .Property("Text", &TMemo::Text, &TMemo::SetText).Stored(false)
  .Property("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly).Published().Default(false)
  .Property("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).Published().Default(false)
  .Property("OnChange", &TMemo::OnChange, &TMemo::OnChange).Published()
  .Property("OnChangeTracking", &TMemo::OnChangeTracking, &TMemo::OnChangeTracking).Published()
QV_END_CLASS

QV_CLASS(TComboBox, TNativeControl)
  .Factory(ComponentFactory<TComboBox>())
  .Constructor("Create", [](TComponent* AOwner) { return new TComboBox(AOwner); }).Params({"AOwner"})
  .Property("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex).Published().Default(-1)
  .Property("Count", &TComboBox::Count)
  .Property("Selected", &TComboBox::Selected)
  .Property("OnChange", &TComboBox::OnChange, &TComboBox::OnChange).Published()
  .Property("OnPopup", &TComboBox::OnPopup, &TComboBox::OnPopup).Published()
  .Property("OnClosePopup", &TComboBox::OnClosePopup, &TComboBox::OnClosePopup).Published()
  .Method("Clear", &TComboBox::Clear)
  .Method("DropDown", &TComboBox::DropDown)
QV_END_CLASS

namespace {
QStringList ToList(const TStringList& l) {
  QStringList out;
  for (int i = 0; i < l.Count(); ++i) out << l.Strings(i);
  return out;
}

void FromList(TStringList& l, const QStringList& items) {
  // The update brackets make clearing and refilling one change for the list's owner, in place of a
  // rebuild of the native editor at each step.
  l.BeginUpdate();
  l.Clear();
  l.AddStrings(items);
  l.EndUpdate();
}

// "Lines.Strings = ( ... )" and "Items.Strings = ( ... )" in form text.
[[maybe_unused]] const bool gListsRegistered = [] {
  // Runs during static initialisation; the constant exists only to make that happen. The casts
  // rely on each entry being used only for objects of the class it is registered for.
  RegisterObjListProperty(TMemo::StaticClass(),
                          {QStringLiteral("Lines.Strings"),
                           [](const TObject* o, QStringList& items) {
                             items = ToList(*static_cast<const TMemo*>(o)->Lines());
                             // False for an empty list tells the caller that there is nothing to
                             // store.
                             return !items.isEmpty();
                           },
                           [](TObject* o, const QStringList& items) { FromList(*static_cast<TMemo*>(o)->Lines(), items); }});
  RegisterObjListProperty(TComboBox::StaticClass(),
                          {QStringLiteral("Items.Strings"),
                           [](const TObject* o, QStringList& items) {
                             items = ToList(*static_cast<const TComboBox*>(o)->Items());
                             return !items.isEmpty();
                           },
                           [](TObject* o, const QStringList& items) {
                             // While a form loads, this goes through ItemsChanged, which fills the
                             // combo but leaves ItemIndex to Loaded.
                             FromList(*static_cast<TComboBox*>(o)->Items(), items);
                           }});
  return true;
}();
}  // namespace
