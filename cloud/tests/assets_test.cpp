// Assets: records, signed uploads and public reads.
#include "cloudtest.h"

#include <QUrl>

using namespace qvcloud;
using namespace qvcloud::test;

// AssetBody builds the body for both PostAsset and PutAsset. Raw and RawReply take complete
// addresses as the service hands them out, and use only their path and query or path.
class AssetsTest : public CloudTest {
protected:
  QByteArray AssetBody(const QString& name, const QString& physical, int storage, const QString& guid = {}) {
    JsonObject o;
    o.AddString("firmGuid", kFirmA);
    o.AddString("projectGuid", kProjectA);
    JsonObject* a = o.AddObject("asset");
    // Present only for a change to an existing asset. Without it the body asks for a new one.
    if (!guid.isEmpty()) a->AddString("assetGuid", guid);
    a->AddString("fileName", name);
    a->AddString("physicalPath", physical);
    a->AddString("fileType", "");
    // A fixed claim that need not fit the upload: the first test sends 12 bytes and expects a
    // storage total of 12, not 3.
    a->AddInteger("fileSize", 3);
    a->AddInteger("storageType", storage);
    return o.ToJson().toUtf8();
  }
  // Sends to an absolute address of the service (path and query of the URL).
  TAnswer Raw(const QString& method, const QString& url, const QByteArray& body = {}) {
    const QUrl u(url);
    // The path goes in decoded, but the query stays encoded, so the signed parameters arrive just
    // as they stand in the address.
    return Call(method, u.path(QUrl::FullyDecoded), body, {}, u.query(QUrl::FullyEncoded).toLatin1());
  }
  // Returns the full reply, so that the content type can be checked too, and sends no token, which
  // is what makes the read a public one.
  TCloudReply RawReply(const QString& url) {
    const QUrl u(url);
    TCloudRequest q;
    q.Method = "GET";
    q.Path = u.path(QUrl::FullyDecoded);
    return Svc->Handle(q);
  }
};

TEST_F(AssetsTest, SignedUploadThenPublicRead) {
  const QByteArray t = AliceToken();
  // With storage type 2 the given physical path is not used. The answer leaves it empty until the
  // upload has happened, and the empty file type is filled in from the name.
  TAnswer a = Post("Assets/PostAsset", AssetBody("logo.png", "ignored", 2), t);
  ASSERT_EQ(a.Status, 200) << a.Body.constData();
  const JsonObject* asset = a.First();
  const QString guid = asset->GetString("Asset_Guid");
  EXPECT_EQ(asset->GetString("Asset_Physical_Path"), "");
  EXPECT_EQ(asset->GetString("Asset_FileType"), "image/png");
  EXPECT_EQ(asset->GetString("Asset_Logical_Path"), "/asset/logo.png");
  const QString upload = asset->GetString("SignedUploadUrl");
  EXPECT_TRUE(upload.startsWith("https://127.0.0.1:1/storage/upload/" + guid + "?exp=")) << upload.toStdString();

  // Eight bytes of PNG signature and the four of "rest" make 12, the number expected for storage
  // and traffic below.
  const QByteArray png("\x89PNG\r\n\x1a\nrest", 12);
  EXPECT_EQ(Raw("PUT", upload, png).Status, 200);
  TAnswer list = Post("Assets/GetAssets", Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA}}), t);
  ASSERT_EQ(list.Data()->Count(), 1);
  const QString address = list.First()->GetString("Asset_Physical_Path");
  EXPECT_TRUE(address.startsWith("https://127.0.0.1:1/storage/a/" + guid + "/"));
  EXPECT_TRUE(address.endsWith("/logo.png"));
  TCloudReply got = RawReply(address);
  EXPECT_EQ(got.Status, 200);
  EXPECT_EQ(got.Body, png);
  EXPECT_EQ(got.ContentType, "image/png");
  TAnswer projects = Post("Projects/GetProjectsByFirm", Body({{"firmGuid", kFirmA}}), t);
  EXPECT_EQ(projects.First()->GetInteger("StorageBytes"), 12);
  // One read of 12 bytes gives 12. If the upload counted as traffic as well, this would be 24.
  EXPECT_EQ(projects.First()->GetInteger("TrafficBytes"), 12);

  // A wrong key in the address is not found; after DelAsset the address is gone.
  QString wrong = address;
  // The second part from the end lies between the asset's guid and the file name, so the altered
  // address still names the right asset and file, and only the key is wrong.
  wrong.replace(address.section('/', -2, -2), QString(32, '0'));
  EXPECT_EQ(RawReply(wrong).Status, 404);
  EXPECT_EQ(Call("DELETE", "Assets/DelAsset", Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA}, {"assetGuid", guid}}), t)
                .Status,
            200);
  EXPECT_EQ(RawReply(address).Status, 404);
  // A repeated delete is answered with 404, not with a second success.
  EXPECT_EQ(Call("DELETE", "Assets/DelAsset", Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA}, {"assetGuid", guid}}), t)
                .Status,
            404);
}

TEST_F(AssetsTest, UploadAddressIsSignedForOneAssetAndFifteenMinutes) {
  const QByteArray t = AliceToken();
  const QString one = Post("Assets/PostAsset", AssetBody("a.txt", "", 2), t).First()->GetString("SignedUploadUrl");
  const QString two = Post("Assets/PostAsset", AssetBody("b.txt", "", 2), t).First()->GetString("SignedUploadUrl");
  // The last part of the path is the asset's guid. QUrl::path leaves out the query with the expiry
  // and signature.
  const QString guidTwo = QUrl(two).path().section('/', -1);
  QString altered = one;
  // Picks a character that is sure to differ: a final 0 becomes 1, and anything else becomes 0.
  altered[altered.size() - 1] = altered.endsWith('0') ? '1' : '0';
  EXPECT_EQ(Raw("PUT", altered, "x").Status, 403);
  QString otherAsset = one;
  // Keeps the expiry and signature of the first asset but names the second, so the signature has
  // to cover the guid.
  otherAsset.replace(QUrl(one).path().section('/', -1), guidTwo);
  EXPECT_EQ(Raw("PUT", otherAsset, "x").Status, 403);
  // Cutting at the first ampersand leaves only the exp parameter.
  EXPECT_EQ(Raw("PUT", QString(one).section('&', 0, 0), "x").Status, 403);  // no signature
  EXPECT_EQ(Raw("GET", one).Status, 405);
  // One byte above the limit is refused. The attempt does not use up the address, which still
  // works at the end of the test.
  EXPECT_EQ(Raw("PUT", one, QByteArray(int(kMaxUploadBytes) + 1, 'x')).Status, 413);
  // Sixteen minutes is just past the limit. With the clock set back the same address is accepted
  // again, so expiry depends on the time alone.
  Svc->SetClockOffset(16 * 60);
  EXPECT_EQ(Raw("PUT", one, "x").Status, 403);
  Svc->SetClockOffset(0);
  EXPECT_EQ(Raw("PUT", one, "x").Status, 200);
}

TEST_F(AssetsTest, LinksAndInspect) {
  const QByteArray t = AliceToken();
  // Storage type 0 records a link: the given address is kept as it is and no upload address is
  // issued.
  TAnswer link = Post("Assets/PostAsset", AssetBody("pic.jpg", "https://example.test/pic.jpg", 0), t);
  ASSERT_EQ(link.Status, 200);
  EXPECT_EQ(link.First()->GetString("Asset_Physical_Path"), "https://example.test/pic.jpg");
  EXPECT_FALSE(link.First()->Contains("SignedUploadUrl"));
  // Covers schemes other than http and https, an empty address, and an https address without a
  // host.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.test/x", "", "https://"}) {
    EXPECT_EQ(Post("Assets/PostAsset", AssetBody("x.jpg", bad, 0), t).Status, 400) << bad;
  }
  // A file name with folder parts is refused. The next line shows that storage type 1 is not
  // accepted either.
  EXPECT_EQ(Post("Assets/PostAsset", AssetBody("../x.jpg", "", 2), t).Status, 400);
  EXPECT_EQ(Post("Assets/PostAsset", AssetBody("x.jpg", "", 1), t).Status, 400);
  const QString guid = link.First()->GetString("Asset_Guid");
  TAnswer put = Call("PUT", "Assets/PutAsset", AssetBody("pic2.jpg", "http://example.test/2.jpg", 0, guid), t);
  ASSERT_EQ(put.Status, 200);
  EXPECT_EQ(put.First()->GetString("Asset_FileName"), "pic2.jpg");
  // A guid that matches no asset gives 404, so PutAsset does not create a missing one.
  EXPECT_EQ(Call("PUT", "Assets/PutAsset", AssetBody("p.jpg", "http://e.test/p.jpg", 0, kMainRow), t).Status, 404);

  // The outer spaces and the query are dropped, %20 becomes a space, and the extension is matched
  // in any case, which gives "Report v2.PDF" and application/pdf.
  TAnswer inspect = Post("Assets/InspectUrl", Body({{"url", " https://example.test/a/b/Report%20v2.PDF?x=1 "}}), t);
  ASSERT_EQ(inspect.Status, 200);
  EXPECT_EQ(inspect.First()->GetString("MimeType"), "application/pdf");
  EXPECT_EQ(inspect.First()->GetString("FileName"), "Report v2.PDF");
  EXPECT_EQ(Post("Assets/InspectUrl", Body({{"url", "file:///etc/passwd"}}), t).Status, 400);
}

TEST_F(AssetsTest, OtherMembersAssetsAreRefused) {
  const QByteArray t = AliceToken();
  const QString guid = Post("Assets/PostAsset", AssetBody("a.txt", "", 2), t).First()->GetString("Asset_Guid");
  const QByteArray bob = BobToken();
  EXPECT_EQ(Post("Assets/GetAssets", Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA}}), bob).Status, 403);
  EXPECT_EQ(Post("Assets/GetAssets", Body({{"firmGuid", kFirmB}, {"projectGuid", kProjectB}}), bob).Data()->Count(), 0);
  // Bob names his own firm and project, where he has access, together with the guid of Alice's
  // asset. The answer is 404 because the asset is looked up within that project.
  EXPECT_EQ(Call("DELETE", "Assets/DelAsset", Body({{"firmGuid", kFirmB}, {"projectGuid", kProjectB}, {"assetGuid", guid}}),
                 bob)
                .Status,
            404);
  // The refused delete must not have removed anything, so Alice still sees her asset.
  EXPECT_EQ(Post("Assets/GetAssets", Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA}}), t).Data()->Count(), 1);
}

// Case does not matter, and both an unknown extension and a missing one fall back to
// application/octet-stream.
TEST(AssetTypes, GuessedFromTheExtension) {
  EXPECT_EQ(GuessContentType("LOGO.PNG"), "image/png");
  EXPECT_EQ(GuessContentType("a.jpeg"), "image/jpeg");
  EXPECT_EQ(GuessContentType("notes.txt"), "text/plain");
  EXPECT_EQ(GuessContentType("x.zip"), "application/octet-stream");
  EXPECT_EQ(GuessContentType("README"), "application/octet-stream");
}
