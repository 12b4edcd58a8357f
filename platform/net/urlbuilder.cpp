/*
 * Builds request addresses with plain string tests and byte-wise encoding, without parsing the
 * address into parts. The three value encoders share one loop and differ only in how a space is
 * written; the query encoder also serves appended pairs, and the form encoder whole form bodies.
 * EscapeUnsafe has a loop of its own because it must leave reserved characters and existing
 * escapes alone. No state is kept between calls.
 */
#include "platform/net/urlbuilder.h"

namespace Url {
namespace {

bool IsUnreserved(uchar c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

bool IsHex(uchar c)
{
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Writes one byte as "%" and two upper-case digits: 0xC3 splits into 12 and 3 and gives "%C3".
void AppendEscape(QString& out, uchar c)
{
  static const char hex[] = "0123456789ABCDEF";
  out += QLatin1Char('%');
  out += QLatin1Char(hex[c >> 4]);
  out += QLatin1Char(hex[c & 15]);
}

QString Encode(const QString& value, bool spaceAsPlus)
{
  const QByteArray bytes = value.toUtf8();
  QString out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    // char may be signed; without the cast a byte such as 0xC3 could be negative and index before
    // the start of the hex table.
    const uchar c = uchar(ch);
    if (IsUnreserved(c))
      out += QLatin1Char(char(c));
    else if (c == ' ' && spaceAsPlus)
      out += QLatin1Char('+');
    else
      AppendEscape(out, c);
  }
  return out;
}

} // namespace

QString EncodePathSegment(const QString& value)
{
  return Encode(value, false);
}

QString EncodeQueryValue(const QString& value)
{
  return Encode(value, false);
}

QString EncodeFormValue(const QString& value)
{
  return Encode(value, true);
}

QString EscapeUnsafe(const QString& text)
{
  static const QLatin1String reserved(":/?#[]@!$&'()*+,;=");
  const QByteArray bytes = text.toUtf8();
  QString out;
  out.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const uchar c = uchar(bytes[i]);
    if (c == '%') {
      // Only the "%" is copied here; its two digits follow in the next two rounds as unreserved
      // characters.
      if (i + 2 < bytes.size() && IsHex(uchar(bytes[i + 1])) && IsHex(uchar(bytes[i + 2])))
        out += QLatin1Char('%');
      else
        AppendEscape(out, c);
    } else if (IsUnreserved(c) || (c < 128 && reserved.contains(QLatin1Char(char(c))))) {
      // Bytes from 128 up don't get here: they are pieces of UTF-8 sequences, not Latin-1
      // characters.
      out += QLatin1Char(char(c));
    } else {
      AppendEscape(out, c);
    }
  }
  return out;
}

QString Join(const QString& base, const QString& resource)
{
  if (resource.isEmpty())
    return base;
  if (base.isEmpty())
    return resource;
  const bool baseSlash = base.endsWith(QLatin1Char('/'));
  const bool resourceSlash = resource.startsWith(QLatin1Char('/'));
  if (baseSlash && resourceSlash)
    return base + QStringView(resource).mid(1);
  if (baseSlash || resourceSlash)
    return base + resource;
  // A resource that is only a query or a fragment is attached as it is.
  if (resource.startsWith(QLatin1Char('?')) || resource.startsWith(QLatin1Char('#')))
    return base + resource;
  return base + QLatin1Char('/') + resource;
}

QString AppendQuery(const QString& url, const QString& name, const QString& value, bool encode)
{
  QString head = url;
  QString fragment;
  const qsizetype hash = url.indexOf(QLatin1Char('#'));
  if (hash >= 0) {
    head = url.left(hash);
    fragment = url.mid(hash);
  }
  const QString pair = encode ? EncodeQueryValue(name) + QLatin1Char('=') + EncodeQueryValue(value)
                              : name + QLatin1Char('=') + value;
  if (!head.contains(QLatin1Char('?')))
    head += QLatin1Char('?');
  else if (!head.endsWith(QLatin1Char('?')) && !head.endsWith(QLatin1Char('&')))
    head += QLatin1Char('&');
  return head + pair + fragment;
}

QString FormEncode(const QList<QPair<QString, QString>>& pairs)
{
  QString out;
  for (const auto& p : pairs) {
    // Each pair writes at least "=", so the text is empty only before the first pair.
    if (!out.isEmpty())
      out += QLatin1Char('&');
    out += EncodeFormValue(p.first) + QLatin1Char('=') + EncodeFormValue(p.second);
  }
  return out;
}

} // namespace Url
