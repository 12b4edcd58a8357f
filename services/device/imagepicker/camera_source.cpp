/*
 * Puts the machine's first camera behind the source interface and lets a replaceable factory
 * decide which source a caller gets. Frames go straight from the video sink to the stored handler
 * under a mutex, and Stop clears that handler under the same mutex before it tears down the
 * capture objects.
 */
#include "services/device/imagepicker/camera_source.h"

#include "platform/rtl/exceptions.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <mutex>

namespace {

// QtMultimedia's camera: the sink's frames are converted where they arrive and handed on.
class TQtCameraSource : public TQvCameraSource {
public:
  void Start(TFrameHandler onFrame) override {
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty()) throw Exception(QStringLiteral("kullanılabilir kamera yok"));
    {
      std::lock_guard lock(FMutex);
      FHandler = std::move(onFrame);
    }
    FCamera = std::make_unique<QCamera>(inputs.first());
    FSink = std::make_unique<QVideoSink>();
    FSession.setCamera(FCamera.get());
    FSession.setVideoSink(FSink.get());
    // The direct connection runs the lambda on whichever thread emits the frame, so conversion and
    // handler don't wait for the receiver's event loop.
    QObject::connect(FSink.get(), &QVideoSink::videoFrameChanged, FSink.get(),
                     [this](const QVideoFrame& frame) {
                       const QImage image = frame.toImage();
                       std::lock_guard lock(FMutex);
                       if (FHandler && !image.isNull()) FHandler(image);
                     }, Qt::DirectConnection);
    FCamera->start();
    if (FCamera->error() != QCamera::NoError) {
      const QString text = FCamera->errorString();
      // The error text is copied first because Stop destroys the camera it comes from.
      Stop();
      throw Exception(text.isEmpty() ? QStringLiteral("kamera başlatılamadı") : text);
    }
  }

  void Stop() override {
    {
      // Waits for a handler call in progress. The mutex isn't recursive, so the handler itself
      // must not call Stop.
      std::lock_guard lock(FMutex);
      FHandler = nullptr;
    }
    if (FCamera) FCamera->stop();
    // The session holds plain pointers, so both are detached before their objects are destroyed.
    FSession.setVideoSink(nullptr);
    FSession.setCamera(nullptr);
    FSink.reset();
    FCamera.reset();
  }

  ~TQtCameraSource() override { Stop(); }

private:
  std::mutex FMutex;
  TFrameHandler FHandler;
  QMediaCaptureSession FSession;
  std::unique_ptr<QCamera> FCamera;
  std::unique_ptr<QVideoSink> FSink;
};

TQvCameraSourceFactory& Factory() {
  static TQvCameraSourceFactory f;
  return f;
}

}  // namespace

TQvCameraSourceFactory QvSetCameraSourceFactory(TQvCameraSourceFactory factory) {
  TQvCameraSourceFactory old = std::move(Factory());
  Factory() = std::move(factory);
  return old;
}

std::unique_ptr<TQvCameraSource> QvCreateCameraSource() {
  if (Factory()) return Factory()();
  return std::make_unique<TQtCameraSource>();
}
