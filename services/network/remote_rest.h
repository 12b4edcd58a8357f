// TqvRemoteRestService: the client of a customer's remote data service (api/remote/v2).
//
// Every answer is an envelope {"status": bool, "message": text, "data": any}; anything else
// is invalid. Calls never raise: results are empty (or false) and LastResult says why. No
// token, secret, header or body of a request appears in LastResult.
#pragma once

#include "platform/json/json_value.h"
#include "platform/net/httpclient.h"

#include <QString>

#include <memory>

inline constexpr int kQvRemoteConnectTimeoutMs = 10000;
inline constexpr int kQvRemoteReadTimeoutMs = 60000;

class TqvRemoteRestService {
public:
  QString BaseUrl;
  QString ServiceName;
  QString ClientSecret;
  QString AccessToken;
  bool AllowPlainHttp = false;

  bool Connected() const { return FConnected; }
  const QString& LastResult() const { return FLastResult; }

  bool Connect();
  bool RefreshSession();
  QString Query(const QString& sql);
  QString ExecProc(const QString& name, const QString& data);
  QString Health();

  // The base address as requests use it: trimmed, trailing "/" and "/api/remote/v2" removed,
  // a scheme added (https://, or http:// for a loopback host). Raises for plain HTTP to a
  // remote host without AllowPlainHttp.
  QString NormalisedBase() const;

  struct TEnvelope {
    bool Valid = false;
    bool Status = false;
    QString Message;
    const JsonValue* Data = nullptr;
    std::unique_ptr<JsonValue> Root;
  };
  // The envelope of an answer body (Valid false when it is not a JSON object).
  static TEnvelope Read(const QByteArray& body);
  // "data" as the result text: empty for none or null, a string's value, else its JSON.
  static QString DataText(const JsonValue* data);

private:
  THttpResponse Send(THttpMethod method, const QString& path, const QByteArray& body, bool authorised);
  QString DataCall(const QString& path, const QByteArray& body);
  QString DataCallOnce(const QString& path, const QByteArray& body, int& status);

  bool FConnected = false;
  QString FLastResult;
};
