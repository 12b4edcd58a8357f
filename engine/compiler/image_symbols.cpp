/*
 * Stores a unit's symbol tables as one CBOR map and fills them again from it. Writing streams
 * bytes directly through CborOut, which needs each map's or list's size before its contents.
 * Reading parses the whole block into Qt's CBOR values first, then picks properties by name
 * through Props, which checks their kinds. The two directions share the name tables and the
 * property keys, so a change to one side has to be made on the other.
 */
#include "engine/compiler/image_symbols.h"

#include "engine/compiler/script_info.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "platform/rtl/exceptions.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

#include <cstring>

namespace {

// In these tables the position is the enumeration's numeric value: EnumText indexes them when
// writing and Props::Enum returns the index when reading. Reordering entries, or inserting one
// without the same change in the enumeration, would give stored names another meaning.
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
  // Refuses anything but a map at once, so the accessors below can look up keys without checking
  // again.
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
  // Accepts the signed and the unsigned 32-bit range together and keeps the bit pattern:
  // 4294967295 comes back as -1. This lets a full 32-bit mask pass through a signed result, and
  // the caller casts it back.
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
    // A missing property gives 0, the first name in the table. A value that is not a text becomes
    // an empty name, matches nothing and is refused, as is the number that EnumText writes for a
    // value outside its table.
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

// Writes the block straight into its bytes, as the CBOR encoding of the symbol map: definite
// lengths, integers in their shortest form, texts as UTF-8, maps in insertion order. Building
// the map as CBOR values first costs several times more and grows faster than the unit.
class CborOut {
public:
  explicit CborOut(QByteArray& target) : FOut(target) {}
  // The size goes out before the entries, so it must equal the number of key and value pairs
  // written next; otherwise the bytes that follow are read as part of the wrong item.
  void Map(quint64 pairs) { Head(5, pairs); }
  void Array(quint64 items) { Head(4, items); }
  // Keys are copied byte for byte under a UTF-8 text head, so they have to be plain ASCII.
  void Key(const char* key) {
    const qsizetype n = qsizetype(std::strlen(key));
    Head(3, quint64(n));
    FOut.append(key, n);
  }
  // The head holds the length in UTF-8 bytes, not characters. For ASCII the two agree, so the text
  // is copied without a temporary; a single "é" is one character but two bytes, so other texts are
  // encoded before their head is written.
  void Text(const QString& s) {
    const QChar* p = s.constData();
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && p[i].unicode() < 0x80) ++i;
    if (i == n) {  // ASCII, as almost every name is: its UTF-8 is its characters
      Head(3, quint64(n));
      const qsizetype at = FOut.size();
      FOut.resize(at + n);
      char* out = FOut.data() + at;
      for (qsizetype k = 0; k < n; ++k) out[k] = char(p[k].unicode());
      return;
    }
    const QByteArray utf8 = s.toUtf8();
    Head(3, quint64(utf8.size()));
    FOut.append(utf8);
  }
  void Text(const char* latin1) { Key(latin1); }
  // CBOR stores a negative v as -1 - v under major type 1, so -1 becomes 0 and -10 becomes 9. This
  // form also keeps the smallest qint64 from overflowing, which a plain negation would not.
  void Int(qint64 v) {
    if (v >= 0)
      Head(0, quint64(v));
    else
      Head(1, quint64(-1 - v));
  }
  void Bool(bool v) { FOut.append(char(v ? 0xF5 : 0xF4)); }

private:
  // The major type fills the top three bits, and the low five hold n itself or a code for the
  // bytes that follow. A text of 5 bytes starts with 0x65; a list of 300 items starts with 0x99
  // 0x01 0x2C. The shortest form that fits is chosen.
  void Head(int major, quint64 n) {
    const char m = char(major << 5);
    if (n < 24) {
      FOut.append(char(m | char(n)));
    } else if (n <= 0xFF) {
      FOut.append(char(m | 24));
      FOut.append(char(n));
    } else if (n <= 0xFFFF) {
      FOut.append(char(m | 25));
      Big(n, 2);
    } else if (n <= 0xFFFFFFFFull) {
      FOut.append(char(m | 26));
      Big(n, 4);
    } else {
      FOut.append(char(m | 27));
      Big(n, 8);
    }
  }
  // CBOR numbers are big-endian, the opposite of the rest of the image, so TImageWriter's number
  // calls cannot stand in here.
  void Big(quint64 n, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) FOut.append(char((n >> (8 * i)) & 0xFF));
  }
  QByteArray& FOut;
};

template <size_t N>
void EnumText(CborOut& out, const char* const (&names)[N], int value) {
  if (value >= 0 && size_t(value) < N)
    out.Text(names[value]);
  else
    out.Text(QString::number(value));
}

void WriteVariable(CborOut& out, const TwsVariableInfo& v) {
  // Nine pairs follow; adding or removing a property means changing this number too.
  out.Map(9);
  out.Key("VarName");
  out.Text(v.VarName());
  out.Key("DeclarationSourcePos");
  out.Int(v.DeclarationSourcePos());
  out.Key("ArgIndex");
  out.Int(v.ArgIndex());
  out.Key("Modifier");
  EnumText(out, kModifierNames, v.Modifier());
  out.Key("Global");
  out.Bool(v.Global());
  out.Key("DeclaredClassName");
  out.Text(v.DeclaredClassName());
  out.Key("TypeDecl");
  out.Text(v.TypeDecl());
  out.Key("SystemType");
  out.Int(v.SystemType());
  out.Key("Visibility");
  EnumText(out, kVariableVisibilityNames, v.Visibility());
}

void WriteVariables(CborOut& out, const TwsVariablesInfo& list) {
  out.Array(quint64(list.Count()));
  for (int i = 0; i < list.Count(); ++i) WriteVariable(out, *list.GetItem(i));
}

void ReadVariables(const QCborArray& a, TwsVariablesInfo& list) {
  for (const QCborValue& item : a) {
    const Props p(item, "variable");
    TwsVariableInfo* v = list.Add();
    v->SetVarName(p.Str("VarName"));
    v->SetDeclarationSourcePos(p.Int("DeclarationSourcePos"));
    // A missing index becomes -1, not Int's usual 0, and -1 is the lowest argument index that
    // CheckRoutine accepts.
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
  QByteArray block;
  CborOut out(block);
  out.Map(8);
  out.Key("Class");
  out.Text("TwsScriptInfo");
  out.Key("Routines");
  out.Array(quint64(info.Routines().Count()));
  for (int i = 0; i < info.Routines().Count(); ++i) {
    const TwsRoutineInfo& r = *info.Routines().GetItem(i);
    out.Map(11);
    out.Key("Name");
    out.Text(r.Name());
    out.Key("Variables");
    WriteVariables(out, r.Variables());
    out.Key("IsFunction");
    out.Bool(r.IsFunction());
    out.Key("ArgCount");
    out.Int(r.ArgCount());
    out.Key("ByRefArgMask");
    // Widened to qint64 so that a mask with bit 31 set goes out as a positive number: 0x80000000
    // is written as 2147483648, which Props::Int accepts and ReadSymbolInfo turns back into the
    // same bits.
    out.Int(qint64(r.ByRefArgMask()));
    out.Key("ResultIndex");
    out.Int(r.ResultIndex());
    out.Key("CallingConvention");
    EnumText(out, kConventionNames, r.CallingConvention());
    out.Key("ExternalDll");
    out.Text(r.ExternalDll());
    out.Key("ExternalName");
    out.Text(r.ExternalName());
    out.Key("ResultTypeDecl");
    out.Text(r.ResultTypeDecl());
    out.Key("Visibility");
    EnumText(out, kRoutineVisibilityNames, r.Visibility());
  }
  out.Key("Globals");
  WriteVariables(out, info.Globals());
  out.Key("MainRoutineName");
  out.Text(info.MainRoutineName());
  out.Key("ScriptClassName");
  out.Text(info.ScriptClassName());
  out.Key("FormResource");
  out.Text(info.FormResource());
  out.Key("Behavior");
  EnumText(out, kBehaviorNames, info.Behavior());
  out.Key("UnitName");
  out.Text(info.UnitName());
  return block;
}

// Adds to the tables as it goes, so a refusal halfway leaves `info` partly filled;
// ReadCompiledCode clears the unit in that case.
void ReadSymbolInfo(const QByteArray& block, TwsScriptInfo& info) {
  QCborParserError error;
  const QCborValue value = QCborValue::fromCbor(block, &error);
  if (error.error != QCborError::NoError) Bad(error.errorString());
  const Props root(value, "symbol info");
  // A missing "Class" reads as an empty text and is refused here too, before anything is added to
  // `info`.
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
