/*
 * Keeps an item list, the accepted text with its index, and an editable QComboBox in step.
 * Choosing an item, setting Text and the end of typing lead to Commit, which stores text and
 * index, writes them to the widget and fires OnChange if the text differs. Typed text stays in the
 * widget until FinishEditing takes it. FSyncing mutes the widget's signals while code writes to
 * it. During loading the setters only store their values, and Loaded settles which of them wins.
 */
#include "platform/ui/comboedit.h"

#include "platform/objtext/objidents.h"
#include "platform/ui/application.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace {
// Reports the list opening and closing (QComboBox has no signal for either).
class TEditCombo : public QComboBox {
public:
  explicit TEditCombo(TComboEdit* owner) : FOwner(owner) {}
  // OnPopup runs before the base call, so items its handler adds are already in the list when it
  // opens.
  void showPopup() override {
    Call(FOwner->OnPopup);
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    Call(FOwner->OnClosePopup);
  }

private:
  // Handlers run inside Qt's own calls, which exceptions must not cross, so they end at the
  // application's handler.
  void Call(const TNotifyEvent& e) {
    try {
      e.Invoke(FOwner);
    } catch (...) {
      Application()->HandleException(FOwner, std::current_exception());
    }
  }
  TComboEdit* FOwner;
};
}  // namespace

TComboEdit::TComboEdit(TComponent* AOwner) : TNativeControl(AOwner), FItems(std::make_unique<TStringList>()) {
  auto* c = new TEditCombo(this);
  c->setEditable(true);
  // Without this, Return would add the typed text to the widget's list, which would then differ
  // from FItems.
  c->setInsertPolicy(QComboBox::NoInsert);
  AdoptNative(c);
  // Qt sends activated for choices by the user only, also when the current item is chosen again;
  // Commit then finds the same text and stays silent.
  QObject::connect(c, &QComboBox::activated, c, [this](int index) {
    if (FSyncing) return;
    try {
      SetItemIndex(index);
    } catch (...) {
      Application()->HandleException(this, std::current_exception());
    }
  });
  QObject::connect(c, &QComboBox::editTextChanged, c, [this](const QString&) {
    if (FSyncing) return;
    try {
      OnChangeTracking.Invoke(this);
    } catch (...) {
      Application()->HandleException(this, std::current_exception());
    }
  });
  FItems->OnChange = [this](TStringList&) { ItemsChanged(); };
  SetBounds(0, 0, 100, 22);
  Size()->SetPlatformDefault(true);
}

// Unhooks the list before the members are destroyed, as ItemsChanged uses the widget and the other
// fields.
TComboEdit::~TComboEdit() { FItems->OnChange = nullptr; }

QComboBox* TComboEdit::Combo() const { return static_cast<QComboBox*>(Native()); }

// The index goes first because setCurrentIndex overwrites the edit text; the other way round, text
// that equals no item would be lost.
void TComboEdit::ShowState() {
  QScopedValueRollback<bool> guard(FSyncing, true);
  Combo()->setCurrentIndex(FItemIndex);
  Combo()->setEditText(FText);
}

void TComboEdit::ItemsChanged() {
  {
    // Clearing and refilling changes the widget's edit text, which must not be reported as typing.
    QScopedValueRollback<bool> guard(FSyncing, true);
    QStringList items;
    for (int i = 0; i < FItems->Count(); ++i) items << FItems->Strings(i);
    Combo()->clear();
    Combo()->addItems(items);
  }
  // Index and text may still be incomplete here; Loaded matches them against the list.
  if (IsLoading()) return;
  // The index follows the text into the new list.
  FItemIndex = FItems->IndexOf(FText);
  ShowState();
}

// Compares before overwriting FText and fires last, so a handler reads the new Text and ItemIndex.
void TComboEdit::Commit(const QString& text, qint32 index) {
  const bool changed = text != FText;
  FText = text;
  FItemIndex = index;
  ShowState();
  if (changed) OnChange.Invoke(this);
}

void TComboEdit::SetItemIndex(qint32 v) {
  if (IsLoading()) {
    FItemIndex = v;
    return;
  }
  // With 3 items, 5 becomes -1. Deselecting keeps the text and fires no OnChange.
  if (v < -1 || v >= FItems->Count()) v = -1;
  if (v < 0) {
    if (FItemIndex < 0) return;
    FItemIndex = -1;
    ShowState();
    return;
  }
  Commit(FItems->Strings(v), v);
}

QString TComboEdit::Text() const { return FText; }

void TComboEdit::SetText(const QString& v) {
  if (IsLoading()) {
    FLoadedText = v;
    return;
  }
  Commit(v, FItems->IndexOf(v));
}

void TComboEdit::Loaded() {
  TNativeControl::Loaded();
  if (FItemIndex < -1 || FItemIndex >= FItems->Count()) FItemIndex = -1;
  // A null FLoadedText means that no text was stored, so the item supplies it: items a, b with
  // index 1 give "b". With a stored "x" the text is "x" and the index ends at -1.
  FText = FLoadedText.isNull() && FItemIndex >= 0 ? FItems->Strings(FItemIndex) : FLoadedText;
  FLoadedText = QString();
  // A stored text other than the stored item keeps the text.
  if (FItemIndex >= 0 && FItems->Strings(FItemIndex) != FText) FItemIndex = FItems->IndexOf(FText);
  ShowState();
}

bool TComboEdit::ReadOnly() const { return Combo()->lineEdit() && Combo()->lineEdit()->isReadOnly(); }
void TComboEdit::SetReadOnly(bool v) {
  if (Combo()->lineEdit()) Combo()->lineEdit()->setReadOnly(v);
}

// Does nothing when the text is already taken, so Return followed by leaving reports one change.
void TComboEdit::FinishEditing() {
  const QString text = Combo()->currentText();
  if (text != FText) Commit(text, FItems->IndexOf(text));
}

void TComboEdit::DoExit() {
  FinishEditing();
  TNativeControl::DoExit();
}

void TComboEdit::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  // The base goes first and may alter key, which is a reference; Return commits only if it is
  // still there afterwards.
  TNativeControl::KeyDown(key, keyChar, shift);
  if (key == VirtualKeys::vkReturn) FinishEditing();
}

// Emptying the list alone keeps the text, so the Commit is needed to drop it and to report the
// change.
void TComboEdit::Clear() {
  FItems->Clear();
  Commit(QString(), -1);
}

void TComboEdit::DropDown() { Combo()->showPopup(); }

void TComboEdit::CloseDropDown() { Combo()->hidePopup(); }

QV_CLASS(TComboEdit, TNativeControl)
  .Factory(ComponentFactory<TComboEdit>())
  .Constructor("Create", [](TComponent* AOwner) { return new TComboEdit(AOwner); }).Params({"AOwner"})
  .Property("ItemIndex", &TComboEdit::ItemIndex, &TComboEdit::SetItemIndex).Published().Default(-1)
  .Property("Text", &TComboEdit::Text, &TComboEdit::SetText).Published().Default("")
  .Property("ReadOnly", &TComboEdit::ReadOnly, &TComboEdit::SetReadOnly).Published().Default(false)
  .Property("Count", &TComboEdit::Count)
  .Property("OnChange", &TComboEdit::OnChange, &TComboEdit::OnChange).Published()
  .Property("OnChangeTracking", &TComboEdit::OnChangeTracking, &TComboEdit::OnChangeTracking).Published()
  .Property("OnPopup", &TComboEdit::OnPopup, &TComboEdit::OnPopup).Published()
  .Property("OnClosePopup", &TComboEdit::OnClosePopup, &TComboEdit::OnClosePopup).Published()
  .Method("Clear", &TComboEdit::Clear)
  .Method("DropDown", &TComboEdit::DropDown)
  .Method("CloseDropDown", &TComboEdit::CloseDropDown)
QV_END_CLASS

namespace {
// "Items.Strings = ( ... )" in form text.
[[maybe_unused]] const bool gItemsRegistered = [] {
  RegisterObjListProperty(TComboEdit::StaticClass(),
                          {QStringLiteral("Items.Strings"),
                           [](const TObject* o, QStringList& items) {
                             const TStringList& l = *static_cast<const TComboEdit*>(o)->Items();
                             for (int i = 0; i < l.Count(); ++i) items << l.Strings(i);
                             return !items.isEmpty();
                           },
                           [](TObject* o, const QStringList& items) {
                             TStringList& l = *static_cast<TComboEdit*>(o)->Items();
                             // One update bracket around both steps spares the widget a rebuild
                             // for each.
                             l.BeginUpdate();
                             l.Clear();
                             l.AddStrings(items);
                             l.EndUpdate();
                           }});
  return true;
}();
}  // namespace
