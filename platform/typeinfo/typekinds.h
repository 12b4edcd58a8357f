// Kinds, visibilities and errors shared by every part of the reflection layer.
#pragma once

#include "platform/rtl/exceptions.h"

#include <QString>
#include <QtGlobal>

// The data kind of a host type. 0 to 18 are numbered exactly like the script engine's type
// kinds, so a kind crosses to the engine by a plain cast; the kinds after tkUString exist
// only on the host side (the engine sees them as tkNone).
enum class TTypeKind : quint8 {
  tkNone,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString,
  // host-only kinds
  tkClassRef,
  tkPointer,
  tkProcedure,
};

// Member visibility, numbered like the engine's visibility filter.
enum class TMemberVisibility : quint8 { mvPrivate, mvProtected, mvPublic, mvPublished };

// The storage of an ordinal type.
enum class TOrdType : quint8 { otSByte, otUByte, otSWord, otUWord, otSLong, otULong, otSQWord, otUQWord };

// Floating-point storage.
enum class TFloatType : quint8 { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

QString TypeKindName(TTypeKind kind);  // "tkInteger", ...

// Errors of the reflection layer: a member or type that is not there, a value that does not fit.
QV_DECLARE_EXCEPTION(ETypeInfoError, Exception);
QV_DECLARE_EXCEPTION(EClassNotFound, Exception);

// Names compare with only the ASCII letters folded (the rule of identifiers).
QString FoldName(const QString& name);
