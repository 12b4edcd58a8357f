// A list box item's data: its image at the left, a detail text at the right, both in form text.
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/lists.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {
// Paints the control straight into an image, with no window shown. The white ground is what the
// pixel checks compare against, and the painter has to end before the image is returned.
QImage Painted(TControl& c) {
  QImage img(int(c.Width()), int(c.Height()), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  c.Paint(p);
  p.end();
  return img;
}
}  // namespace

// The item comes from a line in Items, and its data reads and writes the same text as the item:
// "Ankara" arrives through the line, "Izmir" goes in through ItemData.
TEST(ListBoxItemData, TheBitmapSitsLeftOfTheTextAndTheDetailRight) {
  TListBox list;
  list.SetBounds(0, 0, 200, 100);
  list.Items()->Add(QStringLiteral("Ankara"));
  TListBoxItem* item = list.ListItems(0);
  EXPECT_TRUE(item->ImageRect().isEmpty());
  TBitmap red(20, 10);
  red.Clear(0xFFFF0000);
  item->ItemData()->SetBitmap(&red);
  item->ItemData()->SetDetail(QStringLiteral("06"));
  EXPECT_EQ(item->ItemData()->Text(), QStringLiteral("Ankara"));
  // A 15 x 15 square at (4, 2) takes the 2:1 picture as 15 x 7.5, centred.
  const QRectF r = item->ImageRect();
  // The picture is 20 x 10, so at 15 wide it is 7.5 high and the spare height is split: (15 - 7.5)
  // / 2 = 3.75 above it.
  EXPECT_EQ(r, QRectF(4, 2 + 3.75, 15, 7.5));
  const QImage img = Painted(*item);
  EXPECT_EQ(img.pixelColor(r.center().toPoint()), QColor(Qt::red));
  // The detail leaves ink at the right end.
  int dark = 0;
  // Searches the right end of the 200 wide row for any clearly dark pixel, so the test does not
  // depend on the font or the exact glyph shapes.
  for (int x = 170; x < 196; ++x)
    for (int y = 2; y < 17; ++y)
      if (img.pixelColor(x, y).lightness() < 200) ++dark;
  EXPECT_GT(dark, 0);
  item->ItemData()->SetText(QStringLiteral("Izmir"));
  EXPECT_EQ(item->Text(), QStringLiteral("Izmir"));
}

TEST(ListBoxItemData, IsWrittenAndReadBackThroughFormText) {
  TForm form;
  form.SetName(QStringLiteral("F"));
  auto* list = new TListBox(&form);
  list->SetName(QStringLiteral("List"));
  list->SetParent(&form);
  // The form owns this item and the list is only its parent, so FindComponent on the form that is
  // read back can find it by name.
  auto* item = new TListBoxItem(&form);
  item->SetName(QStringLiteral("Item1"));
  item->SetParent(list);
  item->SetText(QStringLiteral("One"));
  TBitmap pic(3, 2);
  // Opaque, with a different value in each colour channel, so channels swapped on the way through
  // the PNG would show.
  pic.Clear(0xFF00AA55);
  item->ItemData()->SetBitmap(&pic);
  item->ItemData()->SetDetail(QStringLiteral("first"));
  TFormText ft;
  const QString text = ft.Write(&form);
  EXPECT_TRUE(text.contains(QStringLiteral("ItemData.Detail = 'first'"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("ItemData.Bitmap.PNG = {"))) << text.toStdString();

  TForm back;
  TFormText reader;
  reader.Read(text, &back);
  EXPECT_TRUE(reader.Errors.isEmpty()) << reader.Errors.join(QLatin1Char('\n')).toStdString();
  auto* again = dynamic_cast<TListBoxItem*>(back.FindComponent(QStringLiteral("Item1")));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->ItemData()->Detail(), QStringLiteral("first"));
  ASSERT_EQ(again->ItemData()->Bitmap()->Width(), 3);
  // (2, 1) is the last pixel of the 3 x 2 picture, so the check also covers its far corner.
  EXPECT_EQ(again->ItemData()->Bitmap()->Pixel(2, 1), 0xFF00AA55u);
  TFormText writer;
  // Writing the copy must give the same text, which also covers properties not checked one by one.
  EXPECT_EQ(writer.Write(&back), text);
}
