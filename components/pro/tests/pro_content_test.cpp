// The Pro image (placeholder, auto size, aspect keeping, centring) and the Pro memo.
#include "components/pro/pro_content.h"

#include "platform/rtl/variant.h"
#include "platform/typeinfo/rtti.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A folder holding a 200 x 100 picture.
struct Pictures {
  // Deletes the folder and its files when it goes out of scope. Each test declares its Pictures
  // before the form, so the form and its image are destroyed first and the files last.
  QTemporaryDir dir;
  Pictures() {
    QImage img(200, 100, QImage::Format_ARGB32);
    img.fill(Qt::darkGreen);
    img.save(dir.filePath("wide.png"));
  }
};

TQvProImage* AddImage(TForm& form, const Pictures& pics) {
  auto* i = new TQvProImage(&form);
  i->SetName("Image1");
  i->SetAnimationsEnabled(false);
  i->SetParent(&form);
  i->SetPictureSourcePath(pics.dir.path());
  i->ResetSizeTracking();  // as the factory does after placing it
  return i;
}

}  // namespace

TEST(ProImage, PlaceholderShowsWhileThereIsNoPicture) {
  Pictures pics;
  TForm form;
  form.SetBounds(0, 0, 400, 300);
  auto* img = AddImage(form, pics);
  img->SetBounds(1, 0, 100, 60);
  EXPECT_TRUE(img->PlaceholderMount()->Visible());
  // The image is 100 x 60, so its middle is at (50, 30). The mount starts 22 left of it and 2
  // above it, at (28, 28); the sun sits at (56, 0).
  EXPECT_FLOAT_EQ(img->PlaceholderMount()->Position()->X(), 50 - 22);
  EXPECT_FLOAT_EQ(img->PlaceholderMount()->Position()->Y(), 30 - 2);
  EXPECT_FLOAT_EQ(img->PlaceholderSun()->Position()->X(), 56);
  EXPECT_FLOAT_EQ(img->PlaceholderSun()->Position()->Y(), 30 - 26 - 4);
  img->qvSetImage("wide.png");
  EXPECT_FALSE(img->PlaceholderMount()->Visible());
  EXPECT_FALSE(img->Image()->Bitmap()->IsEmpty());
  EXPECT_FLOAT_EQ(img->Position()->X(), 1);  // placed by someone: stays
  // An empty source is not a failed load: it empties the bitmap, and that brings both placeholder
  // shapes back.
  img->ProSettings()->SetPictureSource("");
  EXPECT_TRUE(img->PlaceholderSun()->Visible());
  EXPECT_TRUE(img->Image()->Bitmap()->IsEmpty());
}

TEST(ProImage, AspectKeepingAndAutoSize) {
  Pictures pics;
  TForm form;
  form.SetBounds(0, 0, 400, 300);
  auto* img = AddImage(form, pics);
  img->Position()->SetPoint(5, 5);
  // Written through the property system, not by calling SetHeight, because only a side set this
  // way counts as chosen by a script. The free side then follows the picture: 50 * 200 / 100 gives
  // a width of 100.
  SetPropValue(img, "Height", 50.0);  // a script sets only the height
  img->qvSetImage("wide.png");
  EXPECT_FLOAT_EQ(img->Width(), 100);
  EXPECT_FLOAT_EQ(img->Height(), 50);
  // Both sides set: nothing changes.
  SetPropValue(img, "Width", 70.0);
  img->qvSetImage("wide.png");
  EXPECT_FLOAT_EQ(img->Width(), 70);
  EXPECT_FLOAT_EQ(img->Height(), 50);
  // Auto size takes the picture's pixels.
  TQvProImageProperties* props = img->Properties();
  ASSERT_NE(props, nullptr);
  // Auto size outranks both script sizes: 70 x 50 becomes 200 x 100 as soon as the property is
  // written, without another load. The mark that a script set the width survives this resize.
  SetPropValue(props, "AutoSize", true);
  EXPECT_FLOAT_EQ(img->Width(), 200);
  EXPECT_FLOAT_EQ(img->Height(), 100);
  EXPECT_TRUE(img->WidthSetByScript());
  // The picture facade reads and writes the source under both names.
  SetPropValue(props->Picture(), "Url", QStringLiteral("other.png"));
  EXPECT_EQ(VarToStr(GetPropValue(props->Picture(), "FileName")), QStringLiteral("other.png"));
}

TEST(ProImage, UnplacedImageIsCentredOnceASourceIsApplied) {
  Pictures pics;
  TForm form;
  form.SetBounds(0, 0, 400, 300);
  auto* img = AddImage(form, pics);
  img->SetBounds(0, 0, 100, 30);
  // Tracking is cleared again after SetBounds, so the image stands at (0, 0) with no side counted
  // as set by a script, which is the unplaced state this test needs.
  img->ResetSizeTracking();
  img->ApplySettings();
  EXPECT_FLOAT_EQ(img->Position()->X(), 0);  // nothing moves before a source is set
  img->ProSettings()->SetPictureSource("wide.png");
  // Centred in the 400 x 300 form with its 100 x 30 size kept: (400 - 100) / 2 = 150 and (300 -
  // 30) / 2 = 135.
  EXPECT_FLOAT_EQ(img->Position()->X(), 150);
  EXPECT_FLOAT_EQ(img->Position()->Y(), 135);
}

TEST(ProImage, QvSetImageReloadsTheCurrentSource) {
  Pictures pics;
  TForm form;
  auto* img = AddImage(form, pics);
  img->qvSetImage("wide.png");
  EXPECT_EQ(img->Image()->Bitmap()->Width(), 200);
  QImage small(20, 10, QImage::Format_ARGB32);
  small.fill(Qt::red);
  // Overwrites the file under the same name, so the source string stays equal and only the pixels
  // differ. A width of 200 or 20 then tells whether the file was read again.
  small.save(pics.dir.filePath("wide.png"));
  img->ProSettings()->SetFontSize(20);  // a settings change does not reload
  EXPECT_EQ(img->Image()->Bitmap()->Width(), 200);
  img->qvSetImage("wide.png");
  EXPECT_EQ(img->Image()->Bitmap()->Width(), 20);
}

TEST(ProMemo, EveryKeystrokeRaisesTrackingThenChangeWithTheProMemoAsSender) {
  TForm form;
  form.SetBounds(0, 0, 300, 200);
  auto* memo = new TQVProMemo(&form);
  memo->SetName("Memo1");
  memo->SetParent(&form);
  memo->SetBounds(10, 10, 200, 100);
  form.Show();
  // The handlers are captureless lambdas, so the log reaches them through the data pointer. A
  // wrong sender is logged with a question mark, which makes the list comparison at the end fail
  // on order and on sender alike.
  struct Log {
    QStringList lines;
    TObject* expected = nullptr;
  } log;
  log.expected = memo;
  memo->OnChangeTracking = TNotifyEvent::Make(&log, [](void* d, TObject* s) {
    auto* l = static_cast<Log*>(d);
    l->lines << (s == l->expected ? "tracking" : "tracking?");
  });
  memo->OnChange = TNotifyEvent::Make(&log, [](void* d, TObject* s) {
    auto* l = static_cast<Log*>(d);
    l->lines << (s == l->expected ? "change" : "change?");
  });
  QPlainTextEdit* editor = memo->Memo()->TextEdit();
  ASSERT_NE(editor, nullptr);
  for (const char* ch : {"h", "i"}) {
    // Both events carry Key_H, but the editor inserts the event's text, so the second one still
    // types an i.
    QKeyEvent e(QEvent::KeyPress, Qt::Key_H, Qt::NoModifier, QString::fromLatin1(ch));
    QApplication::sendEvent(editor, &e);
  }
  EXPECT_EQ(memo->Memo()->Lines()->Strings(0), QStringLiteral("hi"));
  EXPECT_EQ(log.lines, QStringList({"tracking", "change", "tracking", "change"}));
  memo->SetTextPrompt("Notes");
  EXPECT_EQ(VarToStr(GetPropValue(memo, "TextPrompt")), QStringLiteral("Notes"));
  EXPECT_EQ(memo->Memo()->StyleLookup(), QStringLiteral("transparentmemo"));
  EXPECT_FLOAT_EQ(memo->Memo()->Margins()->Top(), 8);
  // The colour has to travel from the settings through the Pro memo into the palette of the inner
  // Qt editor, which is where it is read back.
  memo->ProSettings()->SetFontColor(0xFF123456);
  EXPECT_EQ(editor->palette().color(QPalette::Text).rgba(), 0xFF123456u);
}
