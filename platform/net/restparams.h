// Parameters of a REST request: headers, query pairs, URL segments, form fields, cookies,
// files and the body.
//
// A list holds at most one parameter per name, compared without regard to case and across
// kinds: adding a name that is present replaces that parameter (value, kind, options, content
// type and body data) in its place. `Find`/`Remove` with a kind look for an exact,
// case-sensitive name of that kind (the first match in list order).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class TStream;

// The order gives the values scripts see (0..6).
enum class TRESTRequestParameterKind {
  pkCOOKIE,
  pkGETorPOST,   // query for GET and DELETE, form field for POST, PUT and PATCH
  pkURLSEGMENT,  // replaces "{name}" in the resource
  pkHTTPHEADER,
  pkREQUESTBODY,
  pkFILE,        // value = path of a file sent as a multipart form part
  pkQUERY
};

enum TRESTRequestParameterOption : unsigned {
  poDoNotEncode = 1,  // the value goes into the address or form as it is
  poTransient = 2,    // removed after the next execution
};
using TRESTRequestParameterOptions = unsigned;

struct TRESTRequestParameter {
  QString Name;
  QString Value;
  TRESTRequestParameterKind Kind = TRESTRequestParameterKind::pkGETorPOST;
  TRESTRequestParameterOptions Options = 0;
  QString ContentType;
  // Body data other than text: bytes, or a stream that is not owned (read from its start).
  QByteArray Bytes;
  bool HasBytes = false;
  TStream* Stream = nullptr;

  bool DoNotEncode() const { return (Options & poDoNotEncode) != 0; }
};

class TRESTRequestParameterList {
public:
  using Kind = TRESTRequestParameterKind;

  qsizetype Count() const { return FItems.size(); }
  bool IsEmpty() const { return FItems.isEmpty(); }
  const TRESTRequestParameter& At(qsizetype i) const { return FItems.at(i); }
  TRESTRequestParameter& At(qsizetype i) { return FItems[i]; }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  // Add or replace (by name, ignoring case) and return the stored parameter.
  TRESTRequestParameter& AddItem(const QString& name, const QString& value, Kind kind = Kind::pkGETorPOST,
                                 TRESTRequestParameterOptions options = 0, const QString& contentType = QString());
  TRESTRequestParameter& AddBytes(const QString& name, const QByteArray& bytes, Kind kind,
                                  const QString& contentType = QString());
  TRESTRequestParameter& AddStream(const QString& name, TStream* stream, Kind kind,
                                   const QString& contentType = QString());
  TRESTRequestParameter& Add(const TRESTRequestParameter& parameter);

  // By name ignoring case (any kind).
  qsizetype IndexOf(const QString& name) const;
  TRESTRequestParameter* Find(const QString& name);
  const TRESTRequestParameter* Find(const QString& name) const;
  bool Remove(const QString& name);
  // By exact name and kind.
  qsizetype IndexOf(const QString& name, Kind kind) const;
  const TRESTRequestParameter* Find(const QString& name, Kind kind) const;
  bool Remove(const QString& name, Kind kind);

  void RemoveKind(Kind kind);
  void RemoveTransient();
  void Clear() { FItems.clear(); }
  QList<TRESTRequestParameter> OfKind(Kind kind) const;

private:
  QList<TRESTRequestParameter> FItems;
};
