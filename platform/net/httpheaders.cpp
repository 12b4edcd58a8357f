/*
 * Keeps the fields in one flat list and scans it from the front, so a lookup by name takes linear
 * time and Value answers with the first match. SameName is the one place where names are compared;
 * IndexOf builds on it, and Value and Set build on IndexOf. Add and Set store what they get
 * unchecked, so a caller that needs well-formed fields has to ask IsValidName and IsValidValue
 * first.
 */
#include "platform/net/httpheaders.h"

namespace {

bool SameName(const QString& a, const QString& b)
{
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void THttpHeaders::Add(const QString& name, const QString& value)
{
  FItems.append(THttpHeader{name, value});
}

void THttpHeaders::Set(const QString& name, const QString& value)
{
  const qsizetype first = IndexOf(name);
  if (first < 0) {
    Add(name, value);
    return;
  }
  FItems[first] = THttpHeader{name, value};
  // Later duplicates are removed from the back, so a removal never shifts an entry still to be
  // looked at; the field keeps the place of its first occurrence.
  for (qsizetype i = FItems.size() - 1; i > first; --i)
    if (SameName(FItems[i].Name, name))
      FItems.removeAt(i);
}

qsizetype THttpHeaders::Remove(const QString& name)
{
  return FItems.removeIf([&](const THttpHeader& h) { return SameName(h.Name, name); });
}

qsizetype THttpHeaders::IndexOf(const QString& name) const
{
  for (qsizetype i = 0; i < FItems.size(); ++i)
    if (SameName(FItems[i].Name, name))
      return i;
  return -1;
}

QString THttpHeaders::Value(const QString& name, const QString& def) const
{
  const qsizetype i = IndexOf(name);
  return i < 0 ? def : FItems[i].Value;
}

QStringList THttpHeaders::Values(const QString& name) const
{
  QStringList out;
  for (const THttpHeader& h : FItems)
    if (SameName(h.Name, name))
      out.append(h.Value);
  return out;
}

QStringList THttpHeaders::ToNameValueLines() const
{
  QStringList out;
  out.reserve(FItems.size());
  for (const THttpHeader& h : FItems)
    out.append(h.Name + QLatin1Char('=') + h.Value);
  return out;
}

THttpHeaders THttpHeaders::Redacted() const
{
  THttpHeaders copy;
  for (const THttpHeader& h : FItems)
    copy.Add(h.Name, IsSecretHeader(h.Name) ? QStringLiteral("***") : h.Value);
  return copy;
}

bool THttpHeaders::IsSecretHeader(const QString& name)
{
  static const char* const exact[] = {"authorization", "proxy-authorization", "cookie", "set-cookie"};
  const QString lower = name.trimmed().toLower();
  for (const char* e : exact)
    if (lower == QLatin1String(e))
      return true;
  // These match anywhere in the name, so "X-Auth-Token" is masked, while the names above must
  // match whole: "X-Cookie-Note" stays readable.
  static const char* const parts[] = {"token", "secret", "password", "api-key", "apikey"};
  for (const char* p : parts)
    if (lower.contains(QLatin1String(p)))
      return true;
  return false;
}

bool THttpHeaders::IsValidName(const QString& name)
{
  if (name.isEmpty())
    return false;
  static const QLatin1String specials("!#$%&'*+-.^_`|~");
  for (QChar c : name) {
    const ushort u = c.unicode();
    // The u < 128 test must come before the narrowing to char: U+0121 would otherwise become 0x21,
    // an exclamation mark, and pass.
    const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                    (u < 128 && specials.contains(QLatin1Char(char(u))));
    if (!ok)
      return false;
  }
  return true;
}

bool THttpHeaders::IsValidValue(const QString& value)
{
  for (QChar c : value)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0)
      return false;
  return true;
}
