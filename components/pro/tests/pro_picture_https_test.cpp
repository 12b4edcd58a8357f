// Pictures over HTTPS: a local TLS peer on 127.0.0.1 (the network tests' server with picture
// routes, a throw-away CA made by openssl) serves good, refused and slow answers.
#include "components/pro/pro_basic.h"
#include "components/pro/pro_content.h"
#include "components/pro/pro_picture.h"

#include "platform/json/json.h"
#include "platform/net/httpclient.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/stdctrls.h"
#include "runtime/cloud/asset_manager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs picture loading against a real TLS server on this machine: openssl makes the certificates,
// a Python process serves the pictures, and the tests load from it directly, through the asset
// map, and through the Pro button and image. One PicturePeer serves the whole suite; it reads the
// server's ports from a line of JSON and points QUORVEL_CA_BUNDLE at the test CA while it lives.
// The server counts requests by path and query, so tests that check those counts give their
// addresses an n value of their own.
bool OpenSsl(const QStringList& args, const QString& dir, QString& error) {
  QProcess p;
  p.setWorkingDirectory(dir);
  // Merging the channels puts what openssl writes to stderr into the error text below.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("openssl"), args);
  // A program that cannot start, runs over 30 s, crashes or returns a non-zero code counts as
  // failed.
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    error = "openssl " + args.join(' ') + ": " + QString::fromUtf8(p.readAll());
    return false;
  }
  return true;
}

// Makes a self-signed certificate and its key as name.crt and name.key in dir; -nodes leaves the
// key unencrypted, so openssl asks for no pass phrase.
bool MakeCa(const QString& dir, const QString& name, QString& error) {
  return OpenSsl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                  name + ".key", "-out", name + ".crt", "-days", "2", "-subj", "/CN=Pro test " + name},
                 dir, error);
}

// Makes a server certificate in two steps, a key with a signing request and then the signature by
// the given CA, whose files MakeCa must have written before. The san text decides which host the
// certificate is valid for.
bool MakeLeaf(const QString& dir, const QString& ca, const QString& name, const QString& san, QString& error) {
  QFile ext(dir + "/" + name + ".ext");
  if (!ext.open(QIODevice::WriteOnly)) return false;
  ext.write("subjectAltName=" + san.toUtf8() + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
  // Closing writes the buffered text to disk before openssl reads the file.
  ext.close();
  return OpenSsl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                  name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name},
                 dir, error) &&
         OpenSsl({"x509", "-req", "-in", name + ".csr", "-CA", ca + ".crt", "-CAkey", ca + ".key", "-CAcreateserial",
                  "-out", name + ".crt", "-days", "2", "-extfile", name + ".ext"},
                 dir, error);
}

// One peer per test suite: listeners with a good certificate, one from an unknown CA, one for
// another host name, and a silent one.
struct PicturePeer {
  // Declared before the process, so the directory with the keys is removed after the process
  // object is gone.
  QTemporaryDir dir;
  QProcess server;
  QString error;
  // Ports by listener; 0 means the server reported none.
  int good = 0, badCa = 0, wrongHost = 0, silent = 0;
  QByteArray oldBundle;
  bool hadBundle = false;

  bool Start() {
    const QString d = dir.path();
    // Each bad certificate has one fault only: badca names the right address but is signed by the
    // other CA, wronghost is signed by the trusted CA but names another host.
    if (!MakeCa(d, "ca", error) || !MakeCa(d, "otherca", error) ||
        !MakeLeaf(d, "ca", "good", "IP:127.0.0.1", error) || !MakeLeaf(d, "otherca", "badca", "IP:127.0.0.1", error) ||
        !MakeLeaf(d, "ca", "wronghost", "DNS:wrong-host.invalid", error))
      return false;
    QStringList args{QStringLiteral(QV_SOURCE_DIR "/components/pro/tests/peers/picture_server.py"),
                     QStringLiteral(QV_SOURCE_DIR "/platform/net/tests/peers")};
    // Gives each listener as name:certificate:key, such as good:DIR/good.crt:DIR/good.key.
    for (const char* name : {"good", "badca", "wronghost"})
      args << "--listen" << QString("%1:%2/%1.crt:%2/%1.key").arg(QLatin1String(name), d);
    args << "--silent" << "silent";
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("python3"), args);
    if (!server.waitForStarted(10000)) {
      error = "cannot start python3";
      return false;
    }
    QByteArray line;
    QElapsedTimer t;
    t.start();
    // Output can arrive in pieces, so it is collected until a line is complete, 15 s have passed
    // or the server has ended.
    while (!line.contains('\n') && t.elapsed() < 15000 && server.state() != QProcess::NotRunning)
      if (server.waitForReadyRead(500)) line += server.readAllStandardOutput();
    const QJsonObject ports = QJsonDocument::fromJson(line.trimmed()).object();
    good = ports.value("good").toInt();
    badCa = ports.value("badca").toInt();
    wrongHost = ports.value("wronghost").toInt();
    silent = ports.value("silent").toInt();
    // A cut or unreadable line parses to an empty object, whose ports all read as 0 and end here.
    if (!good || !badCa || !wrongHost || !silent) {
      error = "no ports from the server: " + QString::fromUtf8(line);
      return false;
    }
    // The old value is saved before it is overwritten, with a flag to tell an unset variable from
    // an empty one.
    hadBundle = qEnvironmentVariableIsSet("QUORVEL_CA_BUNDLE");
    oldBundle = qgetenv("QUORVEL_CA_BUNDLE");
    qputenv("QUORVEL_CA_BUNDLE", (d + "/ca.crt").toLocal8Bit());
    return true;
  }
  ~PicturePeer() {
    if (hadBundle)
      qputenv("QUORVEL_CA_BUNDLE", oldBundle);
    else
      qunsetenv("QUORVEL_CA_BUNDLE");
    if (server.state() != QProcess::NotRunning) {
      // Ends the server's standard input and gives it 3 s to leave before it is killed.
      server.closeWriteChannel();
      if (!server.waitForFinished(3000)) {
        server.kill();
        server.waitForFinished(3000);
      }
    }
  }
  static QString At(int port, const QString& path) { return QString("https://127.0.0.1:%1%2").arg(port).arg(path); }
  QString Url(const QString& path) const { return At(good, path); }
  // How often the server was asked for `path` (with its query).
  int Hits(const QString& path) const {
    // The path is percent-encoded so that its own ? and & stay part of the single value p. A
    // failed request gives -1, which no expected count can match.
    THttpClient client;
    const THttpResponse r =
        client.Get(Url("/hits?p=" + QString::fromLatin1(QUrl::toPercentEncoding(path))));
    return r.StatusCode == 200 ? r.Body.toInt() : -1;
  }
};

class ProPictureHttps : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    peer = new PicturePeer;
    // A failed start is only noted here; SetUp then fails each test with the reason.
    if (!peer->Start()) startError = peer->error;
  }
  static void TearDownTestSuite() {
    delete peer;
    peer = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(startError.isEmpty()) << startError.toStdString(); }
  static PicturePeer* peer;
  static QString startError;
};
PicturePeer* ProPictureHttps::peer = nullptr;
QString ProPictureHttps::startError;

// One byte more than the cap, before the picture's own bytes are counted.
constexpr qint64 kOverTheCap = kQvPictureMaxBodyBytes + 1;

}  // namespace

TEST_F(ProPictureHttps, AGoodCertificateLoadsAndEveryRefusalKeepsTheOldPicture) {
  TBitmap bmp;
  ASSERT_TRUE(DownloadBitmap(peer->Url("/picture/4x3/ff0000"), &bmp));
  EXPECT_EQ(bmp.Width(), 4);
  EXPECT_EQ(bmp.Height(), 3);
  EXPECT_EQ(bmp.Pixel(1, 1), 0xFFFF0000u);
  struct Case {
    const char* what;
    QString url;
  };
  const Case refused[] = {
      {"unknown CA", PicturePeer::At(peer->badCa, "/picture/2x2/00ff00")},
      {"wrong host", PicturePeer::At(peer->wrongHost, "/picture/2x2/00ff00")},
      {"404 with a picture", peer->Url("/picture/2x2/00ff00?status=404")},
      {"201 with a picture", peer->Url("/picture/2x2/00ff00?status=201")},
      {"not a picture", peer->Url("/status/200")},
      {"six redirects", peer->Url("/hops/6/picture/2x2/00ff00")},
      {"body over 32 MB", peer->Url(QString("/picture/2x2/00ff00?pad=%1").arg(kOverTheCap))},
  };
  // The refused pictures are green and also have a pixel at (1, 1), so one that got through would
  // show there in place of the red.
  for (const Case& c : refused) {
    EXPECT_FALSE(DownloadBitmap(c.url, &bmp)) << c.what;
    EXPECT_EQ(bmp.Pixel(1, 1), 0xFFFF0000u) << c.what;
  }
  // Five redirects, and bytes after the picture well inside the cap, still load.
  EXPECT_TRUE(DownloadBitmap(peer->Url("/hops/5/picture/5x5/0000ff?pad=1000"), &bmp));
  EXPECT_EQ(bmp.Width(), 5);
  EXPECT_EQ(bmp.Pixel(2, 2), 0xFF0000FFu);
}

TEST_F(ProPictureHttps, ASilentServerIsCutOffByTheTimeOutAndLeavesThePicture) {
  TBitmap bmp;
  ASSERT_TRUE(DownloadBitmap(peer->Url("/picture/3x3/ff0000"), &bmp));
  TQvPictureLimits limits;
  // The limit covers the whole request, so two attempts take about 1.2 s, well under the 4 s
  // checked below.
  limits.TotalTimeoutMs = 600;
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(DownloadBitmap(PicturePeer::At(peer->silent, "/picture/2x2/00ff00"), &bmp, limits));
  EXPECT_FALSE(DownloadBitmap(peer->Url("/stall/3000"), &bmp, limits));  // talks, but too slowly
  EXPECT_LT(t.elapsed(), 4000);
  EXPECT_EQ(bmp.Width(), 3);
}

// The button: a source that failed is not fetched again on later settings changes, only when
// the source changes or qvSetImage asks for it.
TEST_F(ProPictureHttps, AFailedSourceIsNotFetchedAgainUntilTheSourceChanges) {
  TForm form;
  auto* b = new TQvProButton(&form);
  b->SetName("Button1");
  b->SetAnimationsEnabled(false);
  b->SetParent(&form);
  b->ProSettings()->SetPictureSource(peer->Url("/picture/6x2/ff0000"));
  // The setter loads the picture before it returns, so the width can be read at once.
  ASSERT_EQ(b->Image()->Bitmap()->Width(), 6);
  // A 404 and a body that is no picture: each asked for once, whatever changes after.
  const QString undecodable = "/status/200?n=1";
  b->ProSettings()->SetPictureSource(peer->Url(undecodable));
  b->ProSettings()->SetFontColor(0xFF010204);
  EXPECT_EQ(peer->Hits(undecodable), 1);
  const QString missing = "/picture/2x2/00ff00?status=404&n=1";
  b->ProSettings()->SetPictureSource(peer->Url(missing));
  b->ProSettings()->SetFontColor(0xFF010203);
  b->ProSettings()->SetBorderWidth(2);
  b->SetSelected(true);
  EXPECT_EQ(peer->Hits(missing), 1);
  // Moving on to another failing source has not caused a new request for the earlier one.
  EXPECT_EQ(peer->Hits(undecodable), 1);
  EXPECT_EQ(b->Image()->Bitmap()->Width(), 6);
  // The same address again, but qvSetImage asks for it anew, so the count goes from 1 to 2.
  b->qvSetImage(peer->Url(missing));
  EXPECT_EQ(peer->Hits(missing), 2);
  b->ProSettings()->SetPictureSource(peer->Url("/picture/7x2/ff0000"));
  EXPECT_EQ(b->Image()->Bitmap()->Width(), 7);
}

// A project asset name resolves through the asset map to an address on the peer.
TEST_F(ProPictureHttps, AnAssetNameLoadsThroughTheAssetMap) {
  ResetAssetMap();
  LoadAssetMap(QStringLiteral("|"));  // no firm or project: an empty map, asked for nothing
  const std::unique_ptr<JsonValue> entry =
      ParseJson(QStringLiteral(R"({"url":"%1","fileName":"pro-test-logo.png"})")
                    .arg(peer->Url("/picture/8x4/00ff00"))
                    .toUtf8());
  // Stops here if the JSON gave no object, since the next line dereferences it.
  ASSERT_TRUE(entry && entry->AsObject());
  // Files the address under its fileName, the name the load below asks for.
  IndexAssetEntry(*entry->AsObject());
  TBitmap bmp;
  EXPECT_TRUE(LoadBitmapFromSource(QStringLiteral("pro-test-logo.png"), QString(), &bmp));
  EXPECT_EQ(bmp.Width(), 8);
  EXPECT_EQ(bmp.Pixel(3, 2), 0xFF00FF00u);
  EXPECT_FALSE(LoadBitmapFromSource(QStringLiteral("pro-test-unknown.png"), QString(), &bmp));
  // Empties the map again so that later tests do not find this entry.
  ResetAssetMap();
}

// The Pro image loads once per source: a failed one waits for a new source or qvSetImage.
TEST_F(ProPictureHttps, TheImageAsksForAFailedSourceOnlyWhenToldTo) {
  TForm form;
  auto* image = new TQvProImage(&form);
  image->SetName("Image1");
  image->SetAnimationsEnabled(false);
  image->SetParent(&form);
  image->SetBounds(0, 0, 50, 50);
  image->ProSettings()->SetPictureSource(peer->Url("/picture/9x3/ff0000"));
  ASSERT_EQ(image->Image()->Bitmap()->Width(), 9);
  const QString missing = "/picture/2x2/00ff00?status=404&n=2";
  image->ProSettings()->SetPictureSource(peer->Url(missing));
  // Stretch and background are settings changes too, yet the count for the missing picture must
  // stay at 1.
  image->ProSettings()->SetPictureStretch(true);
  image->ProSettings()->SetBackgroundColor(0xFF102030);
  EXPECT_EQ(peer->Hits(missing), 1);
  EXPECT_EQ(image->Image()->Bitmap()->Width(), 9);
  image->qvSetImage(peer->Url(missing));
  EXPECT_EQ(peer->Hits(missing), 2);
}
