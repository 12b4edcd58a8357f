/*
 * Keeps a registry entry's properties and methods in lists that own them, each with a name index
 * of plain pointers beside it and the list position stored in the member. Adding, removing and
 * renaming must keep these in step, because name lookups answer from the index and the stored
 * position without scanning the list. Copying a list adds a fresh member for each source member
 * and then assigns to it, which redirects handlers bound to the source member or its scripter.
 */
#include "engine/registry/members.h"

#include "engine/registry/classes.h"
#include "engine/registry/host_bases.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"

#include <atomic>

void wsListIndexError(int index) { throw EListError(FormatMessage(wsmsg::SListIndexError, {index})); }

namespace {

// Rebinding of a copied handler: bound to the source member -> the copy; bound to the source's
// scripter -> the copy's scripter; any other binding stays.
TGenericProc Rebind(const TGenericProc& h, const void* sourceMember, void* copy, const TwsRegistryScripter* sourceScripter,
                    TwsRegistryScripter* copyScripter) {
  TGenericProc r = h;
  // A handler with null data matches neither branch and is copied as it is, even when the source
  // has no scripter.
  if (h.FData && h.FData == sourceMember)
    r.FData = copy;
  else if (h.FData && sourceScripter && h.FData == static_cast<const void*>(sourceScripter))
    r.FData = static_cast<void*>(copyScripter);
  return r;
}

TwsRegistryScripter* ScripterOfOwner(TwsClass* cls) { return cls ? cls->Scripter() : nullptr; }

}  // namespace

// ---- TwsProperty ----

TwsProperty::TwsProperty(TwsProperties* owner) : FOwner(owner) {
  FScripter = ScripterOfOwner(owner ? owner->wsClass() : nullptr);
}

void TwsProperty::SetName(const QString& name) {
  // Names differing only in ASCII letter case share an index key, so such a change needs no
  // rebuild; the comparison must run before FName is overwritten. A renamed member ranks by list
  // position: with A at 0 and B at 1, renaming A to B leaves lookups of B answering the member at
  // 1.
  const bool rekey = FOwner && !wsSameName(FName, name);
  FName = name;
  if (!rekey) return;
  // The index keeps registration order per name, so rebuild it from the list.
  TwsProperties& list = *FOwner;
  list.FIndexByName.Clear();
  for (auto& p : list.FItems) list.FIndexByName.Add(p->FName, p.get());
}

QString TwsProperty::PropTypeName() const {
  if (FPropType) return FPropType->TypeName();
  if (!FPropertyClassName.isEmpty()) return FPropertyClassName;
  return {};
}

TwsClass* TwsProperty::wsClass() const { return FOwner ? FOwner->wsClass() : nullptr; }

void TwsProperty::Assign(const TwsProperty& s) {
  if (&s == this) return;
  SetName(s.FName);
  FDataType = s.FDataType;
  FGetter = Rebind(s.FGetter, &s, this, s.FScripter, FScripter);
  FSetter = Rebind(s.FSetter, &s, this, s.FScripter, FScripter);
  FPropertyClass = s.FPropertyClass;
  FVirtualClass = s.FVirtualClass;
  FPropInfo = s.FPropInfo;
  FPropType = s.FPropType;
  FValue = s.FValue;
  FIsClassProp = s.FIsClassProp;
  FIndexCount = s.FIndexCount;
}

// ---- TwsProperties ----

TwsProperty* TwsProperties::GetItem(int index) const {
  if (index < 0 || index >= Count()) wsListIndexError(index);
  return FItems[size_t(index)].get();
}

int TwsProperties::IndexOf(const QString& name) const {
  TwsProperty* p = FIndexByName.Last(name);
  return p ? p->FIndex : -1;
}

TwsProperty* TwsProperties::ClassPropertyByName(const QString& name) const {
  // Walks from the newest back, so a later instance property of the same name does not hide an
  // earlier class property.
  if (const auto* all = FIndexByName.All(name))
    for (auto it = all->rbegin(); it != all->rend(); ++it)
      if ((*it)->FIsClassProp) return *it;
  return nullptr;
}

TwsProperty* TwsProperties::Add(const QString& name) {
  auto p = std::make_unique<TwsProperty>(this);
  // Set directly, because the property is not in the list yet and SetName would rebuild the index
  // without it. A duplicate name is accepted, and the newcomer then answers lookups.
  p->FName = name;
  p->FIndex = Count();
  TwsProperty* raw = p.get();
  FItems.push_back(std::move(p));
  FIndexByName.Add(name, raw);
  return raw;
}

void TwsProperties::Remove(TwsProperty* property) {
  if (!property || property->FOwner != this) return;
  const int at = property->FIndex;
  if (FClass && FClass->FDefaultProperty == property) FClass->FDefaultProperty = nullptr;
  // The index entry goes first, since erasing from the list destroys the property and its name.
  // Later members then move down by one: removing position 1 of 4 turns positions 2 and 3 into 1
  // and 2.
  FIndexByName.Remove(property->FName, property);
  FItems.erase(FItems.begin() + at);
  for (int i = at; i < Count(); ++i) FItems[size_t(i)]->FIndex = i;
}

void TwsProperties::CopyFrom(const TwsProperties& source) {
  if (&source == this) return;
  // Clearing the list frees the property this pointer may refer to; no default is chosen among the
  // copies here.
  if (FClass) FClass->FDefaultProperty = nullptr;
  FItems.clear();
  FIndexByName.Clear();
  // Add already gives the copy its name, so the SetName inside Assign sees no change and does not
  // rebuild the index for each item.
  for (const auto& s : source.FItems) Add(s->Name())->Assign(*s);
}

// ---- argument definitions ----

TwsDataDef& TwsDataDefs::GetItem(int index) {
  if (index < 0 || index >= Count()) wsListIndexError(index);
  return FItems[size_t(index)];
}

const TwsDataDef& TwsDataDefs::GetItem(int index) const {
  if (index < 0 || index >= Count()) wsListIndexError(index);
  return FItems[size_t(index)];
}

// The returned reference points into the vector, so a later Add or Resize can invalidate it.
TwsDataDef& TwsDataDefs::Add(const QString& name, TwsTypeKind dataType, TwsArgumentModifier modifier) {
  FItems.emplace_back(name, dataType, modifier);
  return FItems.back();
}

void TwsDataDefs::Resize(int count) { FItems.resize(size_t(qMax(0, count))); }

// ---- TwsMethod ----

namespace {
std::atomic<quint64> gMethodRegistrations{0};
}

TwsMethod::TwsMethod(TwsMethods* owner) : FOwner(owner), FRegistration(++gMethodRegistrations) {
  FScripter = ScripterOfOwner(owner ? owner->wsClass() : nullptr);
}

void TwsMethod::Reregistered() { FRegistration = ++gMethodRegistrations; }

void TwsMethod::SetName(const QString& name) {
  const bool rekey = FOwner && !wsSameName(FName, name);
  FName = name;
  if (!rekey) return;
  TwsMethods& list = *FOwner;
  list.FIndexByName.Clear();
  for (auto& m : list.FItems) list.FIndexByName.Add(m->FName, m.get());
}

void TwsMethod::SetArgCount(qint32 count) {
  FArgCount = count;
  FArgDefs.Resize(count);
}

QString TwsMethod::ResultTypeName() const {
  if (FResultType) return FResultType->TypeName();
  if (!FResultClassName.isEmpty()) return FResultClassName;
  switch (FResultDataType) {
    case tkInteger:
    case tkInt64: return QStringLiteral("Integer");
    case tkFloat: return QStringLiteral("Double");
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: return QStringLiteral("string");
    default: return {};
  }
}

bool TwsMethod::ReturnsLibrary() const {
  return FResultClass && FResultClass->InheritsFrom(wsScripterLibraryHostClass());
}

TwsClass* TwsMethod::wsClass() const { return FOwner ? FOwner->wsClass() : nullptr; }

void TwsMethod::Assign(const TwsMethod& s) {
  if (&s == this) return;
  SetName(s.FName);
  FProc = Rebind(s.FProc, &s, this, s.FScripter, FScripter);
  FResultDataType = s.FResultDataType;
  FResultType = s.FResultType;
  FArgCount = s.FArgCount;
  FDefArgCount = s.FDefArgCount;
  FCode = s.FCode;
  FResultClass = s.FResultClass;
  FResultVirtualClass = s.FResultVirtualClass;
  FArgDefs = s.FArgDefs;
  FIsClassMethod = s.FIsClassMethod;
  FByRefArgMask = s.FByRefArgMask;
  FRegistration = s.FRegistration;
}

void TwsMethod::UpdateParameterHints(const QString& hints) {
  QString text = hints.trimmed();
  // Stops at whichever runs out first, the text or the definitions; definitions beyond the text
  // keep their values. For "S: string; Index: integer = 0" the second item loses "0" as its
  // default, then "integer" as its type, leaving the name Index. The default is cut off before the
  // colon is sought, so a colon inside a default value is not taken for the type separator.
  for (int i = 0; !text.isEmpty() && i < FArgDefs.Count(); ++i) {
    QString item;
    const qsizetype semi = text.indexOf(QLatin1Char(';'));
    if (semi < 0) {
      item = text;
      text.clear();
    } else {
      item = text.left(semi);
      text = text.mid(semi + 1);
    }
    QString defaultText;
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    if (eq >= 0) {
      defaultText = item.mid(eq + 1).trimmed();
      item = item.left(eq);
    }
    QString typeName;
    const qsizetype colon = item.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
      typeName = item.mid(colon + 1).trimmed();
      item = item.left(colon);
    }
    TwsDataDef& d = FArgDefs.GetItem(i);
    d.FName = item.trimmed();
    d.FDataTypeName = typeName;
    d.FDefaultValueText = defaultText;
  }
}

// Positions must be below FArgCount, otherwise GetItem raises the list index error. Positions 0
// and 2 give the mask 1 + 4 = 5. The mask has 32 bits and positions wrap around it, so 33 sets the
// same bit as 1; IsByRefArg reads the modifiers instead and tells them apart.
void TwsMethod::SetVarArgsLocal(const quint8* first, const quint8* last) {
  FArgDefs.Resize(FArgCount);
  FByRefArgMask = 0;
  for (const quint8* p = first; p != last; ++p) {
    FArgDefs.GetItem(*p).SetModifier(moVar);
    FByRefArgMask |= qint32(quint32(1) << (*p % 32));
  }
}

void TwsMethod::SetVarArgs(std::initializer_list<quint8> indexes) {
  SetVarArgs(std::vector<quint8>(indexes));
}

void TwsMethod::SetVarArgs(const std::vector<quint8>& indexes) {
  SetVarArgsLocal(indexes.data(), indexes.data() + indexes.size());
  TwsClass* cls = wsClass();
  if (!cls) return;
  for (TwsClass* d : cls->Descendants()) {
    // The same-named method of equal argument count, then on down the tree.
    TwsMethod* dm = nullptr;
    // The argument count picks the overload: if the descendant has an Open with one argument and
    // another with two, a two-argument Open here reaches only the latter. Among equal counts the
    // newest wins.
    if (const auto* all = d->Methods().FIndexByName.All(FName))
      for (auto it = all->rbegin(); it != all->rend(); ++it)
        if ((*it)->FArgCount == FArgCount) {
          dm = *it;
          break;
        }
    if (dm) dm->SetVarArgs(indexes);
  }
}

bool TwsMethod::IsByRefArg(quint8 n) const {
  // A position past the definitions answers false instead of raising the index error.
  return n < FArgDefs.Count() && FArgDefs.GetItem(n).Modifier() == moVar;
}

// ---- TwsMethods ----

TwsMethod* TwsMethods::GetItem(int index) const {
  if (index < 0 || index >= Count()) wsListIndexError(index);
  return FItems[size_t(index)].get();
}

int TwsMethods::IndexOf(const QString& name) const {
  TwsMethod* m = FIndexByName.Last(name);
  return m ? m->FIndex : -1;
}

TwsMethod* TwsMethods::ClassMethodByName(const QString& name) const {
  if (const auto* all = FIndexByName.All(name))
    for (auto it = all->rbegin(); it != all->rend(); ++it)
      if ((*it)->FIsClassMethod) return *it;
  return nullptr;
}

TwsMethod* TwsMethods::Add(const QString& name) {
  auto m = std::make_unique<TwsMethod>(this);
  m->FName = name;
  m->FIndex = Count();
  TwsMethod* raw = m.get();
  FItems.push_back(std::move(m));
  FIndexByName.Add(name, raw);
  return raw;
}

void TwsMethods::Remove(TwsMethod* method) {
  if (!method || method->FOwner != this) return;
  const int at = method->FIndex;
  FIndexByName.Remove(method->FName, method);
  FItems.erase(FItems.begin() + at);
  for (int i = at; i < Count(); ++i) FItems[size_t(i)]->FIndex = i;
}

void TwsMethods::CopyFrom(const TwsMethods& source) {
  if (&source == this) return;
  FItems.clear();
  FIndexByName.Clear();
  // Add draws a new registration number for the copy, and Assign replaces it with the source's, so
  // copying does not make a method count as newer.
  for (const auto& s : source.FItems) Add(s->Name())->Assign(*s);
}
