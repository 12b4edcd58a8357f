// An ordered list of HTTP header fields.
//
// Names compare without regard to ASCII case; order and duplicates are kept (a response may
// carry several "Set-Cookie" lines). Secret values (authorization, cookies, tokens) are never
// written anywhere by this layer; `Redacted` gives a copy fit for display.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct THttpHeader {
  QString Name;
  QString Value;
};

class THttpHeaders {
public:
  THttpHeaders() = default;
  THttpHeaders(std::initializer_list<THttpHeader> items) : FItems(items) {}

  qsizetype Count() const { return FItems.size(); }
  bool IsEmpty() const { return FItems.isEmpty(); }
  const THttpHeader& At(qsizetype i) const { return FItems.at(i); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  // Appends a field even when the name is present already.
  void Add(const QString& name, const QString& value);
  // Replaces every field of that name by one field (appended when absent).
  void Set(const QString& name, const QString& value);
  // Removes every field of that name; returns how many were removed.
  qsizetype Remove(const QString& name);
  // Replaces the value of field i (0 <= i < Count()).
  void SetValueAt(qsizetype i, const QString& value) { FItems[i].Value = value; }
  void Clear() { FItems.clear(); }

  bool Contains(const QString& name) const { return IndexOf(name) >= 0; }
  qsizetype IndexOf(const QString& name) const;
  // Value of the first field of that name, or `def`.
  QString Value(const QString& name, const QString& def = QString()) const;
  // Values of every field of that name, in order.
  QStringList Values(const QString& name) const;

  // "name=value" lines, in order.
  QStringList ToNameValueLines() const;
  // A copy whose secret values are replaced by "***".
  THttpHeaders Redacted() const;

  // True for fields whose value is a credential: Authorization, Proxy-Authorization, Cookie,
  // Set-Cookie and any name containing "token", "secret", "password" or "api-key".
  static bool IsSecretHeader(const QString& name);
  // A header name must be an HTTP token; a value must not hold CR, LF or NUL (they would let a
  // value start a new header line).
  static bool IsValidName(const QString& name);
  static bool IsValidValue(const QString& value);

private:
  QList<THttpHeader> FItems;
};
