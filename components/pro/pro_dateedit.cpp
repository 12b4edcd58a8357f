/*
 * Turns a Pro edit into a date field fed from two sides, typing and a popup calendar. Typed text
 * reaches InnerChangeTracking, which reshapes its digits by FSegments and, once they form a date,
 * stores it in FDateValue and FHasDate. Calendar clicks go through CommitPopup, which queues the
 * choice and ends in SetDate or in clearing the field. Masked and formatted text is written by
 * WriteText, whose FUpdatingMask flag keeps the masking from answering its own output. RenderDays
 * draws the month held in FViewYear and FViewMonth, so both must be set before it runs.
 */
#include "components/pro/pro_dateedit.h"

#include "platform/os/mainqueue.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/graphics/cursor.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

#include <QLineEdit>

namespace {

// Monday first, the same column order that the offset in RenderDays produces; changing one means
// changing the other. The captions are UTF-8 and have to be read with QString::fromUtf8.
const char* const kWeekdays[7] = {"Pt", "Sa", "Ça", "Pe", "Cu", "Ct", "Pz"};
const char* const kMonths[12] = {"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                                 "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
constexpr TAlphaColor kAccent = 0xFF4C6FFF;
constexpr TAlphaColor kMuted = 0xFF64748B;
constexpr TAlphaColor kText = 0xFF0F172A;
constexpr TAlphaColor kFaint = 0xFF94A3B8;

// Case does not matter, so "DD.MM.YYYY" and "dd.mm.yyyy" split alike. Any other character, letters
// included, counts as separator text.
bool IsSegmentLetter(QChar c) {
  const QChar u = c.toUpper();
  return u == u'D' || u == u'M' || u == u'Y';
}

// Compares with '0' to '9' rather than calling isDigit, which would also let digits of other
// scripts through.
QString Digits(const QString& text) {
  QString d;
  for (QChar c : text)
    if (c >= u'0' && c <= u'9') d += c;
  return d;
}

// Hit testing starts off, so a caption does not take clicks meant for the cell or row around it;
// callers that want a clickable text switch it on afterwards.
TText* MakeText(TComponent* owner, TFmxObject* parent, const QString& text, TAlignLayout align, float size,
                TAlphaColor color, TTextAlign horz = TTextAlign::Center) {
  auto* t = new TText(owner);
  t->SetParent(parent);
  t->SetAlign(align);
  t->SetText(text);
  t->SetHitTest(false);
  TTextSettings* ts = t->TextSettings();
  ts->SetHorzAlign(horz);
  ts->SetVertAlign(TTextAlign::Center);
  ts->Font()->SetSize(size);
  ts->SetFontColor(color);
  return t;
}

TLayout* MakeRow(TComponent* owner, TFmxObject* parent, float height, float marginTop) {
  auto* l = new TLayout(owner);
  l->SetParent(parent);
  l->SetAlign(TAlignLayout::Top);
  l->SetHeight(height);
  l->Margins()->SetTop(marginTop);
  l->SetHitTest(false);
  return l;
}

// Only the type of the lambda is used: F() builds a fresh one inside the callback. The lambda
// therefore cannot capture anything, and a handler gets its state from the edit and the sender, as
// the day cells do with their Tag.
template <class F>
TNotifyEvent Handler(TQvProDateEdit* edit, F) {
  return TNotifyEvent::Make(edit, [](void* self, TObject* sender) { F()(static_cast<TQvProDateEdit*>(self), sender); });
}

}  // namespace

// Walks the format in alternating runs. A run of one letter opens a segment whose length is the
// number of digits it takes; the text after it becomes that segment's separator. Text before the
// first segment has no owner and is dropped.
QList<TQvDateSegment> QvDateSegments(const QString& format) {
  QList<TQvDateSegment> out;
  qsizetype i = 0;
  while (i < format.size()) {
    if (IsSegmentLetter(format[i])) {
      const QChar kind = format[i].toUpper();
      qsizetype j = i;
      while (j < format.size() && format[j].toUpper() == kind) ++j;
      out.append({int(j - i), kind, QString()});
      i = j;
    } else {
      qsizetype j = i;
      while (j < format.size() && !IsSegmentLetter(format[j])) ++j;
      if (!out.isEmpty()) out.last().Separator = format.mid(i, j - i);
      i = j;
    }
  }
  return out;
}

// A separator is written as soon as its segment is full, even with no digit after it. With
// dd.mm.yyyy, "311" gives "31.1" and "3112" gives "31.12."; digits beyond the last segment are
// dropped.
QString QvDateMask(const QList<TQvDateSegment>& segments, const QString& text) {
  const QString d = Digits(text);
  QString m;
  qsizetype pos = 0;
  for (const TQvDateSegment& s : segments) {
    if (pos >= d.size()) break;
    const qsizetype take = std::min<qsizetype>(s.Length, d.size() - pos);
    m += d.mid(pos, take);
    pos += take;
    if (take < s.Length) break;
    m += s.Separator;
  }
  return m;
}

bool QvParseDateDigits(const QList<TQvDateSegment>& segments, const QString& text, TDateTime& date) {
  const QString d = Digits(text);
  int total = 0;
  for (const TQvDateSegment& s : segments) total += s.Length;
  // Without the check for empty segments the total would be 0, and any text would pass as the
  // default date below.
  if (segments.isEmpty() || d.size() < total) return false;
  // Defaults for kinds the format leaves out: a format with only month and year yields the first
  // day of that month.
  int day = 1, month = 1, year = 1900;
  qsizetype pos = 0;
  for (const TQvDateSegment& s : segments) {
    const int v = d.mid(pos, s.Length).toInt();
    pos += s.Length;
    if (s.Kind == u'D') {
      day = v;
    } else if (s.Kind == u'M') {
      month = v;
    } else {
      year = v;
      // A short year takes the two-digit-year window of the format settings.
      if (s.Length <= 2) {
        int current, cm, cd;
        DecodeDate(::Date(), current, cm, cd);
        const int window = FormatSettings().TwoDigitYearCenturyWindow;
        // The window starts this many years before the current one. With current year 2025 and a
        // window of 50, base is 1975: 80 becomes 1980, while 24 first becomes 1924, lies before
        // 1975 and moves on to 2024. A window of 0 keeps the current century.
        const int base = current - window;
        year += base / 100 * 100;
        if (window > 0 && year < base) year += 100;
      }
    }
  }
  // Rejects digits that are complete but name no day, such as 31.02.2024.
  return TryEncodeDate(year, month, day, date);
}

// ---- TQvProDateEdit ----

TQvProDateEdit::TQvProDateEdit(TComponent* AOwner) : TQvProEdit(AOwner) {
  // Equals the width of FCalButton, so the text ends where the calendar icon begins.
  Edit()->Margins()->SetRight(34);
  int d;
  DecodeDate(::Date(), FViewYear, FViewMonth, d);
  SetFieldType(qftDate);
  // The default format never passes through SetDateFormat, so its segments are built here; with an
  // empty list the mask would erase whatever is typed.
  FSegments = QvDateSegments(FDateFormat);
  BuildCalendar();
  ApplySettings();
}

// Builds the icon button and the popup once; later only the day cells are replaced. The rows are
// owned by the edit but parented to the panel, and the Top aligned ones stack in the order they
// are made.
void TQvProDateEdit::BuildCalendar() {
  FCalButton = new TLayout(this);
  FCalButton->SetParent(this);
  FCalButton->SetAlign(TAlignLayout::Right);
  FCalButton->SetWidth(34);
  FCalButton->SetHitTest(true);
  FCalButton->SetCursor(crHandPoint);
  FCalButton->OnClick = Handler(this, [](TQvProDateEdit* e, TObject*) { e->ToggleCalendar(); });
  FCalIconBody = new TRectangle(this);
  FCalIconBody->SetParent(FCalButton);
  FCalIconBody->SetAlign(TAlignLayout::Center);
  FCalIconBody->SetBounds(0, 0, 16, 15);
  FCalIconBody->SetHitTest(false);
  FCalIconBody->Fill()->SetKind(TBrushKind::None);
  FCalIconBody->Stroke()->SetKind(TBrushKind::Solid);
  FCalIconBody->Stroke()->SetColor(kMuted);
  FCalIconBody->Stroke()->SetThickness(1.4f);
  FCalIconBody->SetXRadius(2);
  FCalIconBody->SetYRadius(2);
  auto* bar = new TRectangle(this);
  bar->SetParent(FCalIconBody);
  bar->SetAlign(TAlignLayout::Top);
  bar->SetHeight(4);
  bar->SetHitTest(false);
  bar->Fill()->SetKind(TBrushKind::Solid);
  bar->Fill()->SetColor(kMuted);
  bar->Stroke()->SetKind(TBrushKind::None);

  FPopup = new TPopup(this);
  FPopup->SetParent(this);
  FPopup->SetVisible(false);
  FPopup->SetPlacementTarget(this);
  // Fits the content inside the padding of 10: seven cells of 34 need 238 of the 242 available
  // across, and the rows with their margins add up to 298 of the 302 available down.
  FPopup->SetBounds(0, 0, 262, 322);
  FCalPanel = new TRectangle(FPopup);
  FCalPanel->SetParent(FPopup);
  FCalPanel->SetAlign(TAlignLayout::Client);
  FCalPanel->SetHitTest(true);
  FCalPanel->Fill()->SetKind(TBrushKind::Solid);
  FCalPanel->Fill()->SetColor(0xFFFFFFFF);
  FCalPanel->Stroke()->SetKind(TBrushKind::Solid);
  FCalPanel->Stroke()->SetColor(0xFFCBD5E1);
  FCalPanel->Stroke()->SetThickness(1);
  FCalPanel->SetXRadius(10);
  FCalPanel->SetYRadius(10);
  for (auto side : {0, 1, 2, 3}) {
    TBounds* p = FCalPanel->Padding();
    side == 0 ? p->SetLeft(10) : side == 1 ? p->SetTop(10) : side == 2 ? p->SetRight(10) : p->SetBottom(10);
  }

  TLayout* header = MakeRow(this, FCalPanel, 32, 0);
  TText* prev = MakeText(this, header, QStringLiteral("<"), TAlignLayout::Left, 12, kMuted);
  prev->SetWidth(32);
  prev->SetHitTest(true);
  prev->SetCursor(crHandPoint);
  prev->OnClick = Handler(this, [](TQvProDateEdit* e, TObject*) { e->ShowPreviousMonth(); });
  TText* next = MakeText(this, header, QStringLiteral(">"), TAlignLayout::Right, 12, kMuted);
  next->SetWidth(32);
  next->SetHitTest(true);
  next->SetCursor(crHandPoint);
  next->OnClick = Handler(this, [](TQvProDateEdit* e, TObject*) { e->ShowNextMonth(); });
  FHeaderLbl = MakeText(this, header, QString(), TAlignLayout::Client, 13, kText);
  TFontStyles bold;
  bold.Include(fsBold);
  FHeaderLbl->TextSettings()->Font()->SetStyle(bold);

  TLayout* weekdays = MakeRow(this, FCalPanel, 22, 4);
  for (int i = 0; i < 7; ++i) {
    // Placed by hand at multiples of the cell width, so each caption stands over its column of
    // days.
    TText* t = MakeText(this, weekdays, QString::fromUtf8(kWeekdays[i]), TAlignLayout::None, 11, kFaint);
    t->SetBounds(kQvProCalendarCell * i, 0, kQvProCalendarCell, 22);
  }
  // Six weeks of 34 high cells, the tallest grid RenderDays lays out.
  FDaysContainer = MakeRow(this, FCalPanel, 204, 0);

  TLayout* footer = MakeRow(this, FCalPanel, 30, 6);
  FTodayLink = MakeText(this, footer, QString::fromUtf8("Bugün"), TAlignLayout::Left, 12, kAccent, TTextAlign::Leading);
  FTodayLink->SetWidth(60);
  FTodayLink->SetHitTest(true);
  FTodayLink->SetCursor(crHandPoint);
  FTodayLink->OnClick = Handler(this, [](TQvProDateEdit* e, TObject*) { e->CommitPopup(true, ::Date()); });
  FClearLink = MakeText(this, footer, QStringLiteral("Temizle"), TAlignLayout::Right, 12, kFaint, TTextAlign::Trailing);
  FClearLink->SetWidth(60);
  FClearLink->SetHitTest(true);
  FClearLink->SetCursor(crHandPoint);
  FClearLink->OnClick = Handler(this, [](TQvProDateEdit* e, TObject*) { e->CommitPopup(false, 0); });
}

// The flag makes InnerChangeTracking skip masking and parsing while the text is set, so callers
// must update FDateValue and FHasDate themselves. It is also reset when SetText throws; left on,
// later typing would no longer be masked or parsed.
void TQvProDateEdit::WriteText(const QString& text) {
  FUpdatingMask = true;
  try {
    SetText(text);
  } catch (...) {
    FUpdatingMask = false;
    throw;
  }
  FUpdatingMask = false;
  // Replacing the text leaves no useful caret, so it goes to the end, where typing continues.
  Edit()->LineEdit()->setCursorPosition(int(text.size()));
}

// The value is stored before the text is written, so a handler that runs on the text change
// already reads the new date.
void TQvProDateEdit::SetDate(TDateTime v) {
  FDateValue = v;
  FHasDate = true;
  WriteText(FormatDateTime(FDateFormat, v));
}

void TQvProDateEdit::SetDateFormat(const QString& v) {
  // An empty format would give no segments, and with them no text at all, so the old one is kept.
  if (v.isEmpty() || v == FDateFormat) return;
  FDateFormat = v;
  FSegments = QvDateSegments(v);
  // Shows the stored date in the new format. Without a date, text already typed stays as it is
  // until the next change.
  if (FHasDate) SetDate(FDateValue);
}

// With no date the text is empty (a cleared field never reads as the current moment).
QString TQvProDateEdit::GetDateStr() const { return FHasDate ? DateTimeToStr(FDateValue) : QString(); }

void TQvProDateEdit::InnerKeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  // Backspace right after a separator the mask wrote removes the digit before it too, or the
  // mask would put the separator back and the field could not be erased.
  if (key == VirtualKeys::vkBack) {
    QLineEdit* le = Edit()->LineEdit();
    const QString t = le->text();
    const int caret = le->cursorPosition();
    // Applies just at the end of the text and without a selection; elsewhere the normal Backspace
    // does the work.
    if (!le->hasSelectedText() && caret > 0 && caret == t.size() && !t[caret - 1].isDigit()) {
      // For "31.12." the caret is at 6: the loop steps over the dot to 5, the next line takes the
      // 2 as well, and "31.1" remains.
      int cut = caret;
      while (cut > 0 && !t[cut - 1].isDigit()) --cut;
      if (cut > 0) --cut;
      le->setText(t.left(cut));
      // Marks the key as used, so the inner edit does not delete one more character. OnKeyDown is
      // not raised for this press, since the base method is skipped.
      key = 0;
      keyChar = QChar(0);
      return;
    }
  }
  TQvProEdit::InnerKeyDown(key, keyChar, shift);
}

void TQvProDateEdit::InnerChangeTracking() {
  if (!FUpdatingMask) {
    const QString text = Text();
    const QString mask = QvDateMask(FSegments, text);
    // Text that already has the right shape is not rewritten, which spares the caret a jump to the
    // end.
    if (mask != text) WriteText(mask);
    TDateTime d;
    // A half typed or impossible date matches neither branch, so the last stored date stays in
    // force until the digits are complete or the field is emptied.
    if (QvParseDateDigits(FSegments, mask, d)) {
      FDateValue = d;
      FHasDate = true;
    } else if (mask.isEmpty()) {
      FHasDate = false;  // a field emptied by typing holds no date
    }
  }
  TQvProEdit::InnerChangeTracking();
}

void TQvProDateEdit::ToggleCalendar() {
  if (FPopup->IsOpen()) {
    FPopup->ClosePopup();
    return;
  }
  int d;
  // Each opening starts at the month of the stored date, or at the current month without one,
  // wherever the user had browsed before.
  DecodeDate(FHasDate ? FDateValue : ::Date(), FViewYear, FViewMonth, d);
  RenderDays();
  FPopup->Popup();
}

void TQvProDateEdit::ShowPreviousMonth() {
  if (--FViewMonth < 1) {
    FViewMonth = 12;
    --FViewYear;
  }
  RenderDays();
}

void TQvProDateEdit::ShowNextMonth() {
  if (++FViewMonth > 12) {
    FViewMonth = 1;
    ++FViewYear;
  }
  RenderDays();
}

// Rebuilds the grid from nothing for the viewed month. Each cell is owned by and parented to
// FDaysContainer, and its caption belongs to the cell, so freeing a cell takes the caption along.
void TQvProDateEdit::RenderDays() {
  while (FDaysContainer->ChildrenCount() > 0)
    TObject::Free(FDaysContainer->Children(FDaysContainer->ChildrenCount() - 1));
  FHeaderLbl->SetText(QString::fromUtf8(kMonths[FViewMonth - 1]) + QLatin1Char(' ') + QString::number(FViewYear));
  const TDateTime first = EncodeDate(FViewYear, FViewMonth, 1);
  // DayOfWeek counts from Sunday as 1. Monday (2) gives 7 % 7 = 0 and Sunday (1) gives 6, the
  // number of blank cells before day 1.
  const int offset = (DayOfWeek(first) + 5) % 7;
  const int days = DaysInAMonth(FViewYear, FViewMonth);
  const TDateTime today = ::Date();
  // Six rows of seven are enough for any month: at most 6 blanks plus 31 days fill 37 cells.
  for (int cell = 0; cell < 42; ++cell) {
    auto* r = new TRectangle(FDaysContainer);
    r->SetParent(FDaysContainer);
    r->SetBounds(kQvProCalendarCell * (cell % 7), kQvProCalendarCell * (cell / 7), kQvProCalendarCell, kQvProCalendarCell);
    r->Stroke()->SetKind(TBrushKind::None);
    r->SetXRadius(6);
    r->SetYRadius(6);
    r->Fill()->SetKind(TBrushKind::None);
    r->SetHitTest(false);
    const int day = cell - offset + 1;
    TText* t = MakeText(r, r, QString(), TAlignLayout::Client, 12, kText);
    // Cells outside the month stay empty and keep hit testing off, so they cannot be clicked.
    if (day < 1 || day > days) continue;
    const TDateTime date = EncodeDate(FViewYear, FViewMonth, day);
    t->SetText(QString::number(day));
    // The handler cannot capture the day, so the Tag carries it. Year and month are read at the
    // click, which works because every change of view redraws the cells.
    r->SetTag(day);
    r->SetHitTest(true);
    r->SetCursor(crHandPoint);
    r->OnClick = Handler(this, [](TQvProDateEdit* e, TObject* sender) {
      auto* c = dynamic_cast<TComponent*>(sender);
      if (c && c->Tag() > 0) e->CommitPopup(true, EncodeDate(e->FViewYear, e->FViewMonth, int(c->Tag())));
    });
    // The stored value may carry a time of day, which DateOf removes before the comparison. The
    // chosen day is tested first, so its colour wins when it is also today.
    if (FHasDate && DateOf(FDateValue) == date) {
      r->Fill()->SetKind(TBrushKind::Solid);
      r->Fill()->SetColor(kAccent);
      t->TextSettings()->SetFontColor(0xFFFFFFFF);
    } else if (date == today) {
      r->Fill()->SetKind(TBrushKind::Solid);
      r->Fill()->SetColor(0xFFEFF3FF);
      t->TextSettings()->SetFontColor(kAccent);
    }
  }
}

// The clicked cell may be freed by the next render, so the choice runs after the click; it
// does nothing once the edit is gone.
void TQvProDateEdit::CommitPopup(bool hasDate, TDateTime date) {
  TWeakRef<TQvProDateEdit> self(this);
  MainQueue::ForceQueue([self, hasDate, date] {
    TQvProDateEdit* e = self.Get();
    if (!e) return;
    e->FPopup->ClosePopup();
    if (hasDate) {
      e->SetDate(date);
    } else {
      // WriteText suppresses the parsing that would otherwise notice the empty field, so the flag
      // is cleared here.
      e->FHasDate = false;
      e->WriteText(QString());
    }
  });
}

// ---- reflection ----

QV_CLASS(TQvProDateEdit, TQvProEdit)
  .Factory(ComponentFactory<TQvProDateEdit>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQvProDateEdit(AOwner); }).Params({"AOwner"})
  .Property("Date", &TQvProDateEdit::Date, &TQvProDateEdit::SetDate).Published().As("TDateTime").Stored(false)
  .Property("DateValue", &TQvProDateEdit::Date, &TQvProDateEdit::SetDate).Published().As("TDateTime").Stored(false)
  .Property("DateTime", &TQvProDateEdit::Date, &TQvProDateEdit::SetDate).Published().As("TDateTime").Stored(false)
  .Property("DateStr", &TQvProDateEdit::GetDateStr, nullptr).Published().Stored(false)
  .Property("DateFormat", &TQvProDateEdit::DateFormat, &TQvProDateEdit::SetDateFormat).Published().Default("dd.mm.yyyy")
  .Method("GetDateStr", &TQvProDateEdit::GetDateStr)
  .Method("CommitPopup", &TQvProDateEdit::CommitPopup).Params({"AHasDate", "ADate"})
QV_END_CLASS
