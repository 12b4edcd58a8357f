// The document of an animated image control: its change notification tells the control.
#pragma once

#include "components/media/gifdata.h"

// What a control showing a TGIFImageData hears when the document changes.
class TGIFImageDataOwner {
public:
  virtual ~TGIFImageDataOwner() = default;
  virtual void DataChanged() = 0;
};

class TGIFImageData : public TGIFData {
  QV_OBJECT(TGIFImageData)
public:
  explicit TGIFImageData(TGIFImageDataOwner* AImage = nullptr) : FImage(AImage) {}
  TGIFImageDataOwner* Image() const { return FImage; }

protected:
  void Changed() override;

private:
  TGIFImageDataOwner* FImage;
};
