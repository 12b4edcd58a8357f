// The asset manager: names, the map from replies, AddAsset over a real download and local files.
#include "runtime/cloud/asset_manager.h"
#include "runtime/cloud/project_runner.h"
#include "runtime/cloud/tests/live_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <httplib.h>

#include <thread>

using namespace rtcloudtest;

namespace {

// A file that cannot be opened reads as empty, so a test that must tell the two apart has to check
// the path as well.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. A failure leaves only this helper; the calling test
// goes on.
void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Finds the temporary files that an add may create beside its target; after any add, failed or
// not, none should remain.
QStringList LeftOvers(const QString& dir) {
  return QDir(dir).entryList({QStringLiteral("*.part-*"), QStringLiteral("*.backup-*")}, QDir::Files);
}

// Feeds one entry of an assets reply into the map, without a server.
void Index(const char* json) {
  auto v = ParseJson(QByteArray(json));
  ASSERT_TRUE(v && v->AsObject());
  IndexAssetEntry(*v->AsObject());
}

TEST(AssetNames, FileNamesFromSourcesAndWishes) {
  // The query and the fragment are cut off before the last path segment is taken.
  EXPECT_EQ(AssetFileName(QStringLiteral("https://h/a/b/logo.png?x=1#f"), QString()), QStringLiteral("logo.png"));
  // A wished name wins over the source, but only its last segment counts, with either kind of
  // slash as separator.
  EXPECT_EQ(AssetFileName(QStringLiteral("x"), QStringLiteral("dir\\sub/wanted.txt")), QStringLiteral("wanted.txt"));
  EXPECT_EQ(AssetFileName(QStringLiteral("C:\\in\\pic.bmp"), QString()), QStringLiteral("pic.bmp"));
  const QString guid = AssetFileName(QStringLiteral("https://h/a/"), QString());
  // A source that ends in a slash has no name to offer, so one is made up: 36 characters of GUID
  // plus the 6 of ".asset".
  EXPECT_TRUE(guid.endsWith(QStringLiteral(".asset")) && guid.size() == 36 + 6) << qPrintable(guid);
  // Characters that are not allowed in a file name raise an error; they are not replaced.
  EXPECT_THROW(AssetFileName(QStringLiteral("x"), QStringLiteral("bad:name.png")), EInvalidOperation);
  EXPECT_THROW(AssetFileName(QStringLiteral("x"), QStringLiteral("a*b")), EInvalidOperation);
  // Spaces, letter case and parameters after the semicolon do not matter. An unknown type gives an
  // empty extension.
  EXPECT_EQ(ExtensionForMimeType(QStringLiteral(" Image/JPEG; q=1")), QStringLiteral(".jpg"));
  EXPECT_TRUE(ExtensionForMimeType(QStringLiteral("image/tiff")).isEmpty());
}

// Each entry is stored under its lower-case file name and also under that name without its
// extension, so "logo" finds Logo.PNG.
TEST(AssetMap, EntriesMapFullAndBaseNames) {
  ResetAssetMap();
  Index(R"({"url":"https://cdn/x/Logo.PNG?sig=1"})");
  EXPECT_EQ(AssetMapValue(QStringLiteral("logo.png")), QStringLiteral("https://cdn/x/Logo.PNG?sig=1"));
  EXPECT_EQ(AssetMapValue(QStringLiteral("logo")), QStringLiteral("https://cdn/x/Logo.PNG?sig=1"));
  // The address has no extension, so the file type supplies it: photo becomes photo.jpg.
  Index(R"({"Asset_Physical_Path":"https://cdn/raw/photo","Asset_FileType":"image/jpeg"})");
  EXPECT_EQ(AssetMapValue(QStringLiteral("photo.jpg")), QStringLiteral("https://cdn/raw/photo"));
  EXPECT_EQ(AssetMapValue(QStringLiteral("photo")), QStringLiteral("https://cdn/raw/photo"));
  // The full name takes the newest entry, while the short name stays with the entry that claimed
  // it first.
  Index(R"({"url":"https://cdn/second/logo.png"})");
  EXPECT_EQ(AssetMapValue(QStringLiteral("logo.png")), QStringLiteral("https://cdn/second/logo.png"));
  EXPECT_EQ(AssetMapValue(QStringLiteral("logo")), QStringLiteral("https://cdn/x/Logo.PNG?sig=1")) << "the base keeps the first";
  // The name given inside asset wins over the "k" from the address, and its %20 is decoded to a
  // space.
  Index(R"({"url":"https://cdn/k","asset":{"fileName":"Inner%20Name.gif"}})");
  EXPECT_EQ(AssetMapValue(QStringLiteral("inner name.gif")), QStringLiteral("https://cdn/k"));
  ResetAssetMap();
  EXPECT_EQ(AssetMapCount(), 0);
}

TEST(AssetMap, ReplyStatusForms) {
  struct Case { const char* reply; bool ok; };
  // A reply without a status counts as good. Text values are trimmed and compared without regard
  // to case. In the last row both spellings are present and the lower-case one decides.
  const Case cases[] = {{R"({})", true},           {R"({"status":true})", true},  {R"({"status":false})", false},
                        {R"({"Status":" OK "})", true}, {R"({"Status":"1"})", true}, {R"({"status":"no"})", false},
                        {R"({"status":false,"Status":true})", false}};
  for (const Case& c : cases) {
    auto v = ParseJson(QByteArray(c.reply));
    EXPECT_EQ(IsAssetReplyOk(*v->AsObject()), c.ok) << c.reply;
  }
}

TEST(AssetMap, NamesThatAreNoAssetNamesDoNotLoad) {
  ResetAssetMap();
  // Apart from the empty name, each of these contains a slash or a backslash, which a bare asset
  // name cannot have. They are refused by their form, with no cloud running for this test.
  for (const char* name : {"", "a/b.png", "a\\b.png", "/abs.png", "https://h/x.png", "HTTP://h/x.png"})
    EXPECT_TRUE(ResolveAssetUrl(QString::fromLatin1(name)).isEmpty()) << name;
}

class AssetLiveTest : public LiveCloudTest {
protected:
  // The base goes first because it brings up the cloud. The map is process-wide, so it is emptied
  // to make each test load its own, and the identity names the firm and project that the map
  // request asks for.
  void SetUp() override {
    LiveCloudTest::SetUp();
    ASSERT_TRUE(folder.isValid());
    ResetAssetMap();
    ProjectRunner().SetIdentity(kFirmA, kProjectA, QStringLiteral("Demo"));
  }
  // Undoes SetUp in reverse, so that neither the identity nor the map reaches the next test.
  void TearDown() override {
    ProjectRunner().ClearIdentity();
    ResetAssetMap();
    LiveCloudTest::TearDown();
  }
  QTemporaryDir folder;
};

TEST_F(AssetLiveTest, TheSeededLogoResolvesAndDownloadsByteForByte) {
  // The first lookup loads the map from the cloud; the second one below, in other letter case, is
  // answered from it.
  const QString url = ResolveAssetUrl(QStringLiteral("logo"));
  ASSERT_FALSE(url.isEmpty());
  EXPECT_EQ(ResolveAssetUrl(QStringLiteral("LOGO.png")), url);
  auto log = Log();
  const auto posts = RequestsTo(*log, QStringLiteral("/Assets/GetAssets"));
  ASSERT_EQ(posts.size(), 1u) << "one map request per firm and project";
  EXPECT_EQ(posts[0]->GetString(QStringLiteral("body")), QStringLiteral(R"({"firmGuid":"%1","projectGuid":"%2"})").arg(kFirmA, kProjectA));

  // No name is wished for, so the file is named after the address.
  const QString path = AddAsset(folder.path(), url, QString());
  ASSERT_EQ(path, folder.path() + QStringLiteral("/logo.png"));
  // Compares with the seed file in the source tree, so a changed or shortened download would show.
  EXPECT_EQ(ReadAll(path), ReadAll(QStringLiteral(QV_SOURCE_DIR "/cloud/seed/demo/logo.png")));
  EXPECT_EQ(ListAssetFiles(folder.path()), QStringList{path});
  EXPECT_TRUE(LeftOvers(folder.path()).isEmpty());
}

TEST_F(AssetLiveTest, FailedAddsKeepTheOlderFile) {
  const QString older = folder.path() + QStringLiteral("/logo.png");
  Write(older, "older");
  // Cuts the base address at "/services" to get the bare server address, then adds a storage path
  // that does not exist there.
  const QString missing = cloud->BaseUrl().section(QStringLiteral("/services"), 0, 0) + QStringLiteral("/storage/a/none/none/logo.png");
  // When the download fails but a file of that name is already there, its path is returned and its
  // content stays. Without an older file, as for fresh.png, the result is empty.
  EXPECT_EQ(AddAsset(folder.path(), missing, QStringLiteral("logo.png")), older);
  EXPECT_EQ(ReadAll(older), QByteArray("older"));
  EXPECT_TRUE(AddAsset(folder.path(), missing, QStringLiteral("fresh.png")).isEmpty());
  EXPECT_TRUE(AddAsset(folder.path(), QStringLiteral("https://127.0.0.1:1/x.png"), QString()).isEmpty());
  // The bad name must come back as an empty result; the error raised for such names may not leave
  // AddAsset.
  EXPECT_TRUE(AddAsset(folder.path(), older, QStringLiteral("bad|name.png")).isEmpty());
  // The exact list also shows that no partial file was left behind.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("logo.png")});
}

// A plain loopback server whose pictures are one byte over the download cap, announced by length
// or sent in chunks without one.
class OverCapServer {
public:
  OverCapServer() {
    // Sends the given number of bytes in blocks of 1 MiB, the last one cut to what remains.
    const auto over = [](httplib::DataSink& sink, qint64 total) {
      static const std::string block(1 << 20, 'x');
      for (qint64 sent = 0; sent < total;) {
        const size_t n = size_t(std::min<qint64>(qint64(block.size()), total - sent));
        // The write fails once the client has hung up, which is expected when it stops at the cap;
        // sending ends there.
        if (!sink.write(block.data(), n))
          return false;
        sent += qint64(n);
      }
      return true;
    };
    // The handler runs after the constructor has returned, so it captures the sender by copy and
    // not by reference.
    FServer.Get("/sized.png", [over](const httplib::Request&, httplib::Response& res) {
      const qint64 total = kMaxAssetDownloadBytes + 1;
      // The whole body goes out in the call for offset 0; a later call would have nothing to add.
      res.set_content_provider(size_t(total), "image/png", [over, total](size_t offset, size_t, httplib::DataSink& sink) {
        return offset == 0 ? over(sink, total) : true;
      });
    });
    FServer.Get("/chunked.png", [over](const httplib::Request&, httplib::Response& res) {
      // Without a Content-Length the client cannot refuse in advance and has to count the bytes as
      // they arrive.
      res.set_chunked_content_provider("image/png", [over](size_t, httplib::DataSink& sink) {
        over(sink, kMaxAssetDownloadBytes + 1);
        sink.done();
        return true;
      });
    });
    // Binding before the thread starts means that the port is known as soon as the constructor
    // returns.
    FPort = FServer.bind_to_any_port("127.0.0.1");
    FThread = std::thread([this] { FServer.listen_after_bind(); });
    // Waits until the server runs, so that the first request and the destructor's stop() both find
    // it listening.
    while (!FServer.is_running())
      std::this_thread::yield();
  }
  ~OverCapServer() {
    // stop() makes the listening call return. The join must follow, because destroying a thread
    // that is still joinable ends the program.
    FServer.stop();
    FThread.join();
  }
  QString Url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(QLatin1String(path)); }

private:
  httplib::Server FServer;
  std::thread FThread;
  int FPort = 0;
};

TEST(AssetFiles, ADownloadOverTheCapKeepsTheOlderFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  OverCapServer server;
  const QString older = folder.path() + QStringLiteral("/logo.png");
  Write(older, "older");
  // Runs both forms, since the announced length and the counted bytes are separate ways to notice
  // the cap.
  for (const char* path : {"/sized.png", "/chunked.png"}) {
    EXPECT_EQ(AddAsset(folder.path(), server.Url(path), QStringLiteral("logo.png")), older) << path;
    EXPECT_EQ(ReadAll(older), QByteArray("older")) << path;
    EXPECT_TRUE(AddAsset(folder.path(), server.Url(path), QString()).isEmpty()) << path;  // no new file either
  }
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("logo.png")});
}

TEST(AssetFiles, LocalCopiesAndSelfCopy) {
  QTemporaryDir dir;
  const QString src = dir.path() + QStringLiteral("/source.txt");
  Write(src, "one");
  // This folder does not exist yet; the first add has to create it.
  const QString assets = dir.path() + QStringLiteral("/assets");
  const QString copied = AddAsset(assets, src, QString());
  ASSERT_EQ(copied, assets + QStringLiteral("/source.txt"));
  EXPECT_EQ(ReadAll(copied), QByteArray("one"));
  Write(src, "two");
  EXPECT_EQ(AddAsset(assets, src, QString()), copied);
  EXPECT_EQ(ReadAll(copied), QByteArray("two")) << "a newer copy replaces the older";
  // Source and target are the same file here. Replacing it with itself could destroy the only
  // copy, so the path is returned and the content left alone.
  EXPECT_EQ(AddAsset(assets, copied, QString()), copied) << "self-copy copies nothing";
  EXPECT_EQ(ReadAll(copied), QByteArray("two"));
  // A missing source with no older file of that name gives an empty path, as for a failed
  // download.
  EXPECT_TRUE(AddAsset(assets, dir.path() + QStringLiteral("/missing.txt"), QString()).isEmpty());
  EXPECT_TRUE(LeftOvers(assets).isEmpty());
  EXPECT_EQ(ListAssetFiles(assets).size(), 1);
}

}  // namespace
