// The engine's view of the host's type descriptions (platform/typeinfo): their kinds as the
// engine's type kinds, and their names.
#pragma once

#include "engine/values/type_kinds.h"
#include "platform/typeinfo/typekinds.h"

#include <QString>

class TTypeInfo;
class TPropertyInfo;

// The host numbers its kinds 0 .. 18 exactly like TwsTypeKind; the kinds after tkUString
// exist only on the host side. Every shared kind is checked here, so a change on either side
// stops the build instead of mixing kinds up.
#define QV_SAME_KIND(k) static_assert(int(TTypeKind::k) == int(k), "host and engine numbers of " #k " differ")
QV_SAME_KIND(tkNone);
QV_SAME_KIND(tkInteger);
QV_SAME_KIND(tkChar);
QV_SAME_KIND(tkEnumeration);
QV_SAME_KIND(tkFloat);
QV_SAME_KIND(tkString);
QV_SAME_KIND(tkSet);
QV_SAME_KIND(tkClass);
QV_SAME_KIND(tkMethod);
QV_SAME_KIND(tkWChar);
QV_SAME_KIND(tkLString);
QV_SAME_KIND(tkWString);
QV_SAME_KIND(tkVariant);
QV_SAME_KIND(tkArray);
QV_SAME_KIND(tkRecord);
QV_SAME_KIND(tkInterface);
QV_SAME_KIND(tkInt64);
QV_SAME_KIND(tkDynArray);
QV_SAME_KIND(tkUString);
#undef QV_SAME_KIND
static_assert(int(TTypeKind::tkUString) + 1 == kTypeKindCount, "the host has a shared kind the engine lacks");

// The engine kind of a host kind: the kind of the same number; the host-only kinds (class
// reference, pointer, procedure) give tkNone. This is the plain kind: the run-time type
// bridge has its own rule for record types, which reach scripts as wrapper objects.
constexpr TwsTypeKind wsTypeKindOf(TTypeKind kind) {
  return int(kind) < kTypeKindCount ? TwsTypeKind(int(kind)) : tkNone;
}

// The name of a host type description; empty for none.
QString TypeInfoName(const TTypeInfo* typeInfo);
// The name of a host property description; empty for none.
QString PropInfoName(const TPropertyInfo* propInfo);
