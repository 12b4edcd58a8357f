/*
 * Registers placeholder classes whose Create raises an exception carrying the class name.
 */
#include "scriptapi/legacy/legacy_stand_ins.h"

#include "platform/typeinfo/builder.h"
#include "scriptapi/stand_ins.h"

// The lambda needs its explicit return type because its body returns nothing.
#define QV_LEGACY_STAND_IN(Class)                                                   \
  QV_CLASS(Class, TPersistent)                                                      \
    .Constructor("Create", []() -> Class* { QvNotAvailableYet(#Class); })           \
  QV_END_CLASS

QV_LEGACY_STAND_IN(TBasisControl)
