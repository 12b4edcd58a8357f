/*
 * Sets process-wide switches; either environment variable is written only when unset or empty, so
 * a value already given wins.
 */
#include "platform/kit/web/webstart.h"

#include <QCoreApplication>

#include <unistd.h>

void QvPrepareWebAndMedia() {
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}
