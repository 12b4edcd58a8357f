#pragma once
// Records shared by every cloud API operation: the error and the results of the account calls.
#include <QString>

class TObject;

struct TQuorvelApiError {
  QString Message;
  int HttpStatus = 0;  // 0: no HTTP answer arrived
  QString Endpoint;

  static TQuorvelApiError Make(const QString& AEndpoint, const QString& AMessage, int AHttpStatus);
  // The text shown to the user: cannot-reach for status 0, unavailable for 5xx, else the message.
  QString UserMessage() const;
};

struct TQuorvelLoginResult {
  QString JwtToken;
};

struct TQuorvelRegisterResult {
  QString Message;
};

struct TQuorvelMemberProfile {
  QString MemberGuid;
  QString DisplayName;
  QString Email;
  QString RawJson;
};

struct TQuorvelAuthMessageResult {
  QString Message;
  QString NewJwtToken;
  bool RefreshStatus = false;
};
