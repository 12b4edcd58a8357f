/*
 * Builds the run-time descriptions of types and keeps them in one table that is searched by folded
 * name. The built-in types are created together on first use; enumerations, sets, arrays, aliases,
 * method types and records join them as they are made. The first type under a name keeps it and
 * entries are never removed, so a registered description must live as long as the process. A
 * record registers itself at once but fills in its fields and methods at the first query. The
 * table's lock is not recursive, so nothing may register a type while holding it.
 */
#include "platform/typeinfo/typeinfo.h"

#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/members.h"
#include "platform/typeinfo/typeof.h"

#include <limits>
#include <mutex>

TTypeInfo::TTypeInfo(TTypeKind kind, QString name, qint32 size) : FKind(kind), FName(std::move(name)), FSize(size) {}
TTypeInfo::~TTypeInfo() = default;

namespace {
qint32 OrdSize(TOrdType t) {
  switch (t) {
    case TOrdType::otSByte:
    case TOrdType::otUByte: return 1;
    case TOrdType::otSWord:
    case TOrdType::otUWord: return 2;
    case TOrdType::otSLong:
    case TOrdType::otULong: return 4;
    default: return 8;
  }
}
// The largest ordinal is count - 1, so 256 names still fit in one byte and 257 need two.
TOrdType EnumOrdType(qsizetype count) {
  return count <= 256 ? TOrdType::otUByte : count <= 65536 ? TOrdType::otUWord : TOrdType::otULong;
}
}  // namespace

TOrdinalTypeInfo::TOrdinalTypeInfo(TTypeKind kind, QString name, TOrdType ordType, qint64 minValue, qint64 maxValue)
    : TTypeInfo(kind, std::move(name), OrdSize(ordType)), FOrdType(ordType), FMin(minValue), FMax(maxValue) {}

// The base class is initialised first and reads names.size() before the list is moved into FNames.
// Two names give the range 0 to 1; an empty list gives 0 to -1, which holds no value.
TEnumTypeInfo::TEnumTypeInfo(QString name, QStringList names, bool isBoolean)
    : TOrdinalTypeInfo(TTypeKind::tkEnumeration, std::move(name), EnumOrdType(names.size()), 0, names.size() - 1),
      FNames(std::move(names)),
      FIsBoolean(isBoolean) {
  for (int i = 0; i < FNames.size(); ++i) {
    const QString key = FoldName(FNames[i]);
    // If two names fold to the same key, the lower ordinal wins the lookup.
    if (!FIndex.contains(key)) FIndex.insert(key, i);
  }
}

QString TEnumTypeInfo::NameOf(qint64 ordinal) const {
  // The bounds are checked on the 64-bit value, before the cast to int could cut a large ordinal
  // down to a valid index.
  return ordinal >= 0 && ordinal < FNames.size() ? FNames[int(ordinal)] : QString();
}

int TEnumTypeInfo::ValueOf(const QString& name) const { return FIndex.value(FoldName(name.trimmed()), -1); }

namespace {
qint32 SetByteSize(const TOrdinalTypeInfo* e) {
  // Eight elements take one byte, nine take two and 17 take four. A missing element type counts as
  // zero bits and gives one byte.
  const qint64 bits = e ? e->MaxValue() + 1 : 0;
  return bits <= 8 ? 1 : bits <= 16 ? 2 : 4;
}
}  // namespace

TSetTypeInfo::TSetTypeInfo(QString name, const TOrdinalTypeInfo* elementType)
    : TTypeInfo(TTypeKind::tkSet, std::move(name), SetByteSize(elementType)), FElement(elementType) {}

// Element values are clipped to 0 to 31, the bits of the mask, which also keeps the shift defined.
// Byte as the element type gives all 32 bits; an empty enumeration gives 0 because the loop does
// not run.
quint32 TSetTypeInfo::ValidMask() const {
  if (!FElement) return 0;
  const qint64 hi = std::min<qint64>(FElement->MaxValue(), 31);
  const qint64 lo = std::max<qint64>(FElement->MinValue(), 0);
  quint32 mask = 0;
  for (qint64 i = lo; i <= hi; ++i) mask |= 1u << unsigned(i);
  return mask;
}

// Writes bits from low to high, by name where the element type has one and as a number otherwise.
// For TTestShape, 0b101 gives "[tsCircle,tsTriangle]".
QString TSetTypeInfo::ToString(quint32 mask) const {
  const auto* e = dynamic_cast<const TEnumTypeInfo*>(FElement);
  QStringList parts;
  for (unsigned i = 0; i < 32; ++i)
    if (mask & (1u << i)) parts.append(e && i < unsigned(e->Names().size()) ? e->NameOf(i) : QString::number(i));
  return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Accepts names and numbers and skips empty items, so "[]" gives 0. An item listed twice sets the
// same bit. The first bad item throws, so no partial mask is returned.
quint32 TSetTypeInfo::FromString(const QString& text) const {
  QString body = text.trimmed();
  if (body.startsWith(QLatin1Char('['))) body.remove(0, 1);
  if (body.endsWith(QLatin1Char(']'))) body.chop(1);
  const auto* e = dynamic_cast<const TEnumTypeInfo*>(FElement);
  quint32 mask = 0;
  for (const QString& raw : body.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString item = raw.trimmed();
    if (item.isEmpty()) continue;
    int ord = e ? e->ValueOf(item) : -1;
    if (ord < 0) {
      bool ok = false;
      ord = item.toInt(&ok);
      if (!ok) ord = -1;
    }
    // The test for 31 has to come before the shift, which is undefined for 32 or more.
    if (ord < 0 || ord > 31 || !(ValidMask() & (1u << unsigned(ord))))
      throw ETypeInfoError(QStringLiteral("'%1' is not a member of %2").arg(item, Name()));
    mask |= 1u << unsigned(ord);
  }
  return mask;
}

TFloatTypeInfo::TFloatTypeInfo(QString name, TFloatType floatType)
    : TTypeInfo(TTypeKind::tkFloat, std::move(name), floatType == TFloatType::ftSingle ? 4 : floatType == TFloatType::ftExtended ? 10 : 8),
      FFloatType(floatType) {}

TDynArrayTypeInfo::TDynArrayTypeInfo(QString name, const TTypeInfo* elementType)
    : TTypeInfo(TTypeKind::tkDynArray, std::move(name), 8), FElement(elementType) {}

TClassRefTypeInfo::TClassRefTypeInfo(QString name, std::function<const TClassInfo*()> baseClass)
    : TTypeInfo(TTypeKind::tkClassRef, std::move(name), 8), FBase(std::move(baseClass)) {}

// The base class comes from a function that runs at each call, so creating the type does not touch
// a class description. Without a function the result is null.
const TClassInfo* TClassRefTypeInfo::BaseClass() const { return FBase ? FBase() : nullptr; }

// ---- records ----
TRecordTypeInfo::TRecordTypeInfo(QString name, qint32 size, Ops ops, std::function<void(TRecordTypeInfo&)> describe)
    : TTypeInfo(TTypeKind::tkRecord, std::move(name), size), FOps(std::move(ops)), FDescribe(std::move(describe)) {
  // The table now holds this pointer for good. Fields and methods are still absent at this point;
  // Ensure adds them later.
  RegisterTypeInfo(this);
}
TRecordTypeInfo::~TRecordTypeInfo() = default;

// Runs the description once, even when several threads ask at the same time. FDescribe must fill
// the record through AddField and AddMethod, which do not call Ensure; asking the same record for
// its Fields or Methods would enter call_once again and wait on itself. If it throws, the next
// query runs it again.
void TRecordTypeInfo::Ensure() const {
  std::call_once(FOnce, [this] {
    if (FDescribe) FDescribe(const_cast<TRecordTypeInfo&>(*this));
  });
}

const QList<const TFieldInfo*>& TRecordTypeInfo::Fields() const {
  Ensure();
  return FFields;
}
const QList<const TMethodInfo*>& TRecordTypeInfo::Methods() const {
  Ensure();
  return FMethods;
}
const TFieldInfo* TRecordTypeInfo::FindField(const QString& name) const {
  Ensure();
  const int i = FFieldIndex.value(FoldName(name), -1);
  return i < 0 ? nullptr : FFields[i];
}
QList<const TMethodInfo*> TRecordTypeInfo::FindMethods(const QString& name) const {
  Ensure();
  QList<const TMethodInfo*> out;
  for (int i : FMethodIndex.value(FoldName(name))) out.append(FMethods[i]);
  return out;
}
void TRecordTypeInfo::AddField(std::unique_ptr<TFieldInfo> field) {
  const QString key = FoldName(field->Name);
  // The index is the position the field is about to take, so it must be read before the append. A
  // second field with the same folded name stays in the list, but lookups find the first.
  if (!FFieldIndex.contains(key)) FFieldIndex.insert(key, int(FFields.size()));
  FFields.append(field.get());
  FOwnFields.push_back(std::move(field));
}
void TRecordTypeInfo::AddMethod(std::unique_ptr<TMethodInfo> method) {
  // A name maps to a list of positions, so overloads are all kept, in the order in which they were
  // added.
  FMethodIndex[FoldName(method->Name)].append(int(FMethods.size()));
  FMethods.append(method.get());
  FOwnMethods.push_back(std::move(method));
}

// ---- the type table ----
namespace {
struct TypeTable {
  std::mutex Lock;
  QHash<QString, const TTypeInfo*> ByName;
};
TypeTable& Table() {
  static TypeTable* t = new TypeTable;  // process lifetime: descriptions outlive static destruction
  return *t;
}
}  // namespace

// Null is ignored, and a name that is taken keeps its type without an error, so a caller that
// needs the registered type must look it up afterwards.
void RegisterTypeInfo(const TTypeInfo* type) {
  if (!type) return;
  TypeTable& t = Table();
  std::lock_guard g(t.Lock);
  const QString key = FoldName(type->Name());
  if (!t.ByName.contains(key)) t.ByName.insert(key, type);
}

const TTypeInfo* FindTypeInfo(const QString& name) {
  // This has to happen before the lock is taken: building the built-in types registers them, and
  // that locks the same mutex.
  BuiltinTypes::Integer();  // make sure the built-in types are in the table
  TypeTable& t = Table();
  std::lock_guard g(t.Lock);
  return t.ByName.value(FoldName(name), nullptr);
}

// Copies the base into a new description with its own name. An existing name is returned as it is,
// even if its type differs from base. Sets, arrays and records are refused, and so is null, which
// the message calls nil.
const TTypeInfo* RegisterAliasType(const QString& name, const TTypeInfo* base) {
  if (const TTypeInfo* existing = FindTypeInfo(name)) return existing;
  const TTypeInfo* alias = nullptr;
  // An enumeration is an ordinal type too, so it must be tested first; otherwise the alias would
  // lose its names.
  if (auto* e = dynamic_cast<const TEnumTypeInfo*>(base))
    alias = new TEnumTypeInfo(name, e->Names(), e->IsBoolean());
  else if (auto* o = dynamic_cast<const TOrdinalTypeInfo*>(base))
    alias = new TOrdinalTypeInfo(o->Kind(), name, o->OrdType(), o->MinValue(), o->MaxValue());
  else if (auto* f = dynamic_cast<const TFloatTypeInfo*>(base))
    alias = new TFloatTypeInfo(name, f->FloatType());
  else if (base && (base->Kind() == TTypeKind::tkUString || base->Kind() == TTypeKind::tkWString ||
                    base->Kind() == TTypeKind::tkVariant || base->Kind() == TTypeKind::tkInt64 ||
                    base->Kind() == TTypeKind::tkMethod || base->Kind() == TTypeKind::tkLString ||
                    base->Kind() == TTypeKind::tkString))
    alias = new TTypeInfo(base->Kind(), name, base->Size());
  else
    throw ETypeInfoError(QStringLiteral("Cannot alias type %1").arg(base ? base->Name() : QStringLiteral("nil")));
  RegisterTypeInfo(alias);
  // Another thread may have registered the name in between, so the answer comes from the table and
  // not from alias.
  return FindTypeInfo(name);
}

namespace {
template <class T>
const T* Reg(const T* t) {
  RegisterTypeInfo(t);
  return t;
}
// One object per built-in type, created and registered in member order. Nothing here may call
// FindTypeInfo, because that would enter B() again while its static is still being set up.
struct Builtins {
  const TOrdinalTypeInfo* ShortInt = Reg(new TOrdinalTypeInfo(TTypeKind::tkInteger, QStringLiteral("ShortInt"), TOrdType::otSByte, -128, 127));
  const TOrdinalTypeInfo* Byte = Reg(new TOrdinalTypeInfo(TTypeKind::tkInteger, QStringLiteral("Byte"), TOrdType::otUByte, 0, 255));
  const TOrdinalTypeInfo* SmallInt = Reg(new TOrdinalTypeInfo(TTypeKind::tkInteger, QStringLiteral("SmallInt"), TOrdType::otSWord, -32768, 32767));
  const TOrdinalTypeInfo* Word = Reg(new TOrdinalTypeInfo(TTypeKind::tkInteger, QStringLiteral("Word"), TOrdType::otUWord, 0, 65535));
  const TOrdinalTypeInfo* Integer = Reg(new TOrdinalTypeInfo(TTypeKind::tkInteger, QStringLiteral("Integer"), TOrdType::otSLong,
                                                             std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
  const TOrdinalTypeInfo* Cardinal = Reg(new TOrdinalTypeInfo(TTypeKind::tkInteger, QStringLiteral("Cardinal"), TOrdType::otULong, 0,
                                                              std::numeric_limits<quint32>::max()));
  const TTypeInfo* Int64 = Reg(new TOrdinalTypeInfo(TTypeKind::tkInt64, QStringLiteral("Int64"), TOrdType::otSQWord,
                                                    std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()));
  const TTypeInfo* UInt64 = Reg(new TOrdinalTypeInfo(TTypeKind::tkInt64, QStringLiteral("UInt64"), TOrdType::otUQWord, 0,
                                                     std::numeric_limits<qint64>::max()));
  // The table knows this type as Char, not as WideChar.
  const TOrdinalTypeInfo* WideChar = Reg(new TOrdinalTypeInfo(TTypeKind::tkWChar, QStringLiteral("Char"), TOrdType::otUWord, 0, 65535));
  const TEnumTypeInfo* Boolean = Reg(new TEnumTypeInfo(QStringLiteral("Boolean"), {QStringLiteral("False"), QStringLiteral("True")}, true));
  const TFloatTypeInfo* Single = Reg(new TFloatTypeInfo(QStringLiteral("Single"), TFloatType::ftSingle));
  const TFloatTypeInfo* Double = Reg(new TFloatTypeInfo(QStringLiteral("Double"), TFloatType::ftDouble));
  const TFloatTypeInfo* Extended = Reg(new TFloatTypeInfo(QStringLiteral("Extended"), TFloatType::ftExtended));
  const TFloatTypeInfo* Currency = Reg(new TFloatTypeInfo(QStringLiteral("Currency"), TFloatType::ftCurr));
  const TFloatTypeInfo* DateTime = Reg(new TFloatTypeInfo(QStringLiteral("TDateTime"), TFloatType::ftDouble));
  const TFloatTypeInfo* Date = Reg(new TFloatTypeInfo(QStringLiteral("TDate"), TFloatType::ftDouble));
  const TFloatTypeInfo* Time = Reg(new TFloatTypeInfo(QStringLiteral("TTime"), TFloatType::ftDouble));
  const TTypeInfo* String = Reg(new TTypeInfo(TTypeKind::tkUString, QStringLiteral("string"), 8));
  const TTypeInfo* WideString = Reg(new TTypeInfo(TTypeKind::tkWString, QStringLiteral("WideString"), 8));
  const TTypeInfo* Variant = Reg(new TTypeInfo(TTypeKind::tkVariant, QStringLiteral("Variant"), 16));
  const TOrdinalTypeInfo* AlphaColor = Reg(new TOrdinalTypeInfo(TTypeKind::tkInteger, QStringLiteral("TAlphaColor"), TOrdType::otULong, 0,
                                                                std::numeric_limits<quint32>::max()));
  const TTypeInfo* NotifyEvent = Reg(new TTypeInfo(TTypeKind::tkMethod, QStringLiteral("TNotifyEvent"), 16));
  // The lambda puts off the call to StaticClass until BaseClass is asked.
  const TClassRefTypeInfo* Class = Reg(new TClassRefTypeInfo(QStringLiteral("TClass"), [] { return TObject::StaticClass(); }));
  // These two have no member and are found by name. UnicodeString has the kind of string but is a
  // separate object, so its pointer differs from String().
  Builtins() {
    Reg(new TTypeInfo(TTypeKind::tkUString, QStringLiteral("UnicodeString"), 8));
    Reg(new TOrdinalTypeInfo(TTypeKind::tkInteger, QStringLiteral("NativeInt"), TOrdType::otSLong,
                             std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
  }
};
const Builtins& B() {
  static const Builtins* b = new Builtins;
  return *b;
}
}  // namespace

namespace BuiltinTypes {
const TOrdinalTypeInfo* ShortInt() { return B().ShortInt; }
const TOrdinalTypeInfo* Byte() { return B().Byte; }
const TOrdinalTypeInfo* SmallInt() { return B().SmallInt; }
const TOrdinalTypeInfo* Word() { return B().Word; }
const TOrdinalTypeInfo* Integer() { return B().Integer; }
const TOrdinalTypeInfo* Cardinal() { return B().Cardinal; }
const TTypeInfo* Int64() { return B().Int64; }
const TTypeInfo* UInt64() { return B().UInt64; }
const TOrdinalTypeInfo* WideChar() { return B().WideChar; }
const TEnumTypeInfo* Boolean() { return B().Boolean; }
const TFloatTypeInfo* Single() { return B().Single; }
const TFloatTypeInfo* Double() { return B().Double; }
const TFloatTypeInfo* Currency() { return B().Currency; }
const TFloatTypeInfo* DateTime() { return B().DateTime; }
const TTypeInfo* String() { return B().String; }
const TTypeInfo* WideString() { return B().WideString; }
const TTypeInfo* Variant() { return B().Variant; }
const TOrdinalTypeInfo* AlphaColor() { return B().AlphaColor; }
const TTypeInfo* NotifyEvent() { return B().NotifyEvent; }
const TClassRefTypeInfo* Class() { return B().Class; }
}  // namespace BuiltinTypes

// Returns the type known under the name, or registers a new method type. The second lookup makes
// threads that race for the name agree on one object.
const TTypeInfo* MethodType(const QString& name) {
  if (const TTypeInfo* t = FindTypeInfo(name)) return t;
  RegisterTypeInfo(new TTypeInfo(TTypeKind::tkMethod, name, 16));
  return FindTypeInfo(name);
}

// ---- helpers of the traits and the registration ----
namespace qv_typeinfo_detail {
// Returns the new object even if the name was taken; the table then goes on giving out the earlier
// one.
const TEnumTypeInfo* MakeEnum(const QString& name, QStringList names) {
  auto* e = new TEnumTypeInfo(name, std::move(names));
  RegisterTypeInfo(e);
  return e;
}
const TSetTypeInfo* MakeSet(const QString& name, const TOrdinalTypeInfo* element) {
  auto* s = new TSetTypeInfo(name, element);
  RegisterTypeInfo(s);
  return s;
}
const TDynArrayTypeInfo* MakeDynArray(const TTypeInfo* element) {
  auto* a = new TDynArrayTypeInfo(QStringLiteral("TArray<%1>").arg(element ? element->Name() : QStringLiteral("?")), element);
  RegisterTypeInfo(a);
  return a;
}
// Picks the type by width and sign, so 4 bytes unsigned gives Cardinal. Sizes other than 1, 2 and
// 4 are treated as 64 bits.
const TTypeInfo* IntegerType(bool isSigned, int size) {
  switch (size) {
    case 1: return isSigned ? static_cast<const TTypeInfo*>(BuiltinTypes::ShortInt()) : BuiltinTypes::Byte();
    case 2: return isSigned ? static_cast<const TTypeInfo*>(BuiltinTypes::SmallInt()) : BuiltinTypes::Word();
    case 4: return isSigned ? static_cast<const TTypeInfo*>(BuiltinTypes::Integer()) : BuiltinTypes::Cardinal();
    default: return isSigned ? BuiltinTypes::Int64() : BuiltinTypes::UInt64();
  }
}
void RaiseInvalidCast(const QString& from, const TTypeInfo* to) {
  throw EInvalidCast(QStringLiteral("Invalid class typecast: %1 is no %2").arg(from, to ? to->Name() : QStringLiteral("nil")));
}
void RaiseRange(qint64 value, const TTypeInfo* type) {
  throw ERangeError(QStringLiteral("%1 is out of the range of %2").arg(value).arg(type ? type->Name() : QStringLiteral("?")));
}
// Reads a value for a target type and throws ERangeError if it does not fit. A type that is not
// ordinal sets no limits, so the value is returned as it is.
qint64 CheckedOrdinal(const TValue& v, const TTypeInfo* type) {
  const qint64 n = v.AsOrdinal();
  const auto* o = dynamic_cast<const TOrdinalTypeInfo*>(type);
  if (!o) return n;
  const qint64 m = o->FromSigned(n);
  // The test uses the mapped number but the error reports the original one, so the message shows
  // the value that was passed in.
  if (!o->InRange(m)) RaiseRange(n, type);
  return m;
}
// Never returns null: an unknown name throws, where FindTypeInfo leaves the check to the caller.
const TTypeInfo* TypeByName(const QString& name) {
  const TTypeInfo* t = FindTypeInfo(name);
  if (!t) throw ETypeInfoError(QStringLiteral("Unknown type %1").arg(name));
  return t;
}
}  // namespace qv_typeinfo_detail
