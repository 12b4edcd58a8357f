/*
 * Keeps one picture in several scales, each item owning a bitmap. A change to a bitmap or its
 * scale is passed to the item's Changed, and the collection's OnUpdate is forwarded to OnChange.
 * Bitmaps finds or creates an exact scale for editing, while BitmapForScale picks the best filled
 * one for display and adds nothing.
 */
#include "platform/ui/graphics/multiresbitmap.h"

#include "platform/ui/graphics/streaming.h"

TBitmapItem::TBitmapItem(TCollection* collection) : TObjCollectionItem(collection), FBitmap(std::make_unique<TBitmap>()) {
  EnsureGraphicsStreaming();
  // An item can exist without a collection, as the class factory creates it; its bitmap's changes
  // are then not reported.
  FBitmap->OnChange = [this] {
    if (Collection()) Changed(false);
  };
}

// The handler captures this, so it is detached before the members are destroyed.
TBitmapItem::~TBitmapItem() { FBitmap->OnChange = nullptr; }

void TBitmapItem::SetScale(float s) {
  // Rejects zero, negative values and NaN before anything is modified.
  if (!(s > 0)) throw EArgumentOutOfRangeException(QStringLiteral("Invalid bitmap scale"));
  if (s == FScale) return;
  FScale = s;
  FBitmap->SetBitmapScale(s);
  Changed(false);
}

QV_CLASS(TBitmapItem, TObjCollectionItem)
  .Factory([](TObject*) -> TObject* { return new TBitmapItem(); })
  .Property("Scale", &TBitmapItem::Scale, &TBitmapItem::SetScale).Published().Default(1.0)
  .Property("Width", &TBitmapItem::Width, &TBitmapItem::SetWidth).Published().Default(0)
  .Property("Height", &TBitmapItem::Height, &TBitmapItem::SetHeight).Published().Default(0)
  .Property("Bitmap", &TBitmapItem::Bitmap, &TBitmapItem::SetBitmap)
QV_END_CLASS

TMultiResBitmap::TMultiResBitmap() : TObjCollection(TBitmapItem::StaticClass()) {
  EnsureGraphicsStreaming();
  OnUpdate = [this](TCollection&, TCollectionItem*) {
    if (OnChange) OnChange();
  };
}

TBitmapItem* TMultiResBitmap::ItemByScale(float scale) const {
  // Exact float comparison: 1.5 finds only an item set to 1.5, not one a rounding error away.
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->Scale() == scale) return Item(i);
  return nullptr;
}

TBitmapItem* TMultiResBitmap::Add(float scale) {
  // Adding the item and setting its scale form one update; the catch block keeps BeginUpdate and
  // EndUpdate paired when either step throws.
  BeginUpdate();
  TBitmapItem* it = nullptr;
  try {
    it = dynamic_cast<TBitmapItem*>(TObjCollection::Add());
    it->SetScale(scale);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return it;
}

TBitmap* TMultiResBitmap::Bitmaps(float scale) {
  TBitmapItem* it = ItemByScale(scale);
  // Asking for a missing scale adds an empty item, so this call can modify the collection.
  if (!it) it = Add(scale);
  return it->Bitmap();
}

TBitmap* TMultiResBitmap::BitmapForScale(float scale) const {
  TBitmapItem* best = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TBitmapItem* it = Item(i);
    if (it->IsEmpty()) continue;
    // Prefers the smallest scale at or above the request, else the largest below it. With filled
    // items 1, 2 and 3, a request for 1.5 takes 2 and a request for 4 takes 3.
    if (it->Scale() >= scale) {
      if (!best || best->Scale() < scale || it->Scale() < best->Scale()) best = it;
    } else if (!best || (best->Scale() < scale && it->Scale() > best->Scale())) {
      best = it;
    }
  }
  return best ? best->Bitmap() : nullptr;
}

void TMultiResBitmap::Assign(const TPersistent* source) {
  if (auto* m = dynamic_cast<const TMultiResBitmap*>(source)) {
    // Without this test, Clear would empty the source before it is copied.
    if (m == this) return;
    BeginUpdate();
    Clear();
    for (int i = 0; i < m->Count(); ++i) {
      TBitmapItem* it = Add(m->Item(i)->Scale());
      it->Bitmap()->Assign(m->Item(i)->Bitmap());
    }
    EndUpdate();
    return;
  }
  if (auto* b = dynamic_cast<const TBitmap*>(source)) {
    // A single bitmap goes into scale 1; items of other scales stay as they are.
    Bitmaps(1)->Assign(b);
    return;
  }
  TObjCollection::Assign(source);
}

QV_CLASS(TMultiResBitmap, TObjCollection)
QV_END_CLASS
