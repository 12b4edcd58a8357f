#pragma once
// The Pro date edit: a Pro edit whose typed digits take the shape of the date format, and a
// month calendar (Monday first, Turkish captions) in a popup from the icon at its right end.
// The date is the value of record; with no date the date reads 0 and the date text is empty.

#include "components/pro/pro_edit.h"
#include "platform/rtl/datetime.h"

#include <QList>

class TLayout;
class TPopup;

inline constexpr float kQvProCalendarCell = 34;

// One digit run of a date format: its length, its kind ('D', 'M' or 'Y') and the text after it.
struct TQvDateSegment {
  int Length = 0;
  QChar Kind;
  QString Separator;
};

// The segments of a format ("dd.mm.yyyy": D2 ".", M2 ".", Y4).
QList<TQvDateSegment> QvDateSegments(const QString& format);
// The digits of `text` laid out in the segments (stops inside a segment that is not full).
QString QvDateMask(const QList<TQvDateSegment>& segments, const QString& text);
// The date of the digits of `text`; false when there are too few or they form no date.
bool QvParseDateDigits(const QList<TQvDateSegment>& segments, const QString& text, TDateTime& date);

class TQvProDateEdit : public TQvProEdit {
  QV_OBJECT(TQvProDateEdit)
  explicit TQvProDateEdit(TComponent* AOwner = nullptr);

  TDateTime Date() const { return FHasDate ? FDateValue : 0; }
  void SetDate(TDateTime Value);
  bool HasDate() const { return FHasDate; }
  QString DateFormat() const { return FDateFormat; }
  void SetDateFormat(const QString& Value);
  QString GetDateStr() const;
  // Applies a calendar choice through the UI queue, after the click has returned.
  void CommitPopup(bool AHasDate, TDateTime ADate);

  TPopup* CalendarPopup() const { return FPopup; }
  TLayout* CalendarButton() const { return FCalButton; }
  TLayout* DaysContainer() const { return FDaysContainer; }
  TText* HeaderLabel() const { return FHeaderLbl; }
  TText* TodayLink() const { return FTodayLink; }
  TText* ClearLink() const { return FClearLink; }
  int ViewYear() const { return FViewYear; }
  int ViewMonth() const { return FViewMonth; }
  void ToggleCalendar();
  void ShowPreviousMonth();
  void ShowNextMonth();
  void InnerKeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;

protected:
  void InnerChangeTracking() override;

private:
  void BuildCalendar();
  void RenderDays();
  void WriteText(const QString& text);
  TDateTime FDateValue = 0;
  bool FHasDate = false;
  QString FDateFormat = QStringLiteral("dd.mm.yyyy");
  QList<TQvDateSegment> FSegments;
  bool FUpdatingMask = false;
  TLayout* FCalButton = nullptr;
  TRectangle* FCalIconBody = nullptr;
  TPopup* FPopup = nullptr;
  TRectangle* FCalPanel = nullptr;
  TText* FHeaderLbl = nullptr;
  TLayout* FDaysContainer = nullptr;
  TText* FTodayLink = nullptr;
  TText* FClearLink = nullptr;
  int FViewYear = 0;
  int FViewMonth = 0;
};
