// Construction, type tests, names, by-reference values and the shared error helpers.
#include "platform/rtl/variant.h"

#include "platform/rtl/variant_internal.h"
#include "platform/rtl/numconv.h"

#include <cmath>

using namespace variant_detail;

namespace {

// Longest 0x400C chain a read follows before it calls the chain broken (a loop).
constexpr int MaxRefDepth = 4096;

// The codes whose values can sit in raw storage. Empty, Null and Variant are left out, and a code
// with a flag set, such as 0x2003, falls to the default. A code added here also needs a case in
// ReadTypedRef, WriteTypedRef and DefaultOf.
bool IsTypedRefBase(quint16 base) noexcept {
  switch (base) {
    case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency:
    case varDate: case varOleStr: case varDispatch: case varError: case varBoolean:
    case varUnknown: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64: case varUInt64: case varString: case varUString:
      return true;
    default:
      return false;
  }
}

// Returns a value independent of the storage: texts are copied and interface slots take their own
// reference, so later writes to the storage do not show in the result.
Variant ReadTypedRef(quint16 base, void* p) {
  switch (base) {
    case varSmallint: return Variant(*static_cast<qint16*>(p));
    case varInteger: return Variant(*static_cast<qint32*>(p));
    case varSingle: return Variant(*static_cast<float*>(p));
    case varDouble: return Variant(*static_cast<double*>(p));
    case varCurrency: return Variant(Currency(*static_cast<qint64*>(p)));
    case varDate: return Variant::FromDate(*static_cast<double*>(p));
    case varError: return Variant::FromError(*static_cast<qint32*>(p));
    // The storage is a 16-bit Boolean in which any non-zero value reads as True; WriteTypedRef
    // stores True as -1.
    case varBoolean: return Variant(*static_cast<qint16*>(p) != 0);
    case varShortInt: return Variant(*static_cast<qint8*>(p));
    case varByte: return Variant(*static_cast<quint8*>(p));
    case varWord: return Variant(*static_cast<quint16*>(p));
    case varLongWord: return Variant(*static_cast<quint32*>(p));
    case varInt64: return Variant(*static_cast<qint64*>(p));
    case varUInt64: return Variant(*static_cast<quint64*>(p));
    case varOleStr: case varString: case varUString:
      return Variant::FromString(*static_cast<QString*>(p), base);
    case varDispatch: return Variant::FromDispatch(*static_cast<TInterfacedObject**>(p));
    case varUnknown: return Variant::FromUnknown(*static_cast<TInterfacedObject**>(p));
    default: RaiseBadVarType();
  }
}

void WriteTypedRef(quint16 base, void* p, const Variant& value) {
  // Converting before the switch means that a value which does not fit the type raises while the
  // storage is still untouched.
  const Variant c = VarAsType(value, base);
  switch (base) {
    case varSmallint: *static_cast<qint16*>(p) = c.VSmallint(); break;
    case varInteger: *static_cast<qint32*>(p) = c.VInteger(); break;
    case varSingle: *static_cast<float*>(p) = c.VSingle(); break;
    case varDouble: *static_cast<double*>(p) = c.VDouble(); break;
    case varCurrency: *static_cast<qint64*>(p) = c.VCurrency().Units; break;
    case varDate: *static_cast<double*>(p) = c.VDate(); break;
    case varError: *static_cast<qint32*>(p) = c.VError(); break;
    case varBoolean: *static_cast<qint16*>(p) = c.VBoolean() ? -1 : 0; break;
    case varShortInt: *static_cast<qint8*>(p) = c.VShortInt(); break;
    case varByte: *static_cast<quint8*>(p) = c.VByte(); break;
    case varWord: *static_cast<quint16*>(p) = c.VWord(); break;
    case varLongWord: *static_cast<quint32*>(p) = c.VLongWord(); break;
    case varInt64: *static_cast<qint64*>(p) = c.VInt64(); break;
    case varUInt64: *static_cast<quint64*>(p) = c.VUInt64(); break;
    case varOleStr: case varString: case varUString:
      *static_cast<QString*>(p) = c.VString();
      break;
    case varDispatch: case varUnknown: {
      auto** slot = static_cast<TInterfacedObject**>(p);
      TInterfacedObject* n = c.VInterface();
      // The new object gains its reference before the old one loses its own. Storing an object
      // over itself at count 1 thus goes 1, 2, 1 and never reaches zero.
      if (n) n->AddRef();
      TInterfacedObject* old = *slot;
      *slot = n;
      // Released last, when the slot already holds the new pointer, so code run by the old
      // object's destruction never finds a dead pointer there.
      if (old) old->Release();
      break;
    }
    default: RaiseBadVarType();
  }
}

// Indexed directly by type code from 0x00 to 0x15, so order matters. The "$000F" entry fills the
// unnamed code 0x0F and keeps ShortInt at index 0x10.
const QString kTypeNames[] = {
    QStringLiteral("Empty"),    QStringLiteral("Null"),     QStringLiteral("Smallint"),
    QStringLiteral("Integer"),  QStringLiteral("Single"),   QStringLiteral("Double"),
    QStringLiteral("Currency"), QStringLiteral("Date"),     QStringLiteral("OleStr"),
    QStringLiteral("Dispatch"), QStringLiteral("Error"),    QStringLiteral("Boolean"),
    QStringLiteral("Variant"),  QStringLiteral("Unknown"),  QStringLiteral("Decimal"),
    QStringLiteral("$000F"),    QStringLiteral("ShortInt"), QStringLiteral("Byte"),
    QStringLiteral("Word"),     QStringLiteral("LongWord"), QStringLiteral("Int64"),
    QStringLiteral("UInt64"),
};

}  // namespace

// ---- Variant ----

Variant::Variant(const QString& value) : Variant(QString(value)) {}

// The other text constructors delegate here. The AddRef below takes the reference that FManaged
// stands for, which the destructor gives back.
Variant::Variant(QString&& value) : FType(varUString), FManaged(1) {
  FData.Obj = new variant_detail::StringBox(std::move(value));
  FData.Obj->AddRef();
}

Variant::Variant(const char* utf8) : Variant(QString::fromUtf8(utf8)) {}

bool Variant::AppendToUnsharedText(const QString& tail) {
  // Only UnicodeString qualifies, not the other two string codes. A count of 1 proves that no
  // other Variant shares the box, so growing it in place cannot change a copy. On false the caller
  // has to build the joined text itself.
  if (FType != varUString || !FManaged || FData.Obj->RefCount() != 1) return false;
  static_cast<variant_detail::StringBox*>(FData.Obj)->Value.append(tail);
  return true;
}

Variant Variant::FromString(const QString& value, quint16 code) {
  if (!IsStringCode(code)) RaiseBadVarType();
  return VariantAccess::WithType(Variant(value), code);
}

Variant Variant::MakeTypedRef(quint16 baseCode, void* storage) {
  // Variant storage becomes an ordinary 0x400C reference. This path comes before the null test, so
  // a null Variant target raises only when the chain is followed.
  if (baseCode == varVariant) return MakeRef(static_cast<Variant*>(storage));
  if (!IsTypedRefBase(baseCode)) RaiseBadVarType();
  if (!storage) RaiseInvalidArg();
  Variant v;
  // FManaged stays 0 from the default constructor, so destroying or copying the reference never
  // touches a count. The storage must outlive every copy.
  v.FType = quint16(varByRef | baseCode);
  v.FData.Ptr = storage;
  return v;
}

Variant Variant::DefaultOf(quint16 code) {
  switch (code) {
    // The casts choose the type code, because the integer constructor derives it from the C++
    // type: qint16(0) gives Smallint where a bare 0 would give Integer.
    case varSmallint: return Variant(qint16(0));
    case varInteger: return Variant(qint32(0));
    case varSingle: return Variant(0.0f);
    case varDouble: return Variant(0.0);
    case varCurrency: return Variant(Currency());
    case varDate: return FromDate(0.0);
    case varOleStr: case varString: case varUString: return FromString(QString(), code);
    case varDispatch: return FromDispatch(nullptr);
    case varUnknown: return FromUnknown(nullptr);
    case varError: return FromError(0);
    case varBoolean: return Variant(false);
    case varVariant: return Variant();
    case varShortInt: return Variant(qint8(0));
    case varByte: return Variant(quint8(0));
    case varWord: return Variant(quint16(0));
    case varLongWord: return Variant(quint32(0));
    case varInt64: return Variant(qint64(0));
    case varUInt64: return Variant(quint64(0));
    default: RaiseBadVarType();
  }
}

// The cast is unchecked, so the caller must have seen varArray in the code. It sits here because
// the header only declares SafeArray, and a downcast needs the full type.
const SafeArray* Variant::VArray() const noexcept { return static_cast<const SafeArray*>(FData.Obj); }

// ---- internal helpers ----

namespace variant_detail {

// The result is either the Variant at the end of the chain itself or `tmp`, filled from typed
// storage. It is therefore valid only while both live, and may change when the target does. For
// example, a 0x400C value leading to a 0x4003 reference on a qint32 of 7 yields `tmp` as Integer
// 7.
const Variant& ResolveSlow(const Variant& v, Variant& tmp) {
  const Variant* p = &v;
  int depth = 0;
  while (p->VType() == (varByRef | varVariant)) {
    p = p->VRef();
    // A chain of 4096 links still resolves and the next link raises, which is how a value that
    // refers to itself ends instead of spinning forever.
    if (!p || ++depth > MaxRefDepth) RaiseInvalidArg();
  }
  if (p->VType() & varByRef) {
    tmp = ReadTypedRef(quint16(p->VType() & ~varByRef), p->VPointer());
    return tmp;
  }
  return *p;
}

// The same walk as ResolveSlow, but a typed reference only has its flag removed (0x4003 gives
// 0x0003). No storage is read, so a type test copies no text and takes no reference.
quint16 ResolvedType(const Variant& v) {
  const Variant* p = &v;
  int depth = 0;
  while (p->VType() == (varByRef | varVariant)) {
    p = p->VRef();
    if (!p || ++depth > MaxRefDepth) RaiseInvalidArg();
  }
  return quint16(p->VType() & ~varByRef);
}

bool IsElementCode(quint16 c) noexcept {
  // An array may hold Variants, although varVariant is no typed reference base: references to
  // Variants have their own form.
  return c == varVariant || IsTypedRefBase(c);
}

void RaiseCastError(quint16 from, quint16 to) {
  throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                  .arg(VarTypeAsText(from), VarTypeAsText(to)));
}

void RaiseOverflow(quint16 from, quint16 to) {
  throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                                  .arg(VarTypeAsText(from), VarTypeAsText(to)));
}

void RaiseInvalidOp() { throw EVariantInvalidOpError(QStringLiteral("Invalid variant operation")); }
void RaiseInvalidArg() { throw EVariantInvalidArgError(QStringLiteral("Invalid argument")); }
void RaiseBadIndex() {
  throw EVariantBadIndexError(QStringLiteral("Variant or safe array index out of bounds"));
}
void RaiseArrayCreate() {
  throw EVariantArrayCreateError(QStringLiteral("Error creating variant or safe array"));
}
void RaiseBadVarType() { throw EVariantBadVarTypeError(QStringLiteral("Invalid variant type")); }

// `from` and `to` serve only the error message. Ties go to the even neighbour, so 2.5 gives 2 and
// 3.5 gives 4.
qint64 RoundToInt64(double x, quint16 from, quint16 to) {
  const double r = RoundHalfEvenValue(x);
  // 2^63 is exactly representable; every double below it in magnitude converts.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) RaiseOverflow(from, to);
  // The range test is written negated so that NaN, for which every comparison is false, raises
  // too. Without it this cast would be undefined for such values. -2^63 passes and 2^63 does not.
  return qint64(r);
}

}  // namespace variant_detail

// ---- type tests ----

quint16 VarType(const Variant& v) { return ResolvedType(v); }
// Looks at the value itself and follows nothing, so it cannot raise. The other tests walk the
// chain and raise EVariantInvalidArgError when it is broken.
bool VarIsByRef(const Variant& v) noexcept { return v.IsByRef(); }
bool VarIsNull(const Variant& v) { return ResolvedType(v) == varNull; }
bool VarIsEmpty(const Variant& v) { return ResolvedType(v) == varEmpty; }
bool VarIsArray(const Variant& v) { return (ResolvedType(v) & varArray) != 0; }
bool VarIsStr(const Variant& v) { return IsStringCode(ResolvedType(v)); }
bool VarIsOrdinal(const Variant& v) {
  const quint16 t = ResolvedType(v);
  return IsIntegerCode(t) || t == varBoolean;
}
bool VarIsFloat(const Variant& v) {
  const quint16 t = ResolvedType(v);
  // varDate is not listed although its payload is a double, so a date does not count as a float.
  return t == varSingle || t == varDouble || t == varCurrency;
}
bool VarIsNumeric(const Variant& v) { return VarIsOrdinal(v) || VarIsFloat(v); }

QString VarTypeAsText(quint16 code) {
  // The flags are masked off to find the base name and come back as prefixes, ByRef outermost:
  // 0x6003 reads "ByRef Array Integer".
  const quint16 base = code & varTypeMask;
  QString name;
  // The table covers the dense low codes, and the few named codes from 0x0100 up are tested one by
  // one. Anything else appears as four hex digits, such as "$0016".
  if (base < std::size(kTypeNames)) name = kTypeNames[base];
  else if (base == varString) name = QStringLiteral("String");
  else if (base == 0x0101) name = QStringLiteral("Any");
  else if (base == varUString) name = QStringLiteral("UnicodeString");
  else name = QStringLiteral("$%1").arg(base, 4, 16, QLatin1Char('0')).toUpper();
  if (code & varArray) name = QStringLiteral("Array ") + name;
  if (code & varByRef) name = QStringLiteral("ByRef ") + name;
  return name;
}

// ---- by reference ----

Variant VarMakeRef(Variant& v) { return Variant::MakeRef(&VarRefTarget(v)); }

// Casting const away only reuses the walk below, which writes nothing; the result is const again.
const Variant& VarRefTarget(const Variant& v) { return VarRefTarget(const_cast<Variant&>(v)); }

// Stops at a typed reference without reading its storage, so a caller must still test IsByRef on
// the result, as VarAssignThroughRef does.
Variant& VarRefTarget(Variant& v) {
  Variant* p = &v;
  int depth = 0;
  while (p->VType() == (varByRef | varVariant)) {
    p = p->VRef();
    if (!p || ++depth > MaxRefDepth) RaiseInvalidArg();
  }
  return *p;
}

Variant VarDeref(const Variant& v) {
  Variant tmp;
  // Returned by value because `tmp`, which may hold the result, ends with this function.
  return Resolve(v, tmp);
}

void VarAssignThroughRef(Variant& dest, const Variant& value) {
  Variant val = VarDeref(value);  // read first: the store may overwrite what `value` refers to
  Variant& target = VarRefTarget(dest);
  // After the walk only a typed reference can still be by reference. With the text "12", a target
  // on qint32 storage receives the number 12, while a plain Variant becomes the text itself. As
  // `val` is already dereferenced, no reference is ever stored, so assignment cannot build a loop.
  if (target.IsByRef()) WriteTypedRef(quint16(target.VType() & ~varByRef), target.VPointer(), val);
  else target = std::move(val);
}
