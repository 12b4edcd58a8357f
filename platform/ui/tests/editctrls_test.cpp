// Number box, combo edit, date edit and calendar: values kept in range, change events, the
// shown text and form text.
#include "platform/rtl/datetime.h"
#include "platform/ui/calendar.h"
#include "platform/ui/comboedit.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/numberbox.h"
#include "platform/ui/testing/ui_test_formtext.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QKeyEvent>
#include <QAction>
#include <QLineEdit>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// Tests the number box, combo edit, date edit and calendar through both of their sides: values set
// from code, and text or picks entered in the Qt widget inside. Typed text stays pending until
// FinishEditing or Return, when it is taken as a value or replaced by the old value's text.
// Handlers bound to a Counter show how many changes were raised, so a test can also prove that a
// step raised none. The form text tests read a form, write it, read that text into a second form
// and expect the same text again.
struct Counter {
  int n = 0;
  static void Hit(void* d, TObject*) { ++static_cast<Counter*>(d)->n; }
  // The event keeps this counter's address, so the counter must stay where it is while a control
  // can still raise it.
  TNotifyEvent Event() { return TNotifyEvent::Make(this, &Counter::Hit); }
};

using uitest::Lines;

// Sends one key press straight to the widget and returns after it was handled. The line edit
// inserts the given text, so the key code matters only for keys such as Return.
void Type(QWidget* w, Qt::Key key, const QString& text) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &e);
}

// One row of the table: the range, the value that is set, and the value and text expected from it.
struct ClampCase {
  const char* name;
  TNumValueType type;
  double min, max, set, expected;
  const char* text;
};

class NumberBoxClamp : public ::testing::TestWithParam<ClampCase> {};
}  // namespace

TEST_P(NumberBoxClamp, ValueIsFittedAndShown) {
  const ClampCase& c = GetParam();
  TNumberBox box;
  box.SetValueType(c.type);
  box.SetMin(c.min);
  box.SetMax(c.max);
  // Set last, with type and range already in place, so it is SetValue that has to fit the value.
  box.SetValue(c.set);
  EXPECT_DOUBLE_EQ(box.Value(), c.expected);
  EXPECT_EQ(box.Text(), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberBoxClamp,
    ::testing::Values(ClampCase{"AboveMax", TNumValueType::Integer, 0, 10, 12, 10, "10"},
                      ClampCase{"BelowMin", TNumValueType::Integer, -5, 10, -9, -5, "-5"},
                      ClampCase{"IntegerRounds", TNumValueType::Integer, 0, 10, 3.6, 4, "4"},
                      ClampCase{"FloatKeepsFraction", TNumValueType::Float, 0, 10, 3.25, 3.25, "3.25"},
                      ClampCase{"FloatAtMax", TNumValueType::Float, 0, 1.5, 7, 1.5, "1.50"},
                      ClampCase{"NotANumberKeepsValue", TNumValueType::Float, 0, 10, std::nan(""), 0, "0.00"}),
    [](const ::testing::TestParamInfo<ClampCase>& i) { return std::string(i.param.name); });

TEST(NumberBox, ChangeEventsAndTypedText) {
  TNumberBox box;
  Counter changes, tracking;
  box.OnChange = changes.Event();
  box.OnChangeTracking = tracking.Event();
  box.SetValue(5);
  box.SetValue(5);  // same value: no event
  EXPECT_EQ(changes.n, 1);
  // Fitting the value to the new range is a change like any other: 5 becomes 3 and OnChange is
  // raised.
  box.SetMax(3);  // the range moves under the value
  EXPECT_DOUBLE_EQ(box.Value(), 3);
  EXPECT_EQ(changes.n, 2);

  // Changing the text raises OnChangeTracking alone; OnChange waits for the end of editing.
  box.LineEdit()->setText(QStringLiteral("2"));  // the user types
  EXPECT_EQ(tracking.n, 1);
  EXPECT_DOUBLE_EQ(box.Value(), 3);  // not taken before editing ends
  box.FinishEditing();
  EXPECT_DOUBLE_EQ(box.Value(), 2);
  EXPECT_EQ(changes.n, 3);

  box.LineEdit()->setText(QStringLiteral("abc"));
  box.FinishEditing();
  EXPECT_DOUBLE_EQ(box.Value(), 2);
  EXPECT_EQ(box.Text(), QStringLiteral("2"));  // the value's text is back
  EXPECT_EQ(changes.n, 3);
}

TEST(NumberBox, SpinButtonsAndKeysStepWithinTheRange) {
  TNumberBox box;
  box.SetMax(12);
  box.SetValue(10);
  box.SetSpinButtons(true);
  const QList<QAction*> actions = box.LineEdit()->actions();
  // The buttons are actions of the line edit, minus at index 0 and plus at index 1; the check
  // guards the indexing below.
  ASSERT_EQ(actions.size(), 2);
  actions[1]->trigger();  // plus
  EXPECT_DOUBLE_EQ(box.Value(), 11);
  actions[1]->trigger();
  actions[1]->trigger();  // stops at Max
  EXPECT_DOUBLE_EQ(box.Value(), 12);
  actions[0]->trigger();  // minus
  EXPECT_DOUBLE_EQ(box.Value(), 11);
  // The pending text must be taken before the step: 4 + 1 = 5. Stepping the old value 11 would
  // give 12.
  box.LineEdit()->setText(QStringLiteral("4"));  // typed, then the button: the typed value steps
  actions[1]->trigger();
  EXPECT_DOUBLE_EQ(box.Value(), 5);
  // KeyDown takes the key and the character by reference, so both need variables, and the key is
  // set anew for the second call.
  quint16 key = VirtualKeys::vkPrior;
  QChar ch;
  static_cast<TControl&>(box).KeyDown(key, ch, {});
  EXPECT_DOUBLE_EQ(box.Value(), 10);  // VertIncrement 5
  key = VirtualKeys::vkDown;
  // The arrow key moves by 1, from 10 to 9, where the page key moved by 5.
  static_cast<TControl&>(box).KeyDown(key, ch, {});
  EXPECT_DOUBLE_EQ(box.Value(), 9);
  box.SetReadOnly(true);
  box.StepUp();
  EXPECT_DOUBLE_EQ(box.Value(), 9);
  box.SetSpinButtons(false);
  // Turning the buttons off hides the actions and does not delete them, so the pointers taken
  // earlier still work.
  EXPECT_FALSE(actions[0]->isVisible());
}

TEST(NumberBox, TextUsesTheDecimalSeparatorOfTheSettings) {
  // The format settings are global. Resetting them in a destructor also covers an early exit, so
  // later tests do not see the comma.
  struct Restore {
    ~Restore() { ResetFormatSettings(); }
  } restore;
  SetFormatSettings(TFormatSettings::Turkish());
  TNumberBox box;
  box.SetValueType(TNumValueType::Float);
  box.SetValue(3.5);
  EXPECT_EQ(box.Text(), QStringLiteral("3,50"));
  // The spaces around the number are ignored and the comma is read as the decimal separator.
  box.SetText(QStringLiteral(" 12,7 "));
  EXPECT_DOUBLE_EQ(box.Value(), 12.7);
  EXPECT_EQ(box.Text(), QStringLiteral("12,70"));
}

TEST(ComboEdit, IndexAndTextFollowEachOther) {
  TComboEdit combo;
  Counter changes;
  combo.OnChange = changes.Event();
  combo.Items()->AddStrings({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")});
  combo.SetItemIndex(1);
  EXPECT_EQ(combo.Text(), QStringLiteral("Green"));
  EXPECT_EQ(combo.Combo()->currentText(), QStringLiteral("Green"));
  EXPECT_EQ(changes.n, 1);
  combo.SetText(QStringLiteral("Blue"));
  EXPECT_EQ(combo.ItemIndex(), 2);
  combo.SetText(QStringLiteral("Violet"));  // free text: no item
  EXPECT_EQ(combo.ItemIndex(), -1);
  // Green, Blue and Violet: text that matches no item is a change as well.
  EXPECT_EQ(changes.n, 3);
  combo.SetItemIndex(9);  // out of range: none, the text stays
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(combo.Text(), QStringLiteral("Violet"));

  combo.Combo()->setEditText(QStringLiteral("Red"));  // typed
  // Typing alone raises nothing; FinishEditing then looks the text up and finds Red at index 0.
  EXPECT_EQ(changes.n, 3);
  combo.FinishEditing();
  EXPECT_EQ(combo.ItemIndex(), 0);
  EXPECT_EQ(changes.n, 4);

  Counter opened, closed;
  combo.OnPopup = opened.Event();
  combo.OnClosePopup = closed.Event();
  combo.DropDown();
  combo.CloseDropDown();
  EXPECT_EQ(opened.n, 1);
  EXPECT_EQ(closed.n, 1);
}

TEST(DateEdit, FormatShowsAndReadsTheDate) {
  TDateEdit edit;
  Counter changes;
  edit.OnChange = changes.Event();
  edit.SetFormat(QStringLiteral("dd.mm.yyyy"));
  edit.SetDate(EncodeDate(2026, 3, 7));
  EXPECT_EQ(edit.Text(), QStringLiteral("07.03.2026"));
  EXPECT_EQ(changes.n, 1);

  edit.LineEdit()->setText(QStringLiteral("01.02.2025"));
  edit.FinishEditing();
  EXPECT_DOUBLE_EQ(edit.Date(), EncodeDate(2025, 2, 1));
  EXPECT_EQ(changes.n, 2);

  // The text fits the format but names no day, so it is dropped: the old date's text returns and
  // no change is raised.
  edit.LineEdit()->setText(QStringLiteral("31.02.2025"));  // no such day
  edit.FinishEditing();
  EXPECT_DOUBLE_EQ(edit.Date(), EncodeDate(2025, 2, 1));
  EXPECT_EQ(edit.Text(), QStringLiteral("01.02.2025"));
  EXPECT_EQ(changes.n, 2);

  edit.LineEdit()->setText(QString());  // cleared: the edit is empty
  edit.FinishEditing();
  EXPECT_TRUE(edit.IsEmpty());
  EXPECT_EQ(changes.n, 3);
  // This is the date the edit held before it was cleared, so filling it must not depend on the
  // date being a different one.
  edit.SetDate(EncodeDate(2025, 2, 1));  // a date fills it again
  EXPECT_FALSE(edit.IsEmpty());
  EXPECT_EQ(edit.Text(), QStringLiteral("01.02.2025"));

  edit.SetFormat(QStringLiteral("yyyy-mm-dd"));
  EXPECT_EQ(edit.Text(), QStringLiteral("2025-02-01"));
  // SetText is read at once in the new format, with no FinishEditing call.
  edit.SetText(QStringLiteral("2024-12-31"));
  EXPECT_DOUBLE_EQ(edit.Date(), EncodeDate(2024, 12, 31));
}

TEST(Calendar, DateFollowsTheWidgetAndCode) {
  TCalendar cal;
  Counter changes;
  cal.OnChange = changes.Event();
  cal.SetDate(EncodeDate(2026, 6, 15) + 0.5);  // the time of day is dropped
  EXPECT_DOUBLE_EQ(cal.Date(), EncodeDate(2026, 6, 15));
  EXPECT_EQ(cal.CalendarWidget()->selectedDate(), QDate(2026, 6, 15));
  // A change made in the Qt widget must reach Date() and raise OnChange, just as SetDate did.
  cal.CalendarWidget()->setSelectedDate(QDate(2027, 1, 2));  // the user picks
  EXPECT_DOUBLE_EQ(cal.Date(), EncodeDate(2027, 1, 2));
  EXPECT_EQ(changes.n, 2);

  TDateEdit edit;
  edit.SetDate(EncodeDate(2026, 5, 4));
  edit.DropDown();
  ASSERT_NE(edit.Calendar(), nullptr);
  EXPECT_DOUBLE_EQ(edit.Calendar()->Date(), EncodeDate(2026, 5, 4));
  edit.Calendar()->SetDate(EncodeDate(2026, 5, 9));
  // SetDate only moved the calendar; this event makes the edit take the day and close the popup.
  edit.Calendar()->OnDateSelected.Invoke(edit.Calendar());  // a day is clicked
  EXPECT_DOUBLE_EQ(edit.Date(), EncodeDate(2026, 5, 9));
  // The calendar object outlives the closing, and only its widget is hidden.
  EXPECT_FALSE(edit.Calendar()->Peer()->isVisible());
}

TEST(EditControls, ReturnTakesTheTypedText) {
  TForm form;
  form.Show();
  auto* num = new TNumberBox(&form);
  num->SetParent(&form);
  auto* combo = new TComboEdit(&form);
  combo->SetParent(&form);
  auto* date = new TDateEdit(&form);
  date->SetParent(&form);
  date->SetFormat(QStringLiteral("dd.mm.yyyy"));
  Counter changes;
  // The three controls share one counter, so the total of 3 at the end stands for one change from
  // each Return.
  num->OnChange = combo->OnChange = date->OnChange = changes.Event();

  num->SetFocus();
  // Emptied first, so that the typed digits make 42 and do not join the text already shown.
  num->LineEdit()->clear();
  Type(num->LineEdit(), Qt::Key_4, QStringLiteral("4"));
  Type(num->LineEdit(), Qt::Key_2, QStringLiteral("2"));
  Type(num->LineEdit(), Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_DOUBLE_EQ(num->Value(), 42);

  // The item ab also contains the typed letter, but only the whole text b may match, at index 1.
  combo->Items()->AddStrings({QStringLiteral("ab"), QStringLiteral("b")});
  combo->SetFocus();
  Type(combo->Combo()->lineEdit(), Qt::Key_B, QStringLiteral("b"));
  Type(combo->Combo()->lineEdit(), Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(combo->Text(), QStringLiteral("b"));
  EXPECT_EQ(combo->ItemIndex(), 1);

  date->SetFocus();
  date->LineEdit()->clear();
  for (QChar c : QStringLiteral("02.01.2024")) Type(date->LineEdit(), Qt::Key_unknown, QString(c));
  Type(date->LineEdit(), Qt::Key_Return, QStringLiteral("\r"));
  // DateOf drops the time of day, since typing a day keeps the time the edit already had.
  EXPECT_DOUBLE_EQ(DateOf(date->Date()), EncodeDate(2024, 1, 2));
  EXPECT_EQ(changes.n, 3);

  Counter closed;
  date->OnClosePicker = closed.Event();
  date->DropDown();
  date->CloseDropDown();
  // Closing without a pick raises the event too.
  EXPECT_EQ(closed.n, 1);
}

TEST(EditControlsFormText, EachClassReadsAndWritesBackUnchanged) {
  // Some properties come before the ones they depend on: ItemIndex = 1 is read while the combo has
  // no items yet. Reading must still end with the same state.
  const QString text = Lines({
      "object Form1: TForm",
      "  object Num1: TNumberBox",
      "    Value = 150",  // before Max: the range read later still holds it
      "    Max = 200",
      "    ValueType = Float",
      "    DecimalDigits = 1",
      "    Size.Width = 100",
      "    Size.Height = 22",
      "  end",
      "  object Combo1: TComboEdit",
      "    ItemIndex = 1",
      "    Text = 'Green'",
      "    Items.Strings = (",
      "      'Red'",
      "      'Green')",
      "  end",
      "  object Date1: TDateEdit",
      "    Date = 46017",
      "    Format = 'dd.mm.yyyy'",
      "  end",
      "  object Date2: TDateEdit",
      "    IsEmpty = True",  // before the date: still empty
      "    Date = 46017",
      "  end",
      "  object Cal1: TCalendar",
      "    Date = 46017",
      "  end",
      "end",
  });
  TForm form;
  TFormText ft;
  ft.Read(text, &form);
  EXPECT_TRUE(ft.Errors.isEmpty()) << ft.Errors.join(QLatin1Char('\n')).toStdString();
  auto* num = dynamic_cast<TNumberBox*>(form.FindComponent(QStringLiteral("Num1")));
  auto* combo = dynamic_cast<TComboEdit*>(form.FindComponent(QStringLiteral("Combo1")));
  auto* date = dynamic_cast<TDateEdit*>(form.FindComponent(QStringLiteral("Date1")));
  auto* cal = dynamic_cast<TCalendar*>(form.FindComponent(QStringLiteral("Cal1")));
  ASSERT_TRUE(num && combo && date && cal);
  EXPECT_DOUBLE_EQ(num->Value(), 150);
  EXPECT_EQ(num->Text(), QStringLiteral("150.0"));
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->Combo()->currentText(), QStringLiteral("Green"));
  // 46017 counts days from 1899-12-30, which gives 2025-12-26.
  EXPECT_EQ(date->Text(), QStringLiteral("26.12.2025"));
  EXPECT_DOUBLE_EQ(cal->Date(), EncodeDate(2025, 12, 26));
  auto* date2 = dynamic_cast<TDateEdit*>(form.FindComponent(QStringLiteral("Date2")));
  ASSERT_NE(date2, nullptr);
  EXPECT_TRUE(date2->IsEmpty());
  EXPECT_EQ(date2->Text(), QString());

  const QString once = ft.Write(&form);
  TForm again;
  TFormText ft2;
  ft2.Read(once, &again);
  EXPECT_EQ(ft2.Write(&again), once);
  // Equal texts alone would not notice a property that both writes leave out, so a few lines are
  // looked for by name.
  for (const char* line : {"Value = 150", "Max = 200", "ValueType = Float", "Text = 'Green'", "'Red'",
                           "Format = 'dd.mm.yyyy'", "Date = 46017"})
    EXPECT_TRUE(once.contains(QLatin1String(line))) << line << "\n" << once.toStdString();
}

// A new date edit or calendar starts at today: a date of 0 (or -0) must be written, or the
// text reads back as today.
TEST(EditControlsFormText, AZeroDateIsWrittenAndReadsBackAsZero) {
  for (const char* zero : {"0", "-0"}) {
    // The temporary string lives until the end of the whole statement, so its c_str() is still
    // valid while Lines runs.
    const QString text = Lines({"object Form1: TForm", "  object D: TDateEdit", "    IsEmpty = True",
                                (std::string("    Date = ") + zero).c_str(), "  end", "  object K: TCalendar",
                                "    Date = 0", "  end", "end"});
    TForm form;
    TFormText ft;
    ft.Read(text, &form);
    EXPECT_TRUE(ft.Errors.isEmpty()) << ft.Errors.join(QLatin1Char('\n')).toStdString();
    auto* date = dynamic_cast<TDateEdit*>(form.FindComponent(QStringLiteral("D")));
    auto* cal = dynamic_cast<TCalendar*>(form.FindComponent(QStringLiteral("K")));
    ASSERT_TRUE(date && cal);
    // Negative zero compares equal to zero, so one check covers both inputs.
    EXPECT_EQ(date->Date(), 0.0) << zero;
    EXPECT_TRUE(date->IsEmpty());
    EXPECT_EQ(cal->Date(), 0.0);

    const QString once = ft.Write(&form);
    // Expects one line from each of the two controls. The optional minus allows for the sign of
    // -0, and the line end keeps a longer number from matching.
    EXPECT_EQ(once.count(QRegularExpression(QStringLiteral("Date = -?0\\r\\n"))), 2) << once.toStdString();
    TForm again;
    TFormText ft2;
    ft2.Read(once, &again);
    // If the zero had been left out of the text, this fresh form would hold today's date here.
    EXPECT_EQ(dynamic_cast<TDateEdit*>(again.FindComponent(QStringLiteral("D")))->Date(), 0.0);
    EXPECT_EQ(dynamic_cast<TCalendar*>(again.FindComponent(QStringLiteral("K")))->Date(), 0.0);
    EXPECT_EQ(ft2.Write(&again), once);
  }
}
