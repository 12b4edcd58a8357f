// The Pro date edit: the mask while typing, parsing, the format, and the calendar popup.
#include "components/pro/pro_dateedit.h"

#include "platform/rtl/variant.h"
#include "platform/typeinfo/rtti.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

struct DateForm {
  TForm form;
  TQvProDateEdit* edit = nullptr;
  DateForm() {
    form.SetBounds(0, 0, 400, 450);
    edit = new TQvProDateEdit(&form);
    edit->SetName("DateEdit1");
    edit->SetAnimationsEnabled(false);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 200, 30);
    form.Show();
  }
  void Type(const QString& text) {
    for (QChar c : text) {
      QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit->Edit()->LineEdit(), &e);
    }
  }
  void Backspace() {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
    QApplication::sendEvent(edit->Edit()->LineEdit(), &e);
  }
  // The numbered day cells of the shown month, in order.
  QList<TRectangle*> DayCells() const {
    QList<TRectangle*> out;
    for (int i = 0; i < edit->DaysContainer()->ChildrenCount(); ++i)
      if (auto* r = dynamic_cast<TRectangle*>(edit->DaysContainer()->Children(i)); r && r->Tag() > 0) out << r;
    return out;
  }
};

}  // namespace

TEST(ProDateSegments, FormatsSplitIntoDigitRuns) {
  const QList<TQvDateSegment> s = QvDateSegments("dd.mm.yyyy");
  ASSERT_EQ(s.size(), 3);
  EXPECT_EQ(s[0].Kind, u'D');
  EXPECT_EQ(s[0].Separator, QStringLiteral("."));
  EXPECT_EQ(s[2].Length, 4);
  EXPECT_TRUE(s[2].Separator.isEmpty());
  const QList<TQvDateSegment> t = QvDateSegments("-dd/mm/yyyy hh");
  ASSERT_EQ(t.size(), 3);  // the run before the first segment is dropped; h stays literal
  EXPECT_EQ(t[2].Separator, QStringLiteral(" hh"));
  EXPECT_EQ(QvDateMask(s, "2024/05/01"), QStringLiteral("20.24.0501"));
  TDateTime d = 0;
  EXPECT_FALSE(QvParseDateDigits(s, "20.24.0501", d));  // month 24
  EXPECT_FALSE(QvParseDateDigits(s, "31.02.2024", d));
  EXPECT_TRUE(QvParseDateDigits(QvDateSegments("yy-mm-dd"), "24-05-01", d));
  EXPECT_DOUBLE_EQ(d, 45413);  // a two-digit year takes the century window
}

TEST(ProDateEdit, TypedDigitsTakeTheMaskAndSetTheDate) {
  DateForm f;
  EXPECT_DOUBLE_EQ(f.edit->Date(), 0);
  EXPECT_TRUE(f.edit->GetDateStr().isEmpty());
  f.Type("0105");
  EXPECT_EQ(f.edit->Text(), QStringLiteral("01.05."));
  EXPECT_FALSE(f.edit->HasDate());
  f.Type("2024");
  EXPECT_EQ(f.edit->Text(), QStringLiteral("01.05.2024"));
  EXPECT_DOUBLE_EQ(VarToDouble(GetPropValue(f.edit, "Date")), 45413);
  // Letters vanish; an invalid entry leaves the date as it was.
  f.edit->SetText("31.02.2024");
  EXPECT_DOUBLE_EQ(f.edit->Date(), 45413);
  // The format rewrites the text of a set date; an empty format is ignored.
  f.edit->SetDate(45413);
  f.edit->SetDateFormat("yyyy-mm-dd");
  EXPECT_EQ(f.edit->Text(), QStringLiteral("2024-05-01"));
  f.edit->SetDateFormat("");
  EXPECT_EQ(f.edit->DateFormat(), QStringLiteral("yyyy-mm-dd"));
}

TEST(ProDateEdit, BackspaceErasesThroughSeparatorsAndAnEmptyFieldHasNoDate) {
  DateForm f;
  f.Type("01052024");
  ASSERT_TRUE(f.edit->HasDate());
  f.edit->SetText("01.");
  f.Backspace();
  EXPECT_EQ(f.edit->Text(), QStringLiteral("0"));
  f.Backspace();
  EXPECT_TRUE(f.edit->Text().isEmpty());
  EXPECT_FALSE(f.edit->HasDate());
  EXPECT_DOUBLE_EQ(f.edit->Date(), 0);
}

TEST(ProDateEdit, CalendarShowsTurkishTextsMondayFirstAndCommitsThroughTheQueue) {
  DateForm f;
  f.edit->SetDate(EncodeDate(2024, 2, 10));
  f.edit->ToggleCalendar();
  ASSERT_TRUE(f.edit->CalendarPopup()->IsOpen());
  EXPECT_FLOAT_EQ(f.edit->CalendarPopup()->Width(), 262);
  EXPECT_FLOAT_EQ(f.edit->CalendarPopup()->Height(), 322);
  EXPECT_EQ(f.edit->HeaderLabel()->Text(), QString::fromUtf8("Şubat 2024"));
  EXPECT_EQ(f.edit->TodayLink()->Text(), QString::fromUtf8("Bugün"));
  EXPECT_EQ(f.edit->ClearLink()->Text(), QStringLiteral("Temizle"));
  QList<TRectangle*> cells = f.DayCells();
  ASSERT_EQ(cells.size(), 29);
  EXPECT_FLOAT_EQ(cells[0]->Position()->X(), 3 * kQvProCalendarCell);  // 1 Feb 2024 is a Thursday
  EXPECT_EQ(cells[9]->Fill()->Color(), 0xFF4C6FFFu);                    // the set date
  // September 2024 begins on a Sunday: six blank cells first.
  for (int i = 0; i < 7; ++i) f.edit->ShowNextMonth();
  EXPECT_FLOAT_EQ(f.DayCells()[0]->Position()->X(), 6 * kQvProCalendarCell);
  for (int i = 0; i < 4; ++i) f.edit->ShowNextMonth();
  EXPECT_EQ(f.edit->HeaderLabel()->Text(), QString::fromUtf8("Ocak 2025"));
  f.edit->ShowPreviousMonth();
  EXPECT_EQ(f.edit->HeaderLabel()->Text(), QString::fromUtf8("Aralık 2024"));
  // A day click is applied after the click returns.
  f.DayCells()[4]->Click();
  EXPECT_TRUE(f.edit->CalendarPopup()->IsOpen());
  QApplication::processEvents();
  EXPECT_FALSE(f.edit->CalendarPopup()->IsOpen());
  EXPECT_EQ(f.edit->Text(), QStringLiteral("05.12.2024"));
  // Reopening shows the month of the set date; "Temizle" clears.
  f.edit->ToggleCalendar();
  EXPECT_EQ(f.edit->HeaderLabel()->Text(), QString::fromUtf8("Aralık 2024"));
  f.edit->ClearLink()->Click();
  QApplication::processEvents();
  EXPECT_TRUE(f.edit->Text().isEmpty());
  EXPECT_FALSE(f.edit->HasDate());
  EXPECT_TRUE(f.edit->GetDateStr().isEmpty());
  f.edit->ToggleCalendar();
  f.edit->TodayLink()->Click();
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(f.edit->Date(), Date());
}
