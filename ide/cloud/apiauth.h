/*
 * Pairs each request method with a completion that can be called on its own. A request takes its
 * success and error events by value, while a completion takes the same two by const reference,
 * followed by the outcome of the transfer. Most completions are tied to one operation, but
 * MessageDone is told its endpoint by the caller, so several resources can go through it.
 */
#pragma once
// The "Auth" sub-client: sign-in (which stores the session), registration, activation codes,
// password recovery, the member profile and the session checks. Events run on the UI thread with
// Sender = this sub-client. Completions are public so tests and fuzzing can feed replies.
#include "ide/cloud/apisubclient.h"

using TQuorvelLoginSuccessEvent = std::function<void(TObject* Sender, const TQuorvelLoginResult& AResult)>;
using TQuorvelLoginErrorEvent = TQuorvelApiErrorEvent;
using TQuorvelRegisterSuccessEvent = std::function<void(TObject* Sender, const TQuorvelRegisterResult& AResult)>;
using TQuorvelRegisterErrorEvent = TQuorvelApiErrorEvent;
using TQuorvelProfileSuccessEvent = std::function<void(TObject* Sender, const TQuorvelMemberProfile& AResult)>;
using TQuorvelProfileErrorEvent = TQuorvelApiErrorEvent;
using TQuorvelAuthMessageSuccessEvent = std::function<void(TObject* Sender, const TQuorvelAuthMessageResult& AResult)>;
using TQuorvelAuthMessageErrorEvent = TQuorvelApiErrorEvent;

class TQuorvelApiAuth : public TQuorvelApiSubClient {
public:
  using TQuorvelApiSubClient::TQuorvelApiSubClient;

  // ARemember comes after the two events and has no default. LoginDone takes the user name and
  // this flag again, but not the password.
  void Login(const QString& AUser, const QString& APassword, TQuorvelLoginSuccessEvent ASuccess,
             TQuorvelLoginErrorEvent AError, bool ARemember);
  // AInviterGuid has no default, so a caller without an inviter must still pass a string.
  void MemberRegister(const QString& ADisplayName, const QString& AEmail, const QString& APassword,
                      TQuorvelRegisterSuccessEvent ASuccess, TQuorvelRegisterErrorEvent AError,
                      const QString& AInviterGuid);
  void GetMemberProfile(TQuorvelProfileSuccessEvent ASuccess, TQuorvelProfileErrorEvent AError);
  void ValMemResendActCode(const QString& AEmail, TQuorvelAuthMessageSuccessEvent ASuccess,
                           TQuorvelAuthMessageErrorEvent AError);
  // The address and the code are both plain strings, so swapping them still compiles.
  void ValMemActCode(const QString& AEmail, const QString& AActivationCode, TQuorvelAuthMessageSuccessEvent ASuccess,
                     TQuorvelAuthMessageErrorEvent AError);
  void RecoverPassword(const QString& AEmail, TQuorvelAuthMessageSuccessEvent ASuccess,
                       TQuorvelAuthMessageErrorEvent AError);
  // Four strings of the same type stand side by side: address, code, new password and its repeat.
  // The compiler can't catch a wrong order, so check it at each call.
  void ChangePassword(const QString& AEmail, const QString& AConfirmCode, const QString& ANewPassword,
                      const QString& AReNewPassword, TQuorvelAuthMessageSuccessEvent ASuccess,
                      TQuorvelAuthMessageErrorEvent AError);
  void Kontrol(TQuorvelAuthMessageSuccessEvent ASuccess, TQuorvelAuthMessageErrorEvent AError);
  void SessionKontrol(TQuorvelAuthMessageSuccessEvent ASuccess, TQuorvelAuthMessageErrorEvent AError);

  // Completions of (ok, status, reply text, reply JSON).
  void LoginDone(const QString& AUser, bool ARemember, const TQuorvelLoginSuccessEvent& ASuccess,
                 const TQuorvelLoginErrorEvent& AError, bool AOk, int AStatus, const QString& AText,
                 const JsonValue* AJson);
  void RegisterDone(const TQuorvelRegisterSuccessEvent& ASuccess, const TQuorvelRegisterErrorEvent& AError, bool AOk,
                    int AStatus, const QString& AText, const JsonValue* AJson);
  void ProfileDone(const TQuorvelProfileSuccessEvent& ASuccess, const TQuorvelProfileErrorEvent& AError, bool AOk,
                   int AStatus, const QString& AText, const JsonValue* AJson);
  // AEndpoint is an argument because this completion isn't bound to one resource.
  void MessageDone(const QString& AEndpoint, const TQuorvelAuthMessageSuccessEvent& ASuccess,
                   const TQuorvelAuthMessageErrorEvent& AError, bool AOk, int AStatus, const QString& AText,
                   const JsonValue* AJson);
  // Takes the same two events as MessageDone but no endpoint, so it stands for a single operation.
  void SessionKontrolDone(const TQuorvelAuthMessageSuccessEvent& ASuccess, const TQuorvelAuthMessageErrorEvent& AError,
                          bool AOk, int AStatus, const QString& AText, const JsonValue* AJson);

private:
  // Takes ownership of ABody. The caller has to std::move its pointer in and can't use the body
  // afterwards.
  void PostMessage(const QString& AResource, std::unique_ptr<JsonObject> ABody,
                   TQuorvelAuthMessageSuccessEvent ASuccess, TQuorvelAuthMessageErrorEvent AError);
};
