// Texts as the cloud stores them, and the surface as it paints.
#include "designer_fixture.h"

#include "components/catalog/standins.h"
#include "platform/ui/shapes.h"

#include <QFile>
#include <QImage>

namespace {

// A file that does not open fails the test but does not stop it, and the text is then empty.
// ASSERT_TRUE cannot be used here, because it returns without a value.
QString Fixture(const char* name) {
  QFile f(QStringLiteral(QV_DESIGNER_FIXTURES "/") + QString::fromUtf8(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(f.readAll());
}

TEST_F(DesignerTest, CloudFormSavesStableWithoutTheSanitizedLines) {
  SetDesign(Fixture("cloud_form1.dfm"));
  Load();
  // Loading alone fills the bindings, before any save. They include the root's own event and that
  // of Timer1, which sits in a block the designer only keeps as text.
  EXPECT_EQ(Events(),
            "Form1.OnCreate = FormCreate\r\nqvButton1.OnClick = qvButton1Click\r\nTimer1.OnTimer = Timer1Timer\r\n");
  // The first save drops lines, so it is not compared with the stored text. What must hold is that
  // loading and saving the result again changes nothing more.
  const QString first = Save();
  Load();
  EXPECT_EQ(Save(), first);
  EXPECT_TRUE(first.startsWith("object Form1: TForm1\r\n  OnCreate = FormCreate\r\n")) << first.toStdString();
  // The line break and two spaces before Visible limit that entry to the root's own property;
  // deeper lines such as the label's "Visible = False" must stay and are checked below.
  for (const char* gone : {"Left =", "Top =", "FormFactor", "DesignerMasterStyle", "TabOrder", "\n  Visible ="})
    EXPECT_FALSE(first.contains(QString::fromUtf8(gone))) << gone;
  for (const char* kept : {"      Visible = False\r\n", "    CloudTag = 'unknown property kept'\r\n",
                           "    object Timer1: TTimer\r\n      OnTimer = Timer1Timer\r\n      Interval = 250\r\n",
                           "    object ListBoxItem1: TListBoxItem\r\n", "  object qvButton1: TqvButton\r\n    OnClick = qvButton1Click\r\n",
                           "89504E470D0A1A0A0000000D49484452"})
    EXPECT_TRUE(first.contains(QString::fromUtf8(kept))) << kept << "\n" << first.toStdString();
  auto* panel = dynamic_cast<TControl*>(Designer->EditForm()->FindComponent("QvPanel1"));
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->Hint(), "first part second part");
  auto* label = dynamic_cast<TControl*>(Designer->EditForm()->FindComponent("qvLabel1"));
  ASSERT_TRUE(label);
  EXPECT_FALSE(label->Visible());
  EXPECT_EQ(dynamic_cast<TForm*>(Designer->EditForm())->Caption(), QString::fromUtf8("Satış İzleme"));
}

TEST_F(DesignerTest, SurfacePaintsBackgroundGridBorderAndGuides) {
  SetDesign(FormDesignTemplate("Form1"));
  Load();
  TControl* layout = Designer->PlaceControl("TQvLayout", {40, 40});
  ASSERT_TRUE(layout);
  // Exact bounds put the layout's top edge on row 40 from x = 40 to 199, the pixels counted below.
  layout->SetBounds(40, 40, 160, 120);
  QImage shot = Designer->Surface()->MakeScreenshot();
  ASSERT_FALSE(shot.isNull());
  const auto px = [&shot](int x, int y) { return shot.pixel(x, y); };
  // Point (4, 4) lies between the grid points and shows the background, (8, 8) is a grid point,
  // and (0, 100) is on the left border.
  EXPECT_EQ(px(4, 4), 0xFFE8E8E8u);
  EXPECT_EQ(px(8, 8), 0xFF6B7280u);
  EXPECT_EQ(px(0, 100), 0xFF9CA3AFu);
  int guidePixels = 0;
  for (int x = 40; x < 200; ++x) guidePixels += px(x, 40) == 0xFF64748Bu;
  // More than 10 of the 160 pixels are enough, so the guide's edge need not be a solid line.
  EXPECT_GT(guidePixels, 10);
  Designer->SetShowGrid(false);
  // A screenshot is a finished image, so a new one is needed to see the grid switched off.
  shot = Designer->Surface()->MakeScreenshot();
  EXPECT_EQ(shot.pixel(8, 8), 0xFFE8E8E8u);
}

}  // namespace

namespace {

TEST_F(DesignerTest, LocalCloudSeedFormRoundTrips) {
  SetDesign(Fixture("cloud_seed_form1.dfm"));
  Load();
  // The binding is written inside the button in the saved text below, but loading moves it to the
  // document's events.
  EXPECT_EQ(Events(), "Button1.OnClick = Button1Click\r\n");
  auto* label = dynamic_cast<TControl*>(Designer->EditForm()->FindComponent("Label1"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->Position()->Y(), 16);
  EXPECT_EQ(Designer->Surface()->Width(), 320);
  const QString first = Save();
  EXPECT_TRUE(first.contains("  object Button1: TButton\r\n    OnClick = Button1Click\r\n")) << first.toStdString();
  EXPECT_TRUE(first.contains("    Text = 'Merhaba'\r\n"));
  Load();
  EXPECT_EQ(Save(), first);
}

}  // namespace

#include "platform/objtext/objparser.h"
#include "platform/objtext/objwriter.h"
#include "platform/objtext/unknownstore.h"

namespace {

// Every component of the loaded form with its written property lines and its kept lines.
QString ReflectionDump(TIDEDesigner& d) {
  // The writer gives the properties it would save for a component, and the unknown store gives
  // what the designer could not apply. Together they show a value that moves from one side to the
  // other, or gets lost, as a changed line.
  TObjTextWriter writer;
  QString out;
  const auto dumpOne = [&](TComponent* c) {
    out += c->Name() + QStringLiteral(": ") + c->ClassName() + QStringLiteral("\n");
    for (const TObjProperty& p : writer.ObjectProperties(c, d.EditForm()))
      out += QStringLiteral("  ") + WriteObjectProperty(p, 0, QStringLiteral("\n"));
    for (const TObjProperty& p : d.UnknownStore().Properties(c))
      out += QStringLiteral("  kept ") + WriteObjectProperty(p, 0, QStringLiteral("\n"));
    for (const TObjNode& n : d.UnknownStore().Children(c)) out += QStringLiteral("  kept block ") + n.Name + QStringLiteral("\n");
  };
  dumpOne(d.EditForm());
  // The form's component list also holds the controls nested in containers, since the form owns
  // them too, so no walk down the tree is needed.
  for (int i = 0; i < d.EditForm()->ComponentCount(); ++i) dumpOne(d.EditForm()->Components(i));
  return out;
}

// Compares the components loaded from the stored text with those loaded from the designer's own
// save. Two equal saves would not show a value that the first save had already lost; this does.
TEST_F(DesignerTest, CloudTextsReloadToTheSameComponentsAndValues) {
  for (const char* name : {"cloud_form1.dfm", "cloud_seed_form1.dfm"}) {
    SetDesign(Fixture(name));
    Load();
    const QString before = ReflectionDump(*Designer);
    // A known line must be there, or two empty dumps would pass as equal.
    EXPECT_TRUE(before.contains("  Position.Y = 16")) << before.toStdString();
    const QString events = Events();
    Save();
    Load();
    EXPECT_EQ(ReflectionDump(*Designer), before) << name;
    EXPECT_EQ(Events(), events) << name;
  }
}

}  // namespace

#include <QPainter>

namespace {

TEST_F(DesignerTest, GridPaintsOnlyInsideThePaintedArea) {
  SetDesign(FormDesignTemplate("Form1"));
  Load();
  QImage img(360, 240, QImage::Format_ARGB32);
  // Black is none of the surface's colours, so a pixel that is still black was not painted.
  img.fill(0xFF000000);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter painter(&img);
    painter.setClipRect(QRect(100, 100, 40, 40));
    Designer->SurfaceBackground()->Paint(painter);
  }
  // All three points are multiples of 8 and so lie on the grid, 104 being 13 x 8. Only the first
  // is inside the clip, which covers 100 to 139 both ways.
  EXPECT_EQ(img.pixel(104, 104), 0xFF6B7280u);
  EXPECT_EQ(img.pixel(8, 8), 0xFF000000u);
  EXPECT_EQ(img.pixel(200, 200), 0xFF000000u);
}

}  // namespace
