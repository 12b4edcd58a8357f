/*
 * Keeps an ordered list of field definitions, each with a name, type, size and required flag. The
 * list owns its entries: Add and AddFieldDef create them, Clear and the destructor free them, and
 * pointers handed out earlier stop being valid then. Lookups by name ignore case.
 */
#include "platform/data/fielddefs.h"

#include "platform/data/dataerrors.h"

TFieldDefs::~TFieldDefs() { Clear(); }

TFieldDef* TFieldDefs::Items(int index) const {
  if (index < 0 || index >= FItems.size()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FItems[index];
}

// The checks come before the allocation, so a refused call leaves the list as it was. With "ID"
// present, "Id" counts as a duplicate.
TFieldDef* TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required) {
  if (name.isEmpty()) throw EDatabaseError(QStringLiteral("A field definition needs a name"));
  if (IndexOf(name) >= 0) throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
  if (size < 0) throw EDatabaseError(QStringLiteral("Invalid field size %1 for field '%2'").arg(size).arg(name));
  auto* def = new TFieldDef(name, type, size, required);
  FItems.append(def);
  return def;
}

// Appends a blank definition for the caller to fill in through its setters.
TFieldDef* TFieldDefs::AddFieldDef() {
  auto* def = new TFieldDef();
  FItems.append(def);
  return def;
}

void TFieldDefs::Clear() {
  QList<TFieldDef*> items;
  // Empties the list before freeing, so code that runs during a free finds no half-deleted entries
  // in it.
  items.swap(FItems);
  for (TFieldDef* d : items) TObject::Free(d);
}

int TFieldDefs::IndexOf(const QString& name) const {
  for (int i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Name().compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// Reports a missing name with null, where Items throws for a bad index.
TFieldDef* TFieldDefs::Find(const QString& name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : FItems[i];
}

QV_CLASS(TFieldDef, TObject)
  .Property("Name", &TFieldDef::Name, &TFieldDef::SetName).Published()
  .Property("DataType", &TFieldDef::DataType, &TFieldDef::SetDataType).Published()
  .Property("Size", &TFieldDef::Size, &TFieldDef::SetSize).Published()
  .Property("Required", &TFieldDef::Required, &TFieldDef::SetRequired).Published()
QV_END_CLASS

QV_CLASS(TFieldDefs, TObject)
  .Property("Count", &TFieldDefs::Count)
  .IndexedProperty("Items", &TFieldDefs::Items).Params({"Index"}).DefaultProperty()
  .Method("Add", [](TFieldDefs& d, const QString& name, TFieldType type) { return d.Add(name, type); })
    .Params({"Name", "DataType"})
  .Method("Add", [](TFieldDefs& d, const QString& name, TFieldType type, int size) { return d.Add(name, type, size); })
    .Params({"Name", "DataType", "Size"})
  .Method("Add", &TFieldDefs::Add).Params({"Name", "DataType", "Size", "Required"})
  .Method("AddFieldDef", &TFieldDefs::AddFieldDef)
  .Method("Clear", &TFieldDefs::Clear)
  .Method("IndexOf", &TFieldDefs::IndexOf).Params({"Name"})
  .Method("Find", &TFieldDefs::Find).Params({"Name"})
QV_END_CLASS
