// Arithmetic, logical and comparison operations of the Variant (the profile is in variant.h).
#include "platform/rtl/variant.h"
#include "platform/rtl/variant_internal.h"

#include "platform/rtl/fpenv.h"

#include <cmath>
#include <limits>

using namespace variant_detail;

namespace {

using I128 = __int128;

// Computes the Variant's arithmetic, bitwise, shift and comparison results. An operation first
// tries plain values where it has a shortcut, otherwise it resolves references, settles Null, and
// reads its operands as a Num, whose kind and width class decide the result's code. Integer work
// runs in 128 bits, so a result is exact before FitInt picks the narrowest code that holds it or
// falls back to Double. Currency is computed in units of 1/10000. The order matters: Null is
// tested after resolving and before NumOf, which raises on it.
constexpr I128 kInt32Min = std::numeric_limits<qint32>::min();
constexpr I128 kInt32Max = std::numeric_limits<qint32>::max();
constexpr I128 kInt64Min = std::numeric_limits<qint64>::min();
constexpr I128 kInt64Max = std::numeric_limits<qint64>::max();
constexpr I128 kUInt64Max = std::numeric_limits<quint64>::max();

// Numeric kind of an operand.
enum class NK { Int, Cur, Sgl, Dbl, Date };

// An operand read as a number. `W` is the integer width class: 0 for Integer and smaller
// (Boolean, Empty, Error too), 1 for LongWord and Int64, 2 for UInt64.
struct Num {
  NK K = NK::Int;
  int W = 0;
  I128 I = 0;  // integers; Currency units
  // Set only for Sgl, Dbl and Date. For Int and Cur it stays 0, so code that wants a double has to
  // go through AsDouble.
  double D = 0;
};

// Expects a resolved value that is not Null: Null, arrays, interfaces and unresolved references
// end in the default case and raise. Empty counts as Integer 0 and True as -1. Text becomes a
// Double, so "2" computes like 2.0.
Num NumOf(const Variant& s) {
  Num n;
  switch (s.VType()) {
    case varEmpty: return n;
    case varBoolean: n.I = s.VBoolean() ? -1 : 0; return n;
    case varSmallint: n.I = s.VSmallint(); return n;
    case varInteger: n.I = s.VInteger(); return n;
    case varError: n.I = s.VError(); return n;
    case varShortInt: n.I = s.VShortInt(); return n;
    case varByte: n.I = s.VByte(); return n;
    case varWord: n.I = s.VWord(); return n;
    case varLongWord: n.I = s.VLongWord(); n.W = 1; return n;
    case varInt64: n.I = s.VInt64(); n.W = 1; return n;
    case varUInt64: n.I = s.VUInt64(); n.W = 2; return n;
    case varCurrency: n.K = NK::Cur; n.I = s.VCurrency().Units; return n;
    case varSingle: n.K = NK::Sgl; n.D = s.VSingle(); return n;
    case varDouble: n.K = NK::Dbl; n.D = s.VDouble(); return n;
    case varDate: n.K = NK::Date; n.D = s.VDate(); return n;
    case varOleStr: case varString: case varUString:
      n.K = NK::Dbl;
      n.D = DoubleOf(s, varDouble);
      return n;
    default: RaiseInvalidOp();
  }
}

double AsDouble(const Num& n) noexcept {
  switch (n.K) {
    case NK::Int: return double(n.I);
    case NK::Cur: return double(n.I) / 10000.0;
    default: return n.D;
  }
}

bool FitsInt64(I128 v) noexcept { return v >= kInt64Min && v <= kInt64Max; }

// An exact integer result in the narrowest code its width class allows, widening on overflow.
Variant FitInt(I128 r, int w) {
  // With a UInt64 operand the unsigned range is tried first, so 5 - 3 stays UInt64 while 3 - 5
  // gives Int64 -2. Outside both ranges the result is a rounded Double.
  if (w == 2) {
    if (r >= 0 && r <= kUInt64Max) return Variant(quint64(r));
    if (FitsInt64(r)) return Variant(qint64(r));
    return Variant(double(r));
  }
  // Only width class 0 may return an Integer. Integer 2147483647 + 1 leaves the 32-bit range and
  // becomes Int64 2147483648, and an Int64 operand keeps a small result Int64.
  if (w == 0 && r >= kInt32Min && r <= kInt32Max) return Variant(qint32(r));
  if (FitsInt64(r)) return Variant(qint64(r));
  return Variant(double(r));
}

// n / d rounded half to even (d > 0).
I128 DivHalfEven(I128 n, I128 d) noexcept {
  I128 q = n / d;
  const I128 rem = n % d;
  const I128 twice = rem < 0 ? -rem * 2 : rem * 2;
  // The quotient was cut toward zero, so rounding moves it away from zero, in the direction of the
  // remainder's sign. For d = 10000, 25000 is a tie on the even 2 and stays 2, 35000 goes from 3
  // to 4, and -35000 from -3 to -4.
  if (twice > d || (twice == d && (q & 1))) q += rem < 0 ? -1 : 1;
  return q;
}

// Integer operand of div, mod, shifts and bitwise operations.
I128 IntOperand(const Variant& s, int& w) {
  const Num n = NumOf(s);
  w = n.W;
  switch (n.K) {
    case NK::Int: return n.I;
    case NK::Cur: w = 0; return DivHalfEven(n.I, 10000);
    // Text was already parsed by NumOf, so its Double is passed on for rounding instead of the
    // text. The width class is 0 even for a large value, which is enough because FitInt widens by
    // value.
    default: w = 0; return IntegerOf(IsStringCode(s.VType()) ? Variant(n.D) : s, varInt64);
  }
}

// True and sets `b` for a Boolean, or a text that reads "True" or "False".
bool BoolOperand(const Variant& s, bool& b) {
  // On a false return `b` is left unset, and the callers then read the operand as an integer. Text
  // may have surrounding blanks and any letter case.
  if (s.VType() == varBoolean) {
    b = s.VBoolean();
    return true;
  }
  if (IsStringCode(s.VType())) {
    const QString t = s.VString().trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return b = true, true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return b = false, true;
  }
  return false;
}

enum class Op { Add, Sub, Mul };

double Apply(Op op, double x, double y) noexcept {
  switch (op) {
    case Op::Add: return x + y;
    case Op::Sub: return x - y;
    default: return x * y;
  }
}

Variant Concat(const Variant& a, const Variant& b) {
  const quint16 ta = a.VType(), tb = b.VType();
  const QString& sa = IsStringCode(ta) ? a.VString() : QString();
  const QString& sb = IsStringCode(tb) ? b.VString() : QString();
  quint16 code = varUString;
  // Two texts of the same code keep it, and text joined with Empty keeps the text's code. Two
  // different text codes, such as varOleStr with varString, give varUString.
  if (!IsStringCode(ta)) code = tb;
  else if (!IsStringCode(tb) || ta == tb) code = ta;
  return Variant::FromString(sa + sb, code);
}

// The value of a plain Integer-sized integer code (no Boolean, no reference).
bool SmallInt(const Variant& v, qint64& out) noexcept {
  switch (v.VType()) {
    case varInteger: out = v.VInteger(); return true;
    case varSmallint: out = v.VSmallint(); return true;
    case varShortInt: out = v.VShortInt(); return true;
    case varByte: out = v.VByte(); return true;
    case varWord: out = v.VWord(); return true;
    default: return false;
  }
}

// A plain Double, or an Integer-sized integer read as one.
bool PlainDouble(const Variant& v, double& out) noexcept {
  if (v.VType() == varDouble) {
    out = v.VDouble();
    return true;
  }
  qint64 i = 0;
  if (!SmallInt(v, i)) return false;
  out = double(i);
  return true;
}

// Double with Double or an Integer-sized code, without reading references.
inline bool DoublePair(const Variant& a, const Variant& b, double& x, double& y) noexcept {
  // One side has to be a Double already. Without that test two integers would pass as well and
  // lose their integer result.
  return (a.VType() == varDouble || b.VType() == varDouble) && PlainDouble(a, x) && PlainDouble(b, y);
}

// The cast back shows whether the value survives 32 bits: 2147483648 turns into -2147483648,
// differs, and stays Int64.
inline Variant FitSmall(qint64 r) noexcept { return r == qint32(r) ? Variant(qint32(r)) : Variant(r); }

[[gnu::noinline]] Variant Arith(const Variant& a0, const Variant& b0, Op op) {
  Variant ta, tb;
  const Variant& a = Resolve(a0, ta);
  const Variant& b = Resolve(b0, tb);
  // Tested before any conversion, so Null with unreadable text yields Null instead of a cast
  // error.
  if (a.VType() == varNull || b.VType() == varNull) return Variant::Null();
  if (op == Op::Add) {
    const bool sa = IsStringCode(a.VType()), sb = IsStringCode(b.VType());
    // Only text with text or Empty is joined. "2" + 3 goes on to the numeric path and gives Double
    // 5, and Empty + Empty gives Integer 0.
    if ((sa && (sb || b.VType() == varEmpty)) || (sb && a.VType() == varEmpty)) return Concat(a, b);
  }
  const Num x = NumOf(a), y = NumOf(b);
  if (x.K == NK::Date || y.K == NK::Date || x.K == NK::Dbl || y.K == NK::Dbl || x.K == NK::Sgl ||
      y.K == NK::Sgl) {
    const double dx = AsDouble(x), dy = AsDouble(y);
    const double r = Apply(op, dx, dy);
    if (x.K == NK::Date || y.K == NK::Date) {
      Variant v = DoubleResult(r, dx, dy);
      // A product with a date, or the difference of two dates, is a plain number. Date plus or
      // minus a number, and date plus date, stay a Date.
      if (op == Op::Mul || (op == Op::Sub && x.K == NK::Date && y.K == NK::Date)) return v;
      return Variant::FromDate(v.VDouble());
    }
    // Single with an integer or Currency has unequal kinds and therefore gives a Double. Only
    // Single with Single goes past this line.
    if (x.K == NK::Dbl || y.K == NK::Dbl || x.K != y.K) return DoubleResult(r, dx, dy);
    // Single with Single stays Single; a result too large for a Single overflows.
    if (!std::isfinite(r)) return Variant(float(NonFiniteResult(r, dx, dy).VDouble()));
    // The sum was made in double precision, so an overflow may show only here: 3e38 + 3e38 is a
    // finite 6e38 as a Double but infinite as a Single.
    const float f = float(r);
    if (!std::isfinite(f)) return Variant(float(FpSignal(exOverflow, f)));
    return Variant(f);
  }
  if (x.K == NK::Cur || y.K == NK::Cur) {
    I128 r = 0;
    bool ok = true;
    if (op == Op::Mul) {
      if (x.K == NK::Cur && y.K == NK::Cur) {
        ok = !__builtin_mul_overflow(x.I, y.I, &r);
        // The product of two unit counts carries the 10000 scale twice, so one is divided out: 1.5
        // * 2.5 is 15000 * 25000 = 375000000, then 37500 units, or 3.75. Currency times an integer
        // carries it once and needs no division.
        if (ok) r = DivHalfEven(r, 10000);
      } else {
        ok = !__builtin_mul_overflow(x.I, y.I, &r);
      }
    } else {
      // An integer is brought to Currency units first, so 1.5 + 2 adds 15000 and 20000.
      const I128 xu = x.K == NK::Cur ? x.I : x.I * 10000;
      const I128 yu = y.K == NK::Cur ? y.I : y.I * 10000;
      r = op == Op::Add ? xu + yu : xu - yu;
    }
    if (ok && FitsInt64(r)) return Variant(Currency(qint64(r)));
    // Too large for Currency's 64-bit units: the result is computed again from the real values,
    // not the units, and returned as a Double.
    return Variant(Apply(op, AsDouble(x), AsDouble(y)));
  }
  const int w = std::max(x.W, y.W);
  I128 r = 0;
  switch (op) {
    case Op::Add: r = x.I + y.I; break;
    case Op::Sub: r = x.I - y.I; break;
    case Op::Mul:
      // Two UInt64 values near their maximum exceed even signed 128 bits. Sums and differences
      // cannot, so they need no such test.
      if (__builtin_mul_overflow(x.I, y.I, &r)) return Variant(double(x.I) * double(y.I));
      break;
  }
  return FitInt(r, w);
}

enum class IntOp { Div, Mod };

Variant IntArith(const Variant& a0, const Variant& b0, IntOp op) {
  Variant ta, tb;
  const Variant& a = Resolve(a0, ta);
  const Variant& b = Resolve(b0, tb);
  if (a.VType() == varNull || b.VType() == varNull) return Variant::Null();
  int wa = 0, wb = 0;
  const I128 x = IntOperand(a, wa);
  const I128 y = IntOperand(b, wb);
  // Tested after rounding, so a Currency divisor of 0.4 counts as 0 and raises too.
  if (y == 0) throw EDivByZero(QStringLiteral("Division by zero"));
  // Division cuts toward zero and the remainder takes the dividend's sign: -7 div 2 is -3 and -7
  // mod 2 is -1. The lowest Int64 divided by -1 is exact in 128 bits and then becomes a Double.
  return FitInt(op == IntOp::Div ? x / y : x % y, std::max(wa, wb));
}

enum class LogicOp { And, Or, Xor };

Variant Logic(const Variant& a0, const Variant& b0, LogicOp op) {
  Variant ta, tb;
  const Variant& a = Resolve(a0, ta);
  const Variant& b = Resolve(b0, tb);
  if (a.VType() == varNull || b.VType() == varNull) return Variant::Null();
  bool ba = false, bb = false;
  const bool isBa = BoolOperand(a, ba), isBb = BoolOperand(b, bb);
  if (isBa && isBb) {
    switch (op) {
      case LogicOp::And: return Variant(ba && bb);
      case LogicOp::Or: return Variant(ba || bb);
      default: return Variant(ba != bb);
    }
  }
  int wa = 0, wb = 0;
  // When only one side is Boolean it acts as a bit mask, all ones or zero, so True and 6 gives 6.
  const I128 x = isBa ? I128(ba ? -1 : 0) : IntOperand(a, wa);
  const I128 y = isBb ? I128(bb ? -1 : 0) : IntOperand(b, wb);
  const int w = std::max(wa, wb);
  auto apply = [op](auto p, auto q) {
    switch (op) {
      case LogicOp::And: return p & q;
      case LogicOp::Or: return p | q;
      default: return p ^ q;
    }
  };
  // A negative operand keeps its two's complement bits here, so Int64 -1 acts as 64 one bits
  // against a UInt64.
  if (w == 2) return Variant(apply(quint64(x), quint64(y)));
  if (w == 1) return Variant(apply(qint64(x), qint64(y)));
  return FitInt(apply(x, y), 0);
}

Variant Shift(const Variant& a0, const Variant& b0, bool left) {
  Variant ta, tb;
  const Variant& a = Resolve(a0, ta);
  const Variant& b = Resolve(b0, tb);
  if (a.VType() == varNull || b.VType() == varNull) return Variant::Null();
  int w = 0, wc = 0;
  bool bv = false;
  const I128 x = BoolOperand(a, bv) ? I128(bv ? -1 : 0) : IntOperand(a, w);
  const I128 n = BoolOperand(b, bv) ? I128(bv ? -1 : 0) : IntOperand(b, wc);
  // Such a value is shifted in 32 bits and never widens: 1 shl 31 gives -2147483648. Shifting
  // unsigned brings in zeros from the left, so -1 shr 1 gives 2147483647. The count is taken
  // modulo 32, so 33 shifts by 1.
  if (w == 0 && x >= kInt32Min && x <= kInt32Max) {
    const quint32 u = quint32(qint32(x));
    const int c = int(n & 31);
    return Variant(qint32(left ? u << c : u >> c));
  }
  // Int64, LongWord and UInt64 values come here however small they are, as do rounded values
  // beyond 32 bits. The count is taken modulo 64.
  const quint64 u = quint64(x);
  const int c = int(n & 63);
  const quint64 r = left ? u << c : u >> c;
  if (w == 2) return Variant(r);
  return Variant(qint64(r));
}

TVariantRelationship FromOrder(int c) noexcept {
  return c < 0 ? vrLessThan : c > 0 ? vrGreaterThan : vrEqual;
}

template <class T>
TVariantRelationship Order(T x, T y) noexcept {
  // A NaN fails both tests and would come out as vrEqual, so CompareSlow handles NaN before
  // calling this.
  return x < y ? vrLessThan : x > y ? vrGreaterThan : vrEqual;
}

bool IsInterfaceCode(quint16 c) noexcept { return c == varDispatch || c == varUnknown; }

}  // namespace

namespace variant_detail {

// Integer-sized codes with each other (the exact result needs at most 62 bits) and Double
// mixes come first; the rest takes the general path.
Variant AddSlow(const Variant& a, const Variant& b) {
  qint64 x = 0, y = 0;
  if (SmallInt(a, x) && SmallInt(b, y)) return FitSmall(x + y);
  double dx = 0, dy = 0;
  if (DoublePair(a, b, dx, dy)) return DoubleResult(dx + dy, dx, dy);
  return Arith(a, b, Op::Add);
}
// Same order of attempts as AddSlow. Operands that are references fail both shortcuts and are
// resolved in Arith.
Variant SubSlow(const Variant& a, const Variant& b) {
  qint64 x = 0, y = 0;
  if (SmallInt(a, x) && SmallInt(b, y)) return FitSmall(x - y);
  double dx = 0, dy = 0;
  if (DoublePair(a, b, dx, dy)) return DoubleResult(dx - dy, dx, dy);
  return Arith(a, b, Op::Sub);
}
Variant MulSlow(const Variant& a, const Variant& b) {
  qint64 x = 0, y = 0;
  // The largest product, -2147483648 squared, is 2 to the power 62 and still fits a qint64.
  if (SmallInt(a, x) && SmallInt(b, y)) return FitSmall(x * y);
  double dx = 0, dy = 0;
  if (DoublePair(a, b, dx, dy)) return DoubleResult(dx * dy, dx, dy);
  return Arith(a, b, Op::Mul);
}

// Expects a result `r` that is infinite or NaN, with the operands that made it. 1e308 * 10 has
// finite operands and signals an overflow, infinity minus infinity signals an invalid operation,
// and infinity + 1 returns infinity quietly.
Variant NonFiniteResult(double r, double x, double y) {
  if (std::isnan(r)) {
    // A NaN operand propagates quietly; a NaN made from numbers is an invalid operation.
    if (!std::isnan(x) && !std::isnan(y)) return Variant(FpSignal(exInvalidOp, r));
  } else if (std::isfinite(x) && std::isfinite(y)) {
    return Variant(FpSignal(exOverflow, r));
  }
  return Variant(r);
}

TVariantRelationship CompareSlow(const Variant& a0, const Variant& b0) {
  Variant ta, tb;
  const Variant& a = Resolve(a0, ta);
  const Variant& b = Resolve(b0, tb);
  const quint16 ca = a.VType(), cb = b.VType();
  // Null has a place in the order: it equals Null and is less than any other value, even an array,
  // which the next test would reject.
  if (ca == varNull || cb == varNull) {
    if (ca == cb) return vrEqual;
    return ca == varNull ? vrLessThan : vrGreaterThan;
  }
  if ((ca | cb) & varArray) RaiseInvalidOp();
  if (IsInterfaceCode(ca) || IsInterfaceCode(cb)) {
    const bool ia = IsInterfaceCode(ca), ib = IsInterfaceCode(cb);
    // An interface compares only with another interface or with Empty, which stands for a nil
    // pointer. The answer is identity, so there is no less or greater.
    if ((!ia && ca != varEmpty) || (!ib && cb != varEmpty)) RaiseInvalidOp();
    const TInterfacedObject* pa = ia ? a.VInterface() : nullptr;
    const TInterfacedObject* pb = ib ? b.VInterface() : nullptr;
    return pa == pb ? vrEqual : vrNotEqual;
  }
  const bool sa = IsStringCode(ca), sb = IsStringCode(cb);
  if (sa && sb) return FromOrder(QString::compare(a.VString(), b.VString(), Qt::CaseSensitive));
  if (sa && cb == varEmpty) return a.VString().isEmpty() ? vrEqual : vrGreaterThan;
  if (sb && ca == varEmpty) return b.VString().isEmpty() ? vrEqual : vrLessThan;
  if (sa || sb) {
    // Text against a number: read the text as the other operand's kind.
    const quint16 other = sa ? cb : ca;
    const quint16 to = other == varBoolean ? varBoolean : other == varDate ? varDate : varDouble;
    const Variant conv = VarAsType(sa ? a : b, to);
    // The converted value is no longer text, so this recurses once. The operands keep their sides,
    // otherwise less and greater would be swapped.
    return sa ? CompareSlow(conv, b) : CompareSlow(a, conv);
  }
  const Num x = NumOf(a), y = NumOf(b);
  // Compared in 128 bits, so Int64 -1 is correctly less than a large UInt64.
  if (x.K == NK::Int && y.K == NK::Int) return Order(x.I, y.I);
  if ((x.K == NK::Cur || x.K == NK::Int) && (y.K == NK::Cur || y.K == NK::Int))
    return Order(x.K == NK::Cur ? x.I : x.I * 10000, y.K == NK::Cur ? y.I : y.I * 10000);
  const double dx = AsDouble(x), dy = AsDouble(y);
  if (std::isnan(dx) || std::isnan(dy)) return vrNotEqual;
  return Order(dx, dy);
}

}  // namespace variant_detail

namespace {

// x / 0: 0/0 (and NaN/0) is an invalid operation, anything else a division by zero.
[[gnu::noinline]] Variant DivByZero(double x, double y) {
  // The plain quotient carries the sign of both operands, so 1 / -0.0 is negative infinity, and it
  // is the value handed to FpSignal.
  const double quiet = x / y;
  if (x == 0 || std::isnan(x)) return Variant(FpSignal(exInvalidOp, quiet));
  return Variant(FpSignal(exZeroDivide, quiet));
}

[[gnu::noinline]] Variant DivSlow(const Variant& a0, const Variant& b0) {
  Variant ta, tb;
  const Variant& a = Resolve(a0, ta);
  const Variant& b = Resolve(b0, tb);
  if (a.VType() == varNull || b.VType() == varNull) return Variant::Null();
  const double x = AsDouble(NumOf(a));
  const double y = AsDouble(NumOf(b));
  if (y == 0) return DivByZero(x, y);
  return DoubleResult(x / y, x, y);
}

}  // namespace

// Integers are divided as Doubles, so 7 / 2 gives 3.5. The zero test comes before dividing because
// DivByZero has to tell 0 / 0 from other cases.
Variant VarDiv(const Variant& a, const Variant& b) {
  double x = 0, y = 0;
  if (PlainDouble(a, x) && PlainDouble(b, y)) {
    if (y == 0) [[unlikely]] return DivByZero(x, y);
    return DoubleResult(x / y, x, y);
  }
  return DivSlow(a, b);
}

Variant VarIntDiv(const Variant& a, const Variant& b) { return IntArith(a, b, IntOp::Div); }
Variant VarMod(const Variant& a, const Variant& b) { return IntArith(a, b, IntOp::Mod); }

Variant VarNeg(const Variant& a0) {
  Variant ta;
  const Variant& a = Resolve(a0, ta);
  if (a.VType() == varNull) return Variant::Null();
  const Num n = NumOf(a);
  switch (n.K) {
    // A UInt64 is treated as Int64 width so that -5 can come out as Int64. The lowest Integer
    // widens to Int64 2147483648, and True, being -1, gives 1.
    case NK::Int: return FitInt(-n.I, n.W == 2 ? 1 : n.W);
    case NK::Cur:
      // The lowest unit count has no positive counterpart in 64 bits, so the result is a Double.
      if (n.I == kInt64Min) return Variant(-AsDouble(n));
      return Variant(Currency(qint64(-n.I)));
    case NK::Sgl: return Variant(-a.VSingle());
    case NK::Date: return Variant::FromDate(-n.D);
    default: return Variant(-n.D);
  }
}

Variant VarNot(const Variant& a0) {
  Variant ta;
  const Variant& a = Resolve(a0, ta);
  bool b = false;
  switch (a.VType()) {
    case varNull: return Variant::Null();
    case varSmallint: return Variant(qint16(~a.VSmallint()));
    case varInteger: return Variant(qint32(~a.VInteger()));
    case varShortInt: return Variant(qint8(~a.VShortInt()));
    // The complement is made in int and cut back to the operand's own code, so not Byte 5 is 250
    // instead of -6.
    case varByte: return Variant(quint8(~a.VByte()));
    case varWord: return Variant(quint16(~a.VWord()));
    case varLongWord: return Variant(quint32(~a.VLongWord()));
    case varInt64: return Variant(qint64(~a.VInt64()));
    case varUInt64: return Variant(quint64(~a.VUInt64()));
    default:
      if (BoolOperand(a, b)) return Variant(!b);
      int w = 0;
      // Empty gives -1, and Currency 2.5 is rounded to 2 first and gives -3.
      return FitInt(~IntOperand(a, w), 0);
  }
}

Variant VarAnd(const Variant& a, const Variant& b) { return Logic(a, b, LogicOp::And); }
Variant VarOr(const Variant& a, const Variant& b) { return Logic(a, b, LogicOp::Or); }
Variant VarXor(const Variant& a, const Variant& b) { return Logic(a, b, LogicOp::Xor); }
Variant VarShl(const Variant& a, const Variant& b) { return Shift(a, b, true); }
Variant VarShr(const Variant& a, const Variant& b) { return Shift(a, b, false); }

bool VarEquals(const Variant& a, const Variant& b) { return VarCompare(a, b) == vrEqual; }

bool VarSameValue(const Variant& a, const Variant& b) {
  const quint16 ca = VarType(a), cb = VarType(b);
  // Empty and Null match only themselves. They are settled here because CompareSlow rates Empty
  // equal to 0 and to an empty text.
  if (ca == varEmpty) return cb == varEmpty;
  if (ca == varNull) return cb == varNull;
  if (cb == varEmpty || cb == varNull) return false;
  return VarEquals(a, b);
}
