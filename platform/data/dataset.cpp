/*
 * Keeps a cursor (FCurrent, FBof, FEof) over the records in FRecords and switches the dataset
 * between inactive, browse, edit and insert states. Open lets the descendant fill FRecords, then
 * builds fields from the definitions. Fields read and write through FieldData and SetFieldData,
 * which use FBuffer during an edit, and Post hands a copy of that buffer to InternalPost before
 * storing it. Navigation, Locate and inserts first settle a pending edit through CheckBrowseMode.
 * Data sources hear of changes through DataEvent, which stays silent while controls are disabled.
 */
#include "platform/data/dataset.h"

#include "platform/data/datasource.h"
#include "platform/rtl/numconv.h"

#include <cmath>

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner), FFieldDefs(std::make_unique<TFieldDefs>()) {}

TDataSet::~TDataSet() {
  BeginDestruction();
  // Descendants close themselves in their own destructors; what is left here is only state.
  FState = dsInactive;
  FRecords.clear();
  // Walks a copy, since a source that detaches itself removes its entry from FDataSources. The
  // state is already dsInactive, so a source that looks back sees a closed dataset.
  for (TDataSource* s : QList<TDataSource*>(FDataSources)) s->SetDataSet(nullptr);
  DestroyFields();
}

void TDataSet::Error(const QString& message) const { DatabaseError(message, this); }

void TDataSet::CheckActive() const {
  if (FState == dsInactive) Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const {
  if (FState != dsInactive) Error(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TDataSet::CheckCanModify() const {
  if (!CanModify()) Error(QStringLiteral("Cannot modify a read-only dataset"));
}

// ---- fields ----

TField* TDataSet::CreateField(TFieldType type) {
  if (type == ftBlob) return new TBlobField();
  return new TField();
}

void TDataSet::CreateFields() {
  // Existing fields survive when count, order, name, type and size all match, which keeps pointers
  // held by callers valid. Any difference rebuilds the whole set.
  if (!FFields.isEmpty()) {
    bool same = FFields.size() == FFieldDefs->Count();
    for (int i = 0; same && i < FFields.size(); ++i) {
      const TFieldDef* d = FFieldDefs->Items(i);
      same = FFields[i]->FieldName() == d->Name() && FFields[i]->DataType() == d->DataType() &&
             FFields[i]->Size() == d->Size();
    }
    if (same) return;
    DestroyFields();
  }
  // Refresh clears this flag beforehand and reads it afterwards to decide whether to send
  // deLayoutChange.
  FFieldsRecreated = true;
  for (int i = 0; i < FFieldDefs->Count(); ++i) {
    const TFieldDef* d = FFieldDefs->Items(i);
    TField* f = CreateField(d->DataType());
    // The index given here is also the value's position in each record and in FBuffer; FieldData
    // and SetFieldData depend on that.
    f->Setup(this, i, d->Name(), d->DataType(), d->Size(), d->Required());
    FFields.append(f);
  }
}

void TDataSet::DestroyFields() {
  // The list is emptied before anything is freed, so a lookup made during destruction finds no
  // field instead of a dangling pointer.
  QList<TField*> fields;
  fields.swap(FFields);
  for (TField* f : fields) TObject::Free(f);
}

TField* TDataSet::Fields(int index) const {
  if (index < 0 || index >= FFields.size())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FFields[index];
}

TField* TDataSet::FindField(const QString& name) const {
  // With duplicate names the first field wins.
  for (TField* f : FFields)
    if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) return f;
  return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const {
  TField* f = FindField(name);
  if (!f) Error(QStringLiteral("Field '%1' not found").arg(name));
  return f;
}

const Variant& TDataSet::FieldData(const TField* field) const {
  // The result is a reference, so the Null for missing values needs static storage. A returned
  // reference holds only until the buffer or the records change.
  static const Variant null = Variant::Null();
  CheckActive();
  int i = field->Index();
  // During an edit or insert the value comes from FBuffer; a position beyond its end reads as
  // Null.
  if (FState == dsEdit || FState == dsInsert) return i < FBuffer.size() ? FBuffer[i] : null;
  if (FCurrent < 0 || FCurrent >= FRecords.size()) return null;
  const TRecord& rec = FRecords[FCurrent];
  return i < rec.size() ? rec[i] : null;
}

const Variant& TDataSet::RecordValue(int row, int field) const {
  static const Variant null = Variant::Null();
  CheckActive();
  // Insert mode is deliberately not covered: the new record is not in FRecords yet. With rows A,
  // B, C and an insert at 1, row 1 still reads B.
  if (FState == dsEdit && row == FCurrent) return field >= 0 && field < FBuffer.size() ? FBuffer[field] : null;
  if (row < 0 || row >= FRecords.size()) return null;
  const TRecord& rec = FRecords[row];
  return field >= 0 && field < rec.size() ? rec[field] : null;
}

void TDataSet::SetFieldData(TField* field, const Variant& value) {
  CheckActive();
  if (FState != dsEdit && FState != dsInsert) Error(QStringLiteral("Dataset not in edit or insert mode"));
  if (field->ReadOnly()) Error(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()));
  // Size 0 means no limit, and values that are not strings skip the check. With size 20, a string
  // of 20 UTF-16 units passes and one of 21 raises, before the buffer is touched.
  if (IsSizedText(field->DataType()) && field->Size() > 0 && value.VType() == varUString &&
      value.VString().size() > field->Size())
    Error(QStringLiteral("Field '%1': value of %2 characters is longer than the field size %3")
              .arg(field->FieldName())
              .arg(value.VString().size())
              .arg(field->Size()));
  int i = field->Index();
  if (i >= FBuffer.size()) FBuffer.resize(FFields.size(), Variant::Null());
  FBuffer[i] = value;
  FModified = true;
  DataEvent(deFieldChange, field);
}

// ---- open and close ----

void TDataSet::SetActive(bool value) {
  if (value) Open();
  else Close();
}

void TDataSet::Open() {
  if (Active()) return;
  FRecords.clear();
  // Outside the try: if InternalOpen raises, InternalClose is not called, so it must release its
  // own partial work. The state is still dsInactive at that point.
  InternalOpen();
  try {
    CreateFields();
  } catch (...) {
    FRecords.clear();
    InternalClose();
    throw;
  }
  FCurrent = FRecords.isEmpty() ? -1 : 0;
  FBof = true;
  FEof = FRecords.isEmpty();
  FModified = false;
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
}

void TDataSet::Close() {
  if (!Active()) return;
  // A pending edit is dropped while the descendant's resources are still there.
  if (FState == dsEdit || FState == dsInsert) Cancel();
  InternalClose();
  FRecords.clear();
  FBuffer.clear();
  FCurrent = -1;
  FBof = FEof = true;
  if (!KeepsFields()) DestroyFields();
  // Comes last, so that sources told of the closing find the records already gone.
  SetState(dsInactive);
}

void TDataSet::Refresh() {
  CheckBrowseMode();  // raises when closed
  const int row = FCurrent;
  FFieldsRecreated = false;
  // Hides the intermediate closed and reopened stages from data sources; the catch below
  // re-enables to keep the count balanced.
  DisableControls();
  try {
    InternalRefresh();
  } catch (...) {
    EnableControls();
    throw;
  }
  if (Active() && !FRecords.isEmpty()) {
    // Clamps the old position to the new record count: row 7 with 5 records left becomes 4, and -1
    // from an empty dataset becomes 0.
    FCurrent = qBound(0, row, int(FRecords.size()) - 1);
    FBof = FCurrent == 0;
    FEof = false;
  }
  EnableControls();
  // Sent after EnableControls, because DataEvent discards events while controls are disabled.
  if (FFieldsRecreated && Active()) DataEvent(deLayoutChange);
}

void TDataSet::InternalRefresh() {
  // Fields whose definitions stay are kept, so references to them stay good.
  InternalClose();
  FRecords.clear();
  // Unlike in Open, InternalOpen is inside the try, so InternalClose may run after a failed
  // InternalOpen and has to tolerate that. A failure leaves the dataset fully closed, and the
  // exception goes on to the caller.
  try {
    InternalOpen();
    CreateFields();
  } catch (...) {
    FRecords.clear();
    InternalClose();
    FCurrent = -1;
    FBof = FEof = true;
    if (!KeepsFields()) DestroyFields();
    SetState(dsInactive);
    throw;
  }
  FCurrent = FRecords.isEmpty() ? -1 : 0;
  FBof = true;
  FEof = FRecords.isEmpty();
}

void TDataSet::SetState(TDataSetState state) {
  // Setting the state it already has sends no event.
  if (state == FState) return;
  FState = state;
  DataEvent(deUpdateState);
}

// ---- navigation ----

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (FState == dsEdit || FState == dsInsert) {
    // Post may raise, for instance on an empty required field. Callers run this check before
    // moving, so the cursor then stays on the unposted record.
    if (FModified) Post();
    else Cancel();
  }
}

void TDataSet::First() {
  CheckBrowseMode();
  int old = FCurrent;
  FCurrent = FRecords.isEmpty() ? -1 : 0;
  FBof = true;
  FEof = FRecords.isEmpty();
  // The scroll event depends on the index alone; going from record 0 to record 0 updates Bof
  // silently.
  if (old != FCurrent) DataEvent(deDataSetScroll);
}

void TDataSet::Last() {
  CheckBrowseMode();
  int old = FCurrent;
  // An empty list gives -1, the same "no record" value that First sets.
  FCurrent = int(FRecords.size()) - 1;
  FEof = true;
  FBof = FRecords.isEmpty();
  if (old != FCurrent) DataEvent(deDataSetScroll);
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  int moved = 0;
  FBof = FEof = false;
  if (FRecords.isEmpty()) {
    FBof = FEof = true;
    return 0;
  }
  if (distance > 0) {
    // With 10 records and the cursor at index 7, a distance of 5 finds room for 2, so it moves 2
    // and sets Eof. Landing exactly on the last record leaves Eof false, which is why a "while not
    // Eof" loop still processes that record.
    int room = int(FRecords.size()) - 1 - FCurrent;
    moved = qMin(distance, room);
    if (moved < distance) FEof = true;
  } else if (distance < 0) {
    int room = FCurrent;
    // Negated in 64 bits, because the negative of the smallest int does not fit an int. From index
    // 3, a distance of -5 moves -3 and sets Bof.
    moved = -qMin(-qint64(distance), qint64(room));
    if (moved > distance) FBof = true;
  }
  FCurrent += moved;
  if (moved != 0) DataEvent(deDataSetScroll);
  return moved;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::RecNo() const {
  // Inserting into an empty dataset is exempt from the 0, so the pending record there counts as
  // number 1.
  if (!Active() || (FRecords.isEmpty() && FState != dsInsert)) return 0;
  return FCurrent + 1;
}

void TDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  if (value < 1 || value > FRecords.size())
    Error(QStringLiteral("Record number %1 is out of range (1 to %2)").arg(value).arg(FRecords.size()));
  int old = FCurrent;
  FCurrent = value - 1;
  FBof = FEof = false;
  if (old != FCurrent) DataEvent(deDataSetScroll);
}

int TDataSet::RecordCount() const {
  CheckActive();
  return int(FRecords.size());
}

bool TDataSet::IsEmpty() const { return !Active() || FRecords.isEmpty(); }

bool TDataSet::HasCurrentRecord() const {
  return Active() && (FState == dsInsert || !FRecords.isEmpty());
}

// ---- editing ----

void TDataSet::StartInsert(bool append) {
  CheckBrowseMode();
  CheckCanModify();
  // One Null for each field, so the new record starts blank and the buffer can be indexed by
  // field.
  FBuffer = TRecord(FFields.size(), Variant::Null());
  // Appending, or inserting into an empty list, puts the insertion point one past the end: with 3
  // records it is 3. Code that indexes FRecords by FCurrent must allow for this in insert mode.
  FCurrent = append || FRecords.isEmpty() ? int(FRecords.size()) : FCurrent;
  FModified = false;
  FBof = FEof = false;
  SetState(dsInsert);
  DataEvent(deRecordChange);
}

void TDataSet::Append() { StartInsert(true); }
void TDataSet::Insert() { StartInsert(false); }

void TDataSet::Edit() {
  CheckActive();
  if (FState == dsEdit || FState == dsInsert) return;
  if (FRecords.isEmpty()) {
    // The permission check is not skipped here; StartInsert makes it.
    Insert();
    return;
  }
  CheckCanModify();
  // Edits go to a copy, so Cancel has only to discard it; the stored record stays as it was until
  // Post.
  FBuffer = FRecords[FCurrent];
  FBuffer.resize(FFields.size(), Variant::Null());
  FModified = false;
  SetState(dsEdit);
}

void TDataSet::Post() {
  CheckActive();
  if (FState != dsEdit && FState != dsInsert) return;
  for (TField* f : FFields)
    if (f->Required() && f->FieldKind() == fkData && f->IsNull())
      Error(QStringLiteral("Field '%1' must have a value").arg(f->FieldName()));
  // InternalPost may change this copy, for example to fill in a generated key. If it raises,
  // FBuffer, the state and FRecords are still unchanged, so the user can correct the record and
  // post again.
  TRecord rec = FBuffer;
  if (FState == dsInsert) {
    InternalPost(nullptr, rec);
    // Inserting at FCurrent makes the new record current and pushes later ones down by one.
    FRecords.insert(FCurrent, rec);
  } else {
    InternalPost(&FRecords[FCurrent], rec);
    FRecords[FCurrent] = rec;
  }
  FBuffer.clear();
  FModified = false;
  FBof = FEof = false;
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
}

void TDataSet::Cancel() {
  if (FState != dsEdit && FState != dsInsert) return;
  bool wasInsert = FState == dsInsert;
  FBuffer.clear();
  FModified = false;
  if (wasInsert) {
    // A cancelled append steps back from one past the end to the last record, or to -1 when there
    // is none. A cancelled insert elsewhere leaves the cursor on the record it would have gone
    // before.
    if (FCurrent >= FRecords.size()) FCurrent = int(FRecords.size()) - 1;
    FBof = FRecords.isEmpty() || FCurrent == 0;
    FEof = FRecords.isEmpty();
  }
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
}

void TDataSet::Delete() {
  CheckActive();
  // The new record was not stored yet, so cancelling is all the deletion it needs.
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  if (FRecords.isEmpty()) Error(QStringLiteral("Cannot perform this operation on an empty dataset"));
  CheckCanModify();
  if (FState == dsEdit) Cancel();
  // Runs before the removal, so a descendant that raises leaves the record in the list.
  InternalDelete(FRecords[FCurrent]);
  FRecords.removeAt(FCurrent);
  // Deleting index 2 of 3 moves to index 1; deleting the sole record gives -1. Elsewhere the next
  // record slides into the same index.
  if (FCurrent >= FRecords.size()) FCurrent = int(FRecords.size()) - 1;
  FBof = FRecords.isEmpty();
  FEof = FRecords.isEmpty();
  DataEvent(deDataSetChange);
}

// ---- search ----

namespace {

// The key converted to what the field stores; false when it cannot be.
bool KeyAsStored(const TField* f, const Variant& key, Variant& out) {
  const Variant& k = VarRefTarget(key);
  if (k.VType() == varNull || k.VType() == varEmpty) {
    out = Variant::Null();
    return true;
  }
  // A conversion that raises means the key cannot match anything, so Locate reports "not found"
  // instead of an error.
  try {
    switch (StorageOf(f->DataType())) {
      case TFieldStorage::Integer: {
        if (VarIsFloat(k) || k.VType() == varDate) {
          double d = VarToDouble(k);
          // A fractional number cannot equal a stored integer: 2.5 is rejected, while 2.0 goes on
          // as 2.
          if (d != std::floor(d)) return false;
        }
        out = Variant(VarToInt64(k));
        return true;
      }
      case TFieldStorage::Float:
        out = Variant(VarToDouble(k));
        return true;
      case TFieldStorage::Boolean:
        out = Variant(VarToBool(k));
        return true;
      case TFieldStorage::DateTime:
        out = Variant::FromDate(VarToDateTime(k));
        return true;
      case TFieldStorage::Bcd: {
        QString norm;
        // Strings are read with the current decimal separator. Numbers are formatted and parsed
        // with a fixed point, so their result does not depend on the settings.
        if (VarIsStr(k)) {
          if (!NormalizeBcd(VarToStr(k), norm, FormatSettings().DecimalSeparator)) return false;
        } else {
          TFormatSettings fs;
          fs.DecimalSeparator = u'.';
          if (!NormalizeBcd(k.VType() == varCurrency ? CurrToStr(k.VCurrency().Units, fs) : FloatToStr(VarToDouble(k), fs),
                            norm, u'.'))
            return false;
        }
        out = Variant(norm);
        return true;
      }
      case TFieldStorage::Text:
      case TFieldStorage::Blob:
        out = Variant(VarToStr(k));
        return true;
    }
  } catch (const Exception&) {
    return false;
  }
  return false;
}

}  // namespace

bool TDataSet::MatchesRecord(const TRecord& rec, const QList<TField*>& fields, const QList<Variant>& values,
                             TLocateOptions options) const {
  for (int i = 0; i < fields.size(); ++i) {
    const TField* f = fields[i];
    const Variant& stored = f->Index() < rec.size() ? rec[f->Index()] : Variant::Null();
    const Variant& key = values[i];
    // Null matches only Null, and this is settled before the typed comparisons, which could not
    // read a null value.
    bool storedNull = stored.VType() == varNull || stored.VType() == varEmpty;
    bool keyNull = key.VType() == varNull;
    if (storedNull || keyNull) {
      if (storedNull != keyNull) return false;
      continue;
    }
    TFieldStorage st = StorageOf(f->DataType());
    if (st == TFieldStorage::Text) {
      const QString& s = stored.VString();
      const QString& k = key.VString();
      // Case-insensitive and partial matching apply to text fields alone; the other kinds below
      // need exact equality.
      Qt::CaseSensitivity cs = options.Contains(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
      bool ok = options.Contains(loPartialKey) ? s.startsWith(k, cs) : s.compare(k, cs) == 0;
      if (!ok) return false;
      continue;
    }
    switch (st) {
      case TFieldStorage::Integer:
        if (stored.VInt64() != key.VInt64()) return false;
        break;
      case TFieldStorage::Float:
      case TFieldStorage::DateTime:
        if (stored.VDouble() != key.VDouble()) return false;
        break;
      case TFieldStorage::Boolean:
        if (stored.VBoolean() != key.VBoolean()) return false;
        break;
      // The remaining kinds, Bcd and Blob, are compared as strings. For Bcd this works because
      // KeyAsStored has normalised the key.
      default:
        if (stored.VString() != key.VString()) return false;
        break;
    }
  }
  return true;
}

bool TDataSet::Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  QList<TField*> fields;
  for (const QString& part : keyFields.split(u';', Qt::SkipEmptyParts)) fields.append(FieldByName(part.trimmed()));
  if (fields.isEmpty()) Error(QStringLiteral("Field '%1' not found").arg(keyFields));
  QList<Variant> raw;
  const Variant& kv = VarRefTarget(keyValues);
  if (VarIsArray(kv)) {
    // Uses the array's own bounds, so it need not start at 0; values pair with fields in order.
    int lo = VarArrayLowBound(kv, 1), hi = VarArrayHighBound(kv, 1);
    for (int i = lo; i <= hi; ++i) raw.append(VarArrayGet(kv, {i}));
  } else {
    raw.append(kv);
  }
  if (raw.size() != fields.size())
    Error(QStringLiteral("Locate needs %1 key values, got %2").arg(fields.size()).arg(raw.size()));
  QList<Variant> keys;
  for (int i = 0; i < fields.size(); ++i) {
    Variant k;
    // Keys are converted once, before the scan, and an unconvertible one ends the search with the
    // cursor unmoved.
    if (!KeyAsStored(fields[i], raw[i], k)) return false;
    keys.append(k);
  }
  // A linear scan from the first record, so with several matches the earliest wins, wherever the
  // cursor was.
  for (int r = 0; r < FRecords.size(); ++r) {
    if (MatchesRecord(FRecords[r], fields, keys, options)) {
      int old = FCurrent;
      FCurrent = r;
      FBof = FEof = false;
      if (old != FCurrent) DataEvent(deDataSetScroll);
      return true;
    }
  }
  return false;
}

// ---- controls ----

void TDataSet::DisableControls() {
  // Only the outermost call remembers the state; nested calls just raise the count.
  if (FDisableCount++ == 0) FDisabledState = FState;
}

void TDataSet::EnableControls() {
  // A surplus call is ignored, so the count cannot go negative.
  if (FDisableCount == 0) return;
  if (--FDisableCount == 0) {
    // State events were dropped meanwhile, so a net change is reported now. Going from browse to
    // edit and back sends none.
    if (FDisabledState != FState) DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
  }
}

void TDataSet::AttachDataSource(TDataSource* source) {
  // A source is listed once even if attached twice, so it gets each event once and a single detach
  // removes it.
  if (!FDataSources.contains(source)) FDataSources.append(source);
}

void TDataSet::DetachDataSource(TDataSource* source) { FDataSources.removeOne(source); }

void TDataSet::DataEvent(TDataEvent event, TField* field) {
  if (FDisableCount > 0) return;
  // A handler may detach sources while this runs. The copy keeps the iteration valid, and the
  // check against the live list skips those already gone.
  for (TDataSource* s : QList<TDataSource*>(FDataSources))
    if (FDataSources.contains(s)) s->DataEvent(event, field);
}

// Registers the members by name for use at run time. Locate appears twice because a member
// function pointer carries no default arguments; the lambda supplies the form without options.
QV_CLASS(TDataSet, TComponent)
  .Property("Active", &TDataSet::Active, &TDataSet::SetActive).Published().Default(false)
  .Property("State", &TDataSet::State)
  .Property("Bof", &TDataSet::Bof)
  .Property("Eof", &TDataSet::Eof)
  .Property("RecNo", &TDataSet::RecNo, &TDataSet::SetRecNo)
  .Property("RecordCount", &TDataSet::RecordCount)
  .Property("IsEmpty", &TDataSet::IsEmpty)
  .Property("FieldCount", &TDataSet::FieldCount)
  .IndexedProperty("Fields", &TDataSet::Fields).Params({"Index"})
  .IndexedProperty("FieldValues", &TDataSet::FieldValues, &TDataSet::SetFieldValues).Params({"FieldName"}).DefaultProperty()
  .Property("FieldDefs", &TDataSet::FieldDefs)
  .Property("Modified", &TDataSet::Modified)
  .Property("CanModify", &TDataSet::CanModify)
  .Property("ControlsDisabled", &TDataSet::ControlsDisabled)
  .Method("Open", &TDataSet::Open)
  .Method("Close", &TDataSet::Close)
  .Method("Refresh", &TDataSet::Refresh)
  .Method("First", &TDataSet::First)
  .Method("Last", &TDataSet::Last)
  .Method("Next", &TDataSet::Next)
  .Method("Prior", &TDataSet::Prior)
  .Method("MoveBy", &TDataSet::MoveBy).Params({"Distance"})
  .Method("FieldByName", &TDataSet::FieldByName).Params({"FieldName"})
  .Method("FindField", &TDataSet::FindField).Params({"FieldName"})
  .Method("Append", &TDataSet::Append)
  .Method("Insert", &TDataSet::Insert)
  .Method("Edit", &TDataSet::Edit)
  .Method("Post", &TDataSet::Post)
  .Method("Cancel", &TDataSet::Cancel)
  .Method("Delete", &TDataSet::Delete)
  .Method("CheckBrowseMode", &TDataSet::CheckBrowseMode)
  .Method("Locate", &TDataSet::Locate).Params({"KeyFields", "KeyValues", "Options"})
  .Method("Locate", [](TDataSet& d, const QString& f, const Variant& v) { return d.Locate(f, v); })
    .Params({"KeyFields", "KeyValues"})
  .Method("DisableControls", &TDataSet::DisableControls)
  .Method("EnableControls", &TDataSet::EnableControls)
  .Method("HasCurrentRecord", &TDataSet::HasCurrentRecord)
QV_END_CLASS
