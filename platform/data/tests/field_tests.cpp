// Field values and their conversions.
#include "platform/data/memtable.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"

#include "platform/rtl/testing/qstring_printer.h"

#include <gtest/gtest.h>

namespace {

// One open table with a field of every storage kind, in insert mode.
struct Fixture {
  // Checks how typed fields store, print, parse and convert values, and which conversions raise an
  // error. Each test builds its own table with one column per storage kind and leaves it in insert
  // mode, so setters work at once on a single row that is never posted. Values go in through one
  // accessor and come out through another, which shows the conversion between them. Number and
  // date texts follow process-wide format settings, which one test changes and then puts back.
  TFDMemTable t;
  // Field definitions must be complete before CreateDataSet builds the fields from them, and
  // Append must follow, since a browsing table refuses field writes.
  Fixture() {
    t.FieldDefs()->Add("S", ftWideString, 20);
    t.FieldDefs()->Add("I", ftInteger);
    t.FieldDefs()->Add("SI", ftSmallint);
    t.FieldDefs()->Add("L", ftLargeint);
    t.FieldDefs()->Add("F", ftFloat);
    t.FieldDefs()->Add("B", ftBoolean);
    t.FieldDefs()->Add("D", ftDateTime);
    t.FieldDefs()->Add("N", ftFMTBcd);
    t.FieldDefs()->Add("BL", ftBlob);
    t.FieldDefs()->Add("M", ftWideMemo);
    t.CreateDataSet();
    t.Append();
  }
  TField* F(const char* n) { return t.FieldByName(n); }
};

// Returns the text of the raised Exception, or a marker when f ends normally, which then fails the
// comparison.
QString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<no error>");
}

}  // namespace

TEST(Field, NullReadsAsEmptyZeroFalse) {
  Fixture x;
  for (int i = 0; i < x.t.FieldCount(); ++i) {
    TField* f = x.t.Fields(i);
    SCOPED_TRACE(f->FieldName().toStdString());
    EXPECT_TRUE(f->IsNull());
    EXPECT_EQ(f->Value().VType(), varNull);
    // Every kind of field, blob and memo included, prints null as an empty text.
    EXPECT_EQ(f->AsString(), "");
  }
  EXPECT_EQ(x.F("I")->AsInteger(), 0);
  EXPECT_EQ(x.F("F")->AsFloat(), 0.0);
  EXPECT_FALSE(x.F("B")->AsBoolean());
  EXPECT_EQ(x.F("D")->AsDateTime(), 0.0);
}

TEST(Field, AsStringPrintsAndParses) {
  Fixture x;
  x.F("F")->SetAsFloat(2.5);
  EXPECT_EQ(x.F("F")->AsString(), "2.5");
  x.F("B")->SetAsBoolean(true);
  EXPECT_EQ(x.F("B")->AsString(), "True");
  // A date-time is a count of days with the time as its fraction, so a date and a time can simply
  // be added.
  x.F("D")->SetAsDateTime(EncodeDate(2024, 3, 1) + EncodeTime(10, 20, 30, 0));
  EXPECT_EQ(x.F("D")->AsString(), "01.03.2024 10:20:30");
  x.F("D")->SetAsString("02.03.2024");
  EXPECT_EQ(x.F("D")->AsDateTime(), EncodeDate(2024, 3, 2));
  EXPECT_EQ(x.F("D")->AsFloat(), EncodeDate(2024, 3, 2));  // dates are day counts
  x.F("I")->SetAsString("42");
  // The text is parsed on the way in; what the field holds is an integer.
  EXPECT_EQ(x.F("I")->Value().VType(), varInteger);
  EXPECT_EQ(x.F("I")->AsInteger(), 42);
  x.F("I")->SetAsString("");  // "" means null for non-text fields
  EXPECT_TRUE(x.F("I")->IsNull());
  x.F("S")->SetAsString("");  // a text field stores ""
  EXPECT_FALSE(x.F("S")->IsNull());
  x.F("B")->SetAsString("yes");
  EXPECT_TRUE(x.F("B")->AsBoolean());
  x.F("B")->SetAsString("F");
  EXPECT_FALSE(x.F("B")->AsBoolean());
  // Text with a fraction is refused by an integer field instead of being rounded, unlike a float
  // value given to the same field.
  EXPECT_THROW(x.F("I")->SetAsString("1.5"), EConvertError);
  EXPECT_THROW(x.F("F")->SetAsString("abc"), EConvertError);
  EXPECT_THROW(x.F("B")->SetAsString("maybe"), EConvertError);
  EXPECT_THROW(x.F("D")->SetAsString("soon"), EConvertError);
}

TEST(Field, TextFieldsParseForTheOtherReaders) {
  Fixture x;
  struct Case {
    const char* text;
    bool asBool;
  };
  // A text field reads "1" as False without raising, whereas a boolean field rejects texts it does
  // not know.
  for (Case c : {Case{"True", true}, Case{"yes", true}, Case{"t", true}, Case{"False", false}, Case{"no", false},
                 Case{"1", false}}) {
    x.F("S")->SetAsString(c.text);
    EXPECT_EQ(x.F("S")->AsBoolean(), c.asBool) << c.text;
  }
  x.F("S")->SetAsString("17");
  EXPECT_EQ(x.F("S")->AsInteger(), 17);
  x.F("S")->SetAsString("2.5");
  EXPECT_EQ(x.F("S")->AsInteger(), 2);  // halves to even
  EXPECT_EQ(x.F("S")->AsFloat(), 2.5);
  x.F("S")->SetAsString("x");
  EXPECT_THROW(x.F("S")->AsInteger(), EConvertError);
  x.F("S")->SetAsInteger(5);
  EXPECT_EQ(x.F("S")->AsString(), "5");
  x.F("S")->SetAsBoolean(false);
  EXPECT_EQ(x.F("S")->AsString(), "False");
}

TEST(Field, FloatToIntegerHalvesToEvenAndIntegersNeverWrap) {
  Fixture x;
  struct Case {
    double in;
    qint32 out;
  };
  // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. 2.4999 is no
  // tie and simply goes to the nearest. Reading a float field as integer and writing a float into
  // an integer field must agree.
  for (Case c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{2.4999, 2}, Case{-0.5, 0}}) {
    x.F("F")->SetAsFloat(c.in);
    EXPECT_EQ(x.F("F")->AsInteger(), c.out) << c.in;
    x.F("I")->SetAsFloat(c.in);
    EXPECT_EQ(x.F("I")->AsInteger(), c.out) << c.in;
  }
  // 2 to the power of 40 does not fit 32 bits, so reading or storing it as a 32-bit integer raises
  // rather than dropping the upper bits.
  x.F("L")->SetAsLargeInt(qint64(1) << 40);
  EXPECT_THROW(x.F("L")->AsInteger(), EDatabaseError);
  EXPECT_EQ(x.F("L")->AsLargeInt(), qint64(1) << 40);
  EXPECT_THROW(x.F("I")->SetAsLargeInt(qint64(1) << 40), EDatabaseError);
  EXPECT_EQ(MessageOf([&] { x.F("SI")->SetAsInteger(40000); }),
            "40000 is not a valid value for field 'SI'. The allowed range is -32768 to 32767");
  EXPECT_THROW(x.F("I")->SetAsFloat(1e20), EDatabaseError);
  // A float field holds this value, but it is far beyond the 64-bit integer limit of about 9.2e18.
  x.F("F")->SetAsFloat(1e300);
  EXPECT_THROW(x.F("F")->AsLargeInt(), EDatabaseError);
}

TEST(Field, OtherPairsRaiseAccessError) {
  Fixture x;
  // Pairs of types without a conversion raise for reading and writing alike, with the field and
  // the requested type in the message.
  EXPECT_EQ(MessageOf([&] { x.F("B")->AsInteger(); }), "Cannot access field 'B' as type Integer");
  EXPECT_EQ(MessageOf([&] { x.F("I")->AsBoolean(); }), "Cannot access field 'I' as type Boolean");
  EXPECT_EQ(MessageOf([&] { x.F("B")->SetAsDateTime(1); }), "Cannot access field 'B' as type DateTime");
  EXPECT_EQ(MessageOf([&] { x.F("BL")->AsFloat(); }), "Cannot access field 'BL' as type Float");
  EXPECT_EQ(MessageOf([&] { x.F("D")->SetAsBoolean(true); }), "Cannot access field 'D' as type Boolean");
}

TEST(Field, BcdKeepsDecimalTextAndBlobIsOneCharPerByte) {
  Fixture x;
  // These 29 digits exceed the precision of a double, so they survive only if the decimal text is
  // kept.
  x.F("N")->SetAsString("12345678901234567890.123456789");
  EXPECT_EQ(x.F("N")->AsString(), "12345678901234567890.123456789");
  // Stored in a normal form: leading zeros and trailing fraction zeros go, the sign stays.
  x.F("N")->SetAsString("-007.50");
  EXPECT_EQ(x.F("N")->AsString(), "-7.5");
  EXPECT_EQ(x.F("N")->Value().VType(), varCurrency);
  // -7.5 lies between -7 and -8, and -8 is the even one.
  EXPECT_EQ(x.F("N")->AsInteger(), -8);  // half to even
  EXPECT_THROW(x.F("N")->SetAsString("1e5"), EConvertError);

  // The byte accessors belong to TBlobField, so the general field pointer has to be cast.
  auto* blob = dynamic_cast<TBlobField*>(x.F("BL"));
  ASSERT_NE(blob, nullptr);
  // The length is given because the data starts with a zero byte, at which a plain C string would
  // end.
  QByteArray bytes("\x00\x01\xFF\x80z", 5);
  blob->SetAsBytes(bytes);
  EXPECT_EQ(blob->AsBytes(), bytes);
  EXPECT_EQ(blob->AsString().size(), 5);
  // A byte becomes the character with the same code, without any UTF-8 decoding.
  EXPECT_EQ(blob->AsString()[2].unicode(), 0xFF);
  EXPECT_EQ(blob->BlobSize(), 5);
}

TEST(Field, CommaDecimalSettings) {
  // Works on a copy that replaces the process-wide settings as a whole.
  TFormatSettings fs = FormatSettings();
  fs.DecimalSeparator = u',';
  SetFormatSettings(fs);
  {
    Fixture x;
    x.F("F")->SetAsString("1,25");
    EXPECT_EQ(x.F("F")->AsFloat(), 1.25);
    EXPECT_EQ(x.F("F")->AsString(), "1,25");
    x.F("N")->SetAsString("3,5");
    EXPECT_EQ(x.F("N")->AsString(), "3.5");  // BCD keeps its own text
    EXPECT_THROW(x.F("F")->SetAsString("1.25.3"), EConvertError);
    // Storing a number in a text field writes it with the current separator.
    x.F("S")->SetAsFloat(0.5);
    EXPECT_EQ(x.F("S")->AsString(), "0,5");
  }
  // Later tests in the same process expect the point as separator again.
  ResetFormatSettings();
}

TEST(Field, ValueTakesVariantsByType) {
  Fixture x;
  x.F("I")->SetValue(Variant("12"));
  EXPECT_EQ(x.F("I")->AsInteger(), 12);
  x.F("F")->SetValue(Variant(qint32(3)));
  EXPECT_EQ(x.F("F")->AsFloat(), 3.0);
  x.F("B")->SetValue(Variant(true));
  EXPECT_TRUE(x.F("B")->AsBoolean());
  // Half a day past day 45000, that is noon; it is kept as a date variant and not as a plain
  // number.
  x.F("D")->SetValue(Variant::FromDate(45000.5));
  EXPECT_EQ(x.F("D")->Value().VType(), varDate);
  x.F("D")->SetValue(Variant::Null());
  EXPECT_TRUE(x.F("D")->IsNull());
  x.F("L")->SetValue(Variant(qint64(1) << 50));
  EXPECT_EQ(x.F("L")->Value().VType(), varInt64);
}
