/*
 * Wraps a QCalendarWidget and keeps the chosen day in FDate, with the widget following it. A
 * selection in the widget and a call from the program both end in SetDate, which checks, stores,
 * updates the widget and then fires OnChange. FSyncing marks the widget updates made from here, so
 * their selection signal is not taken for the user's. Exceptions from event handlers go to the
 * application instead of passing through Qt's signal code.
 */
#include "platform/ui/calendar.h"

#include "platform/ui/application.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QScopedValueRollback>

#include <cmath>

namespace {
// Both directions work on calendar dates; UTC keeps a local time zone from shifting the day. A
// date that cannot be encoded becomes 0.
QDate ToQDate(TDateTime v) { return DateTimeToQDateTime(v, Qt::UTC).date(); }
TDateTime FromQDate(const QDate& d) {
  TDateTime v = 0;
  return TryEncodeDate(d.year(), d.month(), d.day(), v) ? v : 0;
}
}  // namespace

TCalendar::TCalendar(TComponent* AOwner) : TNativeControl(AOwner) {
  auto* c = new QCalendarWidget;
  c->setGridVisible(false);
  c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  AdoptNative(c);
  QObject::connect(c, &QCalendarWidget::selectionChanged, c, [this] {
    if (FSyncing) return;
    try {
      SetDate(FromQDate(CalendarWidget()->selectedDate()));
    } catch (...) {
      Application()->HandleException(this, std::current_exception());
    }
  });
  // A click on the day already selected changes no selection, so OnDateSelected can fire without
  // OnChange.
  QObject::connect(c, &QCalendarWidget::clicked, c, [this](QDate) {
    try {
      OnDateSelected.Invoke(this);
    } catch (...) {
      Application()->HandleException(this, std::current_exception());
    }
  });
  // The scope operator is needed because the member Date hides the function giving today's date.
  FDate = ::Date();
  ShowDate();
  SetBounds(0, 0, 230, 190);
}

QCalendarWidget* TCalendar::CalendarWidget() const { return static_cast<QCalendarWidget*>(Native()); }

void TCalendar::ShowDate() {
  // The guard restores the earlier flag on leaving, even by an exception.
  QScopedValueRollback<bool> guard(FSyncing, true);
  CalendarWidget()->setSelectedDate(ToQDate(FDate));
}

void TCalendar::SetFirstDayOfWeek(TCalDayOfWeek v) {
  if (v < dowMonday || v > dowLocaleDefault) return;
  FFirstDayOfWeek = v;
  // This enum counts Monday as 0 and Qt counts it as 1, so dowSunday (6) becomes Qt's 7.
  CalendarWidget()->setFirstDayOfWeek(v == dowLocaleDefault ? QLocale().firstDayOfWeek() : Qt::DayOfWeek(int(v) + 1));
}

void TCalendar::SetWeekNumbers(bool v) {
  FWeekNumbers = v;
  CalendarWidget()->setVerticalHeaderFormat(v ? QCalendarWidget::ISOWeekNumbers : QCalendarWidget::NoVerticalHeader);
}

void TCalendar::SetDate(TDateTime v) {
  // Outside the date range (NaN, infinities, before 0001-01-01) nothing changes.
  if (!std::isfinite(v) || v < -693593.0 || v > MaxDateTime) return;
  // The time of day is dropped before comparing, so another hour of the same day fires nothing.
  v = DateOf(v);
  if (v == FDate) return;
  FDate = v;
  // The widget is updated before OnChange, so a handler finds both showing the same day.
  ShowDate();
  OnChange.Invoke(this);
}

QV_CLASS(TCalendar, TNativeControl)
  .Factory(ComponentFactory<TCalendar>())
  .Constructor("Create", [](TComponent* AOwner) { return new TCalendar(AOwner); }).Params({"AOwner"})
  // Always written: a new calendar starts at today, so no value (0 included) may be left out.
  .Property("Date", &TCalendar::Date, &TCalendar::SetDate).Published().NoDefault().As("TDateTime")
      .StoredWhen([](const TCalendar&) { return true; })
  .Property("FirstDayOfWeek", &TCalendar::FirstDayOfWeek, &TCalendar::SetFirstDayOfWeek).Published().Default(int(dowLocaleDefault))
  .Property("WeekNumbers", &TCalendar::WeekNumbers, &TCalendar::SetWeekNumbers).Published().Default(false)
  .Property("OnChange", &TCalendar::OnChange, &TCalendar::OnChange).Published()
  .Property("OnDateSelected", &TCalendar::OnDateSelected, &TCalendar::OnDateSelected).Published()
QV_END_CLASS
