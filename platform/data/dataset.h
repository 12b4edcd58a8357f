// TDataSet: a cursor over buffered records, with fields, editing and change notification.
//
// Every dataset of this layer holds its records in memory (a query reads all rows on Open);
// descendants fill the records and, when they are live, write changes back in InternalPost
// and InternalDelete. Rules:
//   * after Open the cursor is on the first record, Bof is true and Eof = IsEmpty;
//   * Next on the last record sets Eof and stays; Prior on the first sets Bof and stays;
//   * moving (or Open/Close/Refresh) while editing posts when a field was modified, else
//     cancels; Close cancels;
//   * Edit on an empty dataset inserts; Insert goes before the current record, Append to the
//     end; Post in dsBrowse does nothing; Delete moves to the next record (the previous one at
//     the end);
//   * DisableControls/EnableControls nest; while disabled no data source hears anything, and
//     the last EnableControls tells them the whole dataset changed.
#pragma once

#include "platform/data/dataerrors.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"

#include <QList>
#include <memory>

class TDataSource;

// deLayoutChange: the fields were replaced while the dataset stayed open.
enum TDataEvent { deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deUpdateState, deLayoutChange };

class TDataSet : public TComponent {
  QV_OBJECT(TDataSet)
  explicit TDataSet(TComponent* AOwner = nullptr);
  ~TDataSet() override;

  using TRecord = QList<Variant>;

  // ---- open and close ----
  void Open();
  void Close();
  bool Active() const { return FState != dsInactive; }
  // Reads the records again (a query runs again), keeping the cursor's position where it can;
  // a pending edit is posted or cancelled first.
  void Refresh();
  void SetActive(bool value);
  TDataSetState State() const { return FState; }

  // ---- navigation ----
  void First();
  void Last();
  void Next();
  void Prior();
  // Moves up to `distance` records (negative: back); returns how many it moved.
  int MoveBy(int distance);
  bool Bof() const { return FBof; }
  bool Eof() const { return FEof; }
  // 1-based; 0 when empty. Setting it outside 1..RecordCount raises.
  int RecNo() const;
  void SetRecNo(int value);
  int RecordCount() const;
  bool IsEmpty() const;
  // The cursor is on a record inside the buffered records: open, and not empty or inserting.
  bool HasCurrentRecord() const;

  // ---- fields ----
  int FieldCount() const { return int(FFields.size()); }
  // EListError "List index out of bounds (%d)".
  TField* Fields(int index) const;
  // EDatabaseError "Field 'X' not found".
  TField* FieldByName(const QString& name) const;
  TField* FindField(const QString& name) const;  // ASCII case-insensitive; null when missing
  TFieldDefs* FieldDefs() const { return FFieldDefs.get(); }
  // The value of the named field on the current record (FieldByName(name).Value).
  Variant FieldValues(const QString& name) const { return FieldByName(name)->Value(); }
  void SetFieldValues(const QString& name, const Variant& v) { FieldByName(name)->SetValue(v); }

  // ---- editing ----
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // Any field assigned since Edit/Insert.
  bool Modified() const { return FModified; }
  // True when Edit/Insert/Append/Delete are allowed.
  virtual bool CanModify() const { return true; }
  // Posts or cancels a pending edit (posting when modified).
  void CheckBrowseMode();

  // ---- search ----
  // Moves to the first record whose fields ("A;B") equal the values (one value, or an array
  // of one value per field); stays and returns false when none does.
  bool Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options = {});

  // ---- controls ----
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }

  // ---- reading any record without moving (for grids) ----
  // The stored value of field `field` in record `row` (0-based; Null outside the records).
  // While editing, the row being edited reads from the edit buffer.
  const Variant& RecordValue(int row, int field) const;
  // Its text, as the field's AsString gives it.
  QString RecordText(int row, int field) const { return Fields(field)->TextOf(RecordValue(row, field)); }
  // The 0-based record the cursor is on (-1 when there is none); while inserting, the row the
  // new record will take.
  int CurrentRow() const { return FCurrent; }

  // ---- for fields and data sources ----
  const Variant& FieldData(const TField* field) const;
  void SetFieldData(TField* field, const Variant& value);
  void AttachDataSource(TDataSource* source);
  void DetachDataSource(TDataSource* source);
  // Tells every data source (unless controls are disabled).
  void DataEvent(TDataEvent event, TField* field = nullptr);

  // EDatabaseError "Cannot perform this operation on a closed dataset".
  void CheckActive() const;
  void CheckInactive() const;
  // Raises EDatabaseError with "Name: " first when the dataset is named.
  [[noreturn]] void Error(const QString& message) const;

protected:
  // Fills FieldDefs (when the dataset defines them) and FRecords. Fields are created from the
  // definitions after it returns.
  virtual void InternalOpen() {}
  // Releases what InternalOpen took; the records and fields are dropped afterwards.
  virtual void InternalClose() {}
  // Writes a posted record back (old is null when inserting); may complete `record`, e.g. with
  // a generated key. Raising leaves the dataset in edit or insert mode.
  virtual void InternalPost(const TRecord* old, TRecord& record) { (void)old, (void)record; }
  virtual void InternalDelete(const TRecord& record) { (void)record; }
  // Reads the records again; the default closes and opens. The in-memory table keeps its rows.
  virtual void InternalRefresh();
  // Keeps the fields over Close and Open while the definitions stay (the in-memory table).
  virtual bool KeepsFields() const { return false; }
  // The kind of field object for a type (TBlobField for blobs).
  virtual TField* CreateField(TFieldType type);

  void CreateFields();
  void DestroyFields();
  void SetState(TDataSetState state);

  QList<TRecord> FRecords;

private:
  void CheckCanModify() const;
  void StartInsert(bool append);
  bool MatchesRecord(const TRecord& rec, const QList<TField*>& fields, const QList<Variant>& values,
                     TLocateOptions options) const;

  std::unique_ptr<TFieldDefs> FFieldDefs;
  QList<TField*> FFields;
  QList<TDataSource*> FDataSources;
  TDataSetState FState = dsInactive;
  int FCurrent = -1;  // index into FRecords; the insertion point while inserting
  bool FBof = true;
  bool FEof = true;
  bool FModified = false;
  TRecord FBuffer;  // the record being edited or inserted
  int FDisableCount = 0;
  bool FFieldsRecreated = false;
  TDataSetState FDisabledState = dsInactive;
};
