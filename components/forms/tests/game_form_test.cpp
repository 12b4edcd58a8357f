// The game form against a stub web server on 127.0.0.1 that counts requests per path: assets
// downloaded once under safe names, unsafe names and failures writing nothing, sounds by
// hash, the player's requests, the rectangle pool and the animation calls.
#include "components/forms/asset_download.h"
#include "components/forms/game_form.h"
#include "components/forms/stand_ins.h"
#include "platform/kit/media/mediaplayer.h"
#include "platform/ui/animation.h"
#include "platform/ui/shapes.h"
#include "scriptapi/forms/form_members.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <mutex>
#include <thread>

namespace {
// Runs a small web server on a thread of its own and checks what a game form downloads, stores,
// plays and animates. The server counts a request before it answers, so a test can tell a repeated
// download from a file reused from disk. The Game fixture points the form's project folder into a
// temporary directory, which keeps written files countable and removes them afterwards. Server and
// test thread share the counters, so these are touched only under the mutex.
class Stub {
public:
  Stub() {
    FServer.Get(R"(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(FMutex);
        ++FHits[req.path];
        ++FTotal;
      }
      // A path with "missing" in it is the failing download. It has been counted by now, so tests
      // can see that it was requested.
      if (req.path.find("missing") != std::string::npos) {
        res.status = 404;
        return;
      }
      res.set_content("DATA:" + req.path, "application/octet-stream");
    });
    // One request per connection, so no idle connection is left to delay the shutdown.
    FServer.set_keep_alive_max_count(1);
    // Binding happens before the thread starts, so the port chosen by the system is known when the
    // first address is built.
    FPort = FServer.bind_to_any_port("127.0.0.1");
    FThread = std::thread([this] { FServer.listen_after_bind(); });
  }
  ~Stub() {
    // The listen loop has to end before the join can return, and a thread still joinable at its
    // destruction would terminate the program.
    FServer.stop();
    FThread.join();
  }
  QString Url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(QLatin1String(path)); }
  int Hits(const std::string& p) {
    std::lock_guard<std::mutex> lock(FMutex);
    // An unknown path is entered with a count of 0, so asking for a path never requested works.
    return FHits[p];
  }
  int Total() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FTotal;
  }

private:
  httplib::Server FServer;
  int FPort = 0;
  std::thread FThread;
  std::mutex FMutex;
  std::map<std::string, int> FHits;
  int FTotal = 0;
};

struct Game : ::testing::Test {
  QTemporaryDir root;
  QString folder;
  TqvGameForm* f = nullptr;
  void SetUp() override {
    // Only the temporary root exists; the folders below it are left for the download code to
    // create.
    folder = root.filePath(QStringLiteral("Assets/Projects/F/P"));
    TQvFormMembers::ProjectFilesFolder = [this] { return folder; };
    f = TFrmQuorvelBasisForm::CreateNewOf<TqvGameForm>(nullptr);
  }
  void TearDown() override {
    // The form goes first, while the folder callback it may still use is in place. The callback
    // captures the fixture, so it must not outlive it.
    TObject::Free(f);
    TQvFormMembers::ProjectFilesFolder = nullptr;
    QvResetBridgeHooks();
  }
  QStringList Files() const { return QDir(folder).entryList(QDir::Files); }
  // Counts files in the whole temporary tree, since a name such as ".." could put a file outside
  // the project folder, where Files would not see it.
  int FilesUnderRoot() const {
    int n = 0;
    std::function<void(const QString&)> walk = [&](const QString& d) {
      // Leaving out "." and ".." keeps the recursion from going round for ever.
      for (const QFileInfo& i : QDir(d).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        i.isDir() ? walk(i.filePath()) : void(++n);
    };
    walk(root.path());
    return n;
  }
};
}  // namespace

TEST_F(Game, AnAssetIsDownloadedOnceUnderItsFileName) {
  Stub stub;
  f->AddGameAssetFromUrl(stub.Url("/img/cat.png?x=1"));
  // The query is dropped from the file name, but the list keeps the complete address under that
  // name.
  EXPECT_EQ(Files(), QStringList{"cat.png"});
  EXPECT_EQ(f->AnimationList()->Values(QStringLiteral("cat.png")), stub.Url("/img/cat.png?x=1"));
  f->AddGameAssetFromUrl(stub.Url("/img/cat.png?x=1"));
  EXPECT_EQ(stub.Hits("/img/cat.png"), 1);
  QFile file(QDir(folder).filePath(QStringLiteral("cat.png")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("DATA:/img/cat.png"));
}

TEST_F(Game, UnsafeNamesAndFailedDownloadsWriteNothing) {
  Stub stub;
  // The escapes decode to the same kind of name: %2e%2e is "..", and a%5Cb is a\b, which holds a
  // path separator on Windows.
  for (const char* p : {"/a/..", "/a/%2e%2e", "/a/a%5Cb", "/missing.png"}) f->AddGameAssetFromUrl(stub.Url(p));
  EXPECT_EQ(FilesUnderRoot(), 0);
  EXPECT_EQ(stub.Total(), 1);  // only the 404 was asked for; unsafe names are refused first
  EXPECT_EQ(f->RegisterSound(stub.Url("/snd/missing.wav")), -1);
  EXPECT_EQ(FilesUnderRoot(), 0);
  EXPECT_EQ(QvAssetDownload::Extension(QStringLiteral("a.verylongext")), QString());
  EXPECT_EQ(QvAssetDownload::Extension(QStringLiteral("a.mp3")), QStringLiteral(".mp3"));
  EXPECT_EQ(QvAssetDownload::Extension(QStringLiteral("noext")), QString());
}

TEST_F(Game, OneSoundUrlTwiceIsOneDownloadAndTwoNumbers) {
  Stub stub;
  const QString url = stub.Url("/snd/boom.wav");
  EXPECT_EQ(f->RegisterSound(url), 0);
  EXPECT_EQ(f->RegisterSound(url), 1);
  EXPECT_EQ(stub.Hits("/snd/boom.wav"), 1);
  const QString name = TqvGameForm::SoundFileName(url);
  EXPECT_TRUE(name.startsWith(QLatin1String("QvGameSound_")));
  EXPECT_TRUE(name.endsWith(QLatin1String(".wav")));
  // 12 characters of prefix, 8 for the hash and 4 for ".wav" make 24.
  EXPECT_EQ(name.size(), int(strlen("QvGameSound_")) + 8 + 4);
  EXPECT_EQ(Files(), QStringList{name});
  EXPECT_EQ(f->RegisteredSounds()->Strings(0), f->RegisteredSounds()->Strings(1));
  // The hash: rotate left 5 and XOR, over UTF-16 units.
  EXPECT_EQ(TqvGameForm::SoundHash(QStringLiteral("a")), 0x61u);
  // 0x61 << 5 is 0xC20, and XOR with 0x62 gives 0xC42. No bit reaches the top yet, so a plain
  // shift equals the rotation.
  EXPECT_EQ(TqvGameForm::SoundHash(QStringLiteral("ab")), (0x61u << 5) ^ 0x62u);

  f->PlayGameSound(1);
  ASSERT_TRUE(f->SoundPlayer());
  EXPECT_EQ(f->SoundPlayer()->FileName(), f->RegisteredSounds()->Strings(1));
  EXPECT_EQ(f->SoundPlayer()->CurrentTime(), 0);
  // Emptied so that a file name found later could only come from a play that should not have
  // happened.
  f->SoundPlayer()->Clear();
  f->SetSoundIsActive(false);
  // Tag mirrors the sound switch: 0 when off, 1 when on.
  EXPECT_EQ(f->Tag(), 0);
  f->PlayGameSound(1);  // sound off: the player is not given the file again
  f->PlayGameSound(5);
  EXPECT_TRUE(f->SoundPlayer()->FileName().isEmpty());
}

TEST_F(Game, ALocalSoundRegistersAsIs) {
  const QString wav = root.filePath(QStringLiteral("beep.wav"));
  QFile w(wav);
  ASSERT_TRUE(w.open(QIODevice::WriteOnly));
  w.write("RIFF");
  w.close();
  // Surrounding blanks are trimmed before the file is looked up; a file that does not exist gives
  // -1.
  EXPECT_EQ(f->RegisterSound(QStringLiteral("  ") + wav), 0);
  EXPECT_EQ(f->RegisterSound(root.filePath(QStringLiteral("none.wav"))), -1);
  EXPECT_TRUE(f->SoundIsActive());
  EXPECT_EQ(f->Tag(), 1);
}

TEST_F(Game, ThePoolCentresRotatesAndReusesRectangles) {
  TRectangle* a = f->CallGameAnimation(100, 200, 30);
  // A square of 75 around the point, half of it 37.5 on either side: left 62.5, top 162.5.
  EXPECT_EQ(a->BoundsRect(), QRectF(100 - 37.5, 200 - 37.5, 75, 75));
  // 30 - 90 = -60.
  EXPECT_EQ(a->RotationAngle(), -60);
  EXPECT_TRUE(a->Visible());
  EXPECT_EQ(a->Fill()->Kind(), TBrushKind::Bitmap);
  TRectangle* b = f->CallGameAnimation(10, 10, 90);
  EXPECT_NE(a, b);  // a is busy
  EXPECT_EQ(f->AnimationsPool()->Count(), 2);
  // Visibility is the busy mark: a hidden rectangle is handed out again before the pool grows.
  a->SetVisible(false);  // what its animation's finish does
  EXPECT_EQ(f->CallGameAnimation(0, 0, 0), a);
  EXPECT_EQ(f->AnimationsPool()->Count(), 2);
  f->PauseAllAnimations(true);
  EXPECT_FALSE(f->ActiveAnimation()->Enabled());
  f->qvAnimation(5, 5, 90, QStringLiteral("unknown.png"));
  // Both earlier rectangles are still visible, so a third is made, even for a picture name that is
  // not registered.
  EXPECT_EQ(f->AnimationsPool()->Count(), 3);
  TObject::Free(f->qvAnimateBitmap);
  // Cleared by hand after the free, so that the next call finds null and raises its message
  // instead of using a dead object.
  f->qvAnimateBitmap = nullptr;
  try {
    f->CallGameAnimation(0, 0, 0);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("qvAnimateBitmap is missing."));
  }
}

TEST_F(Game, ShadersAreNotAvailableAndChangeNothing) {
  QStringList log;
  GScriptLogHook.Install(this, [&](const QString& m) { log << m; });
  f->qvBuildShader(3, QStringLiteral("half4 main(float2 p) { return half4(1); }"));
  f->qvBuildShader(1, QStringLiteral("x"));
  EXPECT_EQ(f->FormShaderBuild1(), nullptr);
  EXPECT_EQ(f->FormShaderBuild2(), nullptr);
  // Two attempts may leave one message at most, so a script that retries does not flood the log.
  EXPECT_LE(log.size(), 1);
}
