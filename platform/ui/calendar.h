// A month calendar on QCalendarWidget. Date is a TDateTime (whole days); OnChange fires when
// the date changes, OnDateSelected when the user picks a day.
#pragma once

#include "platform/rtl/datetime.h"
#include "platform/ui/edits.h"

class QCalendarWidget;

class TCalendar : public TNativeControl {
  QV_OBJECT(TCalendar)
  explicit TCalendar(TComponent* AOwner = nullptr);
  TDateTime Date() const { return FDate; }
  void SetDate(TDateTime v);
  QString DefaultStyleLookupName() const override { return QStringLiteral("calendarstyle"); }
  QCalendarWidget* CalendarWidget() const;

  TNotifyEvent OnChange, OnDateSelected;

private:
  void ShowDate();
  TDateTime FDate = 0;
  bool FSyncing = false;
};
