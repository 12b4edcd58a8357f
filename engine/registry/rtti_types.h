// The run-time type bridge between the host's type information (platform/typeinfo) and the
// engine: the engine kind of a host type, the typed host value for a script value, the host
// class a member type stands for, and the choices of a registration by type information.
#pragma once

#include "engine/registry/host_bases.h"
#include "engine/values/ordinal_types.h"
#include "engine/values/type_kinds.h"
#include "platform/rtl/variant.h"
#include "platform/typeinfo/members.h"

#include <QList>
#include <QString>
#include <initializer_list>

class TClassInfo;
class TEnumTypeInfo;
class TSetTypeInfo;

// What a registration does with a class that already has an entry with a host class.
enum TRedefineOption : quint8 { roNone, roInclude, roOverwrite };

// A set of member visibilities: bit n for TMemberVisibility n.
using TMemberVisibilities = quint8;
constexpr TMemberVisibilities wsVisibilities(std::initializer_list<TMemberVisibility> members) {
  TMemberVisibilities set = 0;
  for (TMemberVisibility v : members) set = TMemberVisibilities(set | (1u << unsigned(v)));
  return set;
}
inline constexpr TMemberVisibilities kDefaultVisibilityFilter =
    wsVisibilities({TMemberVisibility::mvPublic, TMemberVisibility::mvPublished});

// The choices of a registration by type information.
struct TDefineClassOptions {
  // The enumeration and class types that registered members use are registered too.
  bool FRecursive = false;
  TMemberVisibilities FVisibilityFilter = kDefaultVisibilityFilter;
  TRedefineOption FRedefine = roNone;
  // Used in place of the class's declared properties / fields when the Custom flag is set.
  QList<const TPropertyInfo*> FProperties;
  QList<const TFieldInfo*> FFields;
  bool FCustomProperties = false;
  bool FCustomFields = false;

  bool Recursive() const { return FRecursive; }
  TMemberVisibilities VisibilityFilter() const { return FVisibilityFilter; }
  TRedefineOption Redefine() const { return FRedefine; }
  // A member takes part when its visibility is in the filter.
  bool Admits(TMemberVisibility v) const { return (FVisibilityFilter >> unsigned(v)) & 1u; }
};

// A set of host type kinds: bit n for TTypeKind n (the scripter's published-property filter).
using TTypeKinds = quint32;
constexpr TTypeKinds wsTypeKinds(std::initializer_list<TTypeKind> kinds) {
  TTypeKinds set = 0;
  for (TTypeKind k : kinds) set |= 1u << unsigned(k);
  return set;
}
constexpr bool wsHasKind(TTypeKinds set, TTypeKind kind) { return (set >> unsigned(kind)) & 1u; }
// The kinds published registration turns into script properties; event properties (tkMethod)
// take part only while the scripter's event support is on.
inline constexpr TTypeKinds kPublishedTypeKinds =
    wsTypeKinds({TTypeKind::tkInteger, TTypeKind::tkChar, TTypeKind::tkEnumeration, TTypeKind::tkFloat,
                 TTypeKind::tkString, TTypeKind::tkSet, TTypeKind::tkClass, TTypeKind::tkWChar, TTypeKind::tkLString,
                 TTypeKind::tkWString, TTypeKind::tkVariant, TTypeKind::tkArray, TTypeKind::tkInt64,
                 TTypeKind::tkUString});

// The engine kind of a host type: tkNone for none; a record type is tkClass (records travel as
// wrapper objects); the host-only kinds are tkNone; every other kind keeps its number.
TwsTypeKind ScrTypeKind(const TTypeInfo* type);

// The typed host value of `type` for the script value `value` (references are read through):
// objects through the engine's live-object check, Boolean as "differs from 0", enumerations and
// sets by ordinal and bits, a record wrapper gives a copy of its record, a registry class entry
// the host class it stands for, wide strings by the script text rule, variants as they are,
// anything else by the host's conversion. Conversion errors propagate.
TValue ScrPrepareValue(const TTypeInfo* type, const Variant& value);

// The host class that stands for a member type: none for none, the record wrapper class for a
// record type, the class itself for a class type, else the class the platform's class registry
// has under the type's name (none when it has none).
const TwsHostClass* RttiTypeToHostClass(const TTypeInfo* type);
// The type's name when it is a record type, else the empty text.
QString RttiRecordTypeName(const TTypeInfo* type);

// A host type as a member's declared type, and back (one description per type, process-wide).
const TwsTypeRef* wsTypeRefOf(const TTypeInfo* type);
const TTypeInfo* wsTypeInfoOf(const TwsTypeRef* ref);

// The engine's view of the host's enumeration and set types (one description per type,
// process-wide); null for null.
const TwsEnumTypeInfo* wsEnumTypeOf(const TEnumTypeInfo* type);
const TwsSetTypeInfo* wsSetTypeOf(const TSetTypeInfo* type);
