// The media player against a real sound server: the program starts its own PulseAudio on a
// private socket with a null sink (nothing reaches a loudspeaker), points the Qt application at
// it before the application exists, and records the sink's monitor to see that the tone really
// arrived. Exit 77 (skipped) where no pulseaudio program is installed.
#include "../tests/media_fixtures.h"

#include "platform/kit/media/mediaplayer.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <sys/prctl.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int kSkip = 77;
constexpr int kServerStartMs = 10000;
constexpr int kRecorderStartMs = 10000;
const char* const kSinkName = "qvnull";

QString gPulse, gPactl, gParec;

// The server and the recorder end with this program, also when it is killed or aborts.
void EndWithThisProgram() { ::prctl(PR_SET_PDEATHSIG, SIGTERM); }
QString gSocket;

// A private PulseAudio: its runtime and home folders in a temporary folder, one null sink, the
// native protocol on one socket in that folder, no D-Bus, no autospawn. Stopped by its pid.
class TSoundServer {
public:
  bool Start() {
    if (!FDir.isValid()) return false;
    gSocket = FDir.filePath(QStringLiteral("native"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FDir.path());
    env.insert(QStringLiteral("HOME"), FDir.path());
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    FProcess.setProcessEnvironment(env);
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.setStandardOutputFile(QProcess::nullDevice());
    FProcess.setChildProcessModifier(EndWithThisProgram);
    FProcess.start(gPulse, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                            QStringLiteral("--use-pid-file=false"), QStringLiteral("--log-level=error"), QStringLiteral("--enable-memfd=no"),
                            QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
                            QStringLiteral("module-null-sink sink_name=%1 rate=8000 channels=1").arg(QLatin1String(kSinkName)),
                            QStringLiteral("-L"),
                            QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=%1").arg(gSocket)});
    if (!FProcess.waitForStarted(kServerStartMs)) return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kServerStartMs) {
      if (FProcess.state() != QProcess::Running) return false;
      if (QFileInfo::exists(gSocket) && Pactl({QStringLiteral("info")}).contains("qvnull")) return true;
      QThread::msleep(50);
    }
    return false;
  }
  ~TSoundServer() {
    if (FProcess.state() == QProcess::NotRunning) return;
    FProcess.terminate();
    if (!FProcess.waitForFinished(3000)) {
      FProcess.kill();
      FProcess.waitForFinished(3000);
    }
  }
  static QByteArray Pactl(const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(ClientEnvironment());
    p.start(gPactl, args);
    if (!p.waitForFinished(5000)) {
      p.kill();
      p.waitForFinished();
      return {};
    }
    return p.readAllStandardOutput();
  }
  static QProcessEnvironment ClientEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + gSocket);
    return env;
  }

private:
  QTemporaryDir FDir;
  QProcess FProcess;
};

bool WaitFor(const std::function<bool()>& done, int ms);
int Streams(const char* kind);

// Records the null sink's monitor (mono 16-bit at 8 kHz) while it runs.
class TRecorder {
public:
  void Start() {
    FFile.open();
    FProcess.setProcessEnvironment(TSoundServer::ClientEnvironment());
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.setStandardOutputFile(FFile.fileName());
    FProcess.setStandardInputFile(QProcess::nullDevice());
    FProcess.setChildProcessModifier(EndWithThisProgram);
    FProcess.start(gParec, {QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=8000"),
                            QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20"),
                            QStringLiteral("-d"), QStringLiteral("%1.monitor").arg(QLatin1String(kSinkName))});
    FProcess.waitForStarted(5000);
    // Its stream takes a moment to start (longer on a busy machine): the recording counts
    // from when the server lists it and the first samples (the idle sink's silence) arrive.
    const QString path = FFile.fileName();
    WaitFor([] { return Streams("source-outputs") > 0; }, kRecorderStartMs);
    WaitFor([&path] { return QFileInfo(path).size() > 0; }, kRecorderStartMs);
    WaitFor([] { return false; }, 300);
  }
  // Ends the recording (the recorder flushes what it holds) and gives the largest sample.
  int StopAndPeak() {
    FProcess.terminate();
    FProcess.waitForFinished(3000);
    QFile f(FFile.fileName());
    f.open(QIODevice::ReadOnly);
    const QByteArray data = f.readAll();
    FBytes = data.size();
    int peak = 0;
    const auto* s = reinterpret_cast<const qint16*>(data.constData());
    for (qsizetype i = 0; i < data.size() / 2; ++i) peak = std::max(peak, std::abs(int(s[i])));
    return peak;
  }
  qsizetype Bytes() const { return FBytes; }
  ~TRecorder() {
    if (FProcess.state() == QProcess::NotRunning) return;
    FProcess.kill();
    FProcess.waitForFinished(3000);
  }

private:
  QTemporaryFile FFile;
  QProcess FProcess;
  qsizetype FBytes = 0;
};

bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

QString WriteWav(const QTemporaryDir& dir, const QString& name, int ms) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(MakeWav(ms));
  return path;
}

// The server's playback ("sink-inputs") or recording ("source-outputs") streams.
int Streams(const char* kind) {
  return int(TSoundServer::Pactl({QStringLiteral("list"), QStringLiteral("short"), QLatin1String(kind)}).count('\n'));
}

// The tone reaches the server: a playback stream appears, the monitor hears the tone, the
// position runs with the sound and the player stops by itself at the end.
TEST(KitMediaSoundServer, PlaysThroughTheServerToTheEnd) {
  QTemporaryDir dir;
  TMediaPlayer player;
  ASSERT_TRUE(player.AudioOutputAvailable());
  player.SetFileName(WriteWav(dir, QStringLiteral("tone.wav"), 1000));
  EXPECT_NEAR(double(player.Duration()) / (kMediaTimeScale / 1000), 1000, 50);
  EXPECT_EQ(player.ErrorText(), QString());
  TRecorder rec;
  rec.Start();
  QElapsedTimer t;
  t.start();
  player.Play();
  EXPECT_EQ(player.State(), TMediaState::Playing);
  EXPECT_TRUE(WaitFor([] { return Streams("sink-inputs") > 0; }, 3000));
  ASSERT_TRUE(WaitFor([&] { return player.State() != TMediaState::Playing; }, 8000));
  EXPECT_GE(t.elapsed(), 800);  // played in time, not skipped through
  EXPECT_EQ(player.State(), TMediaState::Stopped);
  EXPECT_NEAR(double(player.CurrentTime()) / (kMediaTimeScale / 1000), 1000, 100);
  EXPECT_GT(rec.StopAndPeak(), 2000) << rec.Bytes() << " bytes recorded";  // the tone's amplitude is 8000
}

// What the game form does for each sound: stop, set the file, rewind, play. The second sound
// starts from its beginning while the first is still playing; Stop pauses.
TEST(KitMediaSoundServer, GameSoundSequenceRestartsAndStopPauses) {
  QTemporaryDir dir;
  const QString first = WriteWav(dir, QStringLiteral("a.wav"), 1500), second = WriteWav(dir, QStringLiteral("b.wav"), 600);
  TMediaPlayer player;
  auto playSound = [&](const QString& path) {
    player.Stop();
    player.SetFileName(path);
    player.SetCurrentTime(0);
    player.Play();
  };
  playSound(first);
  ASSERT_TRUE(WaitFor([&] { return player.CurrentTime() > kMediaTimeScale / 5; }, 3000));
  playSound(second);
  EXPECT_EQ(player.FileName(), second);
  EXPECT_EQ(player.State(), TMediaState::Playing);
  EXPECT_NEAR(double(player.Duration()) / (kMediaTimeScale / 1000), 600, 50);
  EXPECT_LT(player.CurrentTime(), kMediaTimeScale / 5);
  ASSERT_TRUE(WaitFor([&] { return player.State() != TMediaState::Playing; }, 5000));
  EXPECT_NEAR(double(player.CurrentTime()) / (kMediaTimeScale / 1000), 600, 100);

  // Stop keeps the position; Play goes on from there.
  playSound(first);
  ASSERT_TRUE(WaitFor([&] { return player.CurrentTime() > kMediaTimeScale / 5; }, 3000));
  player.Stop();
  WaitFor([] { return false; }, 100);
  const TMediaTime at = player.CurrentTime();
  WaitFor([] { return false; }, 300);
  EXPECT_EQ(player.State(), TMediaState::Stopped);
  EXPECT_LE(player.CurrentTime() - at, kMediaTimeScale / 20);
  EXPECT_GE(at, kMediaTimeScale / 5);

  player.Clear();
  EXPECT_EQ(player.State(), TMediaState::Unavailable);
}

// Volume 0: the sound plays (the position runs) and the monitor hears nothing.
TEST(KitMediaSoundServer, VolumeZeroIsSilent) {
  QTemporaryDir dir;
  const QString path = WriteWav(dir, QStringLiteral("quiet.wav"), 1500);
  // What earlier players left in the server has played out.
  ASSERT_TRUE(WaitFor([] { return Streams("sink-inputs") == 0; }, 5000));
  TMediaPlayer player;
  player.SetVolume(0);
  player.SetFileName(path);
  TRecorder rec;
  rec.Start();
  player.Play();
  ASSERT_TRUE(WaitFor([&] { return player.CurrentTime() > kMediaTimeScale / 2; }, 3000));
  EXPECT_EQ(player.State(), TMediaState::Playing);
  EXPECT_EQ(player.Volume(), 0.0f);
  EXPECT_LT(rec.StopAndPeak(), 100);
  EXPECT_GT(rec.Bytes(), 4000);  // it did record
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  gPulse = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
  gPactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
  gParec = QStandardPaths::findExecutable(QStringLiteral("parec"));
  if (gPulse.isEmpty() || gPactl.isEmpty() || gParec.isEmpty()) {
    std::fprintf(stderr, "sound server tests: pulseaudio, pactl or parec not installed; skipped\n");
    return kSkip;
  }
  TSoundServer server;
  if (!server.Start()) {
    std::fprintf(stderr, "sound server tests: the private PulseAudio did not start\n");
    return 1;
  }
  // The application's audio devices come from this server only.
  qputenv("PULSE_SERVER", (QStringLiteral("unix:") + gSocket).toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  int rc = 1;
  {
    int qargc = 1;
    char name[] = "soundtests";
    char* qargv[] = {name, nullptr};
    QvApplication app(qargc, qargv);
    MainQueue::SetMainThread();
    rc = RUN_ALL_TESTS();
  }
  return rc;
}

// Playing to a real audio output, Qt's ffmpeg back end leaves a few small option dictionaries of
// ffmpeg's (av_dict_set / av_strdup) unfreed at exit; no code of ours calls ffmpeg. Exactly
// those leaks are not reported; every other check stays on. Plain builds ignore this hook.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libavutil.so\n";
}
