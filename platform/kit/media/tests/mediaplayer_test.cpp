/*
 * Exercises the media player's states, durations and refusals on WAV files written into a
 * temporary folder, with or without an audio output. Waiting tests keep processing Qt events,
 * because the player's progress and errors arrive through the event loop, and they limit the wait
 * so that a stuck player fails instead of hanging. Player times are divided by a thousandth of
 * kMediaTimeScale to compare them in milliseconds.
 */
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

// The name is fixed, so a second call with the same folder replaces the file. QFile closes and
// flushes when the function returns, before the player opens the path.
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
    // Neither Stop nor Play may create the back end while no file is set, as the check below
    // confirms.
    player.Play();  // nothing to play
    EXPECT_FALSE(player.HasBackend());
  }
}

TEST(KitMediaPlayer, DurationOfAOneSecondWav) {
  QTemporaryDir dir;
  TMediaPlayer player;
  player.SetFileName(WriteWav(dir, 1000));
  // Duration is asked for straight after the file is set, with no event loop run here, so the call
  // itself has to wait for loading.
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
  // 200 ms is well short of the 1000 ms tone, so Stop meets a player that is still playing.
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
  // The message is expected just on machines without an output; elsewhere this check is passed
  // over.
  if (!player.AudioOutputAvailable()) {
    EXPECT_EQ(player.ErrorText(), QStringLiteral("no audio output"));
  }
}

TEST(KitMediaPlayer, PlaysToTheEndAndStops) {
  QTemporaryDir dir;
  TMediaPlayer player;
  player.SetFileName(WriteWav(dir, 300));
  player.Play();
  QElapsedTimer t;
  t.start();
  while (player.State() == TMediaState::Playing && t.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  EXPECT_EQ(player.State(), TMediaState::Stopped);
  // The lower bound shows that the 300 ms tone took its time and was not skipped to the end.
  EXPECT_GE(t.elapsed(), 250);
  EXPECT_NEAR(double(player.CurrentTime()) / (kMediaTimeScale / 1000), 300, 60);
  // Played again from the start after the end.
  player.SetCurrentTime(0);
  // The position stood at the end after the first pass, hence the rewind before playing again.
  player.Play();
  EXPECT_EQ(player.State(), TMediaState::Playing);
  player.Stop();
}

TEST(KitMediaPlayer, ABrokenFileNeverHangsAndNeverPlays) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("broken.wav"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The bytes hold no RIFF header, so nothing but the file name suggests a WAV.
  f.write(QByteArray(4096, '\x5a'));
  f.close();
  TMediaPlayer player;
  player.SetFileName(path);
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(player.Duration(), 0);
  // Duration may wait for loading up to its timeout; the extra second is slack for a slow machine.
  EXPECT_LT(t.elapsed(), kMediaLoadTimeoutMs + 1000);
  player.Play();
  // An error may arrive after Play has returned, so the state is watched for up to 3 seconds, and
  // the result is true as soon as the player is not playing.
  const bool settled = [&] {
    QElapsedTimer w;
    w.start();
    while (w.elapsed() < 3000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (player.State() != TMediaState::Playing) return true;
      QThread::msleep(5);
    }
    return false;
  }();
  EXPECT_TRUE(settled);
  // A file that failed still counts as set, so the state is Stopped; Clear below makes it
  // Unavailable.
  EXPECT_EQ(player.State(), TMediaState::Stopped);
  EXPECT_FALSE(player.ErrorText().isEmpty());
  player.Stop();
  player.Clear();
  EXPECT_EQ(player.State(), TMediaState::Unavailable);
}

TEST(KitMediaPlayer, RefusesMissingFilesAndUrls) {
  QTemporaryDir dir;
  TMediaPlayer player;
  EXPECT_THROW(player.SetFileName(dir.filePath(QStringLiteral("none.wav"))), EFOpenError);
  EXPECT_THROW(player.SetFileName(QStringLiteral("https://127.0.0.1/a.mp3")), EArgumentException);
  EXPECT_THROW(player.SetFileName(QStringLiteral("ftp://127.0.0.1/a.mp3")), EArgumentException);
  // The refusals come before any back end is made, and none of the refused names is kept.
  EXPECT_FALSE(player.HasBackend());
  EXPECT_EQ(player.FileName(), QString());
  // A file: URL of an existing file is a local file.
  const QString path = WriteWav(dir, 300);
  player.SetFileName(QUrl::fromLocalFile(path).toString());
  EXPECT_NEAR(double(player.Duration()) / (kMediaTimeScale / 1000), 300, 50);
}

}  // namespace
