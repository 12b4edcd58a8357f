#pragma once
// TQvJsonQuery: a dataset of rows held as ordered JSON. This build keeps the rows only (no
// fields, cursor or editing yet): it is made from a JSON array or a "data" envelope and
// gives the rows back as JSON text.

#include "platform/component/component.h"

#include <memory>

class JsonArray;

class TQvJsonQuery : public TComponent {
  QV_OBJECT(TQvJsonQuery)
  explicit TQvJsonQuery(TComponent* AOwner = nullptr);
  ~TQvJsonQuery() override;

  // From a JSON array of rows, or an object whose "data" member (any letter case) is one.
  // EInvalidOperation for other text; the rows are left unchanged then.
  static TQvJsonQuery* CreateFromJSON(const QString& json, TComponent* owner = nullptr);
  void LoadFromJSON(const QString& json);
  // The rows as compact JSON ("[]" when there are none).
  QString GetJSONString() const;
  int RecordCount() const;

private:
  std::unique_ptr<JsonArray> FRows;
};

// The rows of a dataset as JSON text; "[]" for null.
QString DataSetToJSONString(const TQvJsonQuery* dataSet);
