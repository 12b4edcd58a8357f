/*
 * Registers the collection classes and gives each collection a factory that makes its items
 * through the item class's type information.
 */
#include "platform/objtext/objcollection.h"

QV_CLASS(TObjCollectionItem, TPersistent)
  .Factory([](TObject*) -> TObject* { return new TObjCollectionItem(); })
QV_END_CLASS

QV_CLASS(TObjCollection, TPersistent)
  .Property("Count", [](const TObjCollection& c) { return c.Count(); })
QV_END_CLASS

TObjCollection::TObjCollection(const TClassInfo* itemClass)
    : TCollection([itemClass](TCollection&) -> TCollectionItem* {
        TObject* obj = itemClass->CreateInstance(nullptr);
        auto* item = dynamic_cast<TObjCollectionItem*>(obj);
        if (!item) {
          // The rejected instance has no owner yet, so it is freed before the throw.
          TObject::Free(obj);
          throw EConvertError(QStringLiteral("%1 is not a collection item class").arg(itemClass->ClassName()));
        }
        return item;
      }),
      FItemClass(itemClass) {}
