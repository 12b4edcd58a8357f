#pragma once
// TQvJsonQuery: the in-memory dataset that carries rows between the cloud service and
// scripts. Its columns are inferred from the JSON itself (a row array, or the "data" array
// of a cloud envelope): Boolean, float and wide-string columns in the order keys first
// appear, keys matched ignoring case. Text that gives no rows leaves the dataset closed;
// loading never raises.
//
// Rows are read by the member of exactly the column's name, else the first member matching
// it ignoring case, so rows that spell a key differently keep their values. A column with a
// text longer than 32767 characters becomes a wide memo (a wide string cannot hold it).
// A "Rec_Deleted" column makes Delete a soft delete: the row stays, marked 1.

#include "platform/data/memtable.h"
#include "platform/rtl/stringlist.h"

inline constexpr int kQvJsonQueryMaxStringSize = 32767;

class TQvJsonQuery : public TFDMemTable {
  QV_OBJECT(TQvJsonQuery)
  explicit TQvJsonQuery(TComponent* AOwner = nullptr);
  ~TQvJsonQuery() override;

  static TQvJsonQuery* CreateFromJSON(const QString& json, TComponent* owner = nullptr);

  // The JSON text last given (lines joined with line breaks); writing rebuilds the dataset.
  QString JSONText() const { return FJSON.Text(); }
  void SetJSONText(const QString& json);
  const TStringList& JSON() const { return FJSON; }

  // Rebuilds fields and rows from the JSON text.
  void UpdateDataset();

  // Soft delete with a "Rec_Deleted" column (edit, set 1, post); else the table's Delete.
  // Never inserts: an empty dataset uses the table's Delete, a pending insert is cancelled.
  void Delete();
  void Post() { TFDMemTable::Post(); }
  // With `doDateSQL`, date texts of the record's DATE fields become "yyyy-mm-dd hh:nn:ss"
  // first (ISO 8601 read in local time, else the process-wide date settings).
  void Post(bool doDateSQL);

  bool Found() const;
  bool IfFieldExists(const QString& fieldName) const { return FindField(fieldName) != nullptr; }
  bool KeyLocate(const QString& fieldList, const QString& valueList);
  QString GetJSONString() const { return DataSetToJSONString(this); }
  QString FieldName(int index) const;
  int RowCount() const { return Active() ? RecordCount() : 0; }
  // The text of field `fieldIndex` in row `row` (0-based); "" outside the data.
  QString Value(int row, int fieldIndex) const;

  // Any dataset as a JSON array of row objects ("[]" for nil or closed).
  static QString DataSetToJSONString(const TDataSet* dataSet);

private:
  TStringList FJSON;
};

// The free form the script API's routines call.
inline QString DataSetToJSONString(const TDataSet* dataSet) { return TQvJsonQuery::DataSetToJSONString(dataSet); }
