// A month calendar on QCalendarWidget. Date is a TDateTime (whole days); OnChange fires when
// the date changes, OnDateSelected when the user picks a day.
#pragma once

#include "platform/rtl/datetime.h"
#include "platform/ui/edits.h"

class QCalendarWidget;

// The first day of a calendar's weeks; LocaleDefault takes the one of the system's locale.
enum TCalDayOfWeek { dowMonday, dowTuesday, dowWednesday, dowThursday, dowFriday, dowSaturday, dowSunday, dowLocaleDefault };
QV_ENUM(TCalDayOfWeek, "dowMonday", "dowTuesday", "dowWednesday", "dowThursday", "dowFriday", "dowSaturday", "dowSunday",
        "dowLocaleDefault")

class TCalendar : public TNativeControl {
  QV_OBJECT(TCalendar)
  explicit TCalendar(TComponent* AOwner = nullptr);
  TDateTime Date() const { return FDate; }
  void SetDate(TDateTime v);
  QString DefaultStyleLookupName() const override { return QStringLiteral("calendarstyle"); }
  QCalendarWidget* CalendarWidget() const;
  // The calendar's settings: the first column's day, and week numbers beside the rows.
  TCalDayOfWeek FirstDayOfWeek() const { return FFirstDayOfWeek; }
  void SetFirstDayOfWeek(TCalDayOfWeek v);
  bool WeekNumbers() const { return FWeekNumbers; }
  void SetWeekNumbers(bool v);

  TNotifyEvent OnChange, OnDateSelected;

private:
  void ShowDate();
  TDateTime FDate = 0;
  bool FSyncing = false, FWeekNumbers = false;
  TCalDayOfWeek FFirstDayOfWeek = dowLocaleDefault;
};
