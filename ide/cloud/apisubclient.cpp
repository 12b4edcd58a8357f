/*
 * Combines the transport result with the envelope's status, so an answered request whose status is
 * false still fails; Data points into AJson's tree and must not outlive it.
 */
#include "ide/cloud/apisubclient.h"

#include "ide/cloud/apireaders.h"

TQuorvelReply ReadReply(bool AOk, const JsonValue* AJson)
{
  TQuorvelReply r;
  r.IsEnvelope = ParseEnvelope(AJson, r.Status, r.Message, r.Data);
  r.Succeeded = r.IsEnvelope && AOk && r.Status;
  return r;
}

TQuorvelApiError ReplyError(const QString& AEndpoint, const JsonValue* AJson, int AStatus, const QString& AFallback)
{
  return TQuorvelApiError::Make(AEndpoint, ResponseErrorText(AJson, AStatus, AFallback), AStatus);
}
