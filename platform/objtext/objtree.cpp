/*
 * Builds, converts, compares and searches the values and nodes of the form-text tree. Numbers are
 * kept as spelled and turned into machine values only on request, by ToInteger and ToFloat.
 * FormTextFloat makes the spelling for floats that come from code.
 */
#include "platform/objtext/objtree.h"

#include "platform/typeinfo/typekinds.h"

#include <charconv>
#include <cmath>

TObjValue TObjValue::Integer(qint64 v) {
  TObjValue r;
  r.Kind = TObjValueKind::Integer;
  r.Text = QString::number(v);
  return r;
}

TObjValue TObjValue::Float(double v, bool single) {
  TObjValue r;
  r.Kind = TObjValueKind::Float;
  r.Text = FormTextFloat(v, single);
  return r;
}

TObjValue TObjValue::String(const QString& s) {
  TObjValue r;
  r.Kind = TObjValueKind::String;
  r.Text = s;
  return r;
}

TObjValue TObjValue::Ident(const QString& name) {
  TObjValue r;
  r.Kind = TObjValueKind::Ident;
  r.Text = name;
  return r;
}

TObjValue TObjValue::Set(const QStringList& items) {
  TObjValue r;
  r.Kind = TObjValueKind::Set;
  r.SetItems = items;
  return r;
}

TObjValue TObjValue::Binary(const QByteArray& bytes) {
  TObjValue r;
  r.Kind = TObjValueKind::Binary;
  r.Bytes = bytes;
  return r;
}

// The sign is taken off first so that it also works before hex: "-$10" gives -16. False means
// another kind of value or a number that does not fit.
bool TObjValue::ToInteger(qint64& out) const {
  if (Kind != TObjValueKind::Integer) return false;
  QString t = Text;
  bool neg = false;
  if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
    neg = t.startsWith(QLatin1Char('-'));
    t.remove(0, 1);
  }
  bool ok = false;
  if (t.startsWith(QLatin1Char('$'))) {
    // $hex is the bit pattern: $FFFFFFFFFFFFFFFF is -1
    const quint64 u = t.mid(1).toULongLong(&ok, 16);
    if (!ok) return false;
    // Negated as unsigned, where wrapping is defined, to avoid signed overflow.
    out = neg ? qint64(0 - u) : qint64(u);
    return true;
  }
  // The minus goes back on before converting, because the digits of -9223372036854775808 alone
  // would not fit into qint64.
  if (neg) t.prepend(QLatin1Char('-'));
  out = t.toLongLong(&ok, 10);
  return ok;
}

bool TObjValue::ToFloat(double& out) const {
  if (Kind == TObjValueKind::Integer) {
    qint64 i = 0;
    if (!ToInteger(i)) return false;
    out = double(i);
    return true;
  }
  if (Kind != TObjValueKind::Float) return false;
  bool ok = false;
  out = Text.toDouble(&ok);  // QString::toDouble always uses the C locale
  return ok;
}

bool operator==(const TObjValue& a, const TObjValue& b) {
  if (a.Kind != b.Kind) return false;
  switch (a.Kind) {
    case TObjValueKind::Set: return a.SetItems == b.SetItems;
    case TObjValueKind::List: return a.Items == b.Items;
    case TObjValueKind::Collection: return a.CollectionItems == b.CollectionItems;
    case TObjValueKind::Binary: return a.Bytes == b.Bytes;
    // Numbers compare by spelling, so "$FF" and "255" are different values here.
    default: return a.Text == b.Text;
  }
}

const TObjProperty* TObjNode::FindProperty(const QString& name) const {
  const QString f = FoldName(name);
  // With duplicate names the first one is returned.
  for (const TObjProperty& p : Properties)
    if (FoldName(p.Name) == f) return &p;
  return nullptr;
}

TObjProperty* TObjNode::FindProperty(const QString& name) {
  return const_cast<TObjProperty*>(static_cast<const TObjNode*>(this)->FindProperty(name));
}

TObjNode* TObjNode::FindChild(const QString& name) {
  const QString f = FoldName(name);
  for (TObjNode& c : Children)
    if (FoldName(c.Name) == f) return &c;
  return nullptr;
}

QString FormTextFloat(double v, bool single) {
  if (std::isnan(v)) return QStringLiteral("NAN");
  if (std::isinf(v)) return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  QString s;
  if (single) {
    char buf[64];
    // to_chars gives the shortest text that reads back as the same float: 0.1 as a single gives
    // "0.1", where 15 digits would show 0.100000001490116.
    const auto res = std::to_chars(buf, buf + sizeof buf, float(v));
    s = QString::fromLatin1(buf, res.ptr - buf);
  } else {
    s = QString::number(v, 'g', 15);
  }
  // Qt writes "1e+20"; form text writes "1E20"
  const qsizetype e = s.indexOf(QLatin1Char('e'));
  // Leading zeros and a plus sign are dropped from the exponent: "1.5e-07" splits into "1.5" and
  // "-07" and becomes "1.5E-7".
  if (e >= 0) {
    QString mant = s.left(e);
    QString exp = s.mid(e + 1);
    bool neg = exp.startsWith(QLatin1Char('-'));
    if (exp.startsWith(QLatin1Char('+')) || neg) exp.remove(0, 1);
    while (exp.size() > 1 && exp.startsWith(QLatin1Char('0'))) exp.remove(0, 1);
    s = mant + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + exp;
  }
  return s;
}
