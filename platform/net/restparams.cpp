/*
 * Keeps request parameters in one flat list that every lookup scans from the front. The builders
 * fill a fresh parameter and pass it to `Add`, which overwrites an entry of the same name or
 * appends a new one. Lookups come in two forms: by name ignoring case over all kinds, and by exact
 * name within one kind. The references and pointers handed out point into the list's own storage,
 * so a later add or removal can leave them dangling.
 */
#include "platform/net/restparams.h"

TRESTRequestParameter& TRESTRequestParameterList::Add(const TRESTRequestParameter& parameter)
{
  // Kind is not compared: adding a header "ID" when a URL segment "id" is present turns that entry
  // into the header, at its old position.
  const qsizetype i = IndexOf(parameter.Name);
  if (i >= 0) {
    FItems[i] = parameter;
    return FItems[i];
  }
  FItems.append(parameter);
  return FItems.last();
}

TRESTRequestParameter& TRESTRequestParameterList::AddItem(const QString& name, const QString& value, Kind kind,
                                                          TRESTRequestParameterOptions options,
                                                          const QString& contentType)
{
  // Starting from defaults means that a text value replacing a bytes entry also drops the old
  // bytes and their flag.
  TRESTRequestParameter p;
  p.Name = name;
  p.Value = value;
  p.Kind = kind;
  p.Options = options;
  p.ContentType = contentType;
  return Add(p);
}

TRESTRequestParameter& TRESTRequestParameterList::AddBytes(const QString& name, const QByteArray& bytes, Kind kind,
                                                           const QString& contentType)
{
  TRESTRequestParameter p;
  p.Name = name;
  p.Kind = kind;
  p.ContentType = contentType;
  p.Bytes = bytes;
  // The flag, not the size, marks byte data, so an empty array still counts as bytes.
  p.HasBytes = true;
  return Add(p);
}

TRESTRequestParameter& TRESTRequestParameterList::AddStream(const QString& name, TStream* stream, Kind kind,
                                                            const QString& contentType)
{
  TRESTRequestParameter p;
  p.Name = name;
  p.Kind = kind;
  p.ContentType = contentType;
  // Only the pointer is kept; the caller must keep the stream alive while the entry is in use.
  p.Stream = stream;
  return Add(p);
}

qsizetype TRESTRequestParameterList::IndexOf(const QString& name) const
{
  for (qsizetype i = 0; i < FItems.size(); ++i)
    if (FItems[i].Name.compare(name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

TRESTRequestParameter* TRESTRequestParameterList::Find(const QString& name)
{
  const qsizetype i = IndexOf(name);
  return i < 0 ? nullptr : &FItems[i];
}

const TRESTRequestParameter* TRESTRequestParameterList::Find(const QString& name) const
{
  const qsizetype i = IndexOf(name);
  return i < 0 ? nullptr : &FItems[i];
}

bool TRESTRequestParameterList::Remove(const QString& name)
{
  const qsizetype i = IndexOf(name);
  if (i < 0)
    return false;
  FItems.removeAt(i);
  return true;
}

qsizetype TRESTRequestParameterList::IndexOf(const QString& name, Kind kind) const
{
  for (qsizetype i = 0; i < FItems.size(); ++i)
    if (FItems[i].Kind == kind && FItems[i].Name == name)
      return i;
  return -1;
}

const TRESTRequestParameter* TRESTRequestParameterList::Find(const QString& name, Kind kind) const
{
  const qsizetype i = IndexOf(name, kind);
  return i < 0 ? nullptr : &FItems[i];
}

bool TRESTRequestParameterList::Remove(const QString& name, Kind kind)
{
  const qsizetype i = IndexOf(name, kind);
  if (i < 0)
    return false;
  FItems.removeAt(i);
  return true;
}

void TRESTRequestParameterList::RemoveKind(Kind kind)
{
  FItems.removeIf([kind](const TRESTRequestParameter& p) { return p.Kind == kind; });
}

void TRESTRequestParameterList::RemoveTransient()
{
  // Tests the bit, so an entry with both options (1 + 2 = 3) goes too.
  FItems.removeIf([](const TRESTRequestParameter& p) { return (p.Options & poTransient) != 0; });
}

QList<TRESTRequestParameter> TRESTRequestParameterList::OfKind(Kind kind) const
{
  // Entries are copied in list order, but a copied `Stream` still points to the same stream.
  QList<TRESTRequestParameter> out;
  for (const TRESTRequestParameter& p : FItems)
    if (p.Kind == kind)
      out.append(p);
  return out;
}
