/*
 * Looks up cursor numbers, identifiers and Qt shapes in one table, kCursors, which the three
 * lookups scan row by row until the first match. A cursor without a row gets an empty identifier
 * and the arrow shape: -5 is such a number. The alias type is registered separately, by a static
 * initialiser that calls CursorType while the program starts.
 */
#include "platform/ui/graphics/cursor.h"

#include "platform/typeinfo/typeinfo.h"

const TTypeInfo* CursorType() {
  // The function-local static makes the registration happen once, on the first call; later calls
  // return the same pointer.
  static const TTypeInfo* t = RegisterAliasType(QStringLiteral("TCursor"), BuiltinTypes::SmallInt());
  return t;
}

namespace {
struct CursorName {
  TCursor Value;
  const char* Name;
  Qt::CursorShape Shape;
};
// Numbers and names are unique here but shapes are not (crDrag and crMultiDrag share one), so a
// shape cannot be mapped back to a number.
constexpr CursorName kCursors[] = {
    {crDefault, "crDefault", Qt::ArrowCursor},     {crNone, "crNone", Qt::BlankCursor},
    {crArrow, "crArrow", Qt::ArrowCursor},         {crCross, "crCross", Qt::CrossCursor},
    {crIBeam, "crIBeam", Qt::IBeamCursor},         {crSizeNESW, "crSizeNESW", Qt::SizeBDiagCursor},
    {crSizeNS, "crSizeNS", Qt::SizeVerCursor},     {crSizeNWSE, "crSizeNWSE", Qt::SizeFDiagCursor},
    {crSizeWE, "crSizeWE", Qt::SizeHorCursor},     {crUpArrow, "crUpArrow", Qt::UpArrowCursor},
    {crHourGlass, "crHourGlass", Qt::WaitCursor},  {crDrag, "crDrag", Qt::DragCopyCursor},
    {crNoDrop, "crNoDrop", Qt::ForbiddenCursor},   {crHSplit, "crHSplit", Qt::SplitHCursor},
    {crVSplit, "crVSplit", Qt::SplitVCursor},      {crMultiDrag, "crMultiDrag", Qt::DragCopyCursor},
    {crSQLWait, "crSQLWait", Qt::BusyCursor},      {crNo, "crNo", Qt::ForbiddenCursor},
    {crAppStart, "crAppStart", Qt::BusyCursor},    {crHelp, "crHelp", Qt::WhatsThisCursor},
    {crHandPoint, "crHandPoint", Qt::PointingHandCursor}, {crSizeAll, "crSizeAll", Qt::SizeAllCursor},
};
// Named at start, so class descriptions can say .As("TCursor").
[[maybe_unused]] const TTypeInfo* gCursorType = CursorType();
}  // namespace

QString CursorToIdent(TCursor c) {
  for (const auto& e : kCursors)
    if (e.Value == c) return QString::fromLatin1(e.Name);
  return QString();
}

bool IdentToCursor(const QString& ident, TCursor& out) {
  for (const auto& e : kCursors)
    if (ident.compare(QLatin1String(e.Name), Qt::CaseInsensitive) == 0) {
      // Written only on a match, so the caller's value survives an unknown identifier.
      out = e.Value;
      return true;
    }
  return false;
}

Qt::CursorShape ToQtCursorShape(TCursor c) {
  for (const auto& e : kCursors)
    if (e.Value == c) return e.Shape;
  return Qt::ArrowCursor;
}
