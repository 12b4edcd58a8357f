// A date edit on QLineEdit: Date is shown in Format ("dd.mm.yyyy"; empty means the short
// date format of the format settings), or as an empty text while IsEmpty. Typed text becomes
// the date when editing ends (Return or leaving): an empty text makes the edit empty, a text
// that is not a date in that format puts the date's text back. DropDown opens a TCalendar in
// a popup; picking a day sets the date. OnChange fires when Date or IsEmpty changes.
#pragma once

#include "platform/rtl/datetime.h"
#include "platform/ui/calendar.h"
#include "platform/ui/edits.h"

class TDateEdit : public TNativeControl {
  QV_OBJECT(TDateEdit)
  explicit TDateEdit(TComponent* AOwner = nullptr);
  ~TDateEdit() override;
  // The date with its time of day: typing or picking a day keeps the time.
  TDateTime Date() const { return FDate; }
  void SetDate(TDateTime v);
  // The time of day alone (0 <= Time < 1); setting it keeps the day.
  TDateTime Time() const { return TimeOf(FDate); }
  void SetTime(TDateTime v);
  QString Format() const { return FFormat; }
  void SetFormat(const QString& v);
  bool IsEmpty() const { return FIsEmpty; }
  void SetIsEmpty(bool v);
  bool ReadOnly() const;
  void SetReadOnly(bool v);
  // The text shown; setting it reads a date as editing end does.
  QString Text() const;
  void SetText(const QString& v);
  QString DefaultStyleLookupName() const override { return QStringLiteral("dateeditstyle"); }
  QLineEdit* LineEdit() const;
  void FinishEditing();
  // The settings of the popup's calendar.
  TCalDayOfWeek FirstDayOfWeek() const { return FFirstDayOfWeek; }
  void SetFirstDayOfWeek(TCalDayOfWeek v);
  bool WeekNumbers() const { return FWeekNumbers; }
  void SetWeekNumbers(bool v);
  // The calendar of the popup (made on the first DropDown).
  TCalendar* Calendar() const { return FCalendar; }
  void DropDown();
  void CloseDropDown();

  TNotifyEvent OnChange, OnChangeTracking, OnOpenPicker, OnClosePicker;

protected:
  void DoExit() override;
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;

private:
  QString EffectiveFormat() const;
  void ShowDate();
  TDateTime FDate = 0;
  QString FFormat;
  bool FIsEmpty = false, FSyncing = false, FWeekNumbers = false;
  TCalDayOfWeek FFirstDayOfWeek = dowLocaleDefault;
  TCalendar* FCalendar = nullptr;
  QWidget* FPopup = nullptr;
};
