// Tab set: user and programmatic selection, close buttons, sizes; page control pages.
#include "kit_test_support.h"
#include "platform/kit/kitclasses.h"
#include "platform/kit/kittabs.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/menus.h"

#include <gtest/gtest.h>

namespace {
// Recorder for OnTabClose events. The two defaults differ on purpose: `seen` starts at tcaClose
// and `answer` at tcaNone, so a test that finds tcaNone in `seen` knows that Hit ran and was
// handed that value. The event carries the log's address, so the log has to live as long as clicks
// can arrive.
struct CloseLog {
  QList<qint32> closed;
  TKitTabCloseAction seen = tcaClose;
  TKitTabCloseAction answer = tcaNone;
  static void Hit(void* d, TObject*, qint32 index, TKitTabCloseAction& action) {
    auto* l = static_cast<CloseLog*>(d);
    l->closed << index;
    // Read before the next line overwrites it: `action` comes in as the control's proposal and
    // goes out as the handler's answer.
    l->seen = action;
    action = l->answer;
  }
};

// Builds the strip whose 600 x 32 size the geometry checks below count on. Tags run from 10, so a
// tag is never equal to its index: tab 2 carries tag 12, and after a deletion the tag still tells
// which tab is left, while the indexes move up.
TKitTabSet* MakeTabs(TForm& form, int n) {
  form.SetBounds(0, 0, 600, 100);
  auto* t = new TKitTabSet(&form);
  t->SetParent(&form);
  t->SetBounds(0, 0, 600, 32);
  // Paired with EndUpdate below; the adding, tagging and button switches of the n tabs happen
  // inside one update.
  t->BeginUpdate();
  for (int i = 0; i < n; ++i) {
    TKitTabSetTab* tab = t->AddTab(QStringLiteral("Unit%1 - Code").arg(i));
    tab->SetTag(10 + i);
    tab->SetShowCloseButton(true);
  }
  t->EndUpdate();
  return t;
}

// Calls the control's mouse methods directly, in its own coordinates, without a widget or event
// loop. Both halves are needed: a close takes a press and a release on the same button, as the
// close test shows.
void ClickAt(TKitTabSet* t, QPointF p) {
  t->MouseDown(mbLeft, {}, float(p.x()), float(p.y()));
  t->MouseUp(mbLeft, {}, float(p.x()), float(p.y()));
}
}  // namespace

// Separates the two events: OnChange follows a change made by code, OnSelect reports only what the
// user does. The counters are bound after MakeTabs, so changes made while the tabs were added are
// not counted.
TEST(KitTabSet, ProgrammaticSelectFiresNoOnSelectUserSelectDoes) {
  TForm form;
  TKitTabSet* t = MakeTabs(form, 3);
  NotifyCounter select, change;
  t->OnSelect = select.Event();
  t->OnChange = change.Event();
  t->SetTabIndex(1);
  EXPECT_EQ(t->TabIndex(), 1);
  EXPECT_EQ(select.n, 0);
  EXPECT_EQ(change.n, 1);
  // Taken 4 px in from the tab's corner rather than at a point near its close button, since a
  // click on that button selects nothing.
  ClickAt(t, t->TabRect(2).topLeft() + QPointF(4, 4));
  EXPECT_EQ(t->TabIndex(), 2);
  EXPECT_EQ(select.n, 1);
  ClickAt(t, t->TabRect(2).topLeft() + QPointF(4, 4));  // the same tab again
  EXPECT_EQ(select.n, 1);
  // The left arrow goes from tab 2 to tab 1 and counts as the user's choice, so select.n rises
  // from 1 to 2; SetTabIndex(1) reached the same tab above and left it at 0.
  quint16 key = VirtualKeys::vkLeft;
  QChar ch;
  t->KeyDown(key, ch, {});
  EXPECT_EQ(t->TabIndex(), 1);
  EXPECT_EQ(select.n, 2);
}

// Both the control's own action and the handler's answer are tcaNone. `seen` being tcaNone rather
// than its initial tcaClose proves that the control offers its CloseAction to the handler as the
// proposal.
TEST(KitTabSet, CloseClickWithActionNoneKeepsTheTabAndFiresOnce) {
  TForm form;
  TKitTabSet* t = MakeTabs(form, 3);
  t->SetCloseAction(tcaNone);
  t->SetTabIndex(0);
  CloseLog log;
  t->OnTabClose = MakeEvent<TKitTabCloseEvent>(&log, &CloseLog::Hit);
  NotifyCounter select;
  t->OnSelect = select.Event();
  // Tab 1's button is used while tab 0 is active, so a click that wrongly selected would show up
  // as TabIndex 1.
  const QRectF close = t->CloseButtonRect(1);
  // Stops here on an empty rectangle: its center would be no button at all, and the checks below
  // would fail for a misleading reason.
  ASSERT_FALSE(close.isEmpty());
  ClickAt(t, close.center());
  EXPECT_EQ(log.closed, QList<qint32>{1});
  EXPECT_EQ(log.seen, tcaNone);
  EXPECT_EQ(t->TabCount(), 3);
  EXPECT_EQ(t->TabIndex(), 0);  // a close click selects nothing
  EXPECT_EQ(select.n, 0);
  // Pressed on the button, released elsewhere: no close.
  t->MouseDown(mbLeft, {}, float(close.center().x()), float(close.center().y()));
  // The point (1, 1) lies in tab 0, far from the pressed button of tab 1. The log still holds the
  // single entry of the first click.
  t->MouseUp(mbLeft, {}, 1, 1);
  EXPECT_EQ(log.closed.size(), 1);
}

// The handler's answer alone decides here, as no SetCloseAction call is made. The closed tab is
// both the last and the active one, so the selection has to fall back from index 2 to 1.
TEST(KitTabSet, CloseActionCloseRemovesTheTab) {
  TForm form;
  TKitTabSet* t = MakeTabs(form, 3);
  CloseLog log;
  log.answer = tcaClose;
  t->OnTabClose = MakeEvent<TKitTabCloseEvent>(&log, &CloseLog::Hit);
  t->SetTabIndex(2);
  ClickAt(t, t->CloseButtonRect(2).center());
  EXPECT_EQ(t->TabCount(), 2);
  EXPECT_EQ(t->TabIndex(), 1);
  // Tag 12 is 10 + 2, the closed tab's; -1 means that no tab carries it any more.
  EXPECT_EQ(t->IndexOfTag(12), -1);
}

// Walks one strip through its size modes; each step builds on the settings of the step before, so
// their order matters.
TEST(KitTabSet, TabSizesFollowTheMode) {
  TForm form;
  TKitTabSet* t = MakeTabs(form, 6);
  t->SetSpacing(4);
  EXPECT_GT(t->TabRect(0).width(), 40);
  EXPECT_NEAR(t->TabRect(1).left(), t->TabRect(0).right() + 4, 0.01);
  t->TabSize()->SetMode(tsmFixedSize);
  // Six tabs of 150 px with five gaps of 4 px need 920 px, far more than the strip's 600. Plain
  // fixed size keeps the 150 regardless, and the shrinking mode set next has to bring the last
  // right edge back to 600, with half a pixel for rounding.
  t->TabSize()->SetFixedSize(150);
  EXPECT_FLOAT_EQ(float(t->TabRect(3).width()), 150);
  t->TabSize()->SetMode(tsmFixedSizeAutoShrink);
  EXPECT_LE(t->TabRect(5).right(), 600.5);
  // A hidden tab keeps its index but gives up its room: its rectangle is empty, tab 1 moves to the
  // left end, and the point (2, 10) now hits index 1.
  t->Tabs(0)->SetVisible(false);
  EXPECT_TRUE(t->TabRect(0).isEmpty());
  EXPECT_EQ(t->TabAtPoint(2, 10), 1);
}

TEST(KitTabSet, ActiveTabPaintsItsFill) {
  TForm form;
  TKitTabSet* t = MakeTabs(form, 2);
  t->SetTabFillColor(0xFF141A24);
  t->SetActiveTabFillColor(0xFF2F7ACC);
  // Alpha 0 draws no outline, so nothing but the fill can colour the pixel sampled near the active
  // tab's corner.
  t->SetActiveTabStrokeColor(0);
  t->SetTabIndex(1);
  const QImage img = t->MakeScreenshot();
  // Sampled 3 px inside each tab's corner, clear of the caption, so that the pixel shows the plain
  // fill.
  const QPointF a = t->TabRect(0).topLeft() + QPointF(3, 3), b = t->TabRect(1).topLeft() + QPointF(3, 3);
  EXPECT_TRUE(NearColor(PixelAt(img, int(a.x()), int(a.y())), 0xFF141A24));
  EXPECT_TRUE(NearColor(PixelAt(img, int(b.x()), int(b.y())), 0xFF2F7ACC));
}

TEST(KitTabSet, HoveredTabTakesItsOutlineAndText) {
  TForm form;
  TKitTabSet* t = MakeTabs(form, 2);
  t->SetTabIndex(0);
  // Normal and hover fill are both white, so the red and green looked for below can come only from
  // the hover outline and the hover text.
  t->SetTabFillColor(0xFFFFFFFF);
  t->SetHoverTabFillColor(0xFFFFFFFF);
  // Half a pixel below the top edge, where the outline runs, and at the tab's middle, away from
  // its corners.
  const QPointF edge(t->TabRect(1).center().x(), t->TabRect(1).top() + 0.5);
  const QPointF mid = t->TabRect(1).center();
  // This move is what makes tab 1 the hovered one. No later move follows, so the tab stays hovered
  // through both screenshots.
  t->MouseMove({}, float(mid.x()), float(mid.y()));
  EXPECT_FALSE(NearColor(PixelAt(t->MakeScreenshot(), int(edge.x()), int(edge.y())), 0xFFFF0000, 60));  // no outline by default
  t->SetHoverTabStrokeColor(0xFFFF0000);
  t->SetHoverTabTextColor(0xFF00C000);
  const QImage img = t->MakeScreenshot();
  EXPECT_TRUE(NearColor(PixelAt(img, int(edge.x()), int(edge.y())), 0xFFFF0000, 60));
  // Where the glyphs fall depends on the font, so the whole tab is searched and one pixel close to
  // the text colour is enough. The tolerance of 40 allows for smoothed glyph edges.
  bool green = false;
  for (int x = int(t->TabRect(1).left()); x < int(t->TabRect(1).right()) && !green; ++x)
    for (int y = int(t->TabRect(1).top()); y < int(t->TabRect(1).bottom()) && !green; ++y)
      green = NearColor(PixelAt(img, x, y), 0xFF00C000, 40);
  EXPECT_TRUE(green);
}

// Follows two containers through the page control: adding, switching, renaming, hiding and
// freeing. The page's Visible flag, the tab's caption and the active index have to agree after
// each step.
TEST(KitPageControl, ContainersArePagesAndOnlyTheActiveShows) {
  TForm form;
  auto* pc = new TKitPageControl(&form);
  pc->SetParent(&form);
  NotifyCounter change;
  pc->OnChange = change.Event();
  TKitPageControlContainer* a = pc->AddContainer(QStringLiteral("First"));
  TKitPageControlContainer* b = pc->AddContainer(QStringLiteral("Second"));
  EXPECT_EQ(pc->Pages()->Count(), 2);
  EXPECT_EQ(pc->Pages()->Items(1), b);
  EXPECT_EQ(pc->ActivePageIndex(), 0);
  EXPECT_TRUE(a->Visible());
  EXPECT_FALSE(b->Visible());
  pc->SetActivePageIndex(1);
  EXPECT_FALSE(a->Visible());
  EXPECT_TRUE(b->Visible());
  // The handler was bound before the first container came, so the first page becoming active
  // counts as one change and SetActivePageIndex(1) as the second.
  EXPECT_EQ(change.n, 2);
  b->SetText(QStringLiteral("Renamed"));
  EXPECT_EQ(pc->TabSet()->Tabs(1)->Caption(), QStringLiteral("Renamed"));
  // Hiding the active page makes the control fall back to page 0 by itself.
  pc->SetPageVisible(1, false);
  EXPECT_EQ(pc->ActivePageIndex(), 0);
  pc->SetActivePageIndex(1);  // hidden: stays
  EXPECT_EQ(pc->ActivePageIndex(), 0);
  TObject::Free(a);  // a container freed elsewhere leaves the pages
  EXPECT_EQ(pc->PageCount(), 1);
  // One page is left, so index 3 is out of range and throws instead of returning null.
  EXPECT_THROW(pc->Container(3), EListError);
  // A tab set is no page container, so it is refused when the class is set and not later, when a
  // page would be created.
  EXPECT_THROW(pc->SetContainerClass(TKitTabSet::StaticClass()), EInvalidOperation);
}

TEST(KitPageControl, WheelBlockerSwallowsWheelTurns) {
  TForm form;
  auto* pc = new TKitPageControl(&form);
  pc->SetParent(&form);
  pc->AddContainer(QStringLiteral("A"));
  pc->AddContainer(QStringLiteral("B"));
  // Wheel selection has to be on; otherwise the index would stay 0 for that reason and the blocker
  // would prove nothing.
  pc->TabSet()->SetSelectByWheel(true);
  pc->SetBlockWheel(true);
  // True means the turn counts as handled although the page stays at 0. The same -120 step without
  // the blocker moves on to page 1.
  EXPECT_TRUE(pc->TabSet()->MouseWheel({}, -120));
  EXPECT_EQ(pc->ActivePageIndex(), 0);
  pc->SetBlockWheel(false);
  pc->TabSet()->MouseWheel({}, -120);
  EXPECT_EQ(pc->ActivePageIndex(), 1);
}

TEST(KitPageControl, PagesStreamThroughFormText) {
  // Needed before reading: the reader creates the page control and its containers from the class
  // names in the text.
  QvRegisterKitClasses();
  TForm form;
  form.SetName(QStringLiteral("F"));
  auto* pc = new TKitPageControl(&form);
  pc->SetName(QStringLiteral("PC"));
  pc->SetParent(&form);
  TKitPageControlContainer* a = pc->AddContainer(QStringLiteral("Code"));
  a->SetName(QStringLiteral("PageA"));
  TKitPageControlContainer* b = pc->AddContainer(QStringLiteral("Design"));
  b->SetName(QStringLiteral("PageB"));
  // From here on values are set through the page control, and after reading most are checked on
  // its TabSet, so this also covers the forwarding from one to the other.
  pc->SetActivePageIndex(1);
  pc->SetTabTopMargin(4);
  pc->SetKeyboardEditing(false);
  pc->SetRounding(6);
  TFormText writer;
  const QString text = writer.Write(&form);
  TForm back;
  TFormText reader;
  reader.Read(text, &back);
  // Read collects its problems in Errors, so they are joined into the failure message.
  EXPECT_TRUE(reader.Errors.isEmpty()) << reader.Errors.join(QLatin1Char('\n')).toStdString();
  auto* pc2 = dynamic_cast<TKitPageControl*>(back.FindComponent(QStringLiteral("PC")));
  // ASSERT rather than EXPECT, as each line below uses pc2. The written text is printed to show
  // whether writing or reading went wrong.
  ASSERT_NE(pc2, nullptr) << text.toStdString();
  ASSERT_EQ(pc2->PageCount(), 2) << text.toStdString();
  EXPECT_EQ(pc2->TabSet()->Tabs(0)->Caption(), QStringLiteral("Code"));
  EXPECT_EQ(pc2->TabSet()->Tabs(1)->Caption(), QStringLiteral("Design"));
  // The first page added becomes the active one, so index 1 cannot come from creating the pages;
  // it has to be restored from the text.
  EXPECT_EQ(pc2->ActivePageIndex(), 1);
  EXPECT_FLOAT_EQ(pc2->TabSet()->TabTopMargin(), 4);
  EXPECT_FALSE(pc2->TabSet()->KeyboardEditing());
  EXPECT_FLOAT_EQ(pc2->TabSet()->Rounding(), 6);
  EXPECT_TRUE(pc2->Container(1)->Visible());
  EXPECT_FALSE(pc2->Container(0)->Visible());
}

TEST(KitTabSet, AHandlerThatRemovesTabsItselfIsNotFollowedByASecondClose) {
  TForm form;
  TKitTabSet* t = MakeTabs(form, 3);
  // Deletes the tab inside the event and leaves `action` as it came. If the control then closed
  // index 0 once more, tag 11 would go too and one tab would be left instead of two.
  struct Remover {
    TKitTabSet* tabs;
    static void Hit(void* d, TObject*, qint32 index, TKitTabCloseAction&) {
      static_cast<Remover*>(d)->tabs->DeleteTab(index);  // and leaves the action at close
    }
  } remover{t};
  t->OnTabClose = MakeEvent<TKitTabCloseEvent>(&remover, &Remover::Hit);
  ClickAt(t, t->CloseButtonRect(0).center());
  ASSERT_EQ(t->TabCount(), 2);  // only the clicked tab went
  EXPECT_EQ(t->Tabs(0)->Tag(), 11);
}

// The insert button: after the last tab, a click asks OnBeforeInsertTab (which may rename or
// refuse), adds and selects the tab as the user does, then OnAfterInsertTab; in a page
// control it adds a page.
TEST(KitTabSet, InsertButtonAddsANamedTabAfterAskingAndAPageInAPageControl) {
  // Before either refuses or renames, depending on Refuse, and notes the caption it was offered in
  // both cases; Added notes the index of the new tab.
  struct Log {
    QStringList Asked;
    QList<qint32> After;
    bool Refuse = false;
    int Selected = 0;
    static void Before(void* d, TObject*, QString& caption, bool& can) {
      auto* l = static_cast<Log*>(d);
      l->Asked << caption;
      // `can` is written only to refuse. That the first click adds a tab shows that it arrives as
      // true.
      if (l->Refuse) can = false;
      else caption = QStringLiteral("Unit9");
    }
    static void Added(void* d, TObject*, qint32 index) { static_cast<Log*>(d)->After << index; }
  } log;
  TForm form;
  TKitTabSet* t = MakeTabs(form, 2);
  EXPECT_TRUE(t->InsertButtonRect().isEmpty());  // off by default
  t->SetInsertMode(timButton);
  const QRectF button = t->InsertButtonRect();
  ASSERT_FALSE(button.isEmpty());
  EXPECT_GE(button.left(), t->TabRect(1).right());
  // The button is no tab, so a point on it gives -1 and cannot be taken for a click on the last
  // tab.
  EXPECT_EQ(t->TabAtPoint(float(button.center().x()), float(button.center().y())), -1);
  // Assigning through TMethod& goes past the event's own type, so the argument types listed in
  // TEventOf have to be kept equal to the event's by hand.
  static_cast<TMethod&>(t->OnBeforeInsertTab) = TEventOf<TObject*, QString&, bool&>::Make(&log, &Log::Before);
  static_cast<TMethod&>(t->OnAfterInsertTab) = TEventOf<TObject*, qint32>::Make(&log, &Log::Added);
  t->OnSelect = TNotifyEvent::Make(&log, [](void* d, TObject*) { ++static_cast<Log*>(d)->Selected; });
  ClickAt(t, button.center());
  ASSERT_EQ(t->TabCount(), 3);
  // The offered caption counts the new tab: two tabs exist, so it is "Tab 3". The handler's
  // "Unit9" replaces it in the tab itself.
  EXPECT_EQ(log.Asked, QStringList{QStringLiteral("Tab 3")});
  EXPECT_EQ(t->Tabs(2)->Caption(), QStringLiteral("Unit9"));
  EXPECT_EQ(t->TabIndex(), 2);
  EXPECT_EQ(log.Selected, 1);
  EXPECT_EQ(log.After, QList<qint32>{2});
  log.Refuse = true;
  // The button is asked for again because the added tab has moved it. A refusal adds nothing, and
  // OnAfterInsertTab stays silent: After still holds one entry.
  ClickAt(t, t->InsertButtonRect().center());
  EXPECT_EQ(t->TabCount(), 3);
  EXPECT_EQ(log.After, QList<qint32>{2});

  auto* pages = new TKitPageControl(&form);
  pages->SetParent(&form);
  pages->SetBounds(0, 40, 400, 200);
  pages->AddContainer(QStringLiteral("One"));
  pages->SetInsertMode(timButton);
  TKitTabSet* strip = pages->TabSet();
  // The click goes to the inner strip, yet a whole page has to result. No handler is bound here,
  // so the offered "Tab 2" is kept as the page's text.
  ClickAt(strip, strip->InsertButtonRect().center());
  ASSERT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->Container(1)->Text(), QStringLiteral("Tab 2"));
  EXPECT_EQ(pages->ActivePageIndex(), 1);
  EXPECT_TRUE(pages->Container(1)->Visible());
  EXPECT_FALSE(pages->Container(0)->Visible());
}

// The list button sits at the strip's end, the tabs keep out of its room; its menu lists the
// visible tabs, and choosing one selects it as the user does.
TEST(KitTabSet, TabListButtonListsTheVisibleTabsAndSelects) {
  TForm form;
  TKitTabSet* t = MakeTabs(form, 4);
  // Hiding tab 1 makes menu positions and tab indexes differ: menu items 0, 1 and 2 stand for tabs
  // 0, 2 and 3.
  t->Tabs(1)->SetVisible(false);
  t->SetShowTabListButton(true);
  const QRectF list = t->TabListButtonRect();
  EXPECT_FLOAT_EQ(float(list.right()), 600);
  EXPECT_FLOAT_EQ(float(list.width()), TKitTabSet::kStripButtonSize);
  // Index 1 is left out, as the rectangle of a hidden tab is empty and would pass without proving
  // anything.
  for (int i : {0, 2, 3}) EXPECT_LE(t->TabRect(i).right(), list.left() + 0.5) << i;
  int selected = 0;
  t->OnSelect = TNotifyEvent::Make(&selected, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  ClickAt(t, list.center());
  TPopupMenu* menu = t->TabListMenu();
  ASSERT_EQ(menu->ItemsCount(), 3);
  EXPECT_EQ(menu->Items(1)->Text(), QStringLiteral("Unit2 - Code"));
  menu->CloseMenu();
  // Item 2 stands for tab 3. An item that used its menu position as the tab index would select tab
  // 2 instead.
  menu->Items(2)->Click();
  EXPECT_EQ(t->TabIndex(), 3);
  EXPECT_EQ(selected, 1);
  t->ShowTabList();  // shown again: the items are rebuilt, not added
  EXPECT_EQ(menu->ItemsCount(), 3);
  // The check mark follows the active tab, which is now tab 3, the third item.
  EXPECT_TRUE(menu->Items(2)->IsChecked());
  menu->CloseMenu();
}

// Multi-line: tabs that do not fit wrap into rows sharing the strip's height, each row from
// the left; with tlmEnabledActiveTab the active tab's row is the last (nearest the pages).
TEST(KitTabSet, MultiLineWrapsTabsIntoRowsAndKeepsTheActiveRowLast) {
  TForm form;
  TKitTabSet* t = MakeTabs(form, 8);
  // Twice the usual 32 px, so two rows get 32 px each.
  t->SetHeight(64);
  t->TabSize()->SetMode(tsmFixedSize);
  // Four tabs of 140 px take 560 of the 600 px and a fifth would need 700, so tabs 0 to 3 form the
  // first row and 4 to 7 the second.
  t->TabSize()->SetFixedSize(140);
  EXPECT_EQ(t->TabRect(0).top(), t->TabRect(7).top());  // one line: beyond the width
  t->Layout()->SetMultiLine(tlmEnabled);
  EXPECT_FLOAT_EQ(float(t->TabRect(0).top()), 0);
  EXPECT_FLOAT_EQ(float(t->TabRect(4).left()), 0);
  EXPECT_FLOAT_EQ(float(t->TabRect(4).top()), 32);
  EXPECT_FLOAT_EQ(float(t->TabRect(4).height()), 32);
  for (int i = 0; i < 8; ++i) EXPECT_LE(t->TabRect(i).right(), 600.5) << i;
  t->Layout()->SetMultiLine(tlmEnabledActiveTab);
  t->SetTabIndex(1);
  EXPECT_FLOAT_EQ(float(t->TabRect(1).top()), 32);  // the active row moved down
  EXPECT_FLOAT_EQ(float(t->TabRect(5).top()), 0);
  // The hit test has to follow the swapped rows: y 10 is now in the row of tabs 4 to 7.
  EXPECT_EQ(t->TabAtPoint(float(t->TabRect(5).center().x()), 10), 5);
  // Tab 6 lies in the second row, which is last anyway, so the rows return to their natural order
  // and tab 1 is back at the top.
  t->SetTabIndex(6);
  EXPECT_FLOAT_EQ(float(t->TabRect(1).top()), 0);
}

// A vertical tab reads along its length: the caption is drawn turned (so it is not cut to
// the strip's width) and the close button ends it, at the top of a left strip's tab (read
// upwards) and at the bottom of a right strip's.
TEST(KitTabSet, VerticalTabsTurnTheirCaptionAndEndWithTheCloseButton) {
  TForm form;
  TKitTabSet* t = MakeTabs(form, 2);
  t->SetBounds(0, 0, 30, 400);
  t->Layout()->SetPosition(tlpLeft);
  // White fills, no outline on the active tab and black text: what is dark in the screenshot below
  // the button is then the caption.
  t->SetTabFillColor(0xFFFFFFFF);
  t->SetActiveTabFillColor(0xFFFFFFFF);
  t->SetActiveTabStrokeColor(0);
  t->SetTabTextColor(0xFF000000);
  t->SetActiveTabTextColor(0xFF000000);
  const QRectF tab = t->TabRect(1), close = t->CloseButtonRect(1);
  ASSERT_FALSE(close.isEmpty());
  EXPECT_TRUE(tab.contains(close));
  EXPECT_LT(close.top(), tab.top() + 12);
  // The dark rows of the caption, between the button and the tab's bottom.
  const QImage img = t->MakeScreenshot().convertToFormat(QImage::Format_ARGB32);
  int first = -1, last = -1;
  // Starts 2 px below the button so that its cross is not taken for text.
  for (int y = int(close.bottom()) + 2; y < int(tab.bottom()); ++y)
    for (int x = 0; x < 30; ++x)
      if (qGray(img.pixel(x, y)) < 128) {
        if (first < 0) first = y;
        last = y;
        // One dark pixel is enough to count a row, so the rest of it is skipped.
        break;
      }
  // The strip is only 30 px wide, so a dark stretch of more than 40 px down the tab can come only
  // from a caption that runs along it.
  EXPECT_GT(last - first, 40) << first << " " << last;  // the whole "Unit1 - Code", not "…"
  t->Layout()->SetPosition(tlpRight);
  // Asked for anew, because `close` and `tab` still hold the left strip's positions.
  EXPECT_GT(t->CloseButtonRect(1).bottom(), t->TabRect(1).bottom() - 12);
}

// Vertical strips wrap into columns sharing the width; bottom and right strips mirror the
// lines so the active one still lies next to the pages.
TEST(KitTabSet, MultiLineWrapsVerticalStripsIntoColumnsAndMirrorsBottomAndRight) {
  TForm form;
  TKitTabSet* t = MakeTabs(form, 8);
  t->SetWidth(64);
  t->SetHeight(600);
  // The same sums as for rows, turned: four tabs of 140 px fill 560 of the 600 px height, and two
  // columns share the 64 px width at 32 each.
  t->TabSize()->SetMode(tsmFixedSize);
  t->TabSize()->SetFixedSize(140);
  t->Layout()->SetPosition(tlpLeft);
  t->Layout()->SetMultiLine(tlmEnabled);
  EXPECT_FLOAT_EQ(float(t->TabRect(0).left()), 0);
  EXPECT_FLOAT_EQ(float(t->TabRect(0).width()), 32);
  EXPECT_FLOAT_EQ(float(t->TabRect(0).height()), 140);
  EXPECT_FLOAT_EQ(float(t->TabRect(4).left()), 32);
  EXPECT_FLOAT_EQ(float(t->TabRect(4).top()), 0);
  for (int i = 0; i < 8; ++i) EXPECT_LE(t->TabRect(i).bottom(), 600.5) << i;
  // x 40 is in the second column (32 to 64) and y 10 in its first tab, which is index 4.
  EXPECT_EQ(t->TabAtPoint(40, 10), 4);
  t->Layout()->SetPosition(tlpRight);
  // On a right strip the pages lie to the left, so the first column moves to x 32 and the second
  // to x 0.
  EXPECT_FLOAT_EQ(float(t->TabRect(0).left()), 32);
  EXPECT_FLOAT_EQ(float(t->TabRect(4).left()), 0);
  t->Layout()->SetMultiLine(tlmNone);  // one column again, the full width
  EXPECT_FLOAT_EQ(float(t->TabRect(4).left()), 0);
  EXPECT_FLOAT_EQ(float(t->TabRect(4).width()), 64);

  // A second, fresh strip on the same form, so none of the vertical settings above carry over.
  TKitTabSet* b = MakeTabs(form, 8);
  b->SetHeight(64);
  b->TabSize()->SetMode(tsmFixedSize);
  b->TabSize()->SetFixedSize(140);
  b->Layout()->SetPosition(tlpBottom);
  b->Layout()->SetMultiLine(tlmEnabledActiveTab);
  b->SetTabIndex(6);
  // A top strip would put the active row at 32; mirrored for the bottom it comes to 0 and the
  // other row goes to 32.
  EXPECT_FLOAT_EQ(float(b->TabRect(6).top()), 0);  // the active row, at the top next to the pages
  EXPECT_FLOAT_EQ(float(b->TabRect(1).top()), 32);
}
