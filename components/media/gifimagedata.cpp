/*
 * Passes a change of the document on to the owner, if it has one.
 */
#include "components/media/gifimagedata.h"

void TGIFImageData::Changed() {
  if (FImage) FImage->DataChanged();
}

QV_CLASS(TGIFImageData, TGIFData)
QV_END_CLASS
