#pragma once
// TQVDataSource: the data source older scripts use, with two free tag properties.

#include "platform/data/datasource.h"

class TQVDataSource : public TDataSource {
  QV_OBJECT(TQVDataSource)
  explicit TQVDataSource(TComponent* AOwner = nullptr) : TDataSource(AOwner) {}
  qint32 FQvTagInt = 0;
  QString FQvTagStr;
};
