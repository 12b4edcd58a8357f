/*
 * Keeps one date-time value in step with the text of a line edit and with a calendar popup.
 * ShowDate writes the text under FSyncing, so OnChangeTracking is raised only for text changes
 * from elsewhere. FinishEditing passes changed text to SetText, which ends in SetDate or
 * SetIsEmpty, and these raise OnChange. The calendar is built on the first DropDown and reused;
 * its picks also go through SetDate.
 */
#include "platform/ui/dateedit.h"

#include "platform/ui/application.h"
#include "platform/ui/calendar.h"

#include <QEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

#include <cmath>

namespace {
// A day (whole days, negative before 1899-12-30) at a time of day: before that day the time
// counts away from zero, as the date-time's sign says.
TDateTime WithTime(TDateTime day, TDateTime time) { return day < 0 ? day - time : day + time; }

// The popup closes by a pick, by CloseDropDown or by a press outside it: each reports it once.
class TPickerWatch : public QObject {
public:
  // Parented to the calendar's peer, so it is freed along with the widget it watches.
  TPickerWatch(TDateEdit* edit, QObject* parent) : QObject(parent), FEdit(edit) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide) {
      try {
        FEdit->OnClosePicker.Invoke(FEdit);
      } catch (...) {
        Application()->HandleException(FEdit, std::current_exception());
      }
    }
    // False lets the peer handle its own Hide event as well.
    return false;
  }

private:
  TDateEdit* FEdit;
};
}  // namespace

TDateEdit::TDateEdit(TComponent* AOwner) : TNativeControl(AOwner) {
  auto* e = new QLineEdit;
  AdoptNative(e);
  QObject::connect(e, &QLineEdit::textChanged, e, [this](const QString&) {
    // Without this check, each text written by ShowDate would be reported as typing.
    if (FSyncing) return;
    try {
      OnChangeTracking.Invoke(this);
    } catch (...) {
      Application()->HandleException(this, std::current_exception());
    }
  });
  // The global function gives today; the unqualified name would be the member, which returns FDate
  // itself.
  FDate = ::Date();
  ShowDate();
  SetBounds(0, 0, 100, 22);
  Size()->SetPlatformDefault(true);
}

// Both handlers are detached before hiding, because the Hide event reaches TPickerWatch at once
// and would otherwise raise OnClosePicker on an edit that is being destroyed.
TDateEdit::~TDateEdit() {
  if (!FCalendar) return;
  FCalendar->OnDateSelected = TNotifyEvent();
  OnClosePicker = TNotifyEvent();
  FCalendar->Peer()->hide();
}

QLineEdit* TDateEdit::LineEdit() const { return static_cast<QLineEdit*>(Native()); }

QString TDateEdit::EffectiveFormat() const {
  return FFormat.isEmpty() ? FormatSettings().ShortDateFormat : FFormat;
}

void TDateEdit::ShowDate() {
  QScopedValueRollback<bool> guard(FSyncing, true);
  LineEdit()->setText(FIsEmpty ? QString() : FormatDateTime(EffectiveFormat(), FDate));
}

void TDateEdit::SetDate(TDateTime v) {
  // Outside the date range (NaN, infinities, before 0001-01-01) nothing changes.
  if (!std::isfinite(v) || v < -693593.0 || v > MaxDateTime) {
    // Puts the current date's text back over whatever was typed.
    ShowDate();
    return;
  }
  if (IsLoading()) {  // IsEmpty may be read before or after the date
    FDate = v;
    ShowDate();
    return;
  }
  // Compared before the fields are overwritten. Setting the same date on an empty edit counts as a
  // change, since the edit stops being empty.
  const bool changed = v != FDate || FIsEmpty;
  FDate = v;
  FIsEmpty = false;
  ShowDate();
  if (changed) OnChange.Invoke(this);
}

void TDateEdit::SetTime(TDateTime v) {
  if (!std::isfinite(v)) return;
  // At -1.25 (1899-12-29, 06:00), a time of 0.75 gives -1 - 0.75 = -1.75, the same day at 18:00;
  // adding would give -0.25, which lies on the next day. Outside loading, SetDate also ends the
  // empty state.
  SetDate(WithTime(DateOf(FDate), TimeOf(v)));
}

void TDateEdit::SetFirstDayOfWeek(TCalDayOfWeek v) {
  if (v < dowMonday || v > dowLocaleDefault) return;
  FFirstDayOfWeek = v;
  if (FCalendar) FCalendar->SetFirstDayOfWeek(v);
}

void TDateEdit::SetWeekNumbers(bool v) {
  FWeekNumbers = v;
  if (FCalendar) FCalendar->SetWeekNumbers(v);
}

void TDateEdit::SetFormat(const QString& v) {
  FFormat = v;
  ShowDate();
}

// FDate is kept while the edit is empty, so turning IsEmpty off shows the earlier date again.
void TDateEdit::SetIsEmpty(bool v) {
  if (v == FIsEmpty) return;
  FIsEmpty = v;
  ShowDate();
  if (!IsLoading()) OnChange.Invoke(this);
}

bool TDateEdit::ReadOnly() const { return LineEdit()->isReadOnly(); }
void TDateEdit::SetReadOnly(bool v) { LineEdit()->setReadOnly(v); }
QString TDateEdit::Text() const { return LineEdit()->text(); }

void TDateEdit::SetText(const QString& v) {
  if (v.trimmed().isEmpty()) {
    SetIsEmpty(true);
    // SetIsEmpty returns early on an edit that is already empty, so typed blanks have to be
    // cleared here.
    ShowDate();
    return;
  }
  // A copy, so the edit's format and separator do not change the shared settings.
  TFormatSettings settings = FormatSettings();
  settings.ShortDateFormat = EffectiveFormat();
  // The separator the format itself uses ("dd.mm.yyyy", "yyyy-mm-dd").
  for (QChar c : settings.ShortDateFormat)
    if (!c.isLetter()) {
      settings.DateSeparator = c;
      break;
    }
  TDateTime d = 0;
  // Only the day comes from the text: with FDate at 45000.5, a typed day of 45001 gives 45001.5.
  if (TryStrToDate(v.trimmed(), d, settings)) SetDate(WithTime(DateOf(d), TimeOf(FDate)));
  else ShowDate();
}

void TDateEdit::FinishEditing() {
  // Untouched text is not parsed again. A format that shows only part of the date could otherwise
  // change it just by leaving the edit.
  if (Text() == (FIsEmpty ? QString() : FormatDateTime(EffectiveFormat(), FDate))) return;
  SetText(Text());
}

void TDateEdit::DoExit() {
  // Done before the inherited exit, so whatever runs there sees the new date.
  FinishEditing();
  TNativeControl::DoExit();
}

void TDateEdit::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  TNativeControl::KeyDown(key, keyChar, shift);
  // The inherited call runs first and may clear key; Return then no longer ends the editing.
  if (key == VirtualKeys::vkReturn) FinishEditing();
}

void TDateEdit::DropDown() {
  if (!FCalendar) {
    // Owned by the edit and outside the visual tree: a popup window of its own.
    FCalendar = new TCalendar(this);
    FCalendar->Peer()->setParent(nullptr);
    FCalendar->Peer()->setWindowFlags(Qt::Popup);
    FCalendar->Peer()->installEventFilter(new TPickerWatch(this, FCalendar->Peer()));
    FCalendar->OnDateSelected = TNotifyEvent::Make(this, [](void* data, TObject*) {
      auto* self = static_cast<TDateEdit*>(data);
      self->SetDate(WithTime(self->FCalendar->Date(), TimeOf(self->FDate)));
      self->CloseDropDown();
    });
  }
  // The calendar opens on the kept date even while the edit is empty.
  FCalendar->SetDate(FDate);
  FCalendar->SetFirstDayOfWeek(FFirstDayOfWeek);
  FCalendar->SetWeekNumbers(FWeekNumbers);
  // Raised after the calendar is set up and before it shows, so a handler can still adjust it
  // through Calendar().
  OnOpenPicker.Invoke(this);
  FCalendar->Peer()->move(Peer()->mapToGlobal(QPoint(0, Peer()->height())));
  FCalendar->Peer()->show();
}

// Hiding is enough, as the event filter reports the closing. A popup already hidden is left alone.
void TDateEdit::CloseDropDown() {
  if (!FCalendar || !FCalendar->Peer()->isVisible()) return;
  FCalendar->Peer()->hide();
}

QV_CLASS(TDateEdit, TNativeControl)
  .Factory(ComponentFactory<TDateEdit>())
  .Constructor("Create", [](TComponent* AOwner) { return new TDateEdit(AOwner); }).Params({"AOwner"})
  // Always written: a new date edit starts at today, so no value (0 included) may be left out.
  .Property("Date", &TDateEdit::Date, &TDateEdit::SetDate).Published().NoDefault().As("TDateTime")
      .StoredWhen([](const TDateEdit&) { return true; })
  .Property("Format", &TDateEdit::Format, &TDateEdit::SetFormat).Published().Default("")
  .Property("IsEmpty", &TDateEdit::IsEmpty, &TDateEdit::SetIsEmpty).Published().Default(false)
  .Property("ReadOnly", &TDateEdit::ReadOnly, &TDateEdit::SetReadOnly).Published().Default(false)
  .Property("FirstDayOfWeek", &TDateEdit::FirstDayOfWeek, &TDateEdit::SetFirstDayOfWeek).Published().Default(int(dowLocaleDefault))
  .Property("WeekNumbers", &TDateEdit::WeekNumbers, &TDateEdit::SetWeekNumbers).Published().Default(false)
  .Property("Text", &TDateEdit::Text, &TDateEdit::SetText).Stored(false)
  .Property("Time", &TDateEdit::Time, &TDateEdit::SetTime).As("TDateTime")
  .Property("OnChange", &TDateEdit::OnChange, &TDateEdit::OnChange).Published()
  .Property("OnChangeTracking", &TDateEdit::OnChangeTracking, &TDateEdit::OnChangeTracking).Published()
  .Property("OnOpenPicker", &TDateEdit::OnOpenPicker, &TDateEdit::OnOpenPicker).Published()
  .Property("OnClosePicker", &TDateEdit::OnClosePicker, &TDateEdit::OnClosePicker).Published()
  .Method("DropDown", &TDateEdit::DropDown)
  .Method("CloseDropDown", &TDateEdit::CloseDropDown)
QV_END_CLASS
