// TQvHttp: the HTTP object scripts create with AddNewHttp.
//
// `GetRequest` and `PostRequest` block and never raise for HTTP trouble: a failure comes back
// as "Error: " plus its reason (the status line for an answer of 400 or more). Since a body
// may itself begin with "Error: ", `ResponseCode` (0 when there was no answer) and `LastError`
// (empty after a success) tell the two apart.
#pragma once

#include "services/network/idhttp.h"

class TQvHttp : public TIdHTTP {
  QV_OBJECT(TQvHttp)
  explicit TQvHttp(TComponent* AOwner = nullptr) : TIdHTTP(AOwner) {}

  QString GetRequest(const QString& AURL);
  // AParamsText is split into lines as a string list's Text; each line is one name=value pair.
  QString PostRequest(const QString& AURL, const QString& AParamsText);

  const QString& LastError() const { return FLastError; }

  int QvTagInt = 0;
  QString QvTagStr;

private:
  template <typename F>
  QString Guarded(F&& call);
  QString FLastError;
};
