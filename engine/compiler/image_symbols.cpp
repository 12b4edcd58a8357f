#include "engine/compiler/image_symbols.h"

#include "engine/compiler/script_info.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "platform/rtl/exceptions.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

namespace {

const char* const kBehaviorNames[] = {"sbNormal", "sbClass", "sbForm"};
const char* const kConventionNames[] = {"ccStdCall", "ccRegister", "ccPascal", "ccCDecl", "ccSafeCall"};
const char* const kRoutineVisibilityNames[] = {"rvPublic", "rvPrivate"};
const char* const kVariableVisibilityNames[] = {"vvPublic", "vvPrivate"};
const char* const kModifierNames[] = {"moNone", "moConst", "moVar"};

template <size_t N>
QString EnumName(const char* const (&names)[N], int value) {
  return value >= 0 && size_t(value) < N ? QString::fromLatin1(names[value]) : QString::number(value);
}

[[noreturn]] void Bad(const QString& what) { throw EReadError(FormatMessage(wsmsg::SImageBadSymbolInfo, {what})); }

// Typed access to a map of stored properties; a missing property keeps the default.
class Props {
public:
  explicit Props(const QCborValue& v, const char* what) {
    if (!v.isMap()) Bad(QStringLiteral("%1 is not a map").arg(QLatin1String(what)));
    FMap = v.toMap();
  }
  QString Str(const char* key) const {
    const QCborValue v = FMap.value(QLatin1String(key));
    if (v.isUndefined()) return QString();
    if (!v.isString()) Bad(QStringLiteral("%1 is not a text").arg(QLatin1String(key)));
    return v.toString();
  }
  qint32 Int(const char* key, qint32 def = 0) const {
    const QCborValue v = FMap.value(QLatin1String(key));
    if (v.isUndefined()) return def;
    if (!v.isInteger() || v.toInteger() < INT32_MIN || v.toInteger() > UINT32_MAX)
      Bad(QStringLiteral("%1 is not a 32-bit integer").arg(QLatin1String(key)));
    return qint32(quint32(v.toInteger()));
  }
  bool Bool(const char* key) const {
    const QCborValue v = FMap.value(QLatin1String(key));
    if (v.isUndefined()) return false;
    if (!v.isBool()) Bad(QStringLiteral("%1 is not a Boolean").arg(QLatin1String(key)));
    return v.toBool();
  }
  template <size_t N>
  int Enum(const char* key, const char* const (&names)[N]) const {
    const QCborValue v = FMap.value(QLatin1String(key));
    if (v.isUndefined()) return 0;
    const QString name = v.isString() ? v.toString() : QString();
    for (size_t i = 0; i < N; ++i)
      if (name == QLatin1String(names[i])) return int(i);
    Bad(QStringLiteral("%1 has no value named '%2'").arg(QLatin1String(key), name));
  }
  QCborArray List(const char* key) const {
    const QCborValue v = FMap.value(QLatin1String(key));
    if (v.isUndefined()) return QCborArray();
    if (!v.isArray()) Bad(QStringLiteral("%1 is not a list").arg(QLatin1String(key)));
    return v.toArray();
  }

private:
  QCborMap FMap;
};

QCborMap VariableMap(const TwsVariableInfo& v) {
  QCborMap m;
  m.insert(QLatin1String("VarName"), v.VarName());
  m.insert(QLatin1String("DeclarationSourcePos"), v.DeclarationSourcePos());
  m.insert(QLatin1String("ArgIndex"), v.ArgIndex());
  m.insert(QLatin1String("Modifier"), EnumName(kModifierNames, v.Modifier()));
  m.insert(QLatin1String("Global"), v.Global());
  m.insert(QLatin1String("DeclaredClassName"), v.DeclaredClassName());
  m.insert(QLatin1String("TypeDecl"), v.TypeDecl());
  m.insert(QLatin1String("SystemType"), v.SystemType());
  m.insert(QLatin1String("Visibility"), EnumName(kVariableVisibilityNames, v.Visibility()));
  return m;
}

QCborArray VariablesArray(const TwsVariablesInfo& list) {
  QCborArray a;
  for (int i = 0; i < list.Count(); ++i) a.append(VariableMap(*list.GetItem(i)));
  return a;
}

void ReadVariables(const QCborArray& a, TwsVariablesInfo& list) {
  for (const QCborValue& item : a) {
    const Props p(item, "variable");
    TwsVariableInfo* v = list.Add();
    v->SetVarName(p.Str("VarName"));
    v->SetDeclarationSourcePos(p.Int("DeclarationSourcePos"));
    v->SetArgIndex(p.Int("ArgIndex", -1));
    v->SetModifier(TwsArgumentModifier(p.Enum("Modifier", kModifierNames)));
    v->SetGlobal(p.Bool("Global"));
    v->SetDeclaredClassName(p.Str("DeclaredClassName"));
    v->SetTypeDecl(p.Str("TypeDecl"));
    v->SetSystemType(p.Int("SystemType", -1));
    v->SetVisibility(TwsVariableVisibility(p.Enum("Visibility", kVariableVisibilityNames)));
  }
}

}  // namespace

QByteArray WriteSymbolInfo(const TwsScriptInfo& info) {
  QCborArray routines;
  for (int i = 0; i < info.Routines().Count(); ++i) {
    const TwsRoutineInfo& r = *info.Routines().GetItem(i);
    QCborMap m;
    m.insert(QLatin1String("Name"), r.Name());
    m.insert(QLatin1String("Variables"), VariablesArray(r.Variables()));
    m.insert(QLatin1String("IsFunction"), r.IsFunction());
    m.insert(QLatin1String("ArgCount"), r.ArgCount());
    m.insert(QLatin1String("ByRefArgMask"), qint64(r.ByRefArgMask()));
    m.insert(QLatin1String("ResultIndex"), r.ResultIndex());
    m.insert(QLatin1String("CallingConvention"), EnumName(kConventionNames, r.CallingConvention()));
    m.insert(QLatin1String("ExternalDll"), r.ExternalDll());
    m.insert(QLatin1String("ExternalName"), r.ExternalName());
    m.insert(QLatin1String("ResultTypeDecl"), r.ResultTypeDecl());
    m.insert(QLatin1String("Visibility"), EnumName(kRoutineVisibilityNames, r.Visibility()));
    routines.append(m);
  }
  QCborMap root;
  root.insert(QLatin1String("Class"), QLatin1String("TwsScriptInfo"));
  root.insert(QLatin1String("Routines"), routines);
  root.insert(QLatin1String("Globals"), VariablesArray(info.Globals()));
  root.insert(QLatin1String("MainRoutineName"), info.MainRoutineName());
  root.insert(QLatin1String("ScriptClassName"), info.ScriptClassName());
  root.insert(QLatin1String("FormResource"), info.FormResource());
  root.insert(QLatin1String("Behavior"), EnumName(kBehaviorNames, info.Behavior()));
  root.insert(QLatin1String("UnitName"), info.UnitName());
  return root.toCborValue().toCbor();
}

void ReadSymbolInfo(const QByteArray& block, TwsScriptInfo& info) {
  QCborParserError error;
  const QCborValue value = QCborValue::fromCbor(block, &error);
  if (error.error != QCborError::NoError) Bad(error.errorString());
  const Props root(value, "symbol info");
  if (root.Str("Class") != QLatin1String("TwsScriptInfo")) Bad(QStringLiteral("not the symbol info of a unit"));
  for (const QCborValue& item : root.List("Routines")) {
    const Props p(item, "routine");
    TwsRoutineInfo* r = info.Routines().Add();
    r->SetName(p.Str("Name"));
    ReadVariables(p.List("Variables"), r->Variables());
    r->SetIsFunction(p.Bool("IsFunction"));
    r->SetArgCount(p.Int("ArgCount"));
    r->SetByRefArgMask(quint32(p.Int("ByRefArgMask")));
    r->SetResultIndex(p.Int("ResultIndex"));
    r->SetCallingConvention(TwsCallingConvention(p.Enum("CallingConvention", kConventionNames)));
    r->SetExternalDll(p.Str("ExternalDll"));
    r->SetExternalName(p.Str("ExternalName"));
    r->SetResultTypeDecl(p.Str("ResultTypeDecl"));
    r->SetVisibility(TwsRoutineVisibility(p.Enum("Visibility", kRoutineVisibilityNames)));
  }
  ReadVariables(root.List("Globals"), info.Globals());
  info.SetMainRoutineName(root.Str("MainRoutineName"));
  info.SetScriptClassName(root.Str("ScriptClassName"));
  info.SetFormResource(root.Str("FormResource"));
  info.SetBehavior(TwsScriptBehavior(root.Enum("Behavior", kBehaviorNames)));
  info.SetUnitName(root.Str("UnitName"));
}
