// Mouse cursors: the platform's cursor numbers (negative for the stock shapes) and their
// form-text identifiers ("crHandPoint").
#pragma once

#include <QString>
#include <Qt>

using TCursor = qint16;
class TTypeInfo;
// "TCursor": the 16-bit signed alias type of cursor properties (.As("TCursor")), registered
// at start.
const TTypeInfo* CursorType();

constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
                  crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crDrag = -12,
                  crNoDrop = -13, crHSplit = -14, crVSplit = -15, crMultiDrag = -16, crSQLWait = -17, crNo = -18,
                  crAppStart = -19, crHelp = -20, crHandPoint = -21, crSizeAll = -22;

// "crHandPoint" for a stock cursor; empty for any other number.
QString CursorToIdent(TCursor c);
// The stock cursor of an identifier (any letter case); false when unknown.
bool IdentToCursor(const QString& ident, TCursor& out);
// The Qt shape shown for a cursor (Qt::ArrowCursor for crDefault and unknown numbers).
Qt::CursorShape ToQtCursorShape(TCursor c);
