/*
 * Gives scripts GET and POST calls that return failures as text. Both run the inherited request
 * inside Guarded, which clears the last error, then turns a thrown Exception into the stored
 * message and the returned string.
 */
#include "services/network/qvhttp.h"

#include "platform/rtl/stringlist.h"

template <typename F>
QString TQvHttp::Guarded(F&& call) {
  FLastError.clear();
  try {
    // Only Exception and its descendants are caught; other C++ exceptions pass through to the
    // caller.
    return call();
  } catch (const Exception& e) {
    FLastError = e.Message();
    return QStringLiteral("Error: ") + e.Message();
  }
}

QString TQvHttp::GetRequest(const QString& AURL) {
  return Guarded([&] { return Get(AURL); });
}

QString TQvHttp::PostRequest(const QString& AURL, const QString& AParamsText) {
  return Guarded([&] {
    TStringList fields;
    fields.SetText(AParamsText);
    return Post(AURL, fields);
  });
}

QV_CLASS(TQvHttp, TIdHTTP)
  .Factory(ComponentFactory<TQvHttp>())
  .Property("QvTagInt", &TQvHttp::QvTagInt, &TQvHttp::QvTagInt).Published().Default(0)
  .Property("QvTagStr", &TQvHttp::QvTagStr, &TQvHttp::QvTagStr).Published()
  .Property("LastError", &TQvHttp::LastError)
  .Method("GetRequest", &TQvHttp::GetRequest).Params({"AURL"})
  .Method("PostRequest", &TQvHttp::PostRequest).Params({"AURL", "AParamsText"})
QV_END_CLASS
