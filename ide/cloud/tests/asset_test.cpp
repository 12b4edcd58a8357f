// Asset operations and the cloud-table flag: a tour against the local cloud, the readers alone.
#include "cloudfixture.h"

#include "ide/cloud/apiasset.h"
#include "ide/cloud/busyservice.h"

#include <QFile>

using namespace qvidecloud::test;

namespace {

// Collects the outcome of one request. Both outcomes set Done and only success sets Ok, so a test
// waits on Done and then checks Ok. The handler from Err() keeps a pointer to this object, which
// must therefore stay alive and in place until the request has answered.
struct TAssetEvents {
  bool Done = false;
  bool Ok = false;
  TQuorvelProjectAsset Asset;
  QList<TQuorvelProjectAsset> Assets;
  QString Message;
  TQuorvelInspectUrlResult Inspect;
  bool IsTable = false;
  TQuorvelApiError Error;
  TQuorvelApiErrorEvent Err()
  {
    return [this](TObject*, const TQuorvelApiError& e) {
      Done = true;
      Error = e;
    };
  }
  void Succeed() { Done = Ok = true; }
};

// The returned owner is a temporary that lives to the end of the calling statement, long enough
// for a parser given its get().
std::unique_ptr<JsonObject> Obj(const char* text) { return ParseJsonObject(QByteArray(text)); }

}  // namespace

// Runs one asset through its whole life: register it, upload its bytes, find it in the list,
// rename it, delete it. Each later step uses the guid or the address from the first answer, so the
// early checks are assertions that stop the test.
TEST_F(CloudClientTest, AssetTourWithUploadToTheSignedAddress)
{
  SignIn();
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/logo.png");
  // The length 8 is given for the signature bytes; with the filler the file has 70008 bytes, the
  // number expected below both as the registered size and as the uploaded body size.
  const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(70000, 'q');
  {
    // The inner block destroys the QFile, which flushes and closes it before the upload reads the
    // same path.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Drops the sign-in traffic, so the log holds only what the next operation sends.
  ClearLog();
  TAssetEvents post;
  // The name is passed with spaces and the content type empty; the body expected below has the
  // name trimmed and the type derived from its extension.
  Api().Asset().PostAsset(kAcme, kDemo, QStringLiteral(" logo.png "), QString(), 2, QString(), bytes.size(),
                          [&](TObject*, const TQuorvelProjectAsset& a) {
                            post.Succeed();
                            post.Asset = a;
                          },
                          post.Err());
  // Nothing is counted as busy right after the call, before any event has been pumped.
  EXPECT_EQ(AppBusyService().WaitCount(), 0);
  ASSERT_TRUE(PumpUntil([&] { return post.Done; }));
  ASSERT_TRUE(post.Ok) << post.Error.Message.toStdString();
  // The two-argument arg() fills %1 and %2 in a single pass, and the next call fills %3 with the
  // size. The whole body is compared, so the order of the keys matters too.
  EXPECT_EQ(Seen().back().Body, QStringLiteral(R"({"firmGuid":"%1","projectGuid":"%2","asset":{"fileName":"logo.png",)"
                                               R"("physicalPath":"","fileType":"image/png","fileSize":%3,)"
                                               R"("storageType":2}})")
                                    .arg(kAcme, kDemo)
                                    .arg(bytes.size()));
  EXPECT_EQ(post.Asset.StorageType, 2);
  ASSERT_FALSE(post.Asset.SignedUploadUrl.isEmpty());
  ASSERT_FALSE(post.Asset.AssetGuid.isEmpty());

  ClearLog();
  TAssetEvents upload;
  Api().Asset().PutFileToSignedUrl(post.Asset.SignedUploadUrl, file, QString(), [&](TObject*) { upload.Succeed(); },
                                   upload.Err());
  ASSERT_TRUE(PumpUntil([&] { return upload.Done; }));
  ASSERT_TRUE(upload.Ok) << upload.Error.Message.toStdString() << upload.Error.HttpStatus;
  // Reads the raw log because Seen() leaves out paths outside /services/, and the upload goes to
  // /storage/. The document must stay alive while put points into it.
  auto raw = FCloud->Requests();
  // The first entry is the upload itself: the log was cleared just before, and no other request
  // may come ahead of the PUT.
  const JsonObject* put = raw->GetArray(QStringLiteral("requests"))->At(0)->AsObject();
  EXPECT_EQ(put->GetString(QStringLiteral("method")), "PUT");
  EXPECT_TRUE(put->GetString(QStringLiteral("path")).startsWith("/storage/upload/"));
  EXPECT_EQ(put->GetInteger(QStringLiteral("bodySize")), bytes.size());
  // The content type was passed empty again, so it is derived from the file's name.
  EXPECT_EQ(put->GetObject(QStringLiteral("headers"))->GetString(QStringLiteral("content-type")), "image/png");
  // The signed address carries its own permission; the session's token must not be sent along with
  // it.
  EXPECT_FALSE(put->GetObject(QStringLiteral("headers"))->Contains(QStringLiteral("authorization")));

  TAssetEvents list;
  Api().Asset().GetAssets(kAcme, kDemo,
                          [&](TObject*, const QList<TQuorvelProjectAsset>& a) {
                            list.Succeed();
                            list.Assets = a;
                          },
                          list.Err());
  ASSERT_TRUE(PumpUntil([&] { return list.Done; }));
  ASSERT_TRUE(list.Ok) << list.Error.Message.toStdString();
  bool found = false;
  // The project may hold other assets, so the new one is searched for by guid and name together
  // instead of by position.
  for (const TQuorvelProjectAsset& a : list.Assets)
    found = found || (a.AssetGuid == post.Asset.AssetGuid && a.FileName == "logo.png");
  EXPECT_TRUE(found);

  ClearLog();
  TAssetEvents renamed;
  Api().Asset().PutAsset(kAcme, kDemo, post.Asset.AssetGuid, QStringLiteral("brand.png"), QString(), 2, QString(),
                         bytes.size(),
                         [&](TObject*, const TQuorvelProjectAsset& a) {
                           renamed.Succeed();
                           renamed.Asset = a;
                         },
                         renamed.Err());
  ASSERT_TRUE(PumpUntil([&] { return renamed.Done; }));
  EXPECT_TRUE(renamed.Ok) << renamed.Error.Message.toStdString();
  // Compares only the start of the asset object: the guid comes first, followed by the new name.
  EXPECT_TRUE(Seen().back().Body.contains(QStringLiteral(R"("asset":{"assetGuid":"%1","fileName":"brand.png")")
                                              .arg(post.Asset.AssetGuid)));

  TAssetEvents deleted;
  Api().Asset().DeleteAsset(kAcme, kDemo, post.Asset.AssetGuid,
                            [&](TObject*, const QString& m) {
                              deleted.Succeed();
                              deleted.Message = m;
                            },
                            deleted.Err());
  ASSERT_TRUE(PumpUntil([&] { return deleted.Done; }));
  EXPECT_TRUE(deleted.Ok) << deleted.Error.Message.toStdString();

  TAssetEvents table;
  // A yes or no answer arrives as a plain bool, so Ok and IsTable are checked apart: a failed
  // request would also leave IsTable false.
  Api().Template().ProjectIsTable(kAcme, kDemo,
                                  [&](TObject*, bool t) {
                                    table.Succeed();
                                    table.IsTable = t;
                                  },
                                  table.Err());
  EXPECT_EQ(AppBusyService().WaitCount(), 0);  // the check runs first, without the overlay
  ASSERT_TRUE(PumpUntil([&] { return table.Done; }));
  EXPECT_TRUE(table.Ok) << table.Error.Message.toStdString();
  EXPECT_TRUE(table.IsTable);
}

// Lists the project's tables, runs a query and reads a table's schema, relying on the rows the
// cloud was started with. The three requests share one flag and run strictly one after another.
TEST_F(CloudClientTest, CloudTableTour)
{
  SignIn();
  bool done = false;
  QList<TCloudTableInfo> tables;
  Api().Template().ProjectTables(kAcme, kDemo,
                                 [&](TObject*, const QList<TCloudTableInfo>& t) {
                                   tables = t;
                                   done = true;
                                 },
                                 [&](TObject*, const TQuorvelApiError& e) {
                                   // ADD_FAILURE records the error without leaving the handler,
                                   // and setting the flag ends the wait at once instead of at the
                                   // time limit.
                                   ADD_FAILURE() << e.Message.toStdString();
                                   done = true;
                                 });
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  ASSERT_EQ(tables.size(), 1);
  EXPECT_EQ(tables[0].TableName, "Customers");

  // Must be cleared before the next request starts, or the wait below would end immediately on the
  // earlier answer.
  done = false;
  QList<TCloudQueryTable> sets;
  ClearLog();
  // Two statements in one text give two result sets, in the order they were written. The text goes
  // out unchanged, including its final semicolon.
  Api().Template().ExecuteQuery(kAcme, kDemo, QStringLiteral("SELECT Name FROM Customers; SELECT 2 AS Two;"),
                                [&](TObject*, const QList<TCloudQueryTable>& s) {
                                  sets = s;
                                  done = true;
                                },
                                [&](TObject*, const TQuorvelApiError& e) {
                                  ADD_FAILURE() << e.Message.toStdString();
                                  done = true;
                                });
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  EXPECT_EQ(Seen().back().Body, QStringLiteral(R"({"firmGuid":"%1","projectGuid":"%2",)"
                                               R"("queryText":"SELECT Name FROM Customers; SELECT 2 AS Two;"})")
                                    .arg(kAcme, kDemo));
  ASSERT_EQ(sets.size(), 2);
  EXPECT_EQ(sets[0].Columns, QStringList{"Name"});
  ASSERT_EQ(sets[0].Rows.size(), 1);
  // The name holds a letter outside ASCII, so this also checks that the answer is decoded as
  // UTF-8.
  EXPECT_EQ(sets[0].Rows[0], QStringList{QStringLiteral("Ayşe")});
  // The number arrives as text: cells are strings whatever the type of the column.
  EXPECT_EQ(sets[1].Rows[0], QStringList{"2"});

  done = false;
  TCloudQueryTable schema;
  Api().Template().TableSchema(kAcme, kDemo, QStringLiteral("Customers"),
                               [&](TObject*, const TCloudQueryTable& t) {
                                 schema = t;
                                 done = true;
                               },
                               [&](TObject*, const TQuorvelApiError& e) {
                                 ADD_FAILURE() << e.Message.toStdString();
                                 done = true;
                               });
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  EXPECT_GE(schema.Rows.size(), 2);
  // The columns themselves are not fixed here, only that each row has one cell for each of them.
  for (const QStringList& row : schema.Rows)
    EXPECT_EQ(row.size(), schema.Columns.size());
}

TEST_F(CloudClientTest, SignedUploadsRefuseBadAddressesAndMissingFiles)
{
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/a.txt");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  struct TCase {
    QString Url;
    QString File;
    QString Message;
  };
  // The first two cases fail on the address although the file exists; the last two have an address
  // that is accepted, so the file decides. An empty path gives the same message as a missing file.
  const TCase cases[] = {
      {QStringLiteral("  "), file, QStringLiteral("Missing signed upload URL")},
      {QStringLiteral("http://storage.example/u?sig=1"), file, kSignedUrlNotSecure},
      {FCloud->Url(QStringLiteral("x")), dir.path() + QStringLiteral("/missing.txt"), QStringLiteral("File not found")},
      {FCloud->Url(QStringLiteral("x")), QString(), QStringLiteral("File not found")},
  };
  ClearLog();
  for (const TCase& c : cases) {
    TAssetEvents r;
    Api().Asset().PutFileToSignedUrl(c.Url, c.File, QString(), [&](TObject*) { r.Succeed(); }, r.Err());
    // No pumping comes before this check: a refusal must reach the error handler before the call
    // returns. Status 0 then tells it apart from an answer by a server.
    ASSERT_TRUE(r.Done);
    EXPECT_EQ(r.Error.Message, c.Message);
    EXPECT_EQ(r.Error.HttpStatus, 0);
    EXPECT_EQ(r.Error.Endpoint, "GCS PUT");
  }
  // None of the four refusals may have sent a request.
  EXPECT_TRUE(FCloud->Requests()->GetArray(QStringLiteral("requests"))->IsEmpty());
  // A refused upload: the status and "HTTP n" for an empty answer.
  JsonObject action;
  action.AddString(QStringLiteral("action"), QStringLiteral("reply"));
  action.AddInteger(QStringLiteral("status"), 403);
  action.AddString(QStringLiteral("body"), QString());
  // The last argument limits the prepared answer to one request.
  ASSERT_TRUE(FCloud->AddFault({QStringLiteral("PUT"), QStringLiteral("/storage/*"), QString()}, action, 1));
  TAssetEvents refused;
  const QString storage = QString(FCloud->BaseUrl()).replace(QStringLiteral("/services"), QStringLiteral("/storage/upload/x"));
  Api().Asset().PutFileToSignedUrl(storage, file, QString(), [&](TObject*) { refused.Succeed(); }, refused.Err());
  ASSERT_TRUE(PumpUntil([&] { return refused.Done; }));
  EXPECT_EQ(refused.Error.HttpStatus, 403);
  EXPECT_EQ(refused.Error.Message, "HTTP 403");
}

TEST(AssetReaders, NamesNestingAndDefaults)
{
  // With no name in the object, the last part of the path is used: /asset/img/x.png gives x.png.
  TQuorvelProjectAsset a = ParseAsset(Obj(R"({"Asset_Path":"/asset/img/x.png"})").get());
  EXPECT_EQ(a.FileName, "x.png");
  // The other way round, a name alone gives a path under /asset/, and a missing storage type is 0.
  a = ParseAsset(Obj(R"({"FileName":"y.gif"})").get());
  EXPECT_EQ(a.LogicalPath, "/asset/y.gif");
  EXPECT_EQ(a.StorageType, 0);
  // The value "x" is not a number, so the other spelling of the key supplies 2. A nested asset
  // object wins over the name outside it.
  a = ParseAsset(Obj(R"({"StorageType":"x","storageType":2,"fileName":"out","asset":{"fileName":"in"}})").get());
  EXPECT_EQ(a.StorageType, 2);
  EXPECT_EQ(a.FileName, "in");
  // A size sent as text is read as a number.
  a = ParseAsset(Obj(R"({"Asset_Download_Path":"https://d/x","fileSize":"12"})").get());
  EXPECT_EQ(a.PhysicalPath, "https://d/x");
  EXPECT_EQ(a.ContentLength, 12);

  // Needs no client because the completion step is called directly and no request is made. The
  // reply has no asset in it, so the result is built from the arguments, with name and address
  // trimmed. The guid stays empty, and no logical path is derived from the name as it is in
  // ParseAsset.
  TQuorvelApiAsset asset(nullptr);
  auto reply = Obj(R"({"status":true})");
  TQuorvelProjectAsset made;
  asset.PostAssetDone(QStringLiteral(" f.txt "), QStringLiteral(" https://x/f "), 0, QStringLiteral("text/plain"), 5,
                      [&](TObject*, const TQuorvelProjectAsset& v) { made = v; }, nullptr, true, 200, QString(),
                      reply.get());
  EXPECT_EQ(made.FileName, "f.txt");
  EXPECT_EQ(made.PhysicalPath, "https://x/f");
  EXPECT_EQ(made.MimeType, "text/plain");
  EXPECT_EQ(made.ContentLength, 5);
  EXPECT_EQ(made.AssetGuid, "");
  EXPECT_EQ(made.LogicalPath, "");

  // The extension is compared without regard to case, and a name with an unlisted extension or
  // none at all falls back to application/octet-stream.
  const std::pair<const char*, const char*> types[] = {{"A.PNG", "image/png"},
                                                       {"notes.txt", "text/plain"},
                                                       {"pack.zip", "application/octet-stream"},
                                                       {"README", "application/octet-stream"},
                                                       {"clip.jpeg", "image/jpeg"}};
  for (const auto& [name, type] : types)
    EXPECT_EQ(TQuorvelApiAsset::GuessContentType(QString::fromLatin1(name)), type) << name;
}
