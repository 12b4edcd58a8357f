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

// The object behind a query's JSON lines: a reflected persistent that is also a string list.
// The service start-up makes them objects of the scripts' string list class, so scripts reach
// `Q.JSON.Text`; by default they are of this plain class.
class TQvJsonLines : public TPersistent, public TStringList {
  QV_OBJECT(TQvJsonLines)
  TQvJsonLines() = default;
};
using TQvJsonLinesFactory = TPersistent* (*)();

class TQvJsonQuery : public TFDMemTable {
  QV_OBJECT(TQvJsonQuery)
  explicit TQvJsonQuery(TComponent* AOwner = nullptr);
  ~TQvJsonQuery() override;

  static TQvJsonQuery* CreateFromJSON(const QString& json, TComponent* owner = nullptr);

  // The JSON text last given (lines joined with line breaks); writing rebuilds the dataset.
  QString JSONText() const { return FJSON->Text(); }
  void SetJSONText(const QString& json);
  const TStringList& JSON() const { return *FJSON; }
  // The lines as the object scripts see ("JSON"): reading gives the query's own list (editing
  // it does not rebuild the dataset); writing copies the lines of the string list given, or
  // sets "[]" for nil or an object that is no string list, and rebuilds the dataset.
  TPersistent* JSONLines() const { return FJSONObject; }
  void SetJSONLines(TPersistent* lines);
  // The class of the lines objects queries created from now on get (null: TQvJsonLines).
  static void SetJsonLinesFactory(TQvJsonLinesFactory factory);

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
  void UpdateDatasetFrom(QStringView text);
  TPersistent* FJSONObject = nullptr;  // owned
  TStringList* FJSON = nullptr;        // the same object as a string list
};

// The free form the script API's routines call.
inline QString DataSetToJSONString(const TDataSet* dataSet) { return TQvJsonQuery::DataSetToJSONString(dataSet); }
