// The date edit's time of day (kept by typing and picking, also before 1899-12-30) and the
// calendar settings of calendars and of the date edit's popup.
#include "platform/rtl/datetime.h"
#include "platform/ui/calendar.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QLocale>
#include <gtest/gtest.h>

namespace {
// These tests give a date edit a day and a time, change one of the two by typing, by a pick in the
// popup or from code, and check that the other stays. Values are compared as text down to the
// second, so the rounding of a fractional day does not matter. The calendar tests then set the
// first weekday and week numbers on a calendar and on a date edit, look at the Qt widget behind
// them, and send both settings through form text and back.
void ExpectSameMoment(TDateTime got, TDateTime want) {
  EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), got), FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), want));
}
}  // namespace

TEST(DateEditTime, TypingOrPickingADayKeepsTheTimeOfDay) {
  struct Case {
    TDateTime start;
    const char* typed;
    int y, m, d;
  };
  const Case cases[] = {
      {EncodeDateTime(2026, 3, 7, 14, 30, 0, 0), "01.02.2025", 2025, 2, 1},
      {EncodeDateTime(2026, 3, 7, 6, 0, 0, 0), "01.01.1850", 1850, 1, 1},  // to a day before 1899-12-30
      {EncodeDateTime(1850, 1, 1, 18, 15, 0, 0), "20.12.1899", 1899, 12, 20},
      {EncodeDateTime(1850, 1, 1, 18, 15, 0, 0), "30.12.1899", 1899, 12, 30},  // day 0
  };
  for (const Case& c : cases) {
    TDateEdit edit;
    edit.SetFormat(QStringLiteral("dd.mm.yyyy"));
    edit.SetDate(c.start);
    // Read before typing, as the reference for both later checks. The typed text holds no time, so
    // the edit must take it from its old value.
    const TDateTime time = edit.Time();
    edit.LineEdit()->setText(QString::fromLatin1(c.typed));
    edit.FinishEditing();
    const TDateTime want = EncodeDate(c.y, c.m, c.d);
    // Before day 0 the time is counted away from zero. 1850-01-01 is -18260, so 06:00 on that day
    // is -18260.25; adding would give -18259.75, which is 18:00 on the next day. Day 0 itself is
    // not below zero and takes the plus branch.
    ExpectSameMoment(edit.Date(), want < 0 ? want - time : want + time);
    EXPECT_NEAR(edit.Time(), time, 1e-9) << c.typed;

    // Picking a day in the popup keeps it as well.
    edit.DropDown();
    edit.Calendar()->SetDate(EncodeDate(1800, 5, 9));
    // Raising the event by hand stands in for the click on a day; its handler takes the calendar's
    // day into the edit.
    edit.Calendar()->OnDateSelected.Invoke(edit.Calendar());
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd"), edit.Date()), QStringLiteral("1800-05-09")) << c.typed;
    EXPECT_NEAR(edit.Time(), time, 1e-9) << c.typed;
  }
}

TEST(DateEditTime, SettingTheTimeKeepsTheDay) {
  TDateEdit edit;
  int changes = 0;
  edit.OnChange = TNotifyEvent::Make(&changes, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  edit.SetDate(EncodeDate(2026, 12, 20));
  edit.SetTime(EncodeTime(9, 45, 0, 0));
  ExpectSameMoment(edit.Date(), EncodeDateTime(2026, 12, 20, 9, 45, 0, 0));
  // The sum is 36526.958..., and its whole part must not move the edit to the year 2000.
  edit.SetTime(EncodeDate(2000, 1, 1) + EncodeTime(23, 0, 0, 0));  // only the time counts
  ExpectSameMoment(edit.Date(), EncodeDateTime(2026, 12, 20, 23, 0, 0, 0));
  // One change for SetDate and one for each of the two SetTime calls.
  EXPECT_EQ(changes, 3);
  edit.SetDate(EncodeDate(1850, 1, 1));
  edit.SetTime(EncodeTime(12, 0, 0, 0));
  ExpectSameMoment(edit.Date(), EncodeDateTime(1850, 1, 1, 12, 0, 0, 0));
}

TEST(CalendarSettings, FirstDayAndWeekNumbersReachTheCalendarAndThePopup) {
  TCalendar cal;
  EXPECT_EQ(cal.CalendarWidget()->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
  EXPECT_EQ(cal.CalendarWidget()->firstDayOfWeek(), QLocale().firstDayOfWeek());
  cal.SetFirstDayOfWeek(dowSunday);
  EXPECT_EQ(cal.CalendarWidget()->firstDayOfWeek(), Qt::Sunday);
  cal.SetFirstDayOfWeek(dowMonday);
  EXPECT_EQ(cal.CalendarWidget()->firstDayOfWeek(), Qt::Monday);
  // The cast makes a value that is no weekday; Monday from the call before must survive it.
  cal.SetFirstDayOfWeek(TCalDayOfWeek(42));  // out of range: unchanged
  EXPECT_EQ(cal.FirstDayOfWeek(), dowMonday);
  cal.SetWeekNumbers(true);
  EXPECT_EQ(cal.CalendarWidget()->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);

  TDateEdit edit;
  edit.SetFirstDayOfWeek(dowWednesday);
  edit.SetWeekNumbers(true);
  // The settings were made before the popup was opened, so opening it has to hand them to its
  // calendar.
  edit.DropDown();
  ASSERT_NE(edit.Calendar(), nullptr);
  EXPECT_EQ(edit.Calendar()->CalendarWidget()->firstDayOfWeek(), Qt::Wednesday);
  EXPECT_EQ(edit.Calendar()->CalendarWidget()->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
  edit.SetFirstDayOfWeek(dowSaturday);  // while open
  EXPECT_EQ(edit.Calendar()->CalendarWidget()->firstDayOfWeek(), Qt::Saturday);
  edit.CloseDropDown();
}

TEST(CalendarSettings, RoundTripInFormText) {
  const QString text = QStringLiteral(
      "object F: TForm\r\n"
      "  object K: TCalendar\r\n"
      "    Date = 46017\r\n"
      "    FirstDayOfWeek = dowSunday\r\n"
      "    WeekNumbers = True\r\n"
      "  end\r\n"
      "  object D: TDateEdit\r\n"
      "    Date = 46017.5\r\n"
      "    FirstDayOfWeek = dowMonday\r\n"
      "  end\r\n"
      "end\r\n");
  TForm form;
  TFormText ft;
  ft.Read(text, &form);
  EXPECT_TRUE(ft.Errors.isEmpty()) << ft.Errors.join(QLatin1Char('\n')).toStdString();
  auto* cal = dynamic_cast<TCalendar*>(form.FindComponent(QStringLiteral("K")));
  auto* edit = dynamic_cast<TDateEdit*>(form.FindComponent(QStringLiteral("D")));
  ASSERT_TRUE(cal && edit);
  EXPECT_EQ(cal->FirstDayOfWeek(), dowSunday);
  EXPECT_TRUE(cal->WeekNumbers());
  EXPECT_EQ(edit->FirstDayOfWeek(), dowMonday);
  // 46017.5 is noon on 2025-12-26, and a half is exact in binary, so no tolerance is needed.
  EXPECT_DOUBLE_EQ(edit->Time(), 0.5);
  const QString once = ft.Write(&form);
  for (const char* line : {"FirstDayOfWeek = dowSunday", "WeekNumbers = True", "FirstDayOfWeek = dowMonday", "Date = 46017.5"})
    EXPECT_TRUE(once.contains(QLatin1String(line))) << line << "\n" << once.toStdString();
  // The time travels inside Date as its fraction; a line of its own would store it twice.
  EXPECT_FALSE(once.contains(QLatin1String("Time =")));
  TForm again;
  TFormText ft2;
  ft2.Read(once, &again);
  // Writing what was just read must give the same text, so nothing is lost or added on the way.
  EXPECT_EQ(ft2.Write(&again), once);

  TFormText bad;
  TForm third;
  bad.Read(QStringLiteral("object F: TForm\r\n  object K: TCalendar\r\n    FirstDayOfWeek = Someday\r\n  end\r\nend\r\n"), &third);
  // Stops here unless there is exactly one error, as the next line reads the first entry.
  ASSERT_EQ(bad.Errors.size(), 1);
  EXPECT_TRUE(bad.Errors[0].contains(QLatin1String("FirstDayOfWeek"))) << bad.Errors[0].toStdString();
}
