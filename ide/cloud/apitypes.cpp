/*
 * Builds the error record and chooses the user's text by HTTP status, passing Tr both languages in
 * one string.
 */
#include "ide/cloud/apitypes.h"

#include "ide/model/applib.h"

TQuorvelApiError TQuorvelApiError::Make(const QString& AEndpoint, const QString& AMessage, int AHttpStatus)
{
  TQuorvelApiError e;
  e.Endpoint = AEndpoint;
  e.Message = AMessage;
  e.HttpStatus = AHttpStatus;
  return e;
}

QString TQuorvelApiError::UserMessage() const
{
  if (HttpStatus == 0)
    return Tr(QStringLiteral("Cannot reach Quorvel. Check your internet connection and try again.|"
                             "Quorvel'ye ulaşılamıyor. İnternet bağlantınızı kontrol edip tekrar deneyin."));
  // Hides even a non-empty server message: a 503 shows this text, while a 404 with "Not found"
  // shows "Not found".
  if (HttpStatus >= 500 && HttpStatus <= 599)
    return Tr(QStringLiteral("Quorvel service is temporarily unavailable.|Quorvel hizmeti geçici olarak kullanılamıyor."));
  if (!Message.isEmpty())
    return Message;
  return Tr(QStringLiteral("Request failed.|İstek başarısız."));
}
