#include "services/device/imagepicker/camera_source.h"
#include "services/device/imagepicker/image_picker.h"

#include "platform/ui/dialogservice.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Answers the open dialog with a set name (empty: cancelled) and records messages.
class TPickerAnswerer : public TDialogAnswerer {
public:
  QString Answer;
  TFileDialogRequest Asked;
  int OpenCount = 0;
  QStringList Messages;
  void ShowMessage(const QString& message) override { Messages << message; }
  TModalResult MessageDialog(const QString&, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) override { return mrOk; }
  bool InputQuery(const QString&, const QString&, QString&) override { return false; }
  // Forwards to the request form, so both ways of asking are counted and recorded in one place.
  bool OpenFile(const QString& title, const QString& filter, QString& fileName) override {
    TFileDialogRequest r;
    r.Title = title;
    r.Filter = filter;
    return OpenFileRequest(r, fileName);
  }
  bool OpenFileRequest(const TFileDialogRequest& request, QString& fileName) override {
    ++OpenCount;
    Asked = request;
    if (Answer.isEmpty()) return false;
    fileName = Answer;
    return true;
  }
};

// Frames from a worker thread, as a camera gives them.
class TTestFrameSource : public TQvCameraSource {
public:
  explicit TTestFrameSource(bool sendFrames) : FSend(sendFrames) {}
  // Destroying a thread that is still joinable ends the program, so the worker is joined here at
  // the latest.
  ~TTestFrameSource() override { Stop(); }
  void Start(TFrameHandler onFrame) override {
    // Plays a camera that opens without error but never gives a picture.
    if (!FSend) return;
    FRunning = true;
    FWorker = std::thread([this, onFrame] {
      QImage frame(64, 48, QImage::Format_ARGB32);
      frame.fill(0xFF00AA55);
      while (FRunning) {
        onFrame(frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  void Stop() override {
    // The flag must fall before the join, or the worker's loop would not end. After the join no
    // more frames can come.
    FRunning = false;
    if (FWorker.joinable()) FWorker.join();
  }

private:
  bool FSend;
  std::atomic<bool> FRunning{false};
  std::thread FWorker;
};

class ImagePickerTest : public ::testing::Test {
protected:
  void SetUp() override {
    FPrevious = DialogService::SetAnswerer(&FAnswerer);
    FForm.SetBounds(0, 0, 600, 500);
  }
  void TearDown() override {
    // An empty factory brings back the default camera source for later tests.
    QvSetCameraSourceFactory({});
    DialogService::SetAnswerer(FPrevious);
  }
  static void Drain() {
    // Runs the queued deletion of a finished session; the further passes pick up events posted by
    // earlier ones.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // Waits until `done` holds or 5 s passed.
  template <class F>
  static bool WaitFor(F done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so a condition that became true in the last pass counts despite the
    // timeout.
    return done();
  }
  int Sessions() const {
    int n = 0;
    // A session has the form as its owner, so it appears among the form's components and not among
    // its visual children.
    for (int i = 0; i < FForm.ComponentCount(); ++i)
      if (dynamic_cast<TQvImagePickerSession*>(FForm.Components(i))) ++n;
    return n;
  }
  TImage* AddImage() {
    auto* image = new TImage(&FForm);
    image->SetParent(&FForm);
    image->SetBounds(0, 0, 50, 50);
    return image;
  }
  static QRgb At(const QImage& img, const TControl* c, float x, float y) {
    // Takes a point inside the control to form coordinates, which serve directly as pixel
    // positions in the screenshot.
    const QPointF p = c->LocalToAbsolute(QPointF(x, y));
    return img.pixel(int(p.x()), int(p.y()));
  }

  TPickerAnswerer FAnswerer;
  TDialogAnswerer* FPrevious = nullptr;
  TForm FForm;
};

TEST_F(ImagePickerTest, NilArgumentsRaiseAndShowNothing) {
  TImage* image = AddImage();
  try {
    StartImageChooser(nullptr, image);
    FAIL();
  } catch (const EArgumentNilException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("ImageChooser: sahip form boş olamaz."));
  }
  // Counted before the failing call, to show that no overlay was left behind.
  const int children = FForm.ChildrenCount();
  try {
    StartImageChooser(&FForm, nullptr);
    FAIL();
  } catch (const EArgumentNilException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("ImageChooser: hedef görsel boş olamaz."));
  }
  EXPECT_EQ(FForm.ChildrenCount(), children);
  EXPECT_EQ(Sessions(), 0);
}

TEST_F(ImagePickerTest, ChooserCardFollowsTheFormWidthAndPaintsItsFills) {
  TImage* image = AddImage();
  TQvImagePickerSession* s = StartImageChooser(&FForm, image);
  ASSERT_NE(s->Card(), nullptr);
  EXPECT_FLOAT_EQ(s->Card()->Width(), 430);
  EXPECT_FLOAT_EQ(s->Card()->Height(), 354);
  // The card is centred: (600 - 430) / 2 = 85.
  EXPECT_FLOAT_EQ(s->Card()->Position()->X(), 85);
  const QImage shot = FForm.MakeScreenshot();
  const TRectangle* card = s->Card();
  // The gallery row ends at 180 + 64 = 244 and the cancel row starts at 268, so y = 256 shows the
  // bare card.
  EXPECT_EQ(At(shot, card, 200, 256), 0xFFFCFCFDu);  // between the gallery row and "İptal"
  // x comes to 400, 6 inside the row's right edge at 406; y = 138 is the middle of 106 to 170.
  EXPECT_EQ(At(shot, card, 24 + 430 - 48 - 6, 138), 0xFF2563EBu);  // camera row, right of its text
  EXPECT_EQ(At(shot, card, 24 + 6, 294), 0xFFF2F4F7u);  // "İptal", left of its text
  TObject::Free(s);

  FForm.SetBounds(0, 0, 300, 500);
  s = StartImageChooser(&FForm, image);
  // The form is now narrower than the card: 300 - 32 = 268, with 16 left on each side.
  EXPECT_FLOAT_EQ(s->Card()->Width(), 268);
  EXPECT_FLOAT_EQ(s->Card()->Position()->X(), 16);
}

TEST_F(ImagePickerTest, CancelRemovesEverythingAndKeepsTheImage) {
  TImage* image = AddImage();
  const int children = FForm.ChildrenCount();
  TQvImagePickerSession* s = StartImageChooser(&FForm, image);
  // The overlay is the one direct child added to the form; the card and its rows hang beneath it.
  EXPECT_EQ(FForm.ChildrenCount(), children + 1);
  // The dimmed area is the overlay's first control.
  s->Overlay()->Controls(0)->Click();
  Drain();
  EXPECT_EQ(Sessions(), 0);
  EXPECT_EQ(FForm.ChildrenCount(), children);
  EXPECT_TRUE(image->Bitmap()->IsEmpty());
}

TEST_F(ImagePickerTest, GalleryLoadsTheChosenFileOrLeavesTheImageOnCancel) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("p.png"));
  QImage picture(7, 5, QImage::Format_ARGB32);
  picture.fill(0xFF123456);
  ASSERT_TRUE(picture.save(file));
  TImage* image = AddImage();

  // The answer is still empty here, so the dialog reports a cancel.
  StartImageChooser(&FForm, image)->OpenGallery();
  Drain();
  EXPECT_EQ(FAnswerer.OpenCount, 1);
  EXPECT_TRUE(image->Bitmap()->IsEmpty());
  EXPECT_EQ(Sessions(), 0);
  EXPECT_EQ(FAnswerer.Asked.Title, QStringLiteral("Görsel seç"));
  EXPECT_EQ(FAnswerer.Asked.Filter,
            QStringLiteral("Görsel dosyaları|*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.webp|Tüm dosyalar|*.*"));
  EXPECT_TRUE(FAnswerer.Asked.MustExist);

  FAnswerer.Answer = file;
  StartImageChooser(&FForm, image)->OpenGallery();
  Drain();
  EXPECT_EQ(image->Bitmap()->Image().size(), QSize(7, 5));
  EXPECT_EQ(image->Bitmap()->Image().pixel(3, 2), 0xFF123456u);
  EXPECT_EQ(Sessions(), 0);

  // A file the loader cannot read raises, and the session is still freed.
  const QString bad = dir.filePath(QStringLiteral("bad.png"));
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture");
  f.close();
  FAnswerer.Answer = bad;
  TQvImagePickerSession* s = StartImageChooser(&FForm, image);
  // The session queues its deletion before the file is loaded, so the exception doesn't keep it
  // alive.
  EXPECT_ANY_THROW(s->OpenGallery());
  Drain();
  EXPECT_EQ(Sessions(), 0);
}

TEST_F(ImagePickerTest, WithoutACameraTheChooserComesBackWithTheMessage) {
  // The default source would open a real camera here, and the expected message would not come.
  if (!QMediaDevices::videoInputs().isEmpty()) GTEST_SKIP() << "this machine has a camera";
  TImage* image = AddImage();
  TQvImagePickerSession* s = StartImageChooser(&FForm, image);
  s->OpenCamera();
  ASSERT_EQ(FAnswerer.Messages.size(), 1);
  EXPECT_EQ(FAnswerer.Messages[0], QStringLiteral("Kamera açılamadı: kullanılabilir kamera yok"));
  EXPECT_EQ(s->CameraOverlay(), nullptr);
  EXPECT_TRUE(s->Overlay()->Visible());
  // A camera failure doesn't end the session, so the user can still go to the gallery.
  EXPECT_EQ(Sessions(), 1);
}

TEST_F(ImagePickerTest, CameraFramesReachThePreviewAndCaptureCopiesThem) {
  QvSetCameraSourceFactory([] { return std::make_unique<TTestFrameSource>(true); });
  FForm.SetBounds(0, 0, 500, 400);
  TImage* image = AddImage();
  TQvImagePickerSession* s = StartImageChooser(&FForm, image);
  s->OpenCamera();
  ASSERT_NE(s->CameraPanel(), nullptr);
  EXPECT_FALSE(s->Overlay()->Visible());
  // Both sides are limited by the form: 500 - 32 = 468 and 400 - 32 = 368, below the full 620 by
  // 520.
  EXPECT_FLOAT_EQ(s->CameraPanel()->Width(), 468);
  EXPECT_FLOAT_EQ(s->CameraPanel()->Height(), 368);
  // Frames come from another thread through the main queue, so the test has to pump events until
  // one is drawn.
  ASSERT_TRUE(WaitFor([&] { return s->CameraPreview() && !s->CameraPreview()->Bitmap()->IsEmpty(); }));
  const QImage shot = FForm.MakeScreenshot();
  EXPECT_EQ(At(shot, s->CameraPanel(), 10, 368 - 30), 0xFF111827u);
  // The button spans x from 146 to 322 and y from 300 to 348; the point (154, 324) lies 8 inside
  // its left edge.
  EXPECT_EQ(At(shot, s->CameraPanel(), 468 / 2 - 80, 368 - 44), 0xFF2563EBu);  // capture, left of its text
  s->Capture();
  Drain();
  EXPECT_EQ(Sessions(), 0);
  EXPECT_EQ(image->Bitmap()->Image().size(), QSize(64, 48));
  EXPECT_EQ(image->Bitmap()->Image().pixel(1, 1), 0xFF00AA55u);
}

TEST_F(ImagePickerTest, CaptureBeforeTheFirstFrameKeepsTheImage) {
  // The silent source leaves the preview empty, so Capture has nothing to copy.
  QvSetCameraSourceFactory([] { return std::make_unique<TTestFrameSource>(false); });
  TImage* image = AddImage();
  TQvImagePickerSession* s = StartImageChooser(&FForm, image);
  s->OpenCamera();
  ASSERT_NE(s->CameraOverlay(), nullptr);
  s->Capture();
  Drain();
  EXPECT_EQ(Sessions(), 0);
  EXPECT_TRUE(image->Bitmap()->IsEmpty());
}

TEST_F(ImagePickerTest, ClosingTheFormFreesARunningCameraSession) {
  QvSetCameraSourceFactory([] { return std::make_unique<TTestFrameSource>(true); });
  // Allocated on the heap because the test itself destroys the form while the session is running.
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 500, 400);
  auto* image = new TImage(form);
  image->SetParent(form);
  TQvImagePickerSession* s = StartImageChooser(form, image);
  s->OpenCamera();
  ASSERT_TRUE(WaitFor([&] { return !s->CameraPreview()->Bitmap()->IsEmpty(); }));
  // The worker is still sending at this point. Freeing the form frees the session, whose
  // destructor stops the source and joins the worker.
  TObject::Free(form);
  Drain();  // frames queued before the stop find no session
}

}  // namespace
