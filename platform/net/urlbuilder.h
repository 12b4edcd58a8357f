// Building request addresses: joining a base address and a resource, percent-encoding of path
// segments and query values, and appending query pairs.
//
// Encoding works on the UTF-8 bytes and keeps only the unreserved characters
// (A-Z a-z 0-9 - . _ ~); a space becomes "%20" (in form bodies "+").
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace Url {

// One path segment's value: "/" "?" "#" "%" and every other reserved character are encoded.
QString EncodePathSegment(const QString& value);
// A query name or value: "&" "=" "+" "#" and every other reserved character are encoded.
QString EncodeQueryValue(const QString& value);
// An application/x-www-form-urlencoded name or value (space as "+").
QString EncodeFormValue(const QString& value);

// Makes a hand-written address or resource safe to send without changing its meaning: spaces,
// control characters and characters beyond ASCII are percent-encoded (as UTF-8); the reserved
// characters and existing "%XX" escapes stay; a "%" that starts no escape becomes "%25".
QString EscapeUnsafe(const QString& text);

// The base address and the resource with exactly one "/" between them (none added when either
// is empty). The resource may carry a query string.
QString Join(const QString& base, const QString& resource);

// Appends "name=value" with "?" or "&" as needed, before any "#fragment". With `encode` false
// the pair is appended as given.
QString AppendQuery(const QString& url, const QString& name, const QString& value, bool encode = true);

// "a=1&b=2" of form pairs (each part encoded as a form value).
QString FormEncode(const QList<QPair<QString, QString>>& pairs);

} // namespace Url
