#include "media_fixtures.h"

#include "platform/kit/media/mediaplayer.h"
#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

namespace {

QString WriteWav(const QTemporaryDir& dir, int ms) {
  const QString path = dir.filePath(QStringLiteral("tone.wav"));
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(MakeWav(ms));
  return path;
}

TEST(KitMediaPlayer, CreatingAndFreeingMakesNoBackend) {
  for (int i = 0; i < 20; ++i) {
    TMediaPlayer player;
    EXPECT_FALSE(player.HasBackend());
    EXPECT_EQ(player.State(), TMediaState::Unavailable);
    EXPECT_EQ(player.Duration(), 0);
    player.Stop();
    player.Play();  // nothing to play
    EXPECT_FALSE(player.HasBackend());
  }
}

TEST(KitMediaPlayer, DurationOfAOneSecondWav) {
  QTemporaryDir dir;
  TMediaPlayer player;
  player.SetFileName(WriteWav(dir, 1000));
  EXPECT_NEAR(double(player.Duration()) / (kMediaTimeScale / 1000), 1000, 50);
  EXPECT_EQ(player.State(), TMediaState::Stopped);
}

TEST(KitMediaPlayer, PlayStopClearChangeState) {
  QTemporaryDir dir;
  TMediaPlayer player;
  player.SetFileName(WriteWav(dir, 1000));
  player.SetVolume(0.2f);
  player.Play();
  EXPECT_EQ(player.State(), TMediaState::Playing);
  // Let it run a little (silently when there is no audio output); it never blocks.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 200) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  player.Stop();
  EXPECT_EQ(player.State(), TMediaState::Stopped);
  player.SetCurrentTime(0);
  EXPECT_LE(player.CurrentTime(), kMediaTimeScale / 10);
  player.Clear();
  EXPECT_EQ(player.State(), TMediaState::Unavailable);
  EXPECT_EQ(player.FileName(), QString());
  if (!player.AudioOutputAvailable()) {
    EXPECT_EQ(player.ErrorText(), QStringLiteral("no audio output"));
  }
}

TEST(KitMediaPlayer, RefusesMissingFilesAndUrls) {
  QTemporaryDir dir;
  TMediaPlayer player;
  EXPECT_THROW(player.SetFileName(dir.filePath(QStringLiteral("none.wav"))), EFOpenError);
  EXPECT_THROW(player.SetFileName(QStringLiteral("https://127.0.0.1/a.mp3")), EArgumentException);
  EXPECT_THROW(player.SetFileName(QStringLiteral("ftp://127.0.0.1/a.mp3")), EArgumentException);
  EXPECT_FALSE(player.HasBackend());
  EXPECT_EQ(player.FileName(), QString());
  // A file: URL of an existing file is a local file.
  const QString path = WriteWav(dir, 300);
  player.SetFileName(QUrl::fromLocalFile(path).toString());
  EXPECT_NEAR(double(player.Duration()) / (kMediaTimeScale / 1000), 300, 50);
}

}  // namespace
