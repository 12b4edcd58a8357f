/*
 * Keeps one HTTP answer with its decoded text and parses the JSON only on first demand, caching
 * the result until `Clear` or the next `Assign` drops it.
 */
#include "platform/net/restresponse.h"

#include "platform/json/json.h"

// Defined here because `FJson` needs the complete JsonValue type to delete it.
TRESTResponse::TRESTResponse() = default;
TRESTResponse::~TRESTResponse() = default;

const JsonValue* TRESTResponse::JSONValue() const
{
  if (!FJsonParsed) {
    // Set before parsing, so a null result is cached as well.
    FJsonParsed = true;
    if (!FContent.trimmed().isEmpty())
      FJson = ParseJson(QStringView(FContent));
  }
  return FJson.get();
}

QString TRESTResponse::JSONText() const
{
  const JsonValue* v = JSONValue();
  return v ? WriteJson(*v, JsonStyle::Raw) : QString();
}

void TRESTResponse::Clear()
{
  FHttp = THttpResponse();
  FContent.clear();
  FRequestUri.clear();
  FExecuted = false;
  FJsonParsed = false;
  FJson.reset();
}

void TRESTResponse::Assign(THttpResponse http, const QString& requestUri)
{
  Clear();
  FHttp = std::move(http);
  FContent = FHttp.ContentAsString();
  FRequestUri = requestUri;
  FExecuted = true;
}
