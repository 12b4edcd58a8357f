// The automation interface: objects whose members scripts reach by late binding, by name.
//
// A host object implements IwsDispatch and travels in a Dispatch Variant
// (Variant::FromDispatch). A member access on such a Variant asks the object for the member's
// identifier by name and invokes it: invoke kind 3 (method or property get) for reads and
// calls, 4 (property put) for writes. The arguments reach Invoke in automation order, the
// last script argument first; a property put carries the written value as the first
// argument and names it with the property-put identifier.
#pragma once

#include "platform/rtl/interfaces.h"
#include "platform/rtl/variant.h"

#include <QString>
#include <vector>

namespace wsauto {
// Result codes (negative as signed 32-bit numbers).
constexpr qint32 S_OK = 0;
constexpr qint32 E_NOINTERFACE = qint32(0x80004002u);
constexpr qint32 DISP_E_MEMBERNOTFOUND = qint32(0x80020003u);
constexpr qint32 DISP_E_UNKNOWNNAME = qint32(0x80020006u);
constexpr qint32 DISP_E_EXCEPTION = qint32(0x80020009u);
constexpr qint32 DISP_E_BADPARAMCOUNT = qint32(0x8002000Eu);
// Invoke kinds.
constexpr quint16 DISPATCH_METHOD = 1;
constexpr quint16 DISPATCH_PROPERTYGET = 2;
constexpr quint16 DISPATCH_PROPERTYPUT = 4;
// The identifier that names the written value of a property put.
constexpr qint32 DISPID_PROPERTYPUT = -3;
// The user's default locale.
constexpr quint32 LOCALE_USER_DEFAULT = 0x400;
// Arguments one call carries at most.
constexpr int MaxArgs = 64;
}  // namespace wsauto

struct TwsDispParams {
  // The arguments, last script argument first; texts are OLE strings.
  std::vector<Variant> Args;
  // Identifiers of the named arguments, which are the first ones of Args.
  std::vector<qint32> NamedArgs;
};

struct TwsExcepInfo {
  QString Source;
  QString Description;
};

class IwsDispatch : public TInterfacedObject {
public:
  // The identifier of the member `name`; a result code (DISP_E_UNKNOWNNAME when none).
  virtual qint32 GetIDsOfNames(const QString& name, quint32 locale, qint32& dispId) = 0;
  // Runs the member; a result code (DISP_E_EXCEPTION with `excepInfo` filled for a failure
  // the member reports).
  virtual qint32 Invoke(qint32 dispId, quint32 locale, quint16 invokeKind, const TwsDispParams& params,
                        Variant& result, TwsExcepInfo& excepInfo) = 0;
};

// Late-bound access to member `name`: the identifier by name, then DispatchInvokeById.
// `args` is Null or a one-dimensional Variant array of at least `argCount` elements from its
// lower bound. A failure raises Exception
// "Status code: %s\r\nSource: %s\r\nDescription: %s".
void DispatchInvoke(Variant& result, IwsDispatch* dispatch, const QString& name, int invokeKind, int argCount,
                    const Variant& args);
void DispatchInvokeById(Variant& result, IwsDispatch* dispatch, qint32 dispId, int invokeKind, int argCount,
                        const Variant& args);

// The machine's late-bound call on a Dispatch Variant (see SetDispatchInvoke).
Variant wsDispatchInvokeVariant(const Variant& dispatch, const QString& name, int invokeKind, int argCount,
                                const Variant& args);
