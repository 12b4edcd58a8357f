// The system library's number conversions and the Format and FormatFloat routines. Numbers
// read and write with the process-wide format settings.
#include "languages/libraries/system_library_routines.h"

#include "engine/values/errors.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numconv.h"

#include <QList>

namespace wssys {

// The leading :: matters in these handlers: inside wssys the plain name finds the handler itself,
// not the run-time library function it wraps.
void IntToStr(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::IntToStr(m->GetInputArgAsInt64(0))); }

void IntToHex(void*, TwsVirtualMachine* m) {
  const qint32 value = m->GetInputArgAsInteger(0);
  const qint32 digits = m->GetInputArgAsInteger(1);
  // A negative digit count from the script is raised to 0 before the call; the value itself was
  // read as a 32-bit integer.
  m->ReturnOutputArg(::IntToHex(value, qMax(0, digits)));
}

void StrToInt(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(qint32(::StrToInt(m->GetInputArgAsString(0)))); }

void StrToIntDef(void*, TwsVirtualMachine* m) {
  const QString s = m->GetInputArgAsString(0);
  const qint32 def = m->GetInputArgAsInteger(1);
  m->ReturnOutputArg(qint32(::StrToIntDef(s, def)));
}

void FloatToStr(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::FloatToStr(m->GetInputArgAsFloat(0))); }

void StrToFloat(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(::StrToFloat(m->GetInputArgAsString(0))); }

void FormatFloat(void*, TwsVirtualMachine* m) {
  const QString picture = m->GetInputArgAsString(0);
  m->ReturnOutputArg(::FormatFloat(picture, m->GetInputArgAsFloat(1)));
}

namespace {

// One element of the argument vector as a format argument.
TVarRec FormatArgument(const Variant& element) {
  // The element may be a reference to another variant, so the type switch looks at the target. v
  // refers to storage it does not own, and the returned TVarRec is built before the caller's
  // temporary ends.
  const Variant& v = VarRefTarget(element);
  switch (v.VType()) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
      return TVarRec(int(VarToInt(v)));
    case varLongWord:
      // The bits are reinterpreted as signed: 4294967295 goes on as -1, and values up to
      // 2147483647 stay as they are.
      return TVarRec(int(qint32(v.VLongWord())));
    case varInt64:
      return TVarRec(static_cast<long long>(v.VInt64()));
    case varSingle:
      return TVarRec(double(v.VSingle()));
    case varDouble:
      return TVarRec(v.VDouble());
    case varDate:
      return TVarRec(v.VDate());
    case varCurrency:
      // Hands over the raw scaled units, which avoids a detour through double and its rounding.
      return TVarRec::Currency(v.VCurrency().Units);
    case varOleStr: {
      TVarRec r(v.VString());
      // The string constructor sets its own type tag, so the tag is overwritten to keep the
      // variant's string kind. varUString below keeps the constructor's tag.
      r.VType = vtWideString;
      return r;
    }
    case varString: {
      TVarRec r(v.VString());
      r.VType = vtAnsiString;
      return r;
    }
    case varUString:
      return TVarRec(v.VString());
    case varBoolean:
      return TVarRec(v.VBoolean());
    default:
      throw EwsRuntimeError(QStringLiteral("Illegal argument to Format function"));
  }
}

}  // namespace

void Format(void*, TwsVirtualMachine* m) {
  const QString fmt = m->GetInputArgAsString(0);
  const Variant args = m->GetInputArg(1);
  if (!VarIsArray(args) || VarArrayDimCount(args) != 1)
    throw EwsRuntimeError(QStringLiteral("Format function expects second argument as a variant vector"));
  QList<TVarRec> list;
  const qint32 low = VarArrayLowBound(args, 1);
  const qint32 high = VarArrayHighBound(args, 1);
  // The 64-bit counter lets the loop end even when high is 2147483647, where a 32-bit one would
  // overflow. Bounds of 0 and -1 give an empty list.
  for (qint64 i = low; i <= high; ++i) list.append(FormatArgument(VarArrayGet(args, {qint32(i)})));
  m->ReturnOutputArg(::Format(fmt, list));
}

}  // namespace wssys
