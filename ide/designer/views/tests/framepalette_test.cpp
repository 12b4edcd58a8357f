/*
 * Tests the component palette: listing and filtering the catalogue, starting a drag from the list,
 * drawing previews, and its texts and theme. The fixture extends the designer's own, so a palette
 * drag can end in a real drop on the design surface. Pressing an item picks its class and arms a
 * drag; moving far enough starts it through the drag runner, which the tests replace with a
 * function that returns at once. That runner is shared state and captures test locals, so each
 * test puts the old one back.
 */
#include "ide/designer/views/framepalette.h"

#include "components/catalog/designercatalog.h"

#include "ide/designer/views/tests/framedesigner_fixture.h"
#include "ide/model/appcontext.h"
#include "ide/model/theme.h"
#include "platform/kit/kitedits.h"
#include "platform/kit/kitlistbox.h"

namespace {

// The palette sits in a form of its own beside the designer frame. Its list is filled once the
// form is shown, and every test starts with the full catalogue and no item picked.
class FramePaletteTest : public FrameDesignerTest {
protected:
  FramePaletteTest() {
    PaletteHost->SetBounds(0, 0, 240, 500);
    Palette = new TFramePalette(PaletteHost.get());
    Palette->SetParent(PaletteHost.get());
    Palette->SetAlign(TAlignLayout::Client);
    Count(Palette->OnClassPicked, Picks);
    PaletteHost->Show();
    Palette->Rebuild(&Catalog);
  }
  // Frees the palette while the catalogue in the base fixture and the counter its pick handler
  // writes to still exist.
  ~FramePaletteTest() override { PaletteHost.reset(); }

  // The centre of an item in the inner view's coordinates.
  QPointF ItemPoint(int AIndex) const {
    return Palette->List()->ItemRect(AIndex).center();
  }
  // Calls the change handler itself, so the filter has run by the time this returns, whether or
  // not setting the text raises the event.
  void Search(const QString& AText) {
    Palette->SearchEdit()->SetText(AText);
    Palette->SearchEdit()->OnChangeTracking.Invoke(Palette->SearchEdit());
  }

  // Created by its initializer, and so already there when the constructor body uses it.
  std::unique_ptr<TForm> PaletteHost = std::make_unique<TForm>(nullptr);
  TFramePalette* Palette = nullptr;
  int Picks = 0;
};

TEST_F(FramePaletteTest, ListsTheCatalogueInOrder) {
  const QStringList all = Palette->ListedClassNames();
  ASSERT_EQ(all.size(), 49);
  EXPECT_EQ(all.first(), "TqvButton");
  EXPECT_EQ(all.last(), "TQVProGrid");
  // A null catalogue is allowed and empties the list and the picked class.
  Palette->Rebuild(nullptr);
  EXPECT_TRUE(Palette->ListedClassNames().isEmpty());
  EXPECT_EQ(Palette->SelectedClassName(), "");
}

TEST_F(FramePaletteTest, SearchIsALowerCaseSubstring) {
  // Spaces around the text are dropped and case is ignored.
  Search("  pRo ");
  const QStringList pro = Palette->ListedClassNames();
  QStringList expected;
  for (const auto& row : BuildDesignerCatalog()) {
    const QString n = row.CompClass->ClassName();
    // The expected list is built by prefix while the palette searches anywhere in the name. The
    // two agree only as long as no other class name in the catalogue contains these letters.
    if (n.startsWith("TQvPro", Qt::CaseInsensitive) && n.left(3).compare("Tqv", Qt::CaseInsensitive) == 0) expected << n;
  }
  // Fixes the count, so that an empty expected list cannot match an empty result.
  EXPECT_EQ(expected.size(), 15);
  EXPECT_EQ(pro, expected);
  Search("");
  EXPECT_EQ(Palette->ListedClassNames().size(), 49);
}

TEST_F(FramePaletteTest, PressArmsFivePixelsDoNotDragSixDo) {
  TKitListBoxTree* tree = Palette->List()->TreeView();
  const QPointF p = ItemPoint(1);
  int drags = 0;
  QString dragged;
  auto old = SetDesignDragRunner([&](TObject* src, const QImage&) {
    ++drags;
    // The class name is on the source only during the drag, so it has to be read inside the
    // runner.
    dragged = dynamic_cast<TControl*>(src)->TagString();
  });
  TShiftState left;
  left.Include(ssLeft);
  // The right button neither picks a class nor arms a drag.
  Palette->ListMouseDown(tree, mbRight, TShiftState(), float(p.x()), float(p.y()));
  EXPECT_EQ(Picks, 0);
  EXPECT_EQ(Palette->SelectedClassName(), "");
  Palette->ListMouseDown(tree, mbLeft, left, float(p.x()), float(p.y()));
  EXPECT_EQ(Picks, 1);
  EXPECT_EQ(Palette->SelectedClassName(), "TqvLabel");
  EXPECT_TRUE(Palette->DragReady());
  // The distance is measured per axis: 5 px both ways is about 7 px along the diagonal and still
  // does not start a drag.
  Palette->ListMouseMove(tree, left, float(p.x()) + 5, float(p.y()) + 5);
  EXPECT_EQ(drags, 0);
  Palette->ListMouseMove(tree, left, float(p.x()) + 6, float(p.y()));
  EXPECT_EQ(drags, 1);
  EXPECT_EQ(dragged, "TqvLabel");
  EXPECT_EQ(Palette->TagString(), "");  // cleared after the drag
  EXPECT_FALSE(Palette->Dragging());
  EXPECT_FALSE(Palette->DragReady());
  SetDesignDragRunner(old);
}

TEST_F(FramePaletteTest, ARaisingDragStillCleansUp) {
  TKitListBoxTree* tree = Palette->List()->TreeView();
  const QPointF p = ItemPoint(0);
  auto old = SetDesignDragRunner([](TObject*, const QImage&) { throw std::runtime_error("drag failed"); });
  TShiftState left;
  left.Include(ssLeft);
  Palette->ListMouseDown(tree, mbLeft, left, float(p.x()), float(p.y()));
  // The exception must not come out of the handler, or the test would fail here. The checks after
  // it show that the drag state, the tag and the source are all reset on this path too.
  Palette->ListMouseMove(tree, left, float(p.x()) + 20, float(p.y()));
  EXPECT_FALSE(Palette->Dragging());
  EXPECT_EQ(Palette->TagString(), "");
  EXPECT_EQ(DesignDragSource(), nullptr);
  SetDesignDragRunner(old);
}

// A drag from the palette onto the design surface places the class.
TEST_F(FramePaletteTest, DragsOntoTheSurface) {
  TControl* panel = Place("TQvPanel", 40, 40);
  TKitListBoxTree* tree = Palette->List()->TreeView();
  bool dropped = false;
  auto old = SetDesignDragRunner([&](TObject*, const QImage& image) {
    // The drag picture has the size the button will have once placed.
    EXPECT_EQ(image.size(), QSize(100, 32));
    // The drop happens inside the palette's own mouse handler. The point is within the panel at
    // 40, 40, so the panel becomes the parent.
    dropped = Frame->Router()->DropAt(OnCanvas({80, 80}));
  });
  TShiftState left;
  left.Include(ssLeft);
  const QPointF p = ItemPoint(0);
  Palette->ListMouseDown(tree, mbLeft, left, float(p.x()), float(p.y()));
  Palette->ListMouseMove(tree, left, float(p.x()) + 10, float(p.y()) + 10);
  EXPECT_TRUE(dropped);
  ASSERT_TRUE(Designer->Selected());
  EXPECT_EQ(Designer->Selected()->ClassName(), "TqvButton");
  EXPECT_EQ(Designer->Selected()->Parent(), panel);
  SetDesignDragRunner(old);
}

TEST_F(FramePaletteTest, PreviewsAndPlaceholders) {
  const QImage panel = Palette->MakePreview("TQvPanel");
  EXPECT_EQ(panel.size(), QSize(160, 120));
  // A pixel value of 0 would be fully transparent, so this shows that something was drawn in the
  // middle.
  EXPECT_NE(panel.pixel(80, 60), 0u);
  const QImage unknown = Palette->MakePreview("TNoSuchControl");
  EXPECT_EQ(unknown.size(), QSize(100, 32));
  // A class that cannot be created gives a flat placeholder picture of a default size instead of
  // an empty image.
  EXPECT_EQ(unknown.pixel(50, 16), kPalettePlaceholderColor);
  // A web browser preview starts nothing and still gives a picture.
  const QImage web = Palette->MakePreview("TQvWebBrowser");
  EXPECT_EQ(web.size(), QSize(240, 180));
  // The preview instance is gone again.
  int children = 0;
  // Counts only panels directly in the palette, the class of the first preview made above.
  for (int i = 0; i < Palette->ChildrenCount(); ++i) children += Palette->Children(i)->ClassName() == "TQvPanel";
  EXPECT_EQ(children, 0);
}

TEST_F(FramePaletteTest, TextsInBothLanguages) {
  // The title has a different text until the strings are applied for the first time.
  EXPECT_EQ(Palette->Title()->Text(), "Objects");
  Palette->ApplyStrings();
  EXPECT_EQ(Palette->Title()->Text(), "Palette");
  EXPECT_EQ(Palette->SearchEdit()->TextPrompt(), "Search...");
  AppContext().SetLanguage("tr");
  Palette->ApplyStrings();
  EXPECT_EQ(Palette->Title()->Text(), "Bileşenler");
  EXPECT_EQ(Palette->SearchEdit()->TextPrompt(), "Ara...");
  // Set back for the tests that follow, as the language outlives this fixture.
  AppContext().SetLanguage("en");
}

}  // namespace

namespace {

// The same through real mouse events to the list's inner view.
TEST_F(FramePaletteTest, RealMouseOnTheListArmsAndDrags) {
  QWidget* peer = Palette->List()->TreeView()->Peer();
  ASSERT_TRUE(peer);
  const QRectF r = Palette->List()->ItemRect(2);
  // The point is kept in screen coordinates and mapped back to the widget for each event, so the
  // local and global positions always agree.
  const QPoint at = Palette->List()->TreeView()->LocalToScreen(r.center()).toPoint();
  int drags = 0;
  auto old = SetDesignDragRunner([&](TObject*, const QImage&) { ++drags; });
  QTest::mousePress(peer, Qt::LeftButton, Qt::NoModifier, peer->mapFromGlobal(at));
  EXPECT_EQ(Picks, 1);
  EXPECT_EQ(Palette->SelectedClassName(), "TqvEdit");
  auto move = [&](QPoint d) {
    const QPoint g = at + d;
    // In a move event the held button goes into the set of pressed buttons, while the button that
    // caused the event is none.
    QMouseEvent e(QEvent::MouseMove, QPointF(peer->mapFromGlobal(g)), QPointF(g), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(peer, &e);
  };
  move({5, 0});
  EXPECT_EQ(drags, 0);
  // Offsets count from the press and not from the previous move, so this is 6 px and not 1.
  move({6, 0});
  EXPECT_EQ(drags, 1);
  // The release comes after the drag has already ended and must not leave the palette armed.
  QTest::mouseRelease(peer, Qt::LeftButton, Qt::NoModifier, peer->mapFromGlobal(at));
  EXPECT_FALSE(Palette->DragReady());
  SetDesignDragRunner(old);
}

}  // namespace

namespace {

TEST_F(FramePaletteTest, TheThemePaintsTheList) {
  TIDETheme dark;
  dark.SetKind(tkDark);
  Palette->ApplyTheme(&dark);
  // The list takes its colours from the theme's own panel, accent and text, so these checks hold
  // if the dark shades change.
  EXPECT_EQ(Palette->List()->FillColor(), dark.Panel());
  EXPECT_EQ(Palette->List()->SelectedFillColor(), dark.Accent());
  EXPECT_EQ(Palette->List()->ItemFontColor(), dark.Text());
  Palette->ApplyTheme(nullptr);  // remembered as none, nothing repainted
}

}  // namespace
