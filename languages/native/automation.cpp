#include "languages/native/automation.h"

#include "platform/rtl/exceptions.h"

namespace {

[[noreturn]] void Failed(qint32 status, const TwsExcepInfo& info = TwsExcepInfo()) {
  throw Exception(QStringLiteral("Status code: %1\r\nSource: %2\r\nDescription: %3")
                      .arg(QString::number(status), info.Source, info.Description));
}

// The value as an automation argument: by-reference values read through, texts as OLE strings.
Variant ToOleVariant(const Variant& value) {
  const Variant v = VarDeref(value);
  if (VarIsStr(v)) return Variant::FromString(VarToStr(v), varOleStr);
  return v;
}

}  // namespace

void DispatchInvoke(Variant& result, IwsDispatch* dispatch, const QString& name, int invokeKind, int argCount,
                    const Variant& args) {
  if (!dispatch) Failed(wsauto::E_NOINTERFACE);
  qint32 dispId = 0;
  const qint32 status = dispatch->GetIDsOfNames(name, 0, dispId);
  if (status != wsauto::S_OK) Failed(status);
  DispatchInvokeById(result, dispatch, dispId, invokeKind, argCount, args);
}

void DispatchInvokeById(Variant& result, IwsDispatch* dispatch, qint32 dispId, int invokeKind, int argCount,
                        const Variant& args) {
  if (!dispatch) Failed(wsauto::E_NOINTERFACE);
  const Variant list = VarDeref(args);
  const bool isArray = !VarIsEmpty(list) && !VarIsNull(list);
  // More arguments than one call carries, or fewer than the array holds, are the
  // automation's own "bad parameter count".
  if (argCount < 0 || argCount > wsauto::MaxArgs) Failed(wsauto::DISP_E_BADPARAMCOUNT);
  TwsDispParams params;
  if (argCount > 0) {
    if (!isArray || !VarIsArray(list) || VarArrayDimCount(list) != 1) Failed(wsauto::DISP_E_BADPARAMCOUNT);
    const qint32 low = VarArrayLowBound(list, 1);
    if (qint64(VarArrayHighBound(list, 1)) - low + 1 < argCount) Failed(wsauto::DISP_E_BADPARAMCOUNT);
    params.Args.reserve(size_t(argCount));
    for (int i = 0; i < argCount; ++i) params.Args.push_back(ToOleVariant(VarArrayGet(list, {low + argCount - 1 - i})));
  }
  if (invokeKind == wsauto::DISPATCH_PROPERTYPUT) params.NamedArgs.push_back(wsauto::DISPID_PROPERTYPUT);
  TwsExcepInfo info;
  Variant out;
  const qint32 status = dispatch->Invoke(dispId, wsauto::LOCALE_USER_DEFAULT, quint16(invokeKind), params, out, info);
  if (status != wsauto::S_OK) Failed(status, info);
  result = out;
}

Variant wsDispatchInvokeVariant(const Variant& dispatch, const QString& name, int invokeKind, int argCount,
                                const Variant& args) {
  const Variant d = VarDeref(dispatch);
  IwsDispatch* target = d.VType() == varDispatch ? dynamic_cast<IwsDispatch*>(d.VInterface()) : nullptr;
  // The target stays alive for the whole call even when the call drops the script's last
  // reference to it.
  TIntfPtr<IwsDispatch> keep(target);
  Variant result;
  DispatchInvoke(result, target, name, invokeKind, argCount, args);
  return result;
}
