#pragma once
// The camera the image picker previews: Start delivers frames to `onFrame` on any thread until
// Stop; a camera that cannot start raises an Exception whose message is shown after
// "Kamera açılamadı: ". The default source is the first QtMultimedia video input; tests
// install a factory of their own.

#include <QImage>

#include <functional>
#include <memory>

class TQvCameraSource {
public:
  using TFrameHandler = std::function<void(const QImage& frame)>;
  virtual ~TQvCameraSource() = default;
  virtual void Start(TFrameHandler onFrame) = 0;
  // Detaches the handler and stops; no frame reaches the handler after it returns.
  virtual void Stop() = 0;
};

using TQvCameraSourceFactory = std::function<std::unique_ptr<TQvCameraSource>()>;

// Installs the factory (empty: QtMultimedia's camera). Returns the previous one.
TQvCameraSourceFactory QvSetCameraSourceFactory(TQvCameraSourceFactory factory);
std::unique_ptr<TQvCameraSource> QvCreateCameraSource();
