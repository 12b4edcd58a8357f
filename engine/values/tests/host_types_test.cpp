// Host type descriptions seen by the engine: kinds and names.
#include "engine/registry/tests/reflection_fixtures.h"
#include "engine/values/host_types.h"

#include <gtest/gtest.h>

namespace {

// The two enumerations are separate types, so the pairs are spelled out instead of comparing
// ordinals. Kinds that only the host knows, such as class references, pointers and procedures,
// must come out as tkNone.
TEST(HostTypes, HostKindsMapToTheEngineKindOfTheSameName) {
  const std::vector<std::pair<TTypeKind, TwsTypeKind>> cases = {
      {TTypeKind::tkNone, tkNone},           {TTypeKind::tkInteger, tkInteger},
      {TTypeKind::tkChar, tkChar},           {TTypeKind::tkEnumeration, tkEnumeration},
      {TTypeKind::tkFloat, tkFloat},         {TTypeKind::tkString, tkString},
      {TTypeKind::tkSet, tkSet},             {TTypeKind::tkClass, tkClass},
      {TTypeKind::tkMethod, tkMethod},       {TTypeKind::tkWChar, tkWChar},
      {TTypeKind::tkLString, tkLString},     {TTypeKind::tkWString, tkWString},
      {TTypeKind::tkVariant, tkVariant},     {TTypeKind::tkArray, tkArray},
      {TTypeKind::tkRecord, tkRecord},       {TTypeKind::tkInterface, tkInterface},
      {TTypeKind::tkInt64, tkInt64},         {TTypeKind::tkDynArray, tkDynArray},
      {TTypeKind::tkUString, tkUString},
      // host-only kinds
      {TTypeKind::tkClassRef, tkNone},       {TTypeKind::tkPointer, tkNone},
      {TTypeKind::tkProcedure, tkNone},
  };
  for (const auto& [host, engine] : cases) {
    // Names the host kind in a failure message, since the loop shares one EXPECT.
    SCOPED_TRACE(TypeKindName(host).toStdString());
    EXPECT_EQ(wsTypeKindOf(host), engine);
  }
  // Compiles only while wsTypeKindOf stays usable in constant expressions.
  static_assert(wsTypeKindOf(TTypeKind::tkUString) == tkUString);
}

TEST(HostTypes, NamesOfTypeAndPropertyDescriptions) {
  EXPECT_EQ(TypeInfoName(BuiltinTypes::Integer()), "Integer");
  EXPECT_EQ(TypeInfoName(TTypeOf<TRvPoint>::Get()), "TRvPoint");
  EXPECT_EQ(TypeInfoName(TRvThing::StaticClass()), "TRvThing");
  // A null description gives an empty name, for types and properties alike, so callers need no
  // check first.
  EXPECT_EQ(TypeInfoName(nullptr), "");
  // The lookup takes "tag" in any letter case, but the reported name is the declared "Tag".
  EXPECT_EQ(PropInfoName(TRvThing::StaticClass()->FindProperty("tag")), "Tag");
  EXPECT_EQ(PropInfoName(nullptr), "");
}

}  // namespace
