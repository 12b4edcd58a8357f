// The Pro edit: typed field kinds driven by key events, the type questions under both decimal
// conventions, and the forwarded members.
#include "components/pro/pro_edit.h"

#include "platform/rtl/formatsettings.h"
#include "platform/rtl/variant.h"
#include "platform/typeinfo/rtti.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Restores the process-wide format settings after a test that sets its own.
struct DecimalFormat {
  // Picks a thousand separator that differs from the decimal one: ',' as decimal gives '.', and
  // any other decimal gives ','. The settings are process-wide, so an object of this type must
  // outlive the edits whose parsing depends on it.
  explicit DecimalFormat(QChar decimal) {
    TFormatSettings fs = FormatSettings();
    fs.DecimalSeparator = decimal;
    fs.ThousandSeparator = decimal == u',' ? u'.' : u',';
    SetFormatSettings(fs);
  }
  ~DecimalFormat() { ResetFormatSettings(); }
};

// The edit is created with the form as owner and parent, so tests use the pointer but never delete
// it. The form is shown before the constructor returns, ready for key events.
struct EditForm {
  TForm form;
  TQvProEdit* edit = nullptr;
  EditForm() {
    form.SetBounds(0, 0, 300, 100);
    edit = new TQvProEdit(&form);
    edit->SetName("Edit1");
    edit->SetAnimationsEnabled(false);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 200, 30);
    form.Show();
  }
  void Type(const QString& text) {
    for (QChar c : text) {
      // The key code is 0, so only the event's text says what was typed. sendEvent runs
      // synchronously, so the text and the handlers' effects can be checked as soon as Type
      // returns.
      QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit->Edit()->LineEdit(), &e);
    }
  }
};

}  // namespace

TEST(ProEdit, IntegerKindDropsLettersAndSigns) {
  EditForm f;
  SetPropValue(f.edit, "FieldType", int(qftInteger));
  int keyDowns = 0;
  using TKeyHandler = TEventOf<TObject*, quint16&, QChar&, TShiftState>;
  // The lambda captures nothing and gets the counter through the data pointer. It counts only when
  // the sender is the Pro edit itself, so the count also checks who raised the event.
  static_cast<TMethod&>(f.edit->OnKeyDown) = TKeyHandler::Make(&keyDowns, [](void* d, TObject* s, quint16&, QChar&, TShiftState) {
    if (dynamic_cast<TQvProEdit*>(s)) ++*static_cast<int*>(d);
  });
  f.Type("a7-");
  EXPECT_EQ(f.edit->Text(), QStringLiteral("7"));
  EXPECT_EQ(keyDowns, 1);  // rejected characters raise nothing
  EXPECT_EQ(f.edit->KeyboardType(), TVirtualKeyboardType::NumberPad);
  EXPECT_EQ(f.edit->FilterChar(), QStringLiteral("0123456789"));
  // A new kind resets the filter.
  f.edit->SetFilterChar("xyz");
  f.edit->SetQvTypeOfField(taDate);
  EXPECT_TRUE(f.edit->FilterChar().isEmpty());
  EXPECT_EQ(f.edit->KeyboardType(), TVirtualKeyboardType::NumbersAndPunctuation);
}

TEST(ProEdit, FloatKindTakesTheCommaAndTheLocaleSeparator) {
  {
    // Declared before the form, so it is destroyed after it. The block ends before the '.'
    // convention is set, which keeps this reset from undoing the later one.
    DecimalFormat comma(u',');
    EditForm f;
    f.edit->SetQvTypeOfField(taFloat);
    // With ',' as decimal the trailing '.' is refused, leaving "3,5".
    f.Type("3,5.");
    EXPECT_EQ(f.edit->Text(), QStringLiteral("3,5"));
  }
  DecimalFormat dot(u'.');
  EditForm f;
  f.edit->SetQvTypeOfField(taFloat);
  f.Type("2.5-");
  EXPECT_EQ(f.edit->Text(), QStringLiteral("2.5"));
  EXPECT_DOUBLE_EQ(f.edit->GetAsFloat(), 2.5);
}

TEST(ProEdit, TypeQuestions) {
  DecimalFormat comma(u',');
  TQvProEdit e;
  e.SetQvTypeOfField(taFloat);
  // Blanks around a number are ignored: "  3,5 " is not null and reads as 3.5. Text that is no
  // number, such as "x", counts as null and reads as 0.
  e.SetText("  3,5 ");
  EXPECT_FALSE(e.IsNull());
  EXPECT_DOUBLE_EQ(e.GetAsFloat(), 3.5);
  e.SetText("x");
  EXPECT_TRUE(e.IsNull());
  EXPECT_DOUBLE_EQ(e.GetAsFloat(), 0);
  e.SetQvTypeOfField(taString);
  e.SetText("   ");
  EXPECT_TRUE(e.IsNull());
  e.SetQvTypeOfField(taImage);
  e.SetText("a");
  EXPECT_FALSE(e.IsNull());
  e.SetQvTypeOfField(taDate);
  e.SetText("01.05.2024");
  EXPECT_FALSE(e.IsNull());
  // The date must exist in the calendar: 31 February has the right pattern but still counts as
  // null.
  e.SetText("31.02.2024");
  EXPECT_TRUE(e.IsNull());
  // The number 9 reads back unchanged, while FieldType becomes qftString and IsForFloat is true.
  SetPropValue(&e, "QvTypeOfField", 9);
  EXPECT_EQ(VarToInt(GetPropValue(&e, "QvTypeOfField")), 9);
  EXPECT_EQ(e.FieldType(), qftString);
  EXPECT_TRUE(VarToBool(GetPropValue(&e, "IsForFloat")));
  // SQLText wraps the text in single quotes and doubles each quote inside it.
  e.SetText("O'Brien");
  EXPECT_EQ(VarToStr(GetPropValue(&e, "SQLText")), QStringLiteral("'O''Brien'"));
}

TEST(ProEdit, ForwardedMembersClampAndPassword) {
  TQvProEdit e;
  SetPropValue(&e, "MaxLength", -5);
  EXPECT_EQ(e.MaxLength(), 0);
  e.SetText("0123456789");
  e.SetSelStart(4);
  // The text has ten characters and the selection starts at 4, so a length of 100 is cut to the 6
  // that remain.
  e.SetSelLength(100);
  EXPECT_EQ(e.SelLength(), 6);
  EXPECT_EQ(e.SelText(), QStringLiteral("456789"));
  e.SetCaretPosition(50);
  EXPECT_EQ(e.CaretPosition(), 10);
  e.SetSelStart(-3);
  EXPECT_EQ(e.SelStart(), 0);
  // Setting a password character turns password mode on, but the character itself is not kept: it
  // reads back as '*'.
  SetPropValue(&e, "PasswordChar", QStringLiteral("#"));
  EXPECT_TRUE(e.Password());
  EXPECT_EQ(e.PasswordChar(), QChar(u'*'));
  SetPropValue(&e, "CanFocus", false);
  EXPECT_FALSE(e.CanFocus());
  EXPECT_FALSE(e.Edit()->CanFocus());
  e.SetContentMargin(0, 7);
  EXPECT_FLOAT_EQ(VarToDouble(GetPropValue(&e, "ContentMarginsLeft")), 7);
  EXPECT_EQ(e.Edit()->Owner(), &e);
  EXPECT_EQ(e.Edit()->StyleLookup(), QStringLiteral("transparentedit"));
  EXPECT_EQ(e.Fill()->Kind(), TBrushKind::Solid);
}

TEST(ProEdit, ChangeEventsCarryTheProEdit) {
  EditForm f;
  QStringList log;
  // Both handlers log a name ending in '?' if the sender is not the Pro edit, so comparing the log
  // checks the order and the sender together.
  f.edit->OnChangeTracking = TNotifyEvent::Make(&log, [](void* d, TObject* s) {
    *static_cast<QStringList*>(d) << (dynamic_cast<TQvProEdit*>(s) ? "tracking" : "tracking?");
  });
  f.edit->OnChange = TNotifyEvent::Make(&log, [](void* d, TObject* s) {
    *static_cast<QStringList*>(d) << (dynamic_cast<TQvProEdit*>(s) ? "change" : "change?");
  });
  f.Type("ab");
  EXPECT_EQ(log, QStringList({"tracking", "tracking"}));
  // Typing raises tracking events only; the change event comes when editing is finished.
  f.edit->Edit()->FinishEditing();
  EXPECT_EQ(log.last(), QStringLiteral("change"));
}
