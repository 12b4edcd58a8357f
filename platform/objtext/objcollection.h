// Collections that form text can stream: a collection property is a class-typed published
// property whose object is a TObjCollection; its items are TObjCollectionItems of one item
// class, and their published properties are written inside "item ... end" blocks.
#pragma once

#include "platform/component/component.h"
#include "platform/rtl/collection.h"

class TObjCollectionItem : public TPersistent, public TCollectionItem {
  QV_OBJECT(TObjCollectionItem)
  explicit TObjCollectionItem(TCollection* collection = nullptr) : TCollectionItem(collection) {}
  QString ClassName() const override { return TObject::ClassName(); }
};

class TObjCollection : public TPersistent, public TCollection {
  QV_OBJECT(TObjCollection)
  // Items are made by `itemClass`'s factory (a class deriving from TObjCollectionItem).
  explicit TObjCollection(const TClassInfo* itemClass = TObjCollectionItem::StaticClass());
  const TClassInfo* ItemClass() const { return FItemClass; }
  TObjCollectionItem* Item(int index) const { return dynamic_cast<TObjCollectionItem*>(Items(index)); }
  TObjCollectionItem* AddItem() { return dynamic_cast<TObjCollectionItem*>(Add()); }

private:
  const TClassInfo* FItemClass;
};
