/*
 * Wraps the type description of a control class that adds nothing of its own in one macro: a
 * component factory and a Create constructor taking the owner.
 */
#include "components/catalog/standins.h"

#include "platform/typeinfo/builder.h"

#define QV_CATALOG_STANDIN_CLASS(Name, Base)                                                \
  QV_CLASS(Name, Base)                                                                      \
    .Factory(ComponentFactory<Name>())                                                      \
    .Constructor("Create", [](TComponent* AOwner) { return new Name(AOwner); }).Params({"AOwner"}) \
  QV_END_CLASS

QV_CATALOG_STANDIN_CLASS(TQvWebBrowser, TStyledControl)
