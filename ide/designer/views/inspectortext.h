// The object inspector's text forms of property values and the way a text is written back into
// a live object, through the reflection of its class. Numbers are read and written with the
// user's regional settings; a text that does not convert writes nothing (never an exception).
#pragma once

#include "platform/ui/graphics/alphacolor.h"
#include "platform/ui/uitypes.h"

#include <QString>
#include <QStringList>

class TObject;
class TPropertyInfo;
class TStringList;
class TFont;

// Bounds on values the inspector writes: geometry and other numbers stay finite and within
// reach of widget geometry, font sizes stay readable.
inline constexpr double kInspectorMaxCoordinate = 1000000;
inline constexpr double kInspectorMinFontSize = 1;
inline constexpr double kInspectorMaxFontSize = 1000;
inline constexpr int kInspectorMaxNestingDepth = 3;

// Editor kinds of a value cell.
enum TIDEInspectorEditorKind : int {
  ekText = 0,
  ekList = 1,
  ekBoolean = 2,
  ekColor = 3,
  ekAnchors = 4,
  ekFont = 5,
  ekLines = 6,
};

namespace InspectorText {

QString ColorToText(TAlphaColor AColor);
// "" gives 0; not hexadecimal gives $FF000000; six digits keep alpha 00.
TAlphaColor TextToColor(const QString& AText);
QString AnchorsToText(TAnchors AAnchors);
TAnchors TextToAnchors(const QString& AText);
// "Family, Size[, Bold][, Italic]".
QString FontToText(const TFont* AFont);

// The 32 alignment names in order.
const QStringList& AlignNames();
bool IsCommonProperty(const QString& AName);

// The text of a published property's value; "(error)" when reading raises.
QString FormatPropertyValue(const TObject* AObj, const TPropertyInfo* AProp);
// Writes the text into the property; true only when a value was written.
bool SetPropertyFromText(TObject* AObj, const TPropertyInfo* AProp, const QString& AText);
// "A.B.C": walks class-typed published properties, sets the last one.
bool SetNestedPropertyFromText(TObject* AObj, const QString& APath, const QString& AText);
// The numeric members of a sub-object (Position, Size, Margins, Padding), published or not.
bool ReadSubValue(const TObject* AObj, const QString& AProp, const QString& ASub, QString& AText);
bool WriteSubValue(TObject* AObj, const QString& AProp, const QString& ASub, const QString& AText);
// The property a dotted path names (through class-typed properties), and the object holding it.
const TPropertyInfo* ResolvePropertyPath(TObject* AObj, const QString& APath, TObject** AHolder = nullptr);

// The string list behind a control's Items or Lines, or null.
TStringList* StringsProperty(TObject* AObj, const QString& AName);
// The text settings' font of a text control (or null).
TFont* TextFont(TObject* AObj);

// A locale number that is finite and within ±kInspectorMaxCoordinate.
bool ReadBoundedNumber(const QString& AText, double& AValue);

TIDEInspectorEditorKind EditorKindFor(TObject* AObj, const QString& AName);

}  // namespace InspectorText
