/*
 * Describes by name the members that TRvPoint and TRvThing reflect.
 */
#include "engine/registry/tests/reflection_fixtures.h"

QV_RECORD(TRvPoint)
  .Field("X", &TRvPoint::X)
  .Field("Y", &TRvPoint::Y)
QV_END_RECORD

QV_CLASS(TRvThing, TObject)
  .Property("Tag", &TRvThing::Tag, &TRvThing::Tag)
QV_END_CLASS
