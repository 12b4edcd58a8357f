/*
 * Turns breakpoints and watch expressions into JSON bytes and back, and moves those bytes to and
 * from disk. Reading goes through a size check, decoding and parsing to a filter on each entry,
 * and hands the result over only at the end, so a failed read leaves the caller's data as it was.
 * Writing builds the whole text in memory before it touches the target.
 */
#include "ide/workbench/form/debugstate.h"

#include "ide/model/jsonascii.h"
#include "ide/model/workspacedir.h"
#include "platform/json/json.h"
#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <memory>

QString DebugStateFilePath(const QString& AFirmGuid, const QString& AProjectGuid)
{
  const QString firm = Trim(AFirmGuid);
  const QString project = Trim(AProjectGuid);
  // The empty path makes ReadDebugStateFile return false at once.
  if (firm.isEmpty() || project.isEmpty())
    return QString();
  return Paths::Combine(ProjectWorkspaceDir(firm, project), QString::fromLatin1(kDebugStateFileName));
}

QByteArray DebugStateToBytes(const QList<TIDEBreakpoint>& ABreakpoints, const QStringList& AWatches)
{
  QByteArray out("\xEF\xBB\xBF");
  out += "{\"Breakpoints\":[";
  for (int i = 0; i < ABreakpoints.size(); ++i) {
    if (i > 0)
      out += ',';
    out += "{\"UnitName\":";
    AppendAsciiJsonString(out, ABreakpoints[i].UnitName);
    out += ",\"Line\":";
    out += QByteArray::number(ABreakpoints[i].Line);
    out += '}';
  }
  out += "],\"Watches\":[";
  for (int i = 0; i < AWatches.size(); ++i) {
    if (i > 0)
      out += ',';
    AppendAsciiJsonString(out, AWatches[i]);
  }
  out += "]}";
  return out;
}

namespace {

// The text of the file: UTF-16 when its byte-order mark says so, else UTF-8 (the JSON reader
// skips a UTF-8 mark itself); nothing for bytes that do not decode or parse.
std::unique_ptr<JsonValue> ParseDebugText(const QByteArray& ABytes)
{
  // FF FE means little-endian, FE FF big-endian. Either mark is two bytes long, which is what
  // sliced(2) below takes off.
  const bool le = ABytes.startsWith("\xFF\xFE");
  const bool be = ABytes.startsWith("\xFE\xFF");
  if (!le && !be)
    return ParseJson(ABytes);
  // Stateless makes a cut-off last character an error at once instead of a remainder kept for a
  // next call.
  QStringDecoder decoder(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                         QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(QByteArrayView(ABytes).sliced(2));
  if (decoder.hasError())
    return nullptr;
  return ParseJson(QStringView(text));
}

// The text a watch element stands for: a string's text, a number's or a Boolean's JSON text;
// nothing for null, arrays and objects.
QString WatchText(const JsonValue& AValue)
{
  switch (AValue.Kind()) {
  case JsonKind::String:
    return AValue.AsString();
  case JsonKind::Number:
  // A watch stored as the number 42 thus comes back as the text "42".
  case JsonKind::Boolean:
    return AValue.ToJson(JsonStyle::Raw);
  default:
    return QString();
  }
}

// Fills ABreakpoint only when every test passes; false drops this one entry, not the list.
bool KeepBreakpoint(const JsonValue& AValue, TIDEBreakpoint& ABreakpoint)
{
  const JsonObject* o = AValue.AsObject();
  if (!o)
    return false;
  const JsonValue* name = o->Find(QStringLiteral("UnitName"));
  const JsonValue* line = o->Find(QStringLiteral("Line"));
  if (!name || !name->IsString() || !line || !line->IsInteger())
    return false;
  const QString unit = name->AsString();
  const qint64 n = line->AsInteger();
  if (Trim(unit).isEmpty() || unit.size() > kDebugStateMaxUnitNameLength || n < 1 || n > kDebugStateMaxLine)
    return false;
  ABreakpoint.UnitName = unit;
  ABreakpoint.Line = int(n);
  return true;
}

// Ignores case, so "Count" after "count" is a repeat and the first spelling stays.
bool HasWatch(const QStringList& AWatches, const QString& AExpr)
{
  for (const QString& w : AWatches)
    if (w.compare(AExpr, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

}  // namespace

bool DebugStateFromBytes(const QByteArray& ABytes, TIDEDebugStateData& AData)
{
  if (ABytes.size() > kDebugStateMaxFileBytes)
    return false;
  const std::unique_ptr<JsonValue> root = ParseDebugText(ABytes);
  const JsonObject* o = root ? root->AsObject() : nullptr;
  if (!o)
    return false;
  TIDEDebugStateData data;
  if (const JsonArray* bps = o->GetArray(QStringLiteral("Breakpoints"))) {
    // The limit counts kept entries, not those read: a dropped entry takes no place from a good
    // one after it.
    for (qsizetype i = 0; i < bps->Count() && data.Breakpoints.size() < kDebugStateMaxBreakpoints; ++i) {
      TIDEBreakpoint bp;
      if (KeepBreakpoint(*bps->At(i), bp))
        data.Breakpoints.append(bp);
    }
  }
  if (const JsonArray* watches = o->GetArray(QStringLiteral("Watches"))) {
    for (qsizetype i = 0; i < watches->Count() && data.Watches.size() < kDebugStateMaxWatches; ++i) {
      const QString expr = WatchText(*watches->At(i)).trimmed();
      if (!expr.isEmpty() && expr.size() <= kDebugStateMaxWatchLength && !HasWatch(data.Watches, expr))
        data.Watches << expr;
    }
  }
  AData = std::move(data);
  return true;
}

bool ReadDebugStateFile(const QString& AFileName, TIDEDebugStateData& AData)
{
  if (AFileName.isEmpty())
    return false;
  QFile file(AFileName);
  if (!file.exists() || !file.open(QIODevice::ReadOnly))
    return false;
  // Read one byte past the limit: a larger file is refused without reading it whole.
  const QByteArray bytes = file.read(kDebugStateMaxFileBytes + 1);
  // A read that fails halfway can still return bytes; this test keeps them from being parsed.
  if (file.error() != QFileDevice::NoError)
    return false;
  return DebugStateFromBytes(bytes, AData);
}

void WriteDebugStateFile(const QString& AFileName, const QList<TIDEBreakpoint>& ABreakpoints,
                         const QStringList& AWatches)
{
  const QString folder = QFileInfo(AFileName).absolutePath();
  // The folder must exist before the write, which puts its new file there first.
  if (!Paths::ForceDirectories(folder))
    throw EInOutError(QStringLiteral("Cannot create the folder \"%1\"").arg(folder), 0);
  Paths::WriteFileAtomicOrRaise(AFileName, DebugStateToBytes(ABreakpoints, AWatches));
}
