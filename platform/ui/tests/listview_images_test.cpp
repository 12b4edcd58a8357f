// The list view's image objects show the picture of the item's drawable of that name.
#include "platform/ui/lists.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {
QImage Painted(TControl& c) {
  QImage img(int(c.Width()), int(c.Height()), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  c.Paint(p);
  p.end();
  return img;
}
}  // namespace

// The object and the drawable are matched by name without regard to case: the appearance says
// IMG_SYMBOL, the first lookup img_symbol.
TEST(ListViewImages, AnImageObjectStretchesTheDrawablesPictureOverItsPlace) {
  TListView lv;
  lv.SetBounds(0, 0, 200, 300);
  TAppearanceObject symbol;
  symbol.Name = QStringLiteral("IMG_SYMBOL");
  symbol.ObjectKind = TAppearanceObject::Image;
  symbol.Width = symbol.Height = 16;
  symbol.PlaceX = 2;
  symbol.PlaceY = 10;
  lv.AppearanceObjects().append(symbol);
  // The object was appended to the list directly, so the view has to be told before rows are added
  // and drawn.
  lv.AppearanceChanged();
  TListViewItem* first = lv.AddItem();
  TListViewItem* second = lv.AddItem();
  TBitmap red(4, 2);
  red.Clear(0xFFFF0000);
  first->FindDrawable(QStringLiteral("img_symbol"))->SetBitmap(&red);

  const float rowH = lv.ItemHeight();
  // The place covers x 2 to 17 and y 10 to 25, so corner is its last pixel. A 4 x 2 picture that
  // kept its shape would be 16 x 8, centred over y 14 to 21, and would miss that corner.
  const QPoint inFirst(2 + 8, 10 + 8), inSecond(2 + 8, int(rowH) + 10 + 8), corner(2 + 15, 10 + 15);
  QImage img = Painted(lv);
  EXPECT_EQ(img.pixelColor(inFirst), QColor(Qt::red));
  EXPECT_EQ(img.pixelColor(corner), QColor(Qt::red));  // stretched over the 16 x 16 place
  EXPECT_NE(img.pixelColor(inSecond), QColor(Qt::red));
  (void)second;

  // Hiding the drawable is enough to clear the place; its bitmap stays set.
  first->FindDrawable(QStringLiteral("IMG_SYMBOL"))->SetVisible(false);
  EXPECT_NE(Painted(lv).pixelColor(inFirst), QColor(Qt::red));
}
