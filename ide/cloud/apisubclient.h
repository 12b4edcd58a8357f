#pragma once
// What every sub-client of the cloud API client shares: its owner and the completion rule.
#include "ide/cloud/apitypes.h"
#include "platform/typeinfo/object.h"

#include <QString>

#include <functional>
#include <memory>

class TQuorvelApiClient;
class JsonValue;
class JsonArray;
class JsonObject;

using TQuorvelApiErrorEvent = std::function<void(TObject* Sender, const TQuorvelApiError& AError)>;

class TQuorvelApiSubClient : public TObject {
public:
  explicit TQuorvelApiSubClient(TQuorvelApiClient* AClient) : FClient(AClient) {}
  TQuorvelApiClient* Client() const { return FClient; }

protected:
  TQuorvelApiClient* FClient;
};

// The reply read by the completion rule: an envelope, ok and its status true.
struct TQuorvelReply {
  bool IsEnvelope = false;
  bool Status = false;
  QString Message;
  const JsonArray* Data = nullptr;
  bool Succeeded = false;
};
TQuorvelReply ReadReply(bool AOk, const JsonValue* AJson);
// The error of a failed operation: the endpoint, ResponseErrorText with the fallback, the status.
TQuorvelApiError ReplyError(const QString& AEndpoint, const JsonValue* AJson, int AStatus, const QString& AFallback);
