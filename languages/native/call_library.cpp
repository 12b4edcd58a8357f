/*
 * Loads shared libraries and calls their functions through libffi, with the signature described at
 * run time by type codes. A call finds the library handle, opening the library if needed, looks up
 * the symbol, turns each code and 64-bit slot into a libffi type and a value address, and converts
 * the raw result into a Variant. Each refusal comes before ffi_call, so a message raised by Fail
 * means the routine itself was not entered. The handle cache is the only state kept between calls,
 * and it has its own lock.
 */
#include "languages/native/call_library.h"

#include "platform/rtl/exceptions.h"

#include <ffi.h>

#include <QFile>
#include <QHash>
#include <bit>
#include <dlfcn.h>
#include <mutex>

namespace {

using namespace wsnative;

// Held while a library is being opened, so two threads asking for one name cannot both load and
// insert it.
std::mutex gLibrariesLock;
// Handles by the name exactly as asked for; two spellings of one file get two entries.
QHash<QString, void*> gLibraries;

[[noreturn]] void Fail(const QString& message) { throw Exception(message); }

// The libffi type of a value of type code `code`; null when the code has no native type.
ffi_type* NativeType(int code) {
  switch (code) {
    case tcInteger:
    case tcLongint: return &ffi_type_sint32;
    case tcCardinal:
    case tcLongword: return &ffi_type_uint32;
    case tcBoolean:
    case tcChar:
    case tcByte: return &ffi_type_uint8;
    case tcShortint: return &ffi_type_sint8;
    case tcWideChar:
    case tcWord: return &ffi_type_uint16;
    case tcSmallint: return &ffi_type_sint16;
    case tcExtended:
    case tcDouble:
    case tcReal:
    case tcDateTime: return &ffi_type_double;
    case tcSingle: return &ffi_type_float;
    case tcComp:
    case tcCurrency:
    case tcInt64: return &ffi_type_sint64;
    case tcPointer:
    case tcPAnsiChar:
    case tcObject:
    case tcClass:
    case tcPWideChar:
    case tcAnsiString:
    case tcString: return &ffi_type_pointer;
    default: return nullptr;  // short strings, Variants, interfaces, OLE strings, unknown types
  }
}

// Codes whose value slot holds the address of a buffer with the value.
bool PassedInBuffer(int code) {
  // CallLibraryFunction gives libffi the address in the slot as the place of the value, so the
  // buffer must live until the call returns. Other codes carry the value, or the pointer being
  // passed, in the slot itself.
  switch (code) {
    case tcExtended:
    case tcDouble:
    case tcReal:
    case tcDateTime:
    case tcComp:
    case tcCurrency:
    case tcInt64: return true;
    default: return false;
  }
}

// Result codes read back as something other than a 32-bit integer; the others (interface,
// string, unknown and unlisted codes) are read as a 32-bit signed integer.
ffi_type* ResultType(int code) {
  switch (code) {
    case tcShortString:
    case tcVariant:
    case tcWideString: return nullptr;  // no C form: refused before the call
    case tcInterface:
    case tcString:
    case tcUnknown: return &ffi_type_sint32;
    default: {
      ffi_type* t = NativeType(code);
      return t ? t : &ffi_type_sint32;
    }
  }
}

// Both readers copy up to the terminating zero, so the routine's buffer is neither kept nor freed
// here; a null pointer gives an empty text.
QString TextAt8(const char* p) { return p ? QString::fromLocal8Bit(p) : QString(); }
QString TextAt16(const char16_t* p) { return p ? QString::fromUtf16(p) : QString(); }

Variant ConvertResult(int code, const void* raw) {
  // libffi widens integer results narrower than a register to a whole ffi_arg, so the small codes
  // are read at that width and cut down: a Smallint -2 keeps its low 16 bits, 0xFFFE, and becomes
  // qint16 -2. Floating-point and 64-bit results are read from the buffer at their own type
  // instead.
  const auto arg = *static_cast<const ffi_arg*>(raw);
  switch (code) {
    case tcCardinal:
    case tcLongword: return Variant(quint32(arg));
    case tcBoolean: return Variant(quint8(arg) != 0);
    case tcChar: return Variant(QString(QChar(ushort(quint8(arg)))));
    case tcByte: return Variant(quint8(arg));
    case tcShortint: return Variant(qint8(arg));
    case tcWideChar: return Variant(QString(QChar(ushort(quint16(arg)))));
    case tcWord: return Variant(quint16(arg));
    case tcSmallint: return Variant(qint16(arg));
    case tcExtended:
    case tcDouble:
    case tcReal: return Variant(*static_cast<const double*>(raw));
    case tcDateTime: return Variant::FromDate(*static_cast<const double*>(raw));
    case tcSingle: return Variant(double(*static_cast<const float*>(raw)));
    case tcComp: return Variant(double(*static_cast<const qint64*>(raw)));
    case tcCurrency: return Variant(Currency(*static_cast<const qint64*>(raw)));
    case tcInt64: return Variant(*static_cast<const qint64*>(raw));
    case tcPointer:
    case tcObject:
    case tcClass: return Variant(qint64(quintptr(*static_cast<void* const*>(raw))));
    case tcPAnsiChar:
    case tcAnsiString: return Variant(TextAt8(*static_cast<const char* const*>(raw)));
    case tcPWideChar: return Variant(TextAt16(*static_cast<const char16_t* const*>(raw)));
    // Codes without a case of their own, such as tcInteger or tcString, end here, in step with the
    // 32-bit type ResultType chose for them.
    default: return Variant(qint32(arg));
  }
}

}  // namespace

void* wsNativeLibraryHandle(const QString& libraryName) {
  std::lock_guard<std::mutex> lock(gLibrariesLock);
  // Only successful opens are stored, so a name that failed is tried again on the next call.
  if (void* h = gLibraries.value(libraryName)) return h;
  // An empty name would give the program itself, and a name with a NUL character would open
  // a different file than the one named: neither is a library name.
  if (libraryName.isEmpty() || libraryName.contains(QChar(0)))
    Fail(QStringLiteral("Cannot load library %1").arg(libraryName));
  const QByteArray file = QFile::encodeName(libraryName);
  // RTLD_NOLOAD finds only a library the process already has; the second dlopen does the real
  // loading. RTLD_NOW makes unresolved functions fail here rather than in the middle of a call,
  // and RTLD_LOCAL keeps the library's symbols out of the lookup for libraries loaded later.
  void* h = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (!h) h = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!h) Fail(QStringLiteral("Cannot load library %1").arg(libraryName));
  // No code here closes the handle, so the addresses found through it stay valid.
  gLibraries.insert(libraryName, h);
  return h;
}

void CallLibraryFunction(Variant& result, const QString& libraryName, const QString& functionName,
                         const TwsNativeArgs& args, int resultType, TwsCallingConvention callingConvention) {
  (void)callingConvention;  // register, pascal, cdecl, safecall and stdcall are all the C convention here
  void* module = wsNativeLibraryHandle(libraryName);
  void* entry = nullptr;
  // dlsym stops at a NUL character and would look up a shorter name; such a name, like an empty
  // one, is reported as not found.
  if (!functionName.isEmpty() && !functionName.contains(QChar(0))) {
    dlerror();
    entry = dlsym(module, functionName.toUtf8().constData());
  }
  if (!entry) Fail(QStringLiteral("Function %1 not found in library %2").arg(functionName, libraryName));
  // The loop below indexes both vectors with one counter, so their sizes must agree first.
  const size_t n = args.Values.size();
  if (n != args.Types.size())
    Fail(QStringLiteral("%1 argument values but %2 types").arg(qsizetype(n)).arg(qsizetype(args.Types.size())));

  std::vector<ffi_type*> types(n);
  std::vector<void*> values(n);
  // Narrow values are handed to libffi from storage of their own width.
  union Narrow {
    qint8 I8;
    quint8 U8;
    qint16 I16;
    quint16 U16;
    qint32 I32;
    quint32 U32;
    float F;
    quint64 U64;
  };
  // Sized once and not grown afterwards, because values keeps addresses of its elements until
  // ffi_call.
  std::vector<Narrow> narrow(n);
  for (size_t i = 0; i < n; ++i) {
    const int code = args.Types[i];
    types[i] = NativeType(code);
    if (!types[i])
      Fail(QStringLiteral("Argument #%1 value (%2) not supported").arg(qsizetype(i)).arg(VarRecTypeName(code)));
    const quint64 slot = args.Values[i];
    if (PassedInBuffer(code)) {
      // libffi reads the value through this address, so a null one has to be refused here.
      if (!slot) Fail(QStringLiteral("Argument #%1 value (%2) not supported").arg(qsizetype(i)).arg(VarRecTypeName(code)));
      values[i] = reinterpret_cast<void*>(quintptr(slot));
      continue;
    }
    Narrow& v = narrow[i];
    v.U64 = 0;
    switch (types[i]->type) {
      case FFI_TYPE_SINT8: v.I8 = qint8(slot); break;
      case FFI_TYPE_UINT8: v.U8 = quint8(slot); break;
      case FFI_TYPE_SINT16: v.I16 = qint16(slot); break;
      case FFI_TYPE_UINT16: v.U16 = quint16(slot); break;
      case FFI_TYPE_SINT32: v.I32 = qint32(slot); break;
      case FFI_TYPE_UINT32: v.U32 = quint32(slot); break;
      // The slot carries the float's bit pattern, not a number to convert: 1.5 arrives as
      // 0x3FC00000.
      case FFI_TYPE_FLOAT: v.F = std::bit_cast<float>(quint32(slot)); break;
      default: v.U64 = slot; break;  // addresses
    }
    values[i] = &v;
  }
  ffi_type* rtype = ResultType(resultType);
  if (!rtype) Fail(QStringLiteral("Result value (%1) not supported").arg(VarRecTypeName(resultType)));

  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, unsigned(n), rtype, types.data()) != FFI_OK)
    Fail(QStringLiteral("Cannot call function %1 of library %2").arg(functionName, libraryName));
  // libffi writes a whole ffi_arg even for a one-byte result, so a buffer of the result's own size
  // would be overrun.
  alignas(16) unsigned char raw[16] = {};
  ffi_call(&cif, reinterpret_cast<void (*)()>(entry), raw, values.data());
  result = ConvertResult(resultType, raw);
}
