// An image shows the picture of its multi-resolution bitmap that suits scale 1; form text keeps
// the multi-resolution bitmap when it has pictures, else the plain bitmap.
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/stdctrls.h"

#include <gtest/gtest.h>

namespace {
std::unique_ptr<TBitmap> Filled(int w, int h, TAlphaColor c) {
  auto b = std::make_unique<TBitmap>(w, h);
  b->Clear(c);
  return b;
}
}  // namespace

TEST(ImageMultiRes, ShowsThePictureForScaleOneAndWritesBackIntoIt) {
  TImage image;
  auto small = Filled(4, 4, 0xFFFF0000), large = Filled(8, 8, 0xFF0000FF);
  image.MultiResBitmap()->Bitmaps(2)->Assign(large.get());
  EXPECT_EQ(image.Bitmap()->Width(), 8);  // the only picture
  image.MultiResBitmap()->Bitmaps(1)->Assign(small.get());
  EXPECT_EQ(image.Bitmap()->Width(), 4);
  EXPECT_EQ(image.Bitmap()->Pixel(0, 0), 0xFFFF0000u);
  // A change of the shown bitmap goes into the scale-1 picture, not the other.
  image.Bitmap()->Clear(0xFF00FF00);
  EXPECT_EQ(image.MultiResBitmap()->Bitmaps(1)->Pixel(1, 1), 0xFF00FF00u);
  EXPECT_EQ(image.MultiResBitmap()->Bitmaps(2)->Pixel(1, 1), 0xFF0000FFu);
  // Without pictures the image keeps a bitmap of its own.
  TImage plain;
  plain.SetBitmap(small.get());
  EXPECT_EQ(plain.MultiResBitmap()->Count(), 0);
  EXPECT_FALSE(plain.HasMultiResPictures());
}

TEST(ImageMultiRes, FormTextStoresOneOfTheTwoAndReadsBackUnchanged) {
  TForm form;
  form.SetName(QStringLiteral("F"));
  auto* multi = new TImage(&form);
  multi->SetName(QStringLiteral("Multi"));
  multi->SetParent(&form);
  auto pic = Filled(2, 2, 0xFF123456);
  multi->MultiResBitmap()->Bitmaps(1)->Assign(pic.get());
  auto* plain = new TImage(&form);
  plain->SetName(QStringLiteral("Plain"));
  plain->SetParent(&form);
  plain->SetBitmap(pic.get());
  TFormText ft;
  const QString text = ft.Write(&form);
  const qsizetype multiAt = text.indexOf(QStringLiteral("object Multi")), plainAt = text.indexOf(QStringLiteral("object Plain"));
  ASSERT_GE(multiAt, 0);
  ASSERT_GT(plainAt, multiAt);
  const QString multiText = text.mid(multiAt, plainAt - multiAt), plainText = text.mid(plainAt);
  EXPECT_TRUE(multiText.contains(QStringLiteral("MultiResBitmap = <"))) << text.toStdString();
  EXPECT_FALSE(multiText.contains(QStringLiteral("Bitmap.PNG"))) << text.toStdString();
  EXPECT_TRUE(plainText.contains(QStringLiteral("Bitmap.PNG = {"))) << text.toStdString();
  EXPECT_FALSE(plainText.contains(QStringLiteral("MultiResBitmap"))) << text.toStdString();

  TForm back;
  TFormText reader;
  reader.Read(text, &back);
  EXPECT_TRUE(reader.Errors.isEmpty()) << reader.Errors.join(QLatin1Char('\n')).toStdString();
  auto* again = dynamic_cast<TImage*>(back.FindComponent(QStringLiteral("Multi")));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Bitmap()->Pixel(1, 1), 0xFF123456u);  // shown straight from the form text
  TFormText writer;
  EXPECT_EQ(writer.Write(&back), text);
}
