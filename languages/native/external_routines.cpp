/*
 * Carries a call from a script's external routine to native code and back. For each declared
 * parameter the handler fills a holder from the machine's argument, takes a slot and a type code
 * from it, and then makes one CallLibraryFunction call with the whole list. The function result
 * goes to the machine first, followed by the by-reference values read out of the same holders.
 * Slots may point into the holders, so these must stay in place until the write-back is done.
 */
#include "languages/native/external_routines.h"

#include "engine/compiler/script_info.h"
#include "engine/vm/machine.h"
#include "languages/native/call_library.h"
#include "platform/rtl/exceptions.h"

#include <bit>
#include <cmath>
#include <memory>

namespace {

using namespace wsnative;

// Storage that one parameter's native value lives in until the call has returned.
struct TParamHolder {
  // The declared type, kept for by-reference parameters too: the call is told tcPointer for them,
  // but WrittenBack needs the real type to read the buffer.
  int Code = tcUnknown;
  bool ByRef = false;
  union {
    qint32 I32;
    quint8 U8;
    quint16 U16;
    float F;
    double D;
    qint64 I64;
    void* P;
  } Buffer{};
  // Bytes and Text own the memory that Buffer.P points to for text parameters, so they must not be
  // changed between Marshal and the end of the call.
  QByteArray Bytes;  // 8-bit text copies
  QString Text;      // UTF-16 text copies
  // The length byte and 255 characters fill the array exactly.
  unsigned char Short[256] = {};  // a short string: length byte, then the characters
};

// The index counts from 0, so the first parameter is reported as #0.
[[noreturn]] void NotSupported(int index, int code) {
  throw Exception(QStringLiteral("Argument #%1 value (%2) not supported").arg(index).arg(VarRecTypeName(code)));
}

QString OneChar(ushort code) { return QString(QChar(code)); }

// For example, 0.03125 gives 312.5 and becomes 312 units, while 0.09375 gives 937.5 and becomes
// 938.
qint64 CurrencyUnits(double value) {
  // Four implied decimals, rounded to the nearest unit with halves to even.
  const double units = std::nearbyint(value * 10000.0);
  // The bounds are -2^63, which still fits, and 2^63, which does not; converting a value outside
  // them, or a NaN, to qint64 would be undefined.
  if (!std::isfinite(units) || units < -9.2233720368547758e18 || units >= 9.2233720368547758e18)
    throw EOverflow(QStringLiteral("Floating point overflow"));
  return qint64(units);
}

// The members of a union share one address, so this serves whichever of them Marshal has set.
void* Address(const TParamHolder& h) { return const_cast<void*>(static_cast<const void*>(&h.Buffer)); }

// Fills `h` from argument `i` and returns the value slot of the call descriptor.
quint64 Marshal(TwsVirtualMachine* m, int i, TParamHolder& h) {
  // A by-value argument of up to 32 bits, or a pointer, is the slot itself; by reference the slot
  // is the address of the holder's buffer.
  const int code = h.Code;
  switch (code) {
    case tcInteger:
    case tcLongint:
    case tcCardinal:
    case tcLongword:
      h.Buffer.I32 = m->GetInputArgAsInteger(i);
      // The cast to quint32 keeps the upper half of the slot zero: -1 becomes 0x00000000FFFFFFFF,
      // and CallLibraryFunction takes the low 32 bits again.
      return h.ByRef ? quintptr(Address(h)) : quint32(h.Buffer.I32);
    case tcBoolean:
      h.Buffer.U8 = m->GetInputArgAsBoolean(i) ? 1 : 0;
      return h.ByRef ? quintptr(Address(h)) : h.Buffer.U8;
    case tcChar:
    case tcByte:
    case tcShortint:
      h.Buffer.U16 = m->GetInputArgAsChar(i);
      return h.ByRef ? quintptr(Address(h)) : h.Buffer.U16;
    case tcWideChar:
    case tcWord:
    case tcSmallint:
      h.Buffer.U16 = m->GetInputArgAsWideChar(i).unicode();
      return h.ByRef ? quintptr(Address(h)) : h.Buffer.U16;
    case tcExtended:
    case tcDouble:
    case tcReal:
    // The slot is the buffer's address in both modes; the type code sent along decides its
    // meaning. With tcDouble the eight bytes behind it are passed, with tcPointer the address
    // itself.
    case tcDateTime: h.Buffer.D = m->GetInputArgAsFloat(i); return quintptr(Address(h));
    case tcSingle:
      if (h.ByRef) {
        h.Buffer.F = float(m->GetInputArgAsFloat(i));
        return quintptr(Address(h));
      }
      // By value the bits of the float travel in the slot, where CallLibraryFunction turns them
      // back with the reverse bit cast.
      return std::bit_cast<quint32>(float(m->GetInputArgAsFloat(i)));
    case tcComp: h.Buffer.I64 = m->GetInputArgAsInteger(i); return quintptr(Address(h));
    case tcCurrency: h.Buffer.I64 = CurrencyUnits(m->GetInputArgAsFloat(i)); return quintptr(Address(h));
    case tcInt64: h.Buffer.I64 = m->GetInputArgAsInt64(i); return quintptr(Address(h));
    case tcPointer:
      h.Buffer.I64 = m->GetInputArgAsInt64(i);
      return h.ByRef ? quintptr(Address(h)) : quint64(h.Buffer.I64);
    case tcPAnsiChar:
      h.Bytes = m->GetInputArgAsString(i).toLocal8Bit();
      // An empty text still gives a valid address, that of a terminating zero; tcAnsiString below
      // gives a null pointer for it instead. tcPWideChar and tcString differ in the same way.
      h.Buffer.P = h.Bytes.data();
      return h.ByRef ? quintptr(Address(h)) : quintptr(h.Buffer.P);
    case tcAnsiString:
      h.Bytes = m->GetInputArgAsString(i).toLocal8Bit();
      h.Buffer.P = h.Bytes.isEmpty() ? nullptr : h.Bytes.data();
      return h.ByRef ? quintptr(Address(h)) : quintptr(h.Buffer.P);
    case tcPWideChar:
      h.Text = m->GetInputArgAsString(i);
      h.Buffer.P = const_cast<ushort*>(h.Text.utf16());
      return h.ByRef ? quintptr(Address(h)) : quintptr(h.Buffer.P);
    case tcString:
      h.Text = m->GetInputArgAsString(i);
      h.Buffer.P = h.Text.isEmpty() ? nullptr : const_cast<ushort*>(h.Text.utf16());
      return h.ByRef ? quintptr(Address(h)) : quintptr(h.Buffer.P);
    case tcObject:
      h.Buffer.P = m->GetInputArgAsObject(i);
      return h.ByRef ? quintptr(Address(h)) : quintptr(h.Buffer.P);
    case tcClass:
      h.Buffer.P = const_cast<TwsHostClass*>(m->GetInputArgAsClass(i));
      return h.ByRef ? quintptr(Address(h)) : quintptr(h.Buffer.P);
    case tcShortString: {
      // By reference only: the routine gets the address of a length-prefixed buffer of 255
      // characters at most. By value there is nothing sound to pass.
      if (!h.ByRef) NotSupported(i, code);
      // Cut after the conversion, because the limit counts bytes: without it a text of 300 bytes
      // would store 300 mod 256 = 44 as its length and overrun the buffer.
      const QByteArray bytes = m->GetInputArgAsString(i).toLocal8Bit().left(255);
      h.Short[0] = quint8(bytes.size());
      std::copy(bytes.begin(), bytes.end(), h.Short + 1);
      return quintptr(h.Short);
    }
    case tcInterface:
      if (!h.ByRef) NotSupported(i, code);
      h.Buffer.I64 = m->GetInputArgAsInt64(i);
      return quintptr(Address(h));
    default:
      // OLE strings and Variant copies have no C form on this platform; unknown types are
      // refused by value and by reference alike.
      NotSupported(i, code);
  }
}

// The value a by-reference argument receives back from its buffer.
Variant WrittenBack(const TParamHolder& h) {
  switch (h.Code) {
    case tcInteger:
    case tcLongint:
    case tcCardinal:
    case tcLongword: return Variant(h.Buffer.I32);
    case tcBoolean: return Variant(h.Buffer.U8 != 0);
    case tcChar:
    case tcByte:
    case tcShortint: return Variant(OneChar(quint8(h.Buffer.U16)));
    case tcWideChar:
    case tcWord:
    case tcSmallint: return Variant(OneChar(h.Buffer.U16));
    case tcExtended:
    case tcDouble:
    case tcReal:
    case tcDateTime: return Variant(h.Buffer.D);
    case tcSingle: return Variant(double(h.Buffer.F));
    case tcComp: return Variant(double(h.Buffer.I64));
    case tcCurrency: return Variant(Currency(h.Buffer.I64));
    case tcInt64:
    case tcPointer:
    case tcInterface: return Variant(h.Buffer.I64);
    // These come back as the address now in the buffer, even the two character pointers that went
    // in as text. Only the string codes below are read back as text.
    case tcPAnsiChar:
    case tcPWideChar:
    case tcObject:
    case tcClass: return Variant(qint64(quintptr(h.Buffer.P)));
    case tcAnsiString:
      // The routine may have put another pointer in the buffer, so the text is read from wherever
      // it points now, up to the first zero, and copied.
      return Variant(h.Buffer.P ? QString::fromLocal8Bit(static_cast<const char*>(h.Buffer.P)) : QString());
    case tcString:
      return Variant(h.Buffer.P ? QString::fromUtf16(static_cast<const char16_t*>(h.Buffer.P)) : QString());
    case tcShortString:
      // The length byte cannot exceed 255, so the read stays inside the array whatever the routine
      // stored there.
      return Variant(QString::fromLocal8Bit(reinterpret_cast<const char*>(h.Short + 1), h.Short[0]));
    default: return Variant();
  }
}

}  // namespace

void ExternalRoutineHandler(TwsRoutineInfo* r, TwsVirtualMachine* m) {
  const int n = r->ArgCount();
  // A procedure keeps 0, which is tcInteger: the call then collects an integer result that is not
  // handed to the machine.
  int resultType = 0;
  if (r->IsFunction()) {
    // The result variable is taken to be the last one, after the parameters; without one the
    // declared result type decides.
    const TwsVariableInfo* res = r->ResultIndex() >= 0 && r->Variables().Count() > n
                                     ? r->Variables().GetItem(r->Variables().Count() - 1)
                                     : nullptr;
    resultType = res ? res->SystemType() : SystemTypeOf(r->ResultTypeDecl());
  }
  // Parameters are the first n variables; their argument index is their position.
  std::vector<std::unique_ptr<TParamHolder>> holders;
  holders.reserve(size_t(n));
  TwsNativeArgs args;
  for (int i = 0; i < n; ++i) {
    const TwsVariableInfo* v = r->Variables().GetItem(i);
    // Allocated on its own, so the addresses Marshal puts in the slots stay valid when the pointer
    // moves into the vector.
    auto h = std::make_unique<TParamHolder>();
    // A parameter declared without a type is a 32-bit integer.
    h->Code = v && !v->TypeDecl().isEmpty() ? v->SystemType() : int(tcInteger);
    h->ByRef = v && v->Modifier() == moVar;
    args.Values.push_back(Marshal(m, i, *h));
    // A by-reference argument must go as tcPointer: under its own code an Int64, for instance,
    // would be read out of the buffer and passed by value.
    args.Types.push_back(h->ByRef ? int(tcPointer) : h->Code);
    holders.push_back(std::move(h));
  }
  Variant result;
  CallLibraryFunction(result, r->ExternalDll(), r->ExternalName(), args, resultType, r->CallingConvention());
  // Reached only when the call returned normally; an exception leaves the machine's output and the
  // by-reference arguments as they were.
  if (r->IsFunction()) m->ReturnOutputArg(result);
  for (int i = n - 1; i >= 0; --i)
    if (holders[size_t(i)]->ByRef) m->SetInputArg(i, WrittenBack(*holders[size_t(i)]));
}
