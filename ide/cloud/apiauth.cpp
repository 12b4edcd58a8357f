/*
 * Sends the account requests (sign-in, registration, profile, code and password messages, session
 * checks) and turns each reply into one success or error event. A request method builds a JSON
 * body where it needs one and passes the client a lambda, which forwards the reply to a Done
 * method; unset events are skipped. Sign-in also changes shared state: the client's bearer token,
 * the session in the application context and the stored session. The session check can change the
 * token too, through the client. The lambdas hold a plain this, so the sub-client must still exist
 * when a reply arrives.
 */
#include "ide/cloud/apiauth.h"

#include "ide/cloud/apireaders.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/cloud/sessionstore.h"
#include "ide/model/appcontext.h"
#include "ide/model/applog.h"
#include "platform/json/json.h"

namespace {

// Used for the request and again for the errors LoginDone reports, so both name the same endpoint.
const QString kLoginEndpoint = QStringLiteral("Auth/Login");

// Builds a flat object whose values are all strings: {{"user", "ann"}} becomes {"user": "ann"}.
// Empty values are still added as members. The caller owns the result and passes it on to the
// client.
std::unique_ptr<JsonObject> Body(std::initializer_list<std::pair<const char*, QString>> AMembers)
{
  auto body = std::make_unique<JsonObject>();
  // Names are read as Latin-1, so keep them to plain ASCII literals; values are QString and may
  // hold any text.
  for (const auto& [name, value] : AMembers)
    body->AddString(QString::fromLatin1(name), value);
  return body;
}

}  // namespace

void TQuorvelApiAuth::Login(const QString& AUser, const QString& APassword, TQuorvelLoginSuccessEvent ASuccess,
                            TQuorvelLoginErrorEvent AError, bool ARemember)
{
  // The flag after the body is false in every POST here, while the three GET calls pass true.
  FClient->PostJson(kLoginEndpoint,
                    Body({{"user", AUser},
                          {"password", APassword},
                          {"browser", QStringLiteral("QuorvelIDE")},
                          {"longitude", QStringLiteral("0")},
                          {"latitude", QStringLiteral("0")}}),
                    false,
                    [this, AUser, ARemember, ASuccess, AError](bool ok, int status, const QString& text,
                                                               const JsonValue* json) {
                      // The user name and the remember choice travel with the lambda because the
                      // session is built from them once the reply is in. The password is not
                      // captured; it goes into the body only.
                      LoginDone(AUser, ARemember, ASuccess, AError, ok, status, text, json);
                    });
}

// Checks run from the outside in: envelope, status, data, first object, token. The first one that
// fails reports its error and returns, and since no state is changed before the last check has
// passed, a failed sign-in leaves an existing session as it was.
void TQuorvelApiAuth::LoginDone(const QString& AUser, bool ARemember, const TQuorvelLoginSuccessEvent& ASuccess,
                                const TQuorvelLoginErrorEvent& AError, bool AOk, int AStatus, const QString& AText,
                                const JsonValue* AJson)
{
  // Captures by reference, which is fine because it runs only inside this method. It returns void,
  // so "return fail(...)" reports and leaves in one statement.
  auto fail = [&](const QString& message) {
    if (AError)
      AError(this, TQuorvelApiError::Make(kLoginEndpoint, message, AStatus));
  };
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  // Without an envelope there is no status to judge, so the raw reply text is passed along for the
  // error.
  if (!reply.IsEnvelope)
    return fail(ResponseErrorText(AJson, AStatus, AText));
  // The null and empty tests must stay ahead of At(0) below. For example, AOk and Status both true
  // with an empty data array still ends here.
  if (!AOk || !reply.Status || !reply.Data || reply.Data->IsEmpty())
    return fail(ResponseErrorText(AJson, AStatus, QStringLiteral("Login failed")));
  const JsonObject* first = reply.Data->At(0)->AsObject();
  if (!first)
    return fail(QStringLiteral("Invalid login payload"));
  // Two spellings of the key are accepted. The second is read only if the first gives nothing, so
  // "jwtToken" wins when both are present.
  QString token = JsonStrField(first, QStringLiteral("jwtToken"));
  if (token.isEmpty())
    token = JsonStrField(first, QStringLiteral("JwtToken"));
  if (token.isEmpty())
    return fail(QStringLiteral("Token not found in response"));
  // From here on the sign-in counts. The client gets the token before ASuccess runs, so requests
  // started by that handler already have it.
  FClient->SetBearerToken(token);
  // The typed user name fills both name arguments, here and in SaveSession, because only the token
  // is read from the reply.
  AppContext().SetSession(token, QString(), 0, AUser, AUser, ARemember);
  try {
    // Signing in without "remember" also removes a session stored earlier, so that one does not
    // outlive this sign-in.
    if (ARemember)
      SaveSession(token, AUser, AUser);
    else
      ClearStoredSession();
  } catch (const std::exception& e) {
    // The sign-in holds for this run; nothing was written.
    LogWarn(QStringLiteral("Session save failed: ") + QString::fromUtf8(e.what()));
  }
  // Kept outside the try block, so an exception thrown by the handler is not logged as a failed
  // save.
  if (ASuccess)
    ASuccess(this, TQuorvelLoginResult{token});
}

// Creates no session: a successful registration changes neither the token nor the stored data. An
// empty AInviterGuid is still sent as an empty member.
void TQuorvelApiAuth::MemberRegister(const QString& ADisplayName, const QString& AEmail, const QString& APassword,
                                     TQuorvelRegisterSuccessEvent ASuccess, TQuorvelRegisterErrorEvent AError,
                                     const QString& AInviterGuid)
{
  FClient->PostJson(QStringLiteral("Auth/MemberRegister"),
                    Body({{"displayName", ADisplayName},
                          {"email", AEmail},
                          {"password", APassword},
                          {"inviterGuid", AInviterGuid}}),
                    false, [this, ASuccess, AError](bool ok, int status, const QString& text, const JsonValue* json) {
                      RegisterDone(ASuccess, AError, ok, status, text, json);
                    });
}

// The raw text is left unnamed because the fallback for errors here is the fixed "Register
// failed".
void TQuorvelApiAuth::RegisterDone(const TQuorvelRegisterSuccessEvent& ASuccess,
                                   const TQuorvelRegisterErrorEvent& AError, bool AOk, int AStatus, const QString&,
                                   const JsonValue* AJson)
{
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  if (!reply.Succeeded) {
    if (AError)
      AError(this, ReplyError(QStringLiteral("Auth/MemberRegister"), AJson, AStatus, QStringLiteral("Register failed")));
    return;
  }
  // An empty server message becomes "ok", so the handler always has some text.
  if (ASuccess)
    ASuccess(this, TQuorvelRegisterResult{reply.Message.isEmpty() ? QStringLiteral("ok") : reply.Message});
}

void TQuorvelApiAuth::GetMemberProfile(TQuorvelProfileSuccessEvent ASuccess, TQuorvelProfileErrorEvent AError)
{
  FClient->GetJson(QStringLiteral("Auth/GetMemberProfile"), true,
                   [this, ASuccess, AError](bool ok, int status, const QString& text, const JsonValue* json) {
                     ProfileDone(ASuccess, AError, ok, status, text, json);
                   });
}

// A successful reply without a data object is still a success: the handler then gets a profile
// with RawJson filled and the other three fields untouched.
void TQuorvelApiAuth::ProfileDone(const TQuorvelProfileSuccessEvent& ASuccess, const TQuorvelProfileErrorEvent& AError,
                                  bool AOk, int AStatus, const QString& AText, const JsonValue* AJson)
{
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  if (!reply.Succeeded) {
    if (AError)
      AError(this, ReplyError(QStringLiteral("Auth/GetMemberProfile"), AJson, AStatus, AText));
    return;
  }
  TQuorvelMemberProfile profile;
  // Holds the entire reply text, envelope included, and not just the member's object.
  profile.RawJson = AText;
  if (const JsonObject* first = FirstDataObject(reply.Data)) {
    // Each field lists two candidate key names. The second one for the guid is "Member_GUID",
    // which does not follow the pattern of the other two.
    profile.MemberGuid = JsonFirstStrOf(first, {QStringLiteral("memberGuid"), QStringLiteral("Member_GUID")});
    profile.DisplayName = JsonFirstStrOf(first, {QStringLiteral("displayName"), QStringLiteral("DisplayName")});
    profile.Email = JsonFirstStrOf(first, {QStringLiteral("email"), QStringLiteral("Email")});
  }
  if (ASuccess)
    ASuccess(this, profile);
}

// Common path of the four POST calls that expect only a message back. AResource is copied into the
// lambda because MessageDone needs it to name the endpoint in an error.
void TQuorvelApiAuth::PostMessage(const QString& AResource, std::unique_ptr<JsonObject> ABody,
                                  TQuorvelAuthMessageSuccessEvent ASuccess, TQuorvelAuthMessageErrorEvent AError)
{
  FClient->PostJson(AResource, std::move(ABody), false,
                    [this, AResource, ASuccess, AError](bool ok, int status, const QString& text, const JsonValue* json) {
                      MessageDone(AResource, ASuccess, AError, ok, status, text, json);
                    });
}

void TQuorvelApiAuth::ValMemResendActCode(const QString& AEmail, TQuorvelAuthMessageSuccessEvent ASuccess,
                                          TQuorvelAuthMessageErrorEvent AError)
{
  PostMessage(QStringLiteral("Auth/ValMemResendActCode"), Body({{"email", AEmail}}), std::move(ASuccess),
              std::move(AError));
}

void TQuorvelApiAuth::ValMemActCode(const QString& AEmail, const QString& AActivationCode,
                                    TQuorvelAuthMessageSuccessEvent ASuccess, TQuorvelAuthMessageErrorEvent AError)
{
  PostMessage(QStringLiteral("Auth/ValMemActCode"), Body({{"email", AEmail}, {"activationCode", AActivationCode}}),
              std::move(ASuccess), std::move(AError));
}

void TQuorvelApiAuth::RecoverPassword(const QString& AEmail, TQuorvelAuthMessageSuccessEvent ASuccess,
                                      TQuorvelAuthMessageErrorEvent AError)
{
  PostMessage(QStringLiteral("Auth/RecoverPassword"), Body({{"email", AEmail}}), std::move(ASuccess), std::move(AError));
}

// Both entries of the new password are sent as given; they are not compared before sending.
void TQuorvelApiAuth::ChangePassword(const QString& AEmail, const QString& AConfirmCode, const QString& ANewPassword,
                                     const QString& AReNewPassword, TQuorvelAuthMessageSuccessEvent ASuccess,
                                     TQuorvelAuthMessageErrorEvent AError)
{
  PostMessage(QStringLiteral("Auth/ChangePassword"),
              Body({{"email", AEmail},
                    {"confirmCode", AConfirmCode},
                    {"newPassword", ANewPassword},
                    {"reNewPassword", AReNewPassword}}),
              std::move(ASuccess), std::move(AError));
}

// A GET with no body, so it bypasses PostMessage, yet it ends in the same MessageDone.
void TQuorvelApiAuth::Kontrol(TQuorvelAuthMessageSuccessEvent ASuccess, TQuorvelAuthMessageErrorEvent AError)
{
  FClient->GetJson(QStringLiteral("Auth/Kontrol"), true,
                   [this, ASuccess, AError](bool ok, int status, const QString& text, const JsonValue* json) {
                     MessageDone(QStringLiteral("Auth/Kontrol"), ASuccess, AError, ok, status, text, json);
                   });
}

// Fills only the message of the result; the token and refresh fields are set in SessionKontrolDone
// alone.
void TQuorvelApiAuth::MessageDone(const QString& AEndpoint, const TQuorvelAuthMessageSuccessEvent& ASuccess,
                                  const TQuorvelAuthMessageErrorEvent& AError, bool AOk, int AStatus,
                                  const QString& AText, const JsonValue* AJson)
{
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  if (!reply.Succeeded) {
    if (AError)
      AError(this, ReplyError(AEndpoint, AJson, AStatus, AText));
    return;
  }
  TQuorvelAuthMessageResult result;
  result.Message = reply.Message.isEmpty() ? QStringLiteral("ok") : reply.Message;
  if (ASuccess)
    ASuccess(this, result);
}

void TQuorvelApiAuth::SessionKontrol(TQuorvelAuthMessageSuccessEvent ASuccess, TQuorvelAuthMessageErrorEvent AError)
{
  FClient->GetJson(kSessionCheckResource, true,
                   [this, ASuccess, AError](bool ok, int status, const QString& text, const JsonValue* json) {
                     SessionKontrolDone(ASuccess, AError, ok, status, text, json);
                   });
}

// Differs from MessageDone in that a refreshed token in the reply can turn an otherwise failed
// check into a success.
void TQuorvelApiAuth::SessionKontrolDone(const TQuorvelAuthMessageSuccessEvent& ASuccess,
                                         const TQuorvelAuthMessageErrorEvent& AError, bool AOk, int AStatus,
                                         const QString& AText, const JsonValue* AJson)
{
  const TQuorvelReply reply = ReadReply(AOk, AJson);
  // Must run before the failure test, which depends on its outcome. It is also called for failed
  // replies.
  const bool applied = FClient->TryApplyRefreshedToken(AJson);
  // With AOk false and a token applied, the test is true && false, so the method goes on to
  // success. With AOk true, Status false and nothing applied, it reports the error.
  if ((!AOk || !reply.Status) && !applied) {
    if (AError)
      AError(this, ReplyError(kSessionCheckResource, AJson, AStatus, AText));
    return;
  }
  TQuorvelAuthMessageResult result;
  result.Message = reply.Message;
  QString token;
  bool refresh = false;
  const JsonObject* first = FirstDataObject(reply.Data);
  // Reads the same reply a second time, now only to copy the token and flag into the result;
  // applying it was done above.
  if (TQuorvelApiClient::TryReadRefreshedToken(AJson, token, refresh)) {
    result.NewJwtToken = token;
    result.RefreshStatus = refresh;
  } else if (first) {
    // No token could be read, so NewJwtToken stays unset and only the flag is taken. Either
    // spelling being true is enough, and a missing key counts as false.
    result.RefreshStatus = JsonBoolField(first, QStringLiteral("refreshStatus"), false) ||
                           JsonBoolField(first, QStringLiteral("RefreshStatus"), false);
  }
  // The message is chosen in order: the envelope's own, then "result" from the first data object,
  // then "ok". An empty envelope message with a result of "valid" gives "valid".
  if (result.Message.isEmpty() && first)
    result.Message = JsonStrField(first, QStringLiteral("result"));
  if (result.Message.isEmpty())
    result.Message = QStringLiteral("ok");
  if (ASuccess)
    ASuccess(this, result);
}
