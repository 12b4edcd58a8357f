// The local cloud service without its sockets: one request in, one answer out.
//
// `TCloudService` owns the data folder (cloud.db, the keys, per-project folders, outbox),
// matches a request against the catalogue (paths under "/services/", ignoring case), checks
// the bearer token of gated paths and the firm and project the token's member may reach,
// and runs the handler. It never throws: an unexpected failure answers 500 "Internal error."
// and writes its cause to stderr. Calls may come from many threads; the store is used under
// one lock.
#pragma once

#include "cloud/sqlite.h"
#include "cloud/token.h"
#include "cloud/wire.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

namespace qvcloud {

inline constexpr int kCodeDigits = 6;
inline constexpr qint64 kCodeLifeSeconds = 15 * 60;
inline constexpr int kCodeTries = 5;
inline constexpr int kLockFailures = 10;
inline constexpr qint64 kLockWindowSeconds = 10 * 60;
inline constexpr qint64 kLockSeconds = 5 * 60;
inline constexpr int kFirmNameMax = 50;
inline constexpr int kSqlTimeLimitMs = 5000;
inline constexpr int kSqlMaxRows = 10000;
inline constexpr int kSqlMaxValueBytes = 16 << 20;
inline constexpr qint64 kUploadUrlLifeSeconds = 15 * 60;

// The media type of a file name by its extension ("application/octet-stream" when unknown).
QString GuessContentType(const QString& fileName);

// "SELECT TOP (n) rest" as "SELECT rest LIMIT n;"; other text unchanged.
QString SqlServerTopToLimit(const QString& sql);

struct TMember {
  QString Guid;
  QString Email;
  QString DisplayName;
  qint64 Gen = 0;
};

class TCloudService;

// One request on its way through a handler.
struct TCall {
  const TCloudRequest& Req;
  QStringList Segments;  // path segments after "services", as sent
  std::unique_ptr<JsonValue> Json;
  const JsonObject* Body = nullptr;  // when the body is a JSON object
  const JsonArray* BodyArray = nullptr;  // when the body is a JSON array
  std::vector<std::pair<QString, QString>> QueryItems;
  TMember Member;  // the token's member on gated paths
  TTokenClaims Claims;

  explicit TCall(const TCloudRequest& req) : Req(req) {}

  // A body member by name (exact first, then ignoring case); 400 when missing.
  QString Str(const QString& name) const;
  // As Str, but an absent member gives `def`.
  QString OptStr(const QString& name, const QString& def = QString()) const;
  const JsonValue* Member_(const QString& name) const;
  qint64 Int(const QString& name, qint64 def = 0) const;
  QString Query(const QString& name) const;  // ignoring case; empty when absent
};

class TCloudService {
public:
  // Opens (creating) the store in the folder; throws ESqlite or std::runtime_error on failure.
  explicit TCloudService(const QString& dataDir);
  ~TCloudService();

  TCloudReply Handle(const TCloudRequest& request) noexcept;

  // Unix seconds as the service sees them (real time plus the admin clock offset).
  qint64 Now() const;
  void SetClockOffset(qint64 seconds) { FClockOffset.store(seconds); }
  qint64 ClockOffset() const { return FClockOffset.load(); }

  // A fresh valid token of the member with that e-mail; empty when unknown.
  QByteArray IssueTokenFor(const QString& email);
  // The member a bearer header ("Bearer <token>") stands for, or false.
  bool Authenticate(const QByteArray& authorization, TMember& member, TTokenClaims* claims = nullptr);

  // Seeding (see seed.cpp). Both refuse a store that holds members already.
  void SeedFromJson(const JsonObject& seed);
  // Returns the generated password of the demo member.
  QString SeedDemo(const QString& demoFolder);
  bool IsEmpty();
  // Drops every record, asset and project database (admin reset).
  void Reset();

  const QString& DataDir() const { return FDataDir; }

private:
  using THandler = TCloudReply (TCloudService::*)(TCall&);
  struct TRoute {
    const char* Method;
    const char* Path;  // lower case, segments after "services/"; "*" matches one segment
    THandler Handler;
    bool Anonymous;
    // The handler takes the lock itself (it hashes a password, which must not hold up others).
    bool SelfLocked = false;
  };
  static const std::vector<TRoute>& Routes();
  TCloudReply Dispatch(const TCloudRequest& request);
  void CreateSchema();

  // Tenant checks: the firm must be the member's (403), the project the firm's (403).
  QString CheckFirm(const TCall& call, const QString& firmGuid);
  QString CheckProject(const TCall& call, const QString& firmGuid, const QString& projectGuid);
  void WriteMail(const QString& to, const QString& subject, const QString& text);
  static bool IsStrongPassword(const QString& password);
  void StartCode(const QString& memberGuid, const QString& email, const QString& kind);
  bool CheckCode(const QString& memberGuid, const QString& kind, const QString& code);
  bool IsLocked(const QString& email);
  void NoteLoginFailure(const QString& email);
  std::unique_ptr<JsonObject> ProjectJson(const QString& projectGuid);
  std::unique_ptr<JsonObject> FirmJson(const QString& firmGuid);
  std::unique_ptr<JsonObject> ParamJson(const TStatement& st);

  // Auth
  TCloudReply Login(TCall&);
  TCloudReply MemberRegister(TCall&);
  TCloudReply ResendActCode(TCall&);
  TCloudReply ActivateCode(TCall&);
  TCloudReply RecoverPassword(TCall&);
  TCloudReply ChangePassword(TCall&);
  TCloudReply ExternalLogin(TCall&);
  TCloudReply MemberProfile(TCall&);
  TCloudReply Kontrol(TCall&);
  TCloudReply SessionKontrol(TCall&);
  // Firms and projects
  TCloudReply ListFirms(TCall&);
  TCloudReply UpdateFirm(TCall&);
  TCloudReply ProjectsByFirm(TCall&);
  TCloudReply AddNewProject(TCall&);
  TCloudReply UpdateProject(TCall&);
  TCloudReply DeleteProject(TCall&);
  TCloudReply ProjectLastError(TCall&);
  TCloudReply ProjectIsTable(TCall&);
  // Params
  TCloudReply ListParams(TCall&);
  TCloudReply InsertUnit(TCall&);
  TCloudReply UpdateUnit(TCall&);
  TCloudReply DeleteUnit(TCall&);
  TCloudReply ProjectUserData(TCall&);
public:
  // Cloud tables (public for the query's clean-up step)
  QString TablesPath(const QString& project) const;
  void NoteTables(const QString& project, bool hasTables);

private:
  void OpenTables(const QString& project, TDatabase& db, bool create);
  TCloudReply ProjectTables(TCall&);
  TCloudReply TableSchema(TCall&);
  TCloudReply ExecuteQuery(TCall&);
  // Assets and their storage
  std::unique_ptr<JsonObject> AssetJson(const QString& origin, const QString& assetGuid,
                                        const QString& signedUrl = QString());
  QString SignedUploadUrl(const QString& origin, const QString& assetGuid);
  TCloudReply GetAssets(TCall&);
  TCloudReply PostAsset(TCall&);
  TCloudReply PutAsset(TCall&);
  TCloudReply DelAsset(TCall&);
  TCloudReply InspectUrl(TCall&);
  TCloudReply Storage(const TCloudRequest&);
  // Cloud data lists, mail, notifications
  static const char* ListName(const QString& segment);  // the list's name, or nullptr
  TCloudReply ListRows(TCall&);
  TCloudReply SaveRows(TCall&);
  TCloudReply SendNoReplay(TCall&);
  TCloudReply SendNotification(TCall&);
  TCloudReply DeviceToken(TCall&);
  TCloudReply GetNotifications(TCall&);
  // Diagnostics
  TCloudReply CrashReport(TCall&);

  QString FDataDir;
  TDatabase FDb;
  std::recursive_mutex FLock;
  std::unique_ptr<TTokenSigner> FSigner;
  QByteArray FStorageKey;
  std::atomic<qint64> FClockOffset{0};
  QHash<QString, std::deque<qint64>> FFailures;  // lower-case e-mail -> failure times
  QHash<QString, qint64> FLockedUntil;
};

}  // namespace qvcloud
