// The operation profile of the Variant, pinned row by row.
#include "platform/rtl/tests/variant_test_util.h"

#include "platform/rtl/fpenv.h"

#include <cmath>
#include <limits>

namespace {

enum class Op { Add, Sub, Mul, Div, IntDiv, Mod, Neg, Not, And, Or, Xor, Shl, Shr, Eq, Ne, Lt, Gt, Le, Ge };

// Gives the tables one entry point for operators and named functions. VarNeg and VarNot take one
// operand, so b is ignored for them, and comparison results are wrapped as Boolean Variants to fit
// the Expected column.
Variant Apply(Op op, const Variant& a, const Variant& b) {
  switch (op) {
    // Two texts are joined, but a text with a number is added as a Double: "3" + 4 gives 7.0.
    // Empty counts as 0 beside a number and as an empty text beside a text.
    case Op::Add: return VarAdd(a, b);
    // The operand types decide the result: a date less a date is a Double number of days, 10.5 -
    // 3.0 = 7.5, while a date less a number stays a date.
    case Op::Sub: return VarSub(a, b);
    // Currency keeps its scale: 1.5 times 2 is 3, so 15000 and 20000 units give 30000 units, not
    // their raw product.
    case Op::Mul: return VarMul(a, b);
    // The result is a Double even when integers divide evenly, so 6 / 3 expects 2.0. Null wins
    // over the divisor: Null / 0 is Null and raises nothing.
    case Op::Div: return VarDiv(a, b);
    // Fractional operands are first rounded half to even, so 7.5 div 2 is 8 div 2 = 4 and 6.5 div
    // 1 is 6. The quotient is cut toward zero: -7 div 2 is -3.
    case Op::IntDiv: return VarIntDiv(a, b);
    // The remainder takes the sign of the left operand: -7 mod 3 is -1. An Empty divisor counts as
    // 0 and raises EDivByZero.
    case Op::Mod: return VarMod(a, b);
    case Op::Neg: return VarNeg(a);
    // Logical for Booleans and for the text "False", bitwise for integers within their own width:
    // 0 as Integer gives -1, as Byte 255.
    case Op::Not: return VarNot(a);
    // Two Booleans, or a Boolean with a text such as "true", give a Boolean. With a number the
    // operation is bitwise and True is -1, all bits set, so True and 5 is 5.
    case Op::And: return VarAnd(a, b);
    case Op::Or: return VarOr(a, b);
    case Op::Xor: return VarXor(a, b);
    // For a 32-bit left operand only the low five bits of the count matter: 33 and 31 is 1, so 1
    // shl 33 is 2. An Int64 can move by 40.
    case Op::Shl: return VarShl(a, b);
    // Zeros come in from the left even for negative values: -1 has 32 set bits, and after 28 steps
    // four of them remain, which is 15.
    case Op::Shr: return VarShr(a, b);
    // Null equals Null but not Empty, while Empty equals both 0 and an empty text. NaN does not
    // equal itself.
    case Op::Eq: return Variant(a == b);
    case Op::Ne: return Variant(a != b);
    // Null sorts below the texts and numbers it is tested against, even the smallest Integer. A
    // text beside a number is compared as a number, so "9" is less than 10, and True is less than
    // False because -1 is less than 0.
    case Op::Lt: return Variant(a < b);
    case Op::Gt: return Variant(a > b);
    case Op::Le: return Variant(a <= b);
    case Op::Ge: return Variant(a >= b);
  }
  // Reached only by a value outside the enumeration; each named operator returns above.
  return Variant();
}

// One operation with its outcome, either a result or an exception class.
struct Row {
  // Source line of the row, reported on failure because every row is checked by the same loop.
  int Line;
  Op Operator;
  Variant Left;
  Variant Right;
  Variant Expected;       // code and value; ignored when Raises is set
  const char* Raises;     // exception class name, or nullptr
};

// The three text helpers differ in the code they store, and the result code depends on it: two
// varString operands give varString, while varOleStr with this one gives varUString.
Variant S(const char* s) { return Variant(s); }
Variant Str8(const char* s) { return Variant::FromString(QString::fromUtf8(s), varString); }
Variant Ole(const char* s) { return Variant::FromString(QString::fromUtf8(s), varOleStr); }
// Takes units of 1/10000, so Cur(15000) is 1.5.
Variant Cur(qint64 units) { return Variant(Currency(units)); }
Variant Dt(double d) { return Variant::FromDate(d); }
const Variant N = Variant::Null();
const Variant E = Variant::Empty();
const Variant T = Variant(true);
const Variant F = Variant(false);
constexpr qint32 IMax = std::numeric_limits<qint32>::max();
constexpr qint32 IMin = std::numeric_limits<qint32>::min();
constexpr qint64 LMax = std::numeric_limits<qint64>::max();
constexpr quint64 UMax = std::numeric_limits<quint64>::max();

// Plain numbers in a row become Variants through the implicit constructors, so the C++ type of a
// literal picks its code: 3 is expected as an Integer, qint64(3) as an Int64 and 3.0 as a Double.
#define ROW(...) Row{__LINE__, __VA_ARGS__}
#define CAST "EVariantTypeCastError"
#define INVALIDOP "EVariantInvalidOpError"

// Rows pin the result's code as well as its value. Overflow of integers widens instead of raising:
// IMax + 1 becomes the Int64 2147483648, and LMax + 1 becomes the Double 2^63. Widening also
// covers signs, so UInt64 0 - 1 gives Int64 -1.
TEST(VariantOps, ProfileTable) {
  // An array operand is refused by arithmetic and by comparison alike, even when it is compared
  // with itself.
  const Variant arr = VarArrayCreate({0, 1}, varInteger);
  // Currency with an Integer stays Currency, 1.5 + 2 = 35000 units, but with a Double it becomes a
  // Double, as does a Currency sum beyond its range. Rows that raise carry E as a filler for
  // Expected.
  const Row rows[] = {
      // + of numbers, widening on overflow
      ROW(Op::Add, 2, 3, 5, nullptr),
      ROW(Op::Add, IMax, 1, qint64(IMax) + 1, nullptr),
      ROW(Op::Add, LMax, qint64(1), 9223372036854775808.0, nullptr),
      ROW(Op::Add, qint16(1), quint8(2), 3, nullptr),
      ROW(Op::Add, qint64(1), 2, qint64(3), nullptr),
      ROW(Op::Add, quint32(1), 2, qint64(3), nullptr),
      ROW(Op::Add, UMax, quint64(1), 18446744073709551616.0, nullptr),
      ROW(Op::Sub, quint64(0), quint64(1), qint64(-1), nullptr),
      ROW(Op::Add, 1, 0.5, 1.5, nullptr),
      ROW(Op::Add, 1.5f, 2.0f, 3.5f, nullptr),
      ROW(Op::Add, 1.5f, 2, 3.5, nullptr),
      ROW(Op::Add, Cur(15000), 2, Cur(35000), nullptr),
      ROW(Op::Add, Cur(15000), 0.25, 1.75, nullptr),
      ROW(Op::Add, Cur(LMax), Cur(10000), double(LMax) / 10000.0 + 1.0, nullptr),
      ROW(Op::Add, Dt(45000.5), 1, Dt(45001.5), nullptr),
      ROW(Op::Add, T, 1, 0, nullptr),
      ROW(Op::Add, E, 5, 5, nullptr),
      ROW(Op::Add, E, E, 0, nullptr),
      // + of texts
      ROW(Op::Add, S("ab"), S("cd"), S("abcd"), nullptr),
      ROW(Op::Add, Str8("a"), Str8("b"), Str8("ab"), nullptr),
      ROW(Op::Add, Ole("a"), S("b"), S("ab"), nullptr),
      ROW(Op::Add, E, S("x"), S("x"), nullptr),
      ROW(Op::Add, S("3"), 4, 7.0, nullptr),
      ROW(Op::Add, 4, S(" 2.5 "), 6.5, nullptr),
      ROW(Op::Add, S("abc"), 1, E, CAST),
      ROW(Op::Add, T, S("x"), E, CAST),
      // Null
      ROW(Op::Add, N, 1, N, nullptr),
      ROW(Op::Add, S("a"), N, N, nullptr),
      ROW(Op::Mul, N, N, N, nullptr),
      ROW(Op::Div, N, 0, N, nullptr),
      ROW(Op::IntDiv, 1, N, N, nullptr),
      ROW(Op::Neg, N, E, N, nullptr),
      ROW(Op::Not, N, E, N, nullptr),
      ROW(Op::And, N, F, N, nullptr),
      ROW(Op::Shl, N, 1, N, nullptr),
      // - and *
      ROW(Op::Sub, 5, 7, -2, nullptr),
      ROW(Op::Sub, IMin, 1, qint64(IMin) - 1, nullptr),
      ROW(Op::Sub, Dt(10.5), Dt(3.0), 7.5, nullptr),
      ROW(Op::Sub, Dt(10.5), 0.5, Dt(10.0), nullptr),
      ROW(Op::Mul, 65536, 65536, qint64(1) << 32, nullptr),
      ROW(Op::Mul, qint64(1) << 62, 4, 18446744073709551616.0, nullptr),
      ROW(Op::Mul, Cur(15000), Cur(20000), Cur(30000), nullptr),
      ROW(Op::Mul, Cur(12345), 2, Cur(24690), nullptr),
      ROW(Op::Mul, S("2"), S("3"), 6.0, nullptr),
      ROW(Op::Mul, Dt(2), 2, 4.0, nullptr),
      // / is floating
      ROW(Op::Div, 7, 2, 3.5, nullptr),
      ROW(Op::Div, 6, 3, 2.0, nullptr),
      ROW(Op::Div, Cur(10000), 4, 0.25, nullptr),
      ROW(Op::Div, 1, 0, E, "EZeroDivide"),
      ROW(Op::Div, 0.0, 0, E, "EInvalidOp"),
      // div, mod
      ROW(Op::IntDiv, 7, 2, 3, nullptr),
      ROW(Op::IntDiv, -7, 2, -3, nullptr),
      ROW(Op::IntDiv, 7.5, 2, 4, nullptr),  // 7.5 rounds to 8
      ROW(Op::IntDiv, 6.5, 1, 6, nullptr),  // half to even
      ROW(Op::IntDiv, qint64(1) << 40, 2, qint64(1) << 39, nullptr),
      ROW(Op::IntDiv, std::numeric_limits<qint64>::min(), qint64(-1), 9223372036854775808.0, nullptr),
      ROW(Op::IntDiv, 7, 0, E, "EDivByZero"),
      ROW(Op::Mod, -7, 3, -1, nullptr),
      ROW(Op::Mod, 7, E, E, "EDivByZero"),
      // unary
      ROW(Op::Neg, IMin, E, qint64(IMin) * -1, nullptr),
      ROW(Op::Neg, 2.5, E, -2.5, nullptr),
      ROW(Op::Neg, Cur(5), E, Cur(-5), nullptr),
      ROW(Op::Neg, S("4"), E, -4.0, nullptr),
      ROW(Op::Not, T, E, F, nullptr),
      ROW(Op::Not, 0, E, -1, nullptr),
      ROW(Op::Not, quint8(0), E, quint8(255), nullptr),
      ROW(Op::Not, S("False"), E, T, nullptr),
      // logic and bits (True = -1)
      ROW(Op::And, T, F, F, nullptr),
      ROW(Op::Or, T, F, T, nullptr),
      ROW(Op::Xor, T, T, F, nullptr),
      ROW(Op::And, S("true"), T, T, nullptr),
      ROW(Op::And, 12, 10, 8, nullptr),
      ROW(Op::Or, 12, 3, 15, nullptr),
      ROW(Op::Xor, 12, 10, 6, nullptr),
      ROW(Op::And, T, 5, 5, nullptr),
      ROW(Op::Or, qint64(1) << 40, 1, (qint64(1) << 40) + 1, nullptr),
      ROW(Op::Shl, 1, 4, 16, nullptr),
      ROW(Op::Shl, 1, 33, 2, nullptr),  // count and 31
      ROW(Op::Shr, -1, 28, 15, nullptr),
      ROW(Op::Shl, qint64(1), 40, qint64(1) << 40, nullptr),
      // no arithmetic on arrays
      ROW(Op::Add, arr, 1, E, INVALIDOP),
      ROW(Op::Eq, arr, arr, E, INVALIDOP),
      // comparison with Null
      ROW(Op::Eq, N, N, T, nullptr),
      ROW(Op::Eq, N, 1, F, nullptr),
      ROW(Op::Ne, N, 1, T, nullptr),
      ROW(Op::Eq, N, E, F, nullptr),
      ROW(Op::Lt, N, S(""), T, nullptr),
      ROW(Op::Lt, N, IMin, T, nullptr),
      ROW(Op::Gt, 1, N, T, nullptr),
      ROW(Op::Le, N, N, T, nullptr),
      // texts: ordinal, case-sensitive
      ROW(Op::Lt, S("a"), S("b"), T, nullptr),
      ROW(Op::Eq, S("a"), S("A"), F, nullptr),
      ROW(Op::Lt, S("B"), S("a"), T, nullptr),
      ROW(Op::Eq, Str8("x"), Ole("x"), T, nullptr),
      ROW(Op::Eq, E, S(""), T, nullptr),
      ROW(Op::Lt, E, S("a"), T, nullptr),
      // text against numbers
      ROW(Op::Eq, S("10"), 10, T, nullptr),
      ROW(Op::Lt, S("9"), 10, T, nullptr),  // numeric, not textual
      ROW(Op::Eq, S("abc"), 1, E, CAST),
      ROW(Op::Eq, S("True"), T, T, nullptr),
      // Booleans and numbers numerically, True = -1
      ROW(Op::Eq, T, -1, T, nullptr),
      ROW(Op::Lt, T, F, T, nullptr),
      ROW(Op::Eq, E, 0, T, nullptr),
      ROW(Op::Eq, 1, 1.0, T, nullptr),
      ROW(Op::Eq, Cur(15000), 1.5, T, nullptr),
      ROW(Op::Gt, Cur(15000), 1, T, nullptr),
      ROW(Op::Eq, UMax, -1, F, nullptr),
      ROW(Op::Gt, UMax, LMax, T, nullptr),
      ROW(Op::Ge, 2, 2, T, nullptr),
      ROW(Op::Eq, std::nan(""), std::nan(""), F, nullptr),
      ROW(Op::Ne, std::nan(""), 1.0, T, nullptr),
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << r.Line);
    if (r.Raises) {
      EXPECT_EQ(RaisedClass([&] { Apply(r.Operator, r.Left, r.Right); }), r.Raises);
    } else {
      // An unexpected exception is turned into a failure of this one row, so the rows after it
      // still run.
      try {
        EXPECT_TRUE(SameVariant(Apply(r.Operator, r.Left, r.Right), r.Expected));
      } catch (const Exception& e) {
        ADD_FAILURE() << "raised " << e.ClassName().toStdString() << ": " << e.Message().toStdString();
      }
    }
  }
}

// Floating results follow the thread's emulated exception mask: the default raises overflow,
// invalid operation and division by zero; masked, the quiet infinity or NaN comes back and
// only the sticky flag records the condition.
TEST(VariantOps, FloatConditionsFollowTheExceptionMask) {
  // Just over half of the largest Double, about 1.8e308, so doubling it overflows.
  constexpr double Big = 1e308;
  constexpr double Inf = std::numeric_limits<double>::infinity();
  const double NaN = std::nan("");
  struct FRow {
    int Line;
    Op Operator;
    Variant Left, Right;
    const char* Raises;       // with the default mask
    TFPUException Condition;  // its sticky flag
    quint16 QuietCode;        // code of the quiet result when masked
  };
  // A number other than 0 divided by 0 is a division by zero, while 0 / 0 is an invalid operation,
  // for integers too. In the Single row the product 9e76 would fit a Double, so overflow must be
  // judged in the result's own type.
  const FRow rows[] = {
      {__LINE__, Op::Add, Big, Big, "EOverflow", exOverflow, varDouble},
      {__LINE__, Op::Sub, -Big, Big, "EOverflow", exOverflow, varDouble},
      {__LINE__, Op::Mul, Big, 10.0, "EOverflow", exOverflow, varDouble},
      {__LINE__, Op::Mul, Big, 10, "EOverflow", exOverflow, varDouble},      // Double with Integer
      {__LINE__, Op::Add, Big, S("1e308"), "EOverflow", exOverflow, varDouble},
      {__LINE__, Op::Add, Dt(Big), Big, "EOverflow", exOverflow, varDate},
      {__LINE__, Op::Mul, 3e38f, 3e38f, "EOverflow", exOverflow, varSingle},  // fits a Double only
      {__LINE__, Op::Div, Big, 1e-10, "EOverflow", exOverflow, varDouble},
      {__LINE__, Op::Sub, Inf, Inf, "EInvalidOp", exInvalidOp, varDouble},
      {__LINE__, Op::Mul, 0.0, Inf, "EInvalidOp", exInvalidOp, varDouble},
      {__LINE__, Op::Div, 1, 0, "EZeroDivide", exZeroDivide, varDouble},
      {__LINE__, Op::Div, -1.5, 0.0, "EZeroDivide", exZeroDivide, varDouble},
      {__LINE__, Op::Div, 0, 0, "EInvalidOp", exInvalidOp, varDouble},
  };
  for (const FRow& r : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << r.Line);
    // Created anew for each row, so the mask set further down is undone before the next row
    // expects the default mask to raise.
    FpEnvSaver saver;
    ClearExceptionFlags();
    EXPECT_EQ(RaisedClass([&] { Apply(r.Operator, r.Left, r.Right); }), r.Raises);
    // Equality means this flag and no other is set, and that it is recorded even though an
    // exception was raised.
    EXPECT_EQ(GetExceptionFlags(), r.Condition);
    // The raising run has just set the same flag; left in place, it would hide a masked run that
    // records nothing.
    ClearExceptionFlags();
    SetExceptionMask(kAllFpExceptions);
    const Variant quiet = Apply(r.Operator, r.Left, r.Right);
    EXPECT_EQ(quiet.VType(), r.QuietCode);
    // True for infinity and NaN alike. A Single sits in its own slot and is widened here, while
    // dates are read through the Double slot.
    EXPECT_FALSE(std::isfinite(r.QuietCode == varSingle ? double(quiet.VSingle()) : quiet.VDouble()));
    EXPECT_EQ(GetExceptionFlags(), r.Condition);
  }
  // Infinities and NaNs that come in propagate without a condition.
  const Row quiet[] = {
      ROW(Op::Add, Inf, 1.0, Inf, nullptr),
      ROW(Op::Mul, Inf, -2, -Inf, nullptr),
      ROW(Op::Add, Inf, Inf, Inf, nullptr),
  };
  // Flags are sticky, so one clearing here and one check at the end cover the loop and both NaN
  // calls.
  ClearExceptionFlags();
  for (const Row& r : quiet) {
    SCOPED_TRACE(testing::Message() << "row at line " << r.Line);
    EXPECT_TRUE(SameVariant(Apply(r.Operator, r.Left, r.Right), r.Expected));
  }
  // NaN is unequal even to itself, so it is recognised with isnan instead of being compared.
  EXPECT_TRUE(std::isnan(VarAdd(NaN, 1.0).VDouble()));
  EXPECT_TRUE(std::isnan(VarDiv(NaN, 2.0).VDouble()));
  EXPECT_EQ(GetExceptionFlags(), 0);
}

TEST(VariantOps, OperandsAreReadThroughReferences) {
  Variant target(40);
  Variant ref = Variant::MakeRef(&target);
  Variant refRef = Variant::MakeRef(&ref);
  // Two references have to be followed here, refRef to ref and ref to target, before the addition
  // sees 40.
  EXPECT_TRUE(SameVariant(VarAdd(refRef, 2), Variant(42)));
  EXPECT_TRUE(SameVariant(VarAdd(Variant(2), ref), Variant(42)));
  EXPECT_EQ(VarCompare(refRef, Variant(40)), vrEqual);
  // The reference names a bare qint16 rather than a Variant; the product is still widened to
  // Integer.
  qint16 raw = 7;
  EXPECT_TRUE(SameVariant(VarMul(Variant::MakeTypedRef(varSmallint, &raw), 3), Variant(21)));
}

TEST(VariantOps, CompareKeepsInterfaceIdentity) {
  // The Variants below hold the only counted references to both objects, so the objects go away
  // with them and nothing is deleted here.
  auto* a = new TInterfacedObject;
  auto* b = new TInterfacedObject;
  const Variant va = Variant::FromDispatch(a), va2 = Variant::FromUnknown(a), vb = Variant::FromDispatch(b);
  // Same object under two codes, varDispatch and varUnknown: identity counts, not the code.
  EXPECT_EQ(VarCompare(va, va2), vrEqual);
  EXPECT_EQ(VarCompare(va, vb), vrNotEqual);
  // An interface slot holding no object compares equal to Empty.
  EXPECT_EQ(VarCompare(Variant::FromDispatch(nullptr), Variant()), vrEqual);
  // An interface has no order or value to set against a number, so comparing raises just as adding
  // does.
  EXPECT_EQ(RaisedClass([&] { VarCompare(va, Variant(1)); }), INVALIDOP);
  EXPECT_EQ(RaisedClass([&] { VarAdd(va, Variant(1)); }), INVALIDOP);
}

// VarSameValue lets Empty match only Empty and Null only Null, whereas VarEquals compares by value
// and takes Empty as 0. Between numbers of different codes the value still decides, so 3 matches
// 3.0.
TEST(VariantOps, SameValueSeparatesEmptyAndNull) {
  EXPECT_TRUE(VarSameValue(Variant(), Variant()));
  EXPECT_TRUE(VarSameValue(Variant::Null(), Variant::Null()));
  EXPECT_FALSE(VarSameValue(Variant(), Variant(0)));   // though Empty = 0
  EXPECT_FALSE(VarSameValue(Variant(0), Variant()));
  EXPECT_FALSE(VarSameValue(Variant(), Variant::Null()));
  EXPECT_TRUE(VarSameValue(Variant(3), Variant(3.0)));
  EXPECT_TRUE(VarEquals(Variant(), Variant(0)));
}

}  // namespace
