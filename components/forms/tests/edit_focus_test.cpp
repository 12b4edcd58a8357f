// Tab between the edits of a form: wrap-around, skipped edits, a lone edit, the first edit.
#include "components/forms/edit_focus.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <gtest/gtest.h>

using namespace QvEditFocusTraversal;

namespace {
// Builds a small form with three edits and checks where the focus goes when it is moved between
// them. The tree is A, then a panel holding B, then C, so the traversal has to descend into a
// container to find B. The form owns the controls and lives on the stack, so they go with it.
// Focused turns the active control into its name, or an empty string when there is none.
struct EditForm {
  TForm form;
  TLayout* panel;
  TEdit *a, *b, *c;
  EditForm() {
    a = Edit("A", &form);
    panel = new TLayout(&form);
    panel->SetParent(&form);
    b = Edit("B", panel);
    c = Edit("C", &form);
    form.Show();
  }
  TEdit* Edit(const char* name, TFmxObject* parent) {
    auto* e = new TEdit(&form);
    e->SetName(QString::fromLatin1(name));
    e->SetParent(parent);
    return e;
  }
  QString Focused() const {
    TControl* f = form.ActiveControl();
    return f ? f->Name() : QString();
  }
};
}  // namespace

TEST(EditFocus, ForwardAndBackwardWrapRound) {
  EditForm f;
  QList<TEdit*> list;
  CollectEdits(&f.form, list);
  ASSERT_EQ(list, (QList<TEdit*>{f.a, f.b, f.c}));  // tree order, into the panel
  EXPECT_TRUE(FocusNextEdit(f.c, false));
  EXPECT_EQ(f.Focused(), QStringLiteral("A"));
  // True means backwards: from A, the first edit, the step wraps to C, the last.
  EXPECT_TRUE(FocusNextEdit(f.a, true));
  EXPECT_EQ(f.Focused(), QStringLiteral("C"));
  EXPECT_TRUE(FocusNextEdit(f.a, false));
  EXPECT_EQ(f.Focused(), QStringLiteral("B"));
}

TEST(EditFocus, DisabledAndInvisibleEditsAreSkipped) {
  EditForm f;
  f.b->SetEnabled(false);
  EXPECT_TRUE(FocusNextEdit(f.a, false));
  EXPECT_EQ(f.Focused(), QStringLiteral("C"));
  f.b->SetEnabled(true);
  f.b->SetVisible(false);
  EXPECT_TRUE(FocusNextEdit(f.c, true));
  EXPECT_EQ(f.Focused(), QStringLiteral("A"));
}

TEST(EditFocus, AnEditInAHiddenPanelIsVisitedButCannotTakeTheFocus) {
  EditForm f;
  f.panel->SetVisible(false);
  QList<TEdit*> list;
  CollectEdits(&f.form, list);
  // B's own visible flag is still set, so it is collected. The focus attempt on it fails because
  // its panel is hidden, and the search moves on to C.
  EXPECT_EQ(list.size(), 3);
  EXPECT_TRUE(FocusNextEdit(f.a, false));
  EXPECT_EQ(f.Focused(), QStringLiteral("C"));
}

TEST(EditFocus, LoneOrForeignEditsGiveFalse) {
  TForm form;
  auto* only = new TEdit(&form);
  only->SetParent(&form);
  form.Show();
  EXPECT_FALSE(FocusNextEdit(only, false));
  EXPECT_FALSE(FocusNextEdit(nullptr, false));
  EditForm f;
  f.c->SetEnabled(false);
  EXPECT_FALSE(FocusNextEdit(f.c, false));  // not among the collected edits
  f.b->SetEnabled(false);
  // B and C are both disabled, so the search comes back round to A, which does not count as a
  // move.
  EXPECT_FALSE(FocusNextEdit(f.a, false));  // nothing else can take the focus
}

TEST(EditFocus, FocusFirstEditTakesTheFirstEditElseTheControl) {
  EditForm f;
  // The search starts at the control passed in, so it finds B in the panel and not A, the form's
  // first edit.
  EXPECT_TRUE(FocusFirstEdit(f.panel));
  EXPECT_EQ(f.Focused(), QStringLiteral("B"));
  EXPECT_TRUE(FocusFirstEdit(f.c));
  EXPECT_EQ(f.Focused(), QStringLiteral("C"));
  auto* empty = new TLayout(&f.form);
  empty->SetParent(&f.form);
  empty->SetName(QStringLiteral("Empty"));
  EXPECT_FALSE(FocusFirstEdit(empty));  // cannot take the focus itself
  // With no edit inside, the control itself is the fallback, and it succeeds only once it may take
  // the focus.
  empty->SetCanFocus(true);
  EXPECT_TRUE(FocusFirstEdit(empty));
  EXPECT_EQ(f.Focused(), QStringLiteral("Empty"));
  EXPECT_FALSE(FocusFirstEdit(nullptr));
}
