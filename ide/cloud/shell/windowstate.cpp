/*
 * Turns the shell window's bounds into JSON text and back, and fits them to a screen's work area.
 * Loading reads the file and hands its bytes to the parser, which starts from the defaults and
 * replaces each value it can read. Parsing does not limit sizes or positions, so loaded bounds
 * need the clamp before they are used on a screen.
 */
#include "ide/cloud/shell/windowstate.h"

#include "platform/json/json.h"
#include "platform/os/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {
// A JSON number as an int, clamped to 32 bits; anything else keeps the current value.
int ReadJsonInt(const JsonObject* AObject, const QString& AKey, int ACurrent)
{
  const JsonValue* v = AObject->Find(AKey);
  if (!v || !v->IsNumber())
    return ACurrent;
  const double d = v->AsFloat(ACurrent);
  // Clamping lets NaN through, and converting NaN to int is undefined. Other values are cut toward
  // zero and limited: -12.7 gives -12, 1e12 gives 2147483647.
  if (std::isnan(d))
    return ACurrent;
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  return int(std::clamp(std::trunc(d), lo, hi));
}
}  // namespace

bool ParseWindowBounds(const QByteArray& AText, TWindowBounds& ABounds)
{
  ABounds = TWindowBounds();
  QByteArray text = AText;
  if (text.startsWith("\xEF\xBB\xBF"))
    text.remove(0, 3);
  const std::unique_ptr<JsonObject> o = ParseJsonObject(text);
  if (!o)
    return false;
  ABounds.Left = ReadJsonInt(o.get(), QStringLiteral("left"), ABounds.Left);
  ABounds.Top = ReadJsonInt(o.get(), QStringLiteral("top"), ABounds.Top);
  ABounds.Width = ReadJsonInt(o.get(), QStringLiteral("width"), ABounds.Width);
  ABounds.Height = ReadJsonInt(o.get(), QStringLiteral("height"), ABounds.Height);
  return true;
}

bool LoadWindowBounds(const QString& APath, TWindowBounds& ABounds)
{
  ABounds = TWindowBounds();
  QFile f(APath);
  if (!f.exists() || !f.open(QIODevice::ReadOnly))
    return false;
  // Reads at most 65536 bytes, however large the file is.
  return ParseWindowBounds(f.read(1 << 16), ABounds);
}

TWindowBounds ClampWindowBounds(TWindowBounds b, const QRect& AWorkArea)
{
  b.Width = std::max(b.Width, kMinWindowWidth);
  b.Height = std::max(b.Height, kMinWindowHeight);
  // The work area comes after the minimum and wins over it: on one 700 wide, the width becomes
  // 700, not 800.
  b.Width = std::min(b.Width, AWorkArea.width());
  b.Height = std::min(b.Height, AWorkArea.height());
  b.Left = std::max(b.Left, AWorkArea.left());
  b.Top = std::max(b.Top, AWorkArea.top());
  // Uses 64 bits because a stored Left near the int limit plus a width would overflow. With a work
  // area from 0 to 1920, Left 1500 and Width 1100 end at 2600, so Left becomes 820.
  const qint64 right = qint64(AWorkArea.left()) + AWorkArea.width();
  const qint64 bottom = qint64(AWorkArea.top()) + AWorkArea.height();
  if (qint64(b.Left) + b.Width > right)
    b.Left = int(right - b.Width);
  if (qint64(b.Top) + b.Height > bottom)
    b.Top = int(bottom - b.Height);
  return b;
}

QByteArray WindowBoundsJson(const TWindowBounds& ABounds)
{
  JsonObject o;
  o.AddInteger(QStringLiteral("left"), ABounds.Left);
  o.AddInteger(QStringLiteral("top"), ABounds.Top);
  o.AddInteger(QStringLiteral("width"), ABounds.Width);
  o.AddInteger(QStringLiteral("height"), ABounds.Height);
  return QByteArray("\xEF\xBB\xBF") + WriteJsonUtf8(o);
}

bool SaveWindowBounds(const QString& APath, const TWindowBounds& ABounds)
{
  QDir().mkpath(QFileInfo(APath).absolutePath());
  return Paths::WriteFileAtomic(APath, WindowBoundsJson(ABounds));
}
