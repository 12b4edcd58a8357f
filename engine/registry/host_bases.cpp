/*
 * Each function hands out a single static description, built on its first call, so callers receive
 * the same address every time.
 */
#include "engine/registry/host_bases.h"

const TwsHostClass* wsInternalObjectHostClass() {
  static const TwsHostClass cls(QStringLiteral("TwsInternalObject"));
  return &cls;
}

const TwsHostClass* wsScripterLibraryHostClass() {
  static const TwsHostClass cls(QStringLiteral("TwsScripterLibrary"));
  return &cls;
}

const TwsHostClass* wsClassEntryHostClass() {
  static const TwsHostClass cls(QStringLiteral("TwsClass"));
  return &cls;
}
