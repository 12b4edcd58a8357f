#include "platform/kit/media/mediaplayer.h"

#include "platform/rtl/exceptions.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

struct TMediaPlayer::Impl {
  QMediaPlayer Player;
  std::unique_ptr<QAudioOutput> Audio;
  bool PlayRequested = false;
  // Without an audio output the back end stalls in "playing"; playback is then kept by
  // the wall clock instead: position = Offset + time since Clock started, while Silent.
  bool Silent = false;
  QElapsedTimer Clock;
  qint64 OffsetMs = 0;
  qint64 SilentPositionMs() const {
    const qint64 d = Player.duration();
    const qint64 pos = OffsetMs + (PlayRequested && Clock.isValid() ? Clock.elapsed() : 0);
    return d > 0 ? std::min(pos, d) : pos;
  }
  bool SilentEnded() const { return Player.duration() > 0 && SilentPositionMs() >= Player.duration(); }
  // Played to the end (until the next seek, play or file): the back end may report the end with
  // its position still some way before it, so the position then reads as the end.
  bool AtEnd = false;
};

TMediaPlayer::TMediaPlayer(TComponent* AOwner) : TFmxObject(AOwner) {}

TMediaPlayer::~TMediaPlayer() {
  if (D) D->Player.stop();
}

void TMediaPlayer::Ensure() const {
  if (D) return;
  // The back end is chosen when the first player is made: ffmpeg unless one was named, as the
  // programs' start function does (the GStreamer one needs plugins this platform may lack).
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  D = std::make_unique<Impl>();
  Impl* impl = D.get();
  QObject::connect(&D->Player, &QMediaPlayer::mediaStatusChanged, &D->Player, [impl](QMediaPlayer::MediaStatus s) {
    if (s == QMediaPlayer::EndOfMedia) impl->AtEnd = true;
  });
  // Without any output device the player runs silently rather than failing.
  if (!QMediaDevices::audioOutputs().isEmpty()) {
    D->Audio = std::make_unique<QAudioOutput>();
    D->Audio->setVolume(FVolume);
    D->Player.setAudioOutput(D->Audio.get());
  } else {
    D->Silent = true;
  }
}

namespace {
// A local path for `name`, or raises for URLs.
QString LocalPath(const QString& name) {
  const QUrl url(name);
  const QString scheme = url.scheme();
  // One-letter schemes are drive letters, not URLs.
  if (scheme.size() > 1) {
    if (scheme.compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
      throw EArgumentException(QStringLiteral("Media player plays local files only: %1").arg(name));
    return url.toLocalFile();
  }
  return name;
}
}  // namespace

void TMediaPlayer::SetFileName(const QString& v) {
  if (v.isEmpty()) {
    Clear();
    return;
  }
  const QString path = LocalPath(v);
  const QFileInfo info(path);
  if (!info.isFile()) throw EFOpenError(QStringLiteral("Cannot open file \"%1\". File not found").arg(v));
  Ensure();
  D->Player.stop();
  D->PlayRequested = false;
  D->OffsetMs = 0;
  D->AtEnd = false;
  FFileName = v;
  D->Player.setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
}

void TMediaPlayer::WaitLoaded() const {
  if (!D) return;
  auto loading = [this] {
    const auto s = D->Player.mediaStatus();
    return s == QMediaPlayer::LoadingMedia || (s == QMediaPlayer::NoMedia && !D->Player.source().isEmpty());
  };
  if (!loading()) return;
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  auto conn = QObject::connect(&D->Player, &QMediaPlayer::mediaStatusChanged, &loop, [&] {
    if (!loading()) loop.quit();
  });
  timer.start(kMediaLoadTimeoutMs);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  QObject::disconnect(conn);
}

void TMediaPlayer::Play() {
  if (FFileName.isEmpty()) return;
  Ensure();
  // A file the back end could not open would otherwise report playing for ever.
  WaitLoaded();
  if (D->Player.error() != QMediaPlayer::NoError || D->Player.mediaStatus() == QMediaPlayer::InvalidMedia) {
    D->PlayRequested = false;
    return;
  }
  if (D->Silent) {
    if (D->SilentEnded()) D->OffsetMs = 0;
    D->PlayRequested = true;
    D->Clock.start();
    return;
  }
  D->PlayRequested = true;
  D->AtEnd = false;
  D->Player.play();
}

void TMediaPlayer::Stop() {
  if (!D) return;
  if (D->Silent) {
    D->OffsetMs = D->SilentPositionMs();
    D->PlayRequested = false;
    return;
  }
  D->PlayRequested = false;
  D->Player.pause();
}

void TMediaPlayer::Clear() {
  FFileName.clear();
  if (!D) return;
  D->PlayRequested = false;
  D->OffsetMs = 0;
  D->AtEnd = false;
  D->Player.stop();
  D->Player.setSource(QUrl());
}

TMediaTime TMediaPlayer::CurrentTime() const {
  if (!D) return 0;
  const qint64 ms = D->Silent ? D->SilentPositionMs() : D->AtEnd && D->Player.duration() > 0 ? D->Player.duration() : D->Player.position();
  return TMediaTime(ms) * (kMediaTimeScale / 1000);
}

void TMediaPlayer::SetCurrentTime(TMediaTime v) {
  if (!D || FFileName.isEmpty()) return;
  WaitLoaded();
  const qint64 ms = std::max<qint64>(0, v / (kMediaTimeScale / 1000));
  if (D->Silent) {
    D->OffsetMs = D->Player.duration() > 0 ? std::min(ms, D->Player.duration()) : ms;
    if (D->PlayRequested) D->Clock.start();
    return;
  }
  D->AtEnd = false;
  D->Player.setPosition(ms);
}

TMediaTime TMediaPlayer::Duration() const {
  if (!D || FFileName.isEmpty()) return 0;
  WaitLoaded();
  return TMediaTime(D->Player.duration()) * (kMediaTimeScale / 1000);
}

TMediaState TMediaPlayer::State() const {
  if (!D || FFileName.isEmpty()) return TMediaState::Unavailable;
  if (D->Player.error() != QMediaPlayer::NoError) return TMediaState::Stopped;
  if (D->Silent) return D->PlayRequested && !D->SilentEnded() ? TMediaState::Playing : TMediaState::Stopped;
  switch (D->Player.mediaStatus()) {
    case QMediaPlayer::InvalidMedia:
    case QMediaPlayer::NoMedia: return D->Player.source().isEmpty() ? TMediaState::Unavailable : TMediaState::Stopped;
    default: break;
  }
  if (D->Player.playbackState() == QMediaPlayer::PlayingState) return TMediaState::Playing;
  // Asked to play and still starting: playing.
  if (D->PlayRequested && D->Player.mediaStatus() == QMediaPlayer::LoadingMedia) return TMediaState::Playing;
  return TMediaState::Stopped;
}

void TMediaPlayer::SetVolume(float v) {
  if (!std::isfinite(v)) v = 1;
  FVolume = std::clamp(v, 0.0f, 1.0f);
  if (D && D->Audio) D->Audio->setVolume(FVolume);
}

bool TMediaPlayer::AudioOutputAvailable() const {
  if (D) return D->Audio != nullptr;
  return !QMediaDevices::audioOutputs().isEmpty();
}

QString TMediaPlayer::ErrorText() const {
  if (!D) return QString();
  if (D->Player.error() != QMediaPlayer::NoError) return D->Player.errorString();
  if (!D->Audio) return QStringLiteral("no audio output");
  return QString();
}

QV_CLASS(TMediaPlayer, TFmxObject)
  .Factory(ComponentFactory<TMediaPlayer>())
  .Constructor("Create", [](TComponent* AOwner) { return new TMediaPlayer(AOwner); }).Params({"AOwner"})
  .Property("FileName", &TMediaPlayer::FileName, &TMediaPlayer::SetFileName).Published().Default("")
  .Property("Volume", &TMediaPlayer::Volume, &TMediaPlayer::SetVolume).Published().Default(1.0)
  .Property("CurrentTime", &TMediaPlayer::CurrentTime, &TMediaPlayer::SetCurrentTime)
  .Property("Duration", &TMediaPlayer::Duration)
  .Property("State", &TMediaPlayer::State)
  .Property("AudioOutputAvailable", &TMediaPlayer::AudioOutputAvailable)
  .Method("Play", &TMediaPlayer::Play)
  .Method("Stop", &TMediaPlayer::Stop)
  .Method("Clear", &TMediaPlayer::Clear)
QV_END_CLASS
