// Resource brushes (named TBrushObjects in the form's style book or on the form) and custom
// dashes: in form text, in painting, and when the resource changes or goes.
#include "platform/typeinfo/rtti.h"
#include "platform/ui/brushobject.h"
#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/shapes.h"
#include "platform/ui/testing/ui_test_formtext.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {
using uitest::Lines;
using uitest::RoundTrip;

// Renders forms to images and reads single pixels to learn which brush a resource name leads to.
// The form's own style book is searched first, then the brush objects owned by the form or placed
// in its tree, and letter case does not matter. Further tests send the same settings through form
// text and reflection, and count repaints, because a shape must follow its resource as it appears,
// changes and is freed. RGB32 gives the pixels one known format for comparing.
QImage Grab(TForm& form) { return form.Peer()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The caller owns the brush: tests hand its raw pointer to SetBrushResource and keep the
// unique_ptr until they end.
std::unique_ptr<TBrush> Solid(TAlphaColor c) {
  auto b = std::make_unique<TBrush>();
  b->SetColor(c);
  return b;
}

// A white form of 100 x 100, shown, with a 60 x 60 rectangle at (20, 20) filled by the
// resource "accent" and not stroked.
struct ResourceForm {
  TForm form;
  TRectangle* shape;
  // A test may pass its own shape, for instance one that counts repaints. Such a shape needs no
  // owner, since SetParent places it in the form; the default one is owned by the form.
  explicit ResourceForm(TRectangle* r = nullptr) {
    form.SetBounds(0, 0, 100, 100);
    form.Fill()->SetKind(TBrushKind::Solid);
    form.Fill()->SetColor(0xFFFFFFFF);
    form.Show();
    shape = r ? r : new TRectangle(&form);
    shape->SetParent(&form);
    shape->SetBounds(20, 20, 60, 60);
    shape->Stroke()->SetKind(TBrushKind::None);
    // The name may be set before any brush object carries it; the link is made once one appears.
    shape->Fill()->SetKind(TBrushKind::Resource);
    shape->Fill()->SetResource(QStringLiteral("accent"));
  }
  // The rectangle spans 20 to 80 both ways, so (50, 50) is its middle. It shows the fill, or the
  // form's white when the fill draws nothing.
  QColor Centre() { return Grab(form).pixelColor(50, 50); }
};

class TCountingRectangle : public TRectangle {
public:
  using TRectangle::TRectangle;
  // Counts requests to repaint, not actual painting, so a test can read the number without running
  // the event loop.
  void Repaint() override {
    ++Repaints;
    TRectangle::Repaint();
  }
  int Repaints = 0;
};
}  // namespace

// This must match the writer's output character for character, including order and indentation,
// because the test compares the two whole. The form names Book before that object is read, so the
// reference has to be resolved later. Fill.Resource and StyleName differ in case on purpose of the
// lookup, which ignores it.
const QString kResourceForm = Lines({
    "object Form1: TForm",
    "  ClientHeight = 480",
    "  ClientWidth = 640",
    "  StyleBook = Book",
    "  object Book: TStyleBook",
    "    object Accent: TBrushObject",
    "      StyleName = 'accent'",
    "      Brush.Color = claRed",
    "    end",
    "  end",
    "  object R: TRectangle",
    "    Size.Width = 50",
    "    Size.Height = 50",
    "    Fill.Kind = Resource",
    "    Fill.Resource = 'Accent'",
    "    Stroke.Dash = Custom",
    "    Stroke.DashOffset = 1.5",
    "    Stroke.CustomDash = (",
    "      4",
    "      2.5",
    "      0)",
    "  end",
    "  object Local: TBrushObject",
    "    StyleName = 'local'",
    "    Brush.Kind = Gradient",
    "  end",
    "end",
});

TEST(BrushResources, FormTextWithResourcesAndCustomDashesReadsAndWritesBackUnchanged) {
  TForm form;
  TFormText ft;
  ft.Read(kResourceForm, &form);
  EXPECT_TRUE(ft.Errors.isEmpty()) << ft.Errors.join(QLatin1Char('\n')).toStdString();
  auto* r = dynamic_cast<TRectangle*>(form.FindComponent(QStringLiteral("R")));
  auto* book = dynamic_cast<TStyleBook*>(form.FindComponent(QStringLiteral("Book")));
  ASSERT_NE(r, nullptr);
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(form.StyleBook(), book);
  // The zero and the odd number of values must survive: a zero is accepted as long as the pattern
  // is not all zeros, as the next test shows.
  EXPECT_EQ(r->Stroke()->CustomDash(), (QList<float>{4, 2.5f, 0}));
  EXPECT_EQ(r->Stroke()->DashOffset(), 1.5f);
  EXPECT_EQ(r->Stroke()->Dash(), TStrokeDash::Custom);
  TBrushObject* accent = book->FindBrushObject(QStringLiteral("ACCENT"));
  ASSERT_NE(accent, nullptr);
  EXPECT_EQ(accent->Brush()->Color(), 0xFFFF0000u);
  // Comparing pointers shows that the lookup gives the brush object's own brush and not a copy, so
  // later changes to it are seen.
  EXPECT_EQ(FindBrushResource(r, r->Fill()->Resource()), accent->Brush());
  EXPECT_EQ(FindBrushResource(r, QStringLiteral("local"))->Kind(), TBrushKind::Gradient);
  EXPECT_EQ(ft.Write(&form).toStdString(), kResourceForm.toStdString());
}

TEST(BrushResources, BadDashValuesAreReportedAndTheRestIsRead) {
  QString tooLong = QStringLiteral("    Stroke.CustomDash = (");
  // The loop runs to and including the limit, which gives one value more than is allowed.
  for (int i = 0; i <= kMaxCustomDashLength; ++i) tooLong += QStringLiteral(" 1");
  tooLong += QStringLiteral(" )");
  // Lines takes plain char pointers, so this array has to hold the bytes while the text is put
  // together.
  const QByteArray longLine = tooLong.toUtf8();
  const QString text = Lines({"object Form1: TForm", "  object R: TRectangle", "    Stroke.CustomDash = ( 3 1 )",
                              "    Stroke.CustomDash = ( 4 -1 )", "    Stroke.CustomDash = ( )",
                              "    Stroke.CustomDash = ( 4 'two' )", "    Stroke.CustomDash = 4",
                              longLine.constData(), "    Stroke.CustomDash = ( 0 0 )", "    Stroke.DashOffset = 'x'",
                              "    XRadius = 3", "  end", "end"});
  QStringList errors;
  const QString back = RoundTrip(text, &errors);
  ASSERT_EQ(errors.size(), 7) << errors.join(QLatin1Char('\n')).toStdString();
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(errors[i].contains(QStringLiteral("R.Stroke.CustomDash"))) << errors[i].toStdString();
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Line 4: "))) << errors[0].toStdString();
  EXPECT_TRUE(errors[6].contains(QStringLiteral("R.Stroke.DashOffset"))) << errors[6].toStdString();
  // The good pattern and the other lines are kept.
  EXPECT_EQ(back.toStdString(), Lines({"object Form1: TForm", "  ClientHeight = 480", "  ClientWidth = 640", "  object R: TRectangle",
                                       "    Size.Width = 50", "    Size.Height = 50", "    Stroke.CustomDash = (", "      3",
                                       "      1)", "    XRadius = 3", "  end", "end"})
                                    .toStdString());
}

TEST(BrushResources, AShapePaintsWithTheStyleBooksBrushFirstThenTheFormsThenNothing) {
  ResourceForm w;
  EXPECT_EQ(w.Centre(), QColor(Qt::white));  // found nowhere: nothing drawn

  auto* local = new TBrushObject(&w.form);
  local->SetStyleName(QStringLiteral("Accent"));
  local->Brush()->SetColor(0xFF00FF00);
  EXPECT_EQ(w.Centre(), QColor(Qt::green));  // owned by the form, outside the tree

  auto* book = new TStyleBook(&w.form);
  const auto red = Solid(0xFFFF0000);
  book->SetBrushResource(QStringLiteral("accent"), red.get());
  EXPECT_EQ(w.Centre(), QColor(Qt::green));  // not the form's style book yet
  // Both the book and the form now have a brush of this name, and the book's wins.
  w.form.SetStyleBook(book);
  EXPECT_EQ(w.Centre(), QColor(Qt::red));

  // The book's brush object follows its changes; taken out, the form's shows again.
  book->FindBrushObject(QStringLiteral("accent"))->Brush()->SetColor(0xFF0000FF);
  EXPECT_EQ(w.Centre(), QColor(Qt::blue));
  // A null brush removes the entry, so the search goes on to the form's own object.
  book->SetBrushResource(QStringLiteral("accent"), nullptr);
  EXPECT_EQ(book->FindBrushObject(QStringLiteral("accent")), nullptr);
  EXPECT_EQ(w.Centre(), QColor(Qt::green));

  // A stroke through a resource keeps its own thickness.
  const auto black = Solid(0xFF000000);
  // The edge gets a name of its own, so the fill still resolves to the form's green brush.
  book->SetBrushResource(QStringLiteral("edge"), black.get());
  w.shape->Stroke()->SetKind(TBrushKind::Resource);
  w.shape->Stroke()->SetResource(QStringLiteral("edge"));
  w.shape->Stroke()->SetThickness(6);
  const QImage stroked = Grab(w.form);
  // The left edge is at x = 20. A stroke of 6 covers x = 22 whether it is centred there (17 to 23)
  // or lies inside (20 to 26), and x = 50 is well clear of it.
  EXPECT_EQ(stroked.pixelColor(22, 50), QColor(Qt::black));
  EXPECT_EQ(stroked.pixelColor(50, 50), QColor(Qt::green));

  // The brush objects freed: no dangling brush, nothing drawn.
  delete local;
  delete book;
  EXPECT_EQ(w.form.StyleBook(), nullptr);
  const QImage gone = Grab(w.form);
  EXPECT_EQ(gone.pixelColor(50, 50), QColor(Qt::white));
  EXPECT_EQ(gone.pixelColor(22, 50), QColor(Qt::white));
}

TEST(BrushResources, BrushObjectsInTheFormTreeCountButThoseOfAnotherStyleBookDoNot) {
  ResourceForm w;
  auto* other = new TStyleBook(&w.form);
  // The parent puts this book inside the form's tree, so the search has to pass over the contents
  // of a style book that is not the form's own.
  other->SetParent(&w.form);
  const auto red = Solid(0xFFFF0000);
  other->SetBrushResource(QStringLiteral("accent"), red.get());
  EXPECT_EQ(w.Centre(), QColor(Qt::white));

  auto* layout = new TRectangle(&w.form);
  layout->SetParent(&w.form);
  // Kept to one pixel in the corner so that it cannot cover the centre that is measured.
  layout->SetBounds(0, 0, 1, 1);
  auto* nested = new TBrushObject();  // no owner: found through the tree
  nested->SetStyleName(QStringLiteral("accent"));
  nested->Brush()->SetColor(0xFF0000FF);
  nested->SetParent(layout);
  EXPECT_EQ(w.Centre(), QColor(Qt::blue));
  // Without an owner the object is freed by hand, and the shape must lose its brush at that
  // moment.
  delete nested;
  EXPECT_EQ(w.Centre(), QColor(Qt::white));
}

TEST(BrushResources, UsersRepaintWhenAResourceChangesComesOrGoes) {
  // Made without an owner because the test deletes it itself before the form goes.
  auto* shape = new TCountingRectangle();
  ResourceForm w(shape);
  auto* plain = new TCountingRectangle(&w.form);
  plain->SetParent(&w.form);
  auto* b = new TBrushObject(&w.form);
  // Taken after the object is added but before it is named, so the next increase can only come
  // from the name.
  const int afterAdd = shape->Repaints;
  b->SetStyleName(QStringLiteral("accent"));
  EXPECT_GT(shape->Repaints, afterAdd);
  int before = shape->Repaints;
  b->Brush()->SetColor(0xFF123456);
  EXPECT_GT(shape->Repaints, before);
  before = shape->Repaints;
  delete b;
  EXPECT_GT(shape->Repaints, before);
  EXPECT_EQ(plain->Repaints, 0);  // a shape without resource brushes is left alone

  // No longer a user: a change leaves it alone, and freeing it forgets it (ASan).
  shape->Fill()->SetKind(TBrushKind::Solid);
  before = shape->Repaints;
  // Owned by the form although it is a local. It is declared after w, so it is destroyed first and
  // leaves the form before the form frees what it owns.
  TBrushObject again(&w.form);
  again.SetStyleName(QStringLiteral("accent"));
  EXPECT_EQ(shape->Repaints, before);
  // Makes the shape a user of the resource again, so that deleting it tests whether the brush
  // object drops a user that is gone. The colour change below would otherwise reach freed memory.
  shape->Fill()->SetKind(TBrushKind::Resource);
  delete shape;
  again.Brush()->SetColor(0xFF000000);
}

TEST(BrushResources, TheFormsFillCanBeAResource) {
  TForm form;
  form.SetBounds(0, 0, 50, 50);
  form.Show();
  form.Fill()->SetKind(TBrushKind::Resource);
  form.Fill()->SetResource(QStringLiteral("back"));
  auto* book = new TStyleBook(&form);
  form.SetStyleBook(book);
  const auto lime = Solid(0xFF00FF00);
  book->SetBrushResource(QStringLiteral("back"), lime.get());
  // The form has no visual child at this point, so the pixel comes from its own fill.
  EXPECT_EQ(Grab(form).pixelColor(25, 25), QColor(Qt::green));
}

TEST(BrushResources, BrushObjectsAreMadeAndSetThroughReflection) {
  TForm form;
  const TClassInfo* cls = GetClass(QStringLiteral("TBrushObject"));
  ASSERT_NE(cls, nullptr);
  // The instance is created from its registered class name with the form as owner, and is then
  // cast from the general type.
  auto* b = dynamic_cast<TBrushObject*>(cls->CreateInstance(&form));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Owner(), &form);
  SetPropValue(b, QStringLiteral("StyleName"), Variant(QStringLiteral("accent")));
  // 0xFF0000FF is larger than a signed 32-bit integer can hold, so the colour is passed as 64 bits
  // to keep it positive.
  SetPropValue(b->Brush(), QStringLiteral("Color"), Variant(qint64(0xFF0000FF)));
  // The object has an owner but no parent, and the form has no style book, so it is found through
  // ownership alone.
  EXPECT_EQ(FindBrushResource(&form, QStringLiteral("Accent"))->Color(), 0xFF0000FFu);
}
