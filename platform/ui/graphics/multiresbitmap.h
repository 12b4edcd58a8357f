// A bitmap in several resolutions: items of a scale (1, 1.5, 2 ...) each holding a bitmap;
// streamed in form text as a collection ("MultiResBitmap = < item ... end >").
#pragma once

#include "platform/objtext/objcollection.h"
#include "platform/ui/graphics/bitmap.h"

class TBitmapItem : public TObjCollectionItem {
  QV_OBJECT(TBitmapItem)
  explicit TBitmapItem(TCollection* collection = nullptr);
  ~TBitmapItem() override;
  float Scale() const { return FScale; }
  void SetScale(float s);
  TBitmap* Bitmap() const { return FBitmap.get(); }
  void SetBitmap(TBitmap* b) { FBitmap->Assign(b); }
  int Width() const { return FBitmap->Width(); }
  int Height() const { return FBitmap->Height(); }
  void SetWidth(int w) { FBitmap->SetSize(w, FBitmap->Height()); }
  void SetHeight(int h) { FBitmap->SetSize(FBitmap->Width(), h); }
  bool IsEmpty() const { return FBitmap->IsEmpty(); }

private:
  float FScale = 1;
  std::unique_ptr<TBitmap> FBitmap;
};

class TMultiResBitmap : public TObjCollection {
  QV_OBJECT(TMultiResBitmap)
  TMultiResBitmap();
  TBitmapItem* Item(int index) const { return dynamic_cast<TBitmapItem*>(Items(index)); }
  // The item of exactly that scale, or null.
  TBitmapItem* ItemByScale(float scale) const;
  // The bitmap of that scale, created (empty) when there is none.
  TBitmap* Bitmaps(float scale);
  TBitmapItem* Add(float scale);
  // The best non-empty bitmap for a scale: the smallest scale >= it, else the largest; null
  // when every item is empty.
  TBitmap* BitmapForScale(float scale) const;
  void Assign(const TPersistent* source) override;

  std::function<void()> OnChange;
};
