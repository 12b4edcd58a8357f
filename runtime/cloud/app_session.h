// The stored session: the member's token and identity, the user a project runs for, the
// once-per-token expired notice and the optional session file "quorvel.session" in the documents
// folder (written only, never read; the token in it is sealed with DataProtection).
//
// Locking: every read and every replacement of the token goes through SessionToken() /
// SetSessionToken(), under the token lock. The API client takes its validation lock first and
// this store's locks second, never the other way round.
#pragma once

#include <QString>

#include <functional>

// Read the token only through SessionToken(); GSessionToken is kept for the name's sake and is
// written under the token lock.
extern QString GSessionToken;
extern QString GSessionMemberGuid;
extern QString GSessionEmail;
extern QString GRunUserGuid;
extern QString GRunUserName;
extern bool GSessionRemember;
// Fired by the API client when a request that carried the token is refused with 401.
extern std::function<void()> GSessionExpiredHandler;

// The current token (a copy taken under the token lock).
QString SessionToken();

// Documents folder joined with "quorvel.session".
QString SessionFilePath();
void LockAppSession();
void UnlockAppSession();
// The token sealed for the current user, Base64 in one line; empty for an empty token or failure.
QString ProtectToken(const QString& token);
// Writes the session file when Remember is on and the token seals; raises on write failure.
void PersistSession();
// Replaces the token, re-arms the expired notice, then PersistSession.
void SetSessionToken(const QString& token);
// True once per token: the caller that gets True gives the expired notice.
bool ClaimSessionExpiredNotice();
void SetSessionRemember(bool value);
void SetSessionUser(const QString& userGuid, const QString& displayName);
// Deletes the session file when it exists; raises EInOutError when it cannot.
void ClearSessionFile();
// What shutdown does: clears the token, identity, run user and the expired handler.
void ClearAppSession();
