#pragma once
// The remembered sign-in, "session.json" in the data folder: the access token sealed with the
// per-user data protection, the member's e-mail and display name. Written atomically with mode
// 0600; the plain "accessToken" of older files is read once and then rewritten sealed. UI thread.
#include <QString>

// The token's UTF-8 bytes sealed, in Base64 with CR LF after every 76 characters; "" for "".
// Raises EQuorvelException "Could not protect session token" when sealing fails.
QString ProtectSessionToken(const QString& AToken);
// "" when the text is blank, decodes to nothing or cannot be unsealed; never raises for those.
QString UnprotectSessionToken(const QString& AText);

// A blank token clears the stored session. A sealing failure reaches the caller; nothing is written.
void SaveSession(const QString& AToken, const QString& AEmail, const QString& ADisplayName);
bool LoadSession(QString& AToken, QString& AEmail, QString& ADisplayName);
// Deletes the file; a failure is logged, never raised.
void ClearStoredSession();
