/*
 * Turns one tagged argument record into a script value by switching on its kind and reading the
 * field that belongs to that kind.
 */
#include "engine/values/const_args.h"

#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/values/object_ref.h"

Variant VarRecToVar(const TVarRec& element) {
  switch (element.VType) {
    case vtInteger:
      // The same field also serves vtInt64, so the value is narrowed here to get the 32-bit code.
      return Variant(qint32(element.VInt));
    case vtBoolean:
      return Variant(element.VInt != 0);
    case vtChar:
    case vtWideChar:
      return Variant(QString(element.VChar));
    case vtExtended:
      return Variant(element.VExtended);
    case vtString:
    case vtUnicodeString:
      return Variant(element.VString);
    case vtObject:
      return ObjectToVar(element.VPointer);
    case vtAnsiString:
      // The explicit code keeps 8-bit text distinct from the UTF-16 case above.
      return Variant::FromString(element.VString, varString);
    case vtCurrency:
      return Variant(Currency(element.VInt));
    case vtVariant:
      return element.VVariant ? VarDeref(*element.VVariant) : Variant::Null();
    case vtInt64:
      return Variant(qint64(element.VInt));
    default:
      // This call never returns, so no path leaves the switch without a value.
      RaiseFatalError(FormatMessage(wsmsg::SUnsupportedConstParam, {int(element.VType)}));
  }
}
