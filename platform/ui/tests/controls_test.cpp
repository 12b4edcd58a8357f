// The standard controls: editing events, lines in step, buttons on the key route, checks.
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {
// An event is a function with a data pointer, so Hit is static and gets its Counter back from that
// pointer. The event holds this object's address: a copy of the Counter would count nothing.
struct Counter {
  int n = 0;
  static void Hit(void* d, TObject*) { ++static_cast<Counter*>(d)->n; }
  TNotifyEvent Event() { return TNotifyEvent::Make(this, &Counter::Hit); }
};

// sendEvent delivers at once rather than through the queue, so the result can be checked on the
// next line. The text matters as much as the key code, since the editor inserts the text.
void Key(QWidget* w, Qt::Key key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent e(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &e);
}
}  // namespace

TEST(Controls, EditTracksEveryChangeAndReportsOnChangeWhenEditingEnds) {
  TForm form;
  form.Show();
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  Counter change, tracking;
  edit->OnChange = change.Event();
  edit->OnChangeTracking = tracking.Event();
  edit->SetFocus();
  // Each key that alters the text raises OnChangeTracking, while OnChange waits until Return ends
  // the editing.
  Key(edit->LineEdit(), Qt::Key_A, QStringLiteral("a"));
  Key(edit->LineEdit(), Qt::Key_B, QStringLiteral("b"));
  EXPECT_EQ(edit->Text(), QStringLiteral("ab"));
  EXPECT_EQ(tracking.n, 2);
  EXPECT_EQ(change.n, 0);
  Key(edit->LineEdit(), Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(change.n, 1);
  Key(edit->LineEdit(), Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(change.n, 1);  // nothing new
  // The form's preview can swallow a key before the editor sees it.
  static_cast<TMethod&>(form.OnKeyDown) = TEventOf<TObject*, quint16&, QChar&, TShiftState>::Make(
      &change, [](void*, TObject*, quint16& key, QChar& ch, TShiftState) {
        // Key and character come by reference, and clearing both is what tells the form that the
        // key is used up. The text stays "ab" although the event was sent straight to the line
        // edit.
        if (ch == QLatin1Char('x')) {
          key = 0;
          ch = QChar(0);
        }
      });
  Key(edit->LineEdit(), Qt::Key_X, QStringLiteral("x"));
  EXPECT_EQ(edit->Text(), QStringLiteral("ab"));
}

TEST(Controls, MemoLinesAndEditorStayInStep) {
  TMemo memo;
  memo.Lines()->Add(QStringLiteral("one"));
  memo.Lines()->Add(QStringLiteral("two"));
  EXPECT_EQ(memo.TextEdit()->toPlainText(), QStringLiteral("one\ntwo"));
  // Now the other way round: text put into the editor directly must show up in Lines, as typing
  // would.
  memo.TextEdit()->setPlainText(QStringLiteral("a\nb\nc"));
  ASSERT_EQ(memo.Lines()->Count(), 3);
  EXPECT_EQ(memo.Lines()->Strings(2), QStringLiteral("c"));
  memo.Lines()->Clear();
  EXPECT_TRUE(memo.TextEdit()->toPlainText().isEmpty());
}

TEST(Controls, MemoAppendLineKeepsLinesAndCapsFromTheTop) {
  TMemo memo;
  // Read-only holds back the user, not the program: AppendLine still works.
  memo.SetReadOnly(true);
  int tracked = 0;
  memo.OnChangeTracking = TNotifyEvent::Make(&tracked, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  memo.AppendLine(QStringLiteral("one"));
  memo.AppendLine(QString());
  // A line break inside the text splits it, and the empty string before gave a blank line, so
  // three calls make 1 + 1 + 2 = 4 lines. OnChangeTracking fires once a call, hence 3.
  memo.AppendLine(QStringLiteral("two\r\nthree"));
  EXPECT_EQ(memo.TextEdit()->toPlainText(), QStringLiteral("one\n\ntwo\nthree"));
  EXPECT_EQ(memo.Lines()->Count(), 4);
  EXPECT_EQ(memo.Lines()->Strings(2), QStringLiteral("two"));
  EXPECT_EQ(tracked, 3);
  // The document counts its closing paragraph mark as a character, so the last caret position is
  // one less than the count. The caret follows the appended text to the end.
  EXPECT_EQ(memo.TextEdit()->textCursor().position(), memo.TextEdit()->document()->characterCount() - 1);
  EXPECT_FALSE(memo.TextEdit()->document()->isUndoAvailable());
  // The 3 caps the number of lines. Four are there already and five more come, and the oldest are
  // dropped until only the last three remain.
  for (int i = 0; i < 5; ++i) memo.AppendLine(QStringLiteral("line %1").arg(i), 3);
  EXPECT_EQ(memo.TextEdit()->toPlainText(), QStringLiteral("line 2\nline 3\nline 4"));
  // Lines ends each line with CR LF, the last one too, while the editor's plain text has bare line
  // feeds between lines.
  EXPECT_EQ(memo.Lines()->Text(), QStringLiteral("line 2\r\nline 3\r\nline 4\r\n"));
  EXPECT_EQ(memo.TextEdit()->document()->blockCount(), 3);
  // Lines set as a whole afterwards still rebuild the editor.
  memo.Lines()->Delete(0);
  EXPECT_EQ(memo.TextEdit()->toPlainText(), QStringLiteral("line 3\nline 4"));
}

TEST(Controls, DefaultAndCancelButtonsTakeReturnAndEscapeOverTheForm) {
  TForm form;
  form.Show();
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  auto* ok = new TButton(&form);
  ok->SetParent(&form);
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* cancel = new TButton(&form);
  cancel->SetParent(&form);
  cancel->SetCancel(true);
  Counter okClicks, cancelClicks;
  ok->OnClick = okClicks.Event();
  cancel->OnClick = cancelClicks.Event();
  edit->SetFocus();
  // The focus is in the edit, yet Return reaches the default button. Its click also hands its
  // modal result to the form, even though the form was opened with Show.
  Key(edit->LineEdit(), Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(okClicks.n, 1);
  EXPECT_EQ(form.ModalResult(), mrOk);
  Key(edit->LineEdit(), Qt::Key_Escape, QString(QChar(27)));
  EXPECT_EQ(cancelClicks.n, 1);
}

TEST(Controls, ChecksRadiosAndSwitches) {
  TForm form;
  auto* box = new TCheckBox(&form);
  box->SetParent(&form);
  Counter changes;
  box->OnChange = changes.Event();
  box->Click();
  EXPECT_TRUE(box->IsChecked());
  // Setting the value it already has raises no event, so the count stays at the one from the
  // click.
  box->SetIsChecked(true);
  EXPECT_EQ(changes.n, 1);
  auto* panel = new TLayout(&form);
  panel->SetParent(&form);
  auto* r1 = new TRadioButton(&form);
  r1->SetParent(&form);
  auto* r2 = new TRadioButton(&form);
  r2->SetParent(panel);  // another parent, same form and group
  auto* other = new TRadioButton(&form);
  other->SetParent(&form);
  other->SetGroupName(QStringLiteral("x"));
  other->SetIsChecked(true);
  // Clicking r2 afterwards has to clear r1, while the button in group "x", checked before both,
  // keeps its state.
  r1->Click();
  r2->Click();
  EXPECT_FALSE(r1->IsChecked());
  EXPECT_TRUE(r2->IsChecked());
  EXPECT_TRUE(other->IsChecked());
  r2->Click();  // a click never unchecks a radio button
  EXPECT_TRUE(r2->IsChecked());
  auto* sw = new TSwitch(&form);
  sw->SetParent(&form);
  Counter switched;
  sw->OnSwitch = switched.Event();
  sw->Click();
  EXPECT_TRUE(sw->IsChecked());
  EXPECT_EQ(switched.n, 1);
}

TEST(Controls, ComboBoxItemsAndIndex) {
  TComboBox combo;
  Counter changes;
  combo.OnChange = changes.Event();
  combo.Items()->Add(QStringLiteral("Red"));
  combo.Items()->Add(QStringLiteral("Green"));
  // A bare QComboBox makes the first item added to an empty box current; this control keeps "none"
  // until something is chosen.
  EXPECT_EQ(combo.ItemIndex(), -1);
  combo.SetItemIndex(1);
  EXPECT_EQ(combo.Selected(), QStringLiteral("Green"));
  EXPECT_EQ(combo.Combo()->currentIndex(), 1);
  combo.Combo()->setCurrentIndex(0);  // the user picks
  EXPECT_EQ(combo.ItemIndex(), 0);
  // One change came from SetItemIndex and one from the pick in the Qt widget: both ways raise the
  // event once.
  EXPECT_EQ(changes.n, 2);
  combo.SetItemIndex(7);  // out of range: none
  EXPECT_EQ(combo.ItemIndex(), -1);
  combo.Items()->Clear();
  EXPECT_EQ(combo.Combo()->count(), 0);
}

TEST(Controls, RangesClampAndLabelsSizeThemselves) {
  TTrackBar bar;
  bar.SetMax(10);
  bar.SetValue(20);
  EXPECT_FLOAT_EQ(bar.Value(), 10);
  bar.SetBounds(0, 0, 100, 20);
  // The press alone sets the value from its place along the bar: 25 of 100 units in a range up to
  // 10 gives 2.5.
  bar.MouseDown(mbLeft, TShiftState{}, 25, 10);
  EXPECT_FLOAT_EQ(bar.Value(), 2.5f);
  TLabel label;
  label.SetAutoSize(true);
  label.SetText(QStringLiteral("A rather long label"));
  const float w = label.Width();
  label.SetText(QStringLiteral("A"));
  // Only the order of the widths is compared, because the exact numbers depend on the font.
  // AutoSize must shrink the label as well as grow it.
  EXPECT_LT(label.Width(), w);
  EXPECT_FALSE(label.HitTest());
}

TEST(Controls, StyleResourcesAreFoundByStyleName) {
  TButton button;
  EXPECT_EQ(button.ResourceName(), QStringLiteral("buttonstyle"));
  auto* glyph = new TControl(&button);
  glyph->SetStyleName(QStringLiteral("glyph"));
  glyph->SetParent(&button);
  // Style names match whatever their case, and a name that no child carries gives null.
  EXPECT_EQ(button.FindStyleResource(QStringLiteral("Glyph")), glyph);
  EXPECT_EQ(button.FindStyleResource(QStringLiteral("nothing")), nullptr);
  int applied = 0;
  button.OnApplyStyleLookup = TNotifyEvent::Make(&applied, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  // Setting the lookup applies the style at once, raising the event once, and the name given
  // replaces the default resource name.
  button.SetStyleLookup(QStringLiteral("transparentstyle"));
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(button.ResourceName(), QStringLiteral("transparentstyle"));
}

TEST(Controls, EditFilterCharLetsOnlyItsCharactersAndControlKeysThrough) {
  TForm form;
  form.Show();
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  edit->SetFilterChar(QStringLiteral("0123456789"));
  edit->SetFocus();
  Key(edit->LineEdit(), Qt::Key_1, QStringLiteral("1"));
  Key(edit->LineEdit(), Qt::Key_A, QStringLiteral("a"));
  Key(edit->LineEdit(), Qt::Key_2, QStringLiteral("2"));
  EXPECT_EQ(edit->Text(), QStringLiteral("12"));
  // Backspace carries character 8, which is not among the allowed digits; it must pass all the
  // same, or typed text could not be corrected.
  Key(edit->LineEdit(), Qt::Key_Backspace, QString(QChar(8)));
  EXPECT_EQ(edit->Text(), QStringLiteral("1"));
  // An empty filter means no limit, not that nothing is allowed: the letter dropped before now
  // goes in.
  edit->SetFilterChar(QString());
  Key(edit->LineEdit(), Qt::Key_A, QStringLiteral("a"));
  EXPECT_EQ(edit->Text(), QStringLiteral("1a"));
}
