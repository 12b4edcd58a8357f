/*
 * Describes TQVDataSource to the type system, so it can be created by name with an owner and its
 * tag fields accessed directly.
 */
#include "services/data/data_source.h"

#include "platform/typeinfo/builder.h"

QV_CLASS(TQVDataSource, TDataSource)
  .Constructor("Create", [](TComponent* AOwner) { return new TQVDataSource(AOwner); }).Params({"AOwner"})
  .Property("QvTagInt", &TQVDataSource::FQvTagInt, &TQVDataSource::FQvTagInt).Published()
  .Property("QvTagStr", &TQVDataSource::FQvTagStr, &TQVDataSource::FQvTagStr).Published()
QV_END_CLASS
