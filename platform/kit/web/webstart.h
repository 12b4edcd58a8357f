// What the programs and the test mains call once, before the Qt application exists, so the
// web engine and the media back end can start later:
// - QTWEBENGINE_DISABLE_SANDBOX=1 only when the effective user is root (the engine refuses
//   to run its sandbox as root); for any other user the sandbox stays on.
// - Qt::AA_ShareOpenGLContexts (the web view needs it set before the application).
// - QT_MEDIA_BACKEND=ffmpeg unless the variable is set (no GStreamer plugins needed).
#pragma once

void QvPrepareWebAndMedia();
