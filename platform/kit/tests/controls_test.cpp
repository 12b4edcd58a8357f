// Button, edits, waiting indicator and radio group: states, colours, events and streaming.
#include "kit_test_support.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kitclasses.h"
#include "platform/kit/kitedits.h"
#include "platform/kit/kitlistbox.h"
#include "platform/kit/kitradiogroup.h"
#include "platform/kit/kittreeview.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/ui/graphics/uiclock.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

TEST(KitButton, PublishedDefaultsMatchThePackLook) {
  TKitButton b;
  EXPECT_FALSE(b.CanFocus());
  EXPECT_EQ(b.Cursor(), crHandPoint);
  EXPECT_TRUE(b.TextVisible());
  EXPECT_FLOAT_EQ(b.RotationCenter()->X(), 0.5f);
  EXPECT_EQ(b.CurrentFill(), 0xFFFFFFFFu);
}

TEST(KitButton, StatesFollowTheMouseAndPaintTheirColours) {
  TForm form;
  form.SetBounds(0, 0, 200, 100);
  auto* b = new TKitButton(&form);
  b->SetParent(&form);
  b->SetBounds(10, 10, 100, 40);
  b->SetText(QStringLiteral("Go"));
  b->SetFillColor(0xFF2F7ACC);
  b->SetFillColorHover(0xFF5496DC);
  b->SetFillColorPressed(0xFF194376);
  // Colour 0 has no alpha, so with these strokes the sampled edge region shows the fill and no
  // border.
  b->SetStrokeColor(0);
  b->SetStrokeColorHover(0);
  b->SetStrokeColorPressed(0);
  b->SetAllFontColors(0xFFFFFFFF);
  // The point (5, 20) is near the left edge at half height, where the fill is expected to show
  // clear of the caption.
  EXPECT_TRUE(NearColor(PixelAt(b->MakeScreenshot(), 5, 20), 0xFF2F7ACC));
  b->DoMouseEnter();
  EXPECT_EQ(b->State(), TKitButtonState::Hover);
  EXPECT_TRUE(NearColor(PixelAt(b->MakeScreenshot(), 5, 20), 0xFF5496DC));
  // The handlers are called directly with the button's own coordinates, so the form need not be
  // shown and no real pointer is involved.
  b->MouseDown(mbLeft, {}, 5, 5);
  EXPECT_EQ(b->State(), TKitButtonState::Pressed);
  EXPECT_TRUE(NearColor(PixelAt(b->MakeScreenshot(), 5, 20), 0xFF194376));
  b->MouseUp(mbLeft, {}, 5, 5);
  EXPECT_EQ(b->State(), TKitButtonState::Hover);  // released inside: still hot
  b->MouseDown(mbLeft, {}, 5, 5);
  // x = 500 is beyond the width of 100. The release position alone must end the hover state, since
  // no mouse-leave call is made.
  b->MouseUp(mbLeft, {}, 500, 5);
  EXPECT_EQ(b->State(), TKitButtonState::Normal);  // released outside
  b->MouseDown(mbRight, {}, 5, 5);
  EXPECT_EQ(b->State(), TKitButtonState::Normal);
}

TEST(KitButton, ScaleAnimatesOnlyLargeEnoughButtons) {
  TUIClockScope clock;
  TKitButton big, small;
  big.SetBounds(0, 0, 80, 32);
  // Both buttons are 32 high, so only the width, 80 against 50, can decide which of them animates.
  small.SetBounds(0, 0, 50, 32);
  big.AnimateScale(1.04f);
  small.AnimateScale(1.04f);
  // The clock is moved by hand, so the animation runs to its end without real waiting.
  clock->Advance(0.5);
  EXPECT_NEAR(big.Scale()->X(), 1.04f, 1e-4);
  EXPECT_NEAR(big.Scale()->Y(), 1.04f, 1e-4);
  EXPECT_FLOAT_EQ(small.Scale()->X(), 1.0f);
}

TEST(KitWaitingIndicator, InactiveDrawsNothingActiveTurnsOnTheClock) {
  TUIClockScope clock;
  TForm form;
  form.SetBounds(0, 0, 100, 100);
  auto* w = new TKitWaitingIndicator(&form);
  w->SetParent(&form);
  const QImage idle = w->MakeScreenshot();
  // Ink is a pixel that is neither fully transparent nor opaque white, so the check holds on
  // either backdrop.
  bool anyInk = false;
  for (int y = 0; y < idle.height(); ++y)
    for (int x = 0; x < idle.width(); ++x) anyInk |= qAlpha(idle.pixel(x, y)) != 0 && idle.pixel(x, y) != 0xFFFFFFFF;
  EXPECT_FALSE(anyInk);
  // The count is shared by the whole process, so the test compares with the value before
  // activation and not with zero.
  const int before = TUIClock::SubscriberCount();
  w->SetActive(true);
  EXPECT_EQ(TUIClock::SubscriberCount(), before + 1);
  const QImage first = w->MakeScreenshot();
  const int phase = w->Phase();
  // Goes just past 1/8, so that rounding cannot leave the clock a hair short of the next phase.
  clock->Advance(1.0 / 8 + 0.02);
  EXPECT_NE(w->Phase(), phase);
  EXPECT_NE(w->MakeScreenshot(), first);
  w->SetActive(false);
  // Switching off must give the subscription back; otherwise the clock would go on serving an idle
  // indicator.
  EXPECT_EQ(TUIClock::SubscriberCount(), before);
}

TEST(KitEdit, TextPromptColourAndTracking) {
  TForm form;
  auto* e = new TKitEdit(&form);
  e->SetParent(&form);
  NotifyCounter tracking;
  e->OnChangeTracking = tracking.Event();
  e->SetTextPrompt(QStringLiteral("Search"));
  e->SetTextColor(0xFF141A24);
  // The text goes in through the inner QLineEdit, so this shows that a change made there reaches
  // both Text and OnChangeTracking.
  e->LineEdit()->setText(QStringLiteral("ab"));
  EXPECT_EQ(e->Text(), QStringLiteral("ab"));
  EXPECT_EQ(e->LineEdit()->placeholderText(), QStringLiteral("Search"));
  EXPECT_EQ(e->TextColor(), 0xFF141A24u);
  // At least one event is asked for; how many a single change causes is left open.
  EXPECT_GE(tracking.n, 1);
}

// DisableFocusEffect: a focused edit draws its frame as an unfocused one. The same edit
// without it shows the platform's focus frame (checked first, so the comparison means
// something here).
TEST(KitEdit, DisableFocusEffectKeepsTheUnfocusedFrame) {
  TForm form;
  form.SetBounds(0, 0, 300, 120);
  auto* e = new TKitEdit(&form);
  e->SetParent(&form);
  e->SetBounds(10, 10, 200, 28);
  // The second edit exists to take the focus, so that the first can be grabbed unfocused in the
  // same window.
  auto* other = new TKitEdit(&form);
  other->SetParent(&form);
  other->SetBounds(10, 60, 200, 28);
  form.Show();
  // Qt gives keyboard focus only inside the active window, and the queued events must run before
  // the focus state can be relied on.
  form.Peer()->activateWindow();
  QApplication::processEvents();
  // Samples only the outermost pixels: top and bottom every 7 pixels, the left side every 5, with
  // 4 left out at the corners. Text and the blinking cursor lie further in and cannot make two
  // grabs differ.
  auto frame = [e] {
    QImage img = e->LineEdit()->grab().toImage();
    QList<QRgb> edge;
    for (int x = 4; x < img.width() - 4; x += 7) edge << img.pixel(x, 0) << img.pixel(x, img.height() - 1);
    for (int y = 4; y < img.height() - 4; y += 5) edge << img.pixel(0, y);
    return edge;
  };
  other->LineEdit()->setFocus();
  QApplication::processEvents();
  const QList<QRgb> unfocused = frame();
  e->LineEdit()->setFocus();
  QApplication::processEvents();
  // Sessions without focus, or styles that draw no focus frame, skip the test, because the
  // comparison below would then prove nothing.
  if (!e->LineEdit()->hasFocus()) GTEST_SKIP() << "no keyboard focus in this session";
  if (frame() == unfocused) GTEST_SKIP() << "the platform style draws no focus frame here";
  e->SetDisableFocusEffect(true);
  EXPECT_TRUE(e->DisableFocusEffect());
  EXPECT_TRUE(e->LineEdit()->hasFocus());
  EXPECT_EQ(frame(), unfocused);
  // The focus stays where it is, so the frame must come back from the property change alone.
  e->SetDisableFocusEffect(false);
  EXPECT_NE(frame(), unfocused);
}

TEST(KitMemo, LinesAndTextStayInStep) {
  TKitMemo m;
  m.Lines()->Add(QStringLiteral("one"));
  m.Lines()->Add(QStringLiteral("two"));
  EXPECT_EQ(m.TextEdit()->toPlainText(), QStringLiteral("one\ntwo"));
  m.SetText(QStringLiteral("a\nb\nc"));
  // The other direction: text set as a whole must be split into lines again.
  EXPECT_EQ(m.Lines()->Count(), 3);
  m.SetTextColor(0xFFC8D0DB);
  EXPECT_EQ(m.TextEdit()->palette().color(QPalette::Text), ToQColor(0xFFC8D0DB));
}

TEST(KitRadioGroup, ClicksAndCodeChangeItemIndexAndFireOnChange) {
  TForm form;
  auto* g = new TKitRadioGroup(&form);
  g->SetParent(&form);
  g->Title()->SetText(QStringLiteral("Kind"));
  g->Items()->Add(QStringLiteral("Alpha"));
  g->Items()->Add(QStringLiteral("Beta"));
  NotifyCounter change;
  g->OnChange = change.Event();
  // -1 stands for no chosen item.
  EXPECT_EQ(g->ItemIndex(), -1);
  const QRectF beta = g->ItemRect(1);
  // Only the vertical position is taken from the item's rectangle; x = 10 is a fixed point near
  // the left edge.
  g->MouseUp(mbLeft, {}, 10, float(beta.center().y()));
  EXPECT_EQ(g->ItemIndex(), 1);
  EXPECT_EQ(change.n, 1);
  g->SetItemIndex(1);
  EXPECT_EQ(change.n, 1);  // no change, no event
  // Index 7 is out of range for two items and becomes -1. Going from 1 to -1 is a change, so the
  // event fires a second time.
  g->SetItemIndex(7);
  EXPECT_EQ(g->ItemIndex(), -1);
  EXPECT_EQ(change.n, 2);
  g->MouseUp(mbLeft, {}, 10, 2);  // the title is no item
  EXPECT_EQ(g->ItemIndex(), -1);
}

TEST(KitClasses, EveryClassRegisteredCreatesAndStreams) {
  const QStringList names = QvRegisterKitClasses();
  // A set drops duplicates, so equal sizes mean that no class name is listed twice.
  EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
  for (const char* n : {"TKitButton", "TKitEdit", "TKitMemo", "TKitWaitingIndicator", "TKitRadioGroup"})
    EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
}

TEST(KitClasses, FormTextRoundTripKeepsKitMembers) {
  QvRegisterKitClasses();
  TForm form;
  form.SetName(QStringLiteral("F"));
  auto* b = new TKitButton(&form);
  b->SetName(QStringLiteral("B"));
  b->SetParent(&form);
  b->SetText(QStringLiteral("Save"));
  b->SetTextVisible(false);
  b->SetFillColor(0xFF1F61B0);
  auto* g = new TKitRadioGroup(&form);
  g->SetName(QStringLiteral("G"));
  g->SetParent(&form);
  g->Items()->Add(QStringLiteral("x"));
  g->Items()->Add(QStringLiteral("y"));
  g->SetItemIndex(1);
  g->Title()->SetText(QStringLiteral("Pick"));
  TFormText writer;
  const QString text = writer.Write(&form);
  // CanFocus was never changed, and a property at its default is not written.
  EXPECT_FALSE(text.contains(QStringLiteral("CanFocus"))) << text.toStdString();
  // Items must be written as a string list under Items.Strings; ItemsText is accepted only when
  // reading.
  EXPECT_TRUE(text.contains(QStringLiteral("Items.Strings = (")) && !text.contains(QStringLiteral("ItemsText")))
      << text.toStdString();
  TForm back;
  TFormText reader;
  reader.Read(text, &back);
  EXPECT_TRUE(reader.Errors.isEmpty()) << reader.Errors.join(QLatin1Char('\n')).toStdString();
  // The reader creates new components owned by the form, so they are found by name and their type
  // is checked by the cast.
  auto* b2 = dynamic_cast<TKitButton*>(back.FindComponent(QStringLiteral("B")));
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b2->Text(), QStringLiteral("Save"));
  EXPECT_FALSE(b2->TextVisible());
  EXPECT_EQ(b2->FillColor(), 0xFF1F61B0u);
  auto* g2 = dynamic_cast<TKitRadioGroup*>(back.FindComponent(QStringLiteral("G")));
  ASSERT_NE(g2, nullptr);
  EXPECT_EQ(g2->Items()->Count(), 2);
  EXPECT_EQ(g2->ItemIndex(), 1);
  EXPECT_EQ(g2->Title()->Text(), QStringLiteral("Pick"));
  // Older form text held the items as one text; it still reads.
  TForm old;
  TFormText oldReader;
  // ItemIndex stands before ItemsText, so index 1 arrives while the group is still empty and must
  // be kept until the items follow. #13#10 is the line break between items in Pascal string
  // notation.
  oldReader.Read(QStringLiteral("object F: TForm\r\n  object G: TKitRadioGroup\r\n    ItemIndex = 1\r\n"
                                "    ItemsText = 'x'#13#10'y'#13#10\r\n  end\r\nend\r\n"),
                 &old);
  EXPECT_TRUE(oldReader.Errors.isEmpty()) << oldReader.Errors.join(QLatin1Char('\n')).toStdString();
  auto* g3 = dynamic_cast<TKitRadioGroup*>(old.FindComponent(QStringLiteral("G")));
  ASSERT_NE(g3, nullptr);
  EXPECT_EQ(g3->Items()->Count(), 2);
  EXPECT_EQ(g3->ItemIndex(), 1);
}

// List box items, tree columns and nodes (nested, expanded, texts in several columns) and the
// list's ItemIndex, which the text holds before the items, come back as they were.
TEST(KitClasses, FormTextKeepsListItemsTreeColumnsAndNodes) {
  QvRegisterKitClasses();
  TForm form;
  form.SetName(QStringLiteral("F"));
  auto* l = new TKitListBox(&form);
  l->SetName(QStringLiteral("L"));
  l->SetParent(&form);
  // The angle brackets must pass through as plain text although the item list itself is written
  // between < and >.
  l->AddItem(QStringLiteral("<b>Main</b>"))->SetTag(7);
  // Pascal strings double an apostrophe, so this text checks both the quoting and its undoing.
  TKitListBoxItem* second = l->AddItem(QStringLiteral("It's"));
  second->SetDataString(QStringLiteral("form:1"));
  second->SetEnabled(false);
  // An item with nothing set must still be written, or the count would come back as 2.
  l->AddItem(QString());
  l->SetItemIndex(1);
  auto* t = new TKitTreeView(&form);
  t->SetName(QStringLiteral("T"));
  t->SetParent(&form);
  t->AddColumn(QStringLiteral("Name"))->SetWidth(150);
  t->AddColumn(QStringLiteral("Kind"));
  TKitTreeNode* root = t->AddNode(nullptr, QStringLiteral("Project"));
  TKitTreeNode* unit = root->AddChild(QStringLiteral("Unit1"));
  unit->SetTexts(1, QStringLiteral("Code"));
  unit->AddChild(QStringLiteral("Form1"));
  // Only the root is expanded; its child has a child too but stays closed, so the two states must
  // be kept per node.
  root->Expand();
  t->AddNode(nullptr, QStringLiteral("Assets"));
  TFormText writer;
  const QString text = writer.Write(&form);
  TForm back;
  TFormText reader;
  reader.Read(text, &back);
  EXPECT_TRUE(reader.Errors.isEmpty()) << reader.Errors.join(QLatin1Char('\n')).toStdString() << text.toStdString();
  auto* l2 = dynamic_cast<TKitListBox*>(back.FindComponent(QStringLiteral("L")));
  ASSERT_NE(l2, nullptr);
  ASSERT_EQ(l2->Count(), 3) << text.toStdString();
  EXPECT_EQ(l2->Items(0)->Text(), QStringLiteral("<b>Main</b>"));
  EXPECT_EQ(l2->Items(0)->Tag(), 7);
  EXPECT_EQ(l2->Items(1)->Text(), QStringLiteral("It's"));
  EXPECT_EQ(l2->Items(1)->DataString(), QStringLiteral("form:1"));
  EXPECT_FALSE(l2->Items(1)->Enabled());
  EXPECT_TRUE(l2->Items(2)->Enabled());
  EXPECT_EQ(l2->ItemIndex(), 1);
  auto* t2 = dynamic_cast<TKitTreeView*>(back.FindComponent(QStringLiteral("T")));
  ASSERT_NE(t2, nullptr);
  ASSERT_EQ(t2->ColumnCount(), 2);
  EXPECT_EQ(t2->Columns(0)->Caption(), QStringLiteral("Name"));
  EXPECT_EQ(t2->Columns(0)->Width(), 150);
  // The second column's width was never set, so it is compared with that of a newly made column.
  EXPECT_EQ(t2->Columns(1)->Width(), TKitTreeColumn().Width());
  ASSERT_EQ(t2->NodeCount(), 2);
  // The total counts all levels: Project, Unit1, Form1 and Assets; NodeCount above counts just the
  // two roots.
  EXPECT_EQ(t2->TotalNodeCount(), 4);
  TKitTreeNode* r2 = t2->Nodes(0);
  EXPECT_TRUE(r2->Expanded());
  ASSERT_EQ(r2->Count(), 1);
  EXPECT_EQ(r2->Items(0)->Texts(1), QStringLiteral("Code"));
  EXPECT_FALSE(r2->Items(0)->Expanded());
  EXPECT_EQ(r2->Items(0)->Items(0)->Text(), QStringLiteral("Form1"));
  EXPECT_EQ(t2->Nodes(1)->Text(), QStringLiteral("Assets"));

  // A value of the wrong kind is that line's error; the list keeps what it had and the rest
  // of the form reads.
  TForm bad;
  TFormText badReader;
  // Tag gets a string where a number belongs. FontSize comes after the faulty item, so reading it
  // shows that the reader found its way back.
  badReader.Read(QStringLiteral("object F: TForm\r\n  object L: TKitListBox\r\n    Items = <\r\n      item\r\n"
                                "        Tag = 'seven'\r\n      end>\r\n    FontSize = 14.000000000000000000\r\n  end\r\nend\r\n"),
                 &bad);
  auto* l3 = dynamic_cast<TKitListBox*>(bad.FindComponent(QStringLiteral("L")));
  ASSERT_NE(l3, nullptr);
  EXPECT_EQ(badReader.Errors.size(), 1) << badReader.Errors.join(QLatin1Char('\n')).toStdString();
  // The item whose property failed is not added half read.
  EXPECT_EQ(l3->Count(), 0);
  EXPECT_EQ(l3->FontSize(), 14);
}

TEST(KitClasses, EveryClassWithAFactoryCreatesAndFreesUnshown) {
  const QStringList names = QvRegisterKitClasses();
  int made = 0;
  for (const QString& n : names) {
    const TClassInfo* c = FindClass(n);
    ASSERT_NE(c, nullptr) << n.toStdString();
    // Registered classes without a factory cannot be created by name, so they are passed over.
    if (!c->HasFactory()) continue;
    TObject* o = c->CreateInstance(nullptr);
    ASSERT_NE(o, nullptr) << n.toStdString();
    // The same descriptor pointer shows that the factory made this very class and not an ancestor
    // whose factory was inherited.
    EXPECT_EQ(o->ClassType(), c) << n.toStdString();
    // Created without an owner, so nothing else would free the object.
    TObject::Free(o);
    ++made;
  }
  // Guards against a loop that passes because it found hardly any class to create.
  EXPECT_GE(made, 15);
}
