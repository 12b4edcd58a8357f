// Random and mutated inputs for the reader and the writers, with a fixed seed and a bounded
// count so that every run checks the same cases. Under the sanitizer build this is what shows
// that no input can crash the reader.
#include "platform/json/json_reader.h"
#include "platform/json/json_writer.h"

#include "platform/rtl/testing/qstring_printer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// One generator is passed by reference through the helpers of a test, so each draw shifts what
// follows: adding or removing a draw changes the later documents of that test.
class Random {
public:
  explicit Random(unsigned seed) : FEngine(seed) {}
  // 0 .. n-1; plain modulo keeps the sequence the same on every library.
  unsigned Below(unsigned n) { return n == 0 ? 0 : unsigned(FEngine() % n); }
  bool Chance(unsigned percent) { return Below(100) < percent; }
  quint64 Bits() { return (quint64(FEngine()) << 32) | FEngine(); }

private:
  std::mt19937 FEngine;
};

// Units are picked one by one, so surrogate halves can come out paired, reversed or alone. The
// length is 0 to 11, and the result also serves as a member name, which may thus be empty.
QString RandomString(Random& r) {
  static const char16_t kUnits[] = {u'a', u'Z', u'0', u' ', u'"', u'\\', u'/', u'\b', u'\t', u'\n', u'\f', u'\r',
                                    0x00,  0x1F,  0x7F,  0x80,  0xE7,  0x130, 0x20AC, 0xFEFF, 0xFFFF, 0xD83D,
                                    0xDE00, 0xD800, 0xDFFF};
  QString s;
  const unsigned n = r.Below(12);
  for (unsigned i = 0; i < n; ++i) s.append(QChar(kUnits[r.Below(sizeof kUnits / sizeof kUnits[0])]));
  return s;
}

std::unique_ptr<JsonValue> RandomValue(Random& r, int depth) {
  // Kinds 5 and 6 are the containers. Beyond depth 6 just the five scalar kinds can be drawn,
  // which ends the recursion: at most seven containers, at depths 0 to 6, nest.
  const unsigned kind = r.Below(depth > 6 ? 5 : 7);
  switch (kind) {
    case 0: return std::make_unique<JsonNull>();
    case 1: return std::make_unique<JsonBoolean>(r.Chance(50));
    // The shift of 0 to 63 varies the magnitude, since unshifted 64-bit draws would nearly all be
    // huge. A shift of 60 leaves -8 to 7.
    case 2: return std::make_unique<JsonNumber>(qint64(r.Bits()) >> r.Below(64));
    case 3: {
      double d;
      if (r.Chance(50)) {
        const quint64 bits = r.Bits();  // any pattern: NaN, infinities, subnormals included
        std::memcpy(&d, &bits, sizeof d);
      } else {
        // The shift leaves 44 bits, which a double holds exactly, and dividing by a power of two
        // from 1 to 2^29 adds no rounding: 3 over 2 gives 1.5.
        d = double(qint64(r.Bits() >> 20)) / double(1u << r.Below(30));
      }
      return std::make_unique<JsonNumber>(d);
    }
    case 4: return std::make_unique<JsonString>(RandomString(r));
    case 5: {
      auto a = std::make_unique<JsonArray>();
      const unsigned n = r.Below(5);
      for (unsigned i = 0; i < n; ++i) a->Add(RandomValue(r, depth + 1));
      return a;
    }
    default: {
      auto o = std::make_unique<JsonObject>();
      const unsigned n = r.Below(5);
      for (unsigned i = 0; i < n; ++i)
        o->Add(r.Chance(30) ? QStringLiteral("dup") : RandomString(r), RandomValue(r, depth + 1));
      return o;
    }
  }
}

JsonStyle RandomStyle(Random& r) {
  const JsonStyle styles[] = {JsonStyle::Escaped, JsonStyle::Raw, JsonStyle::Pretty};
  return styles[r.Below(3)];
}

QByteArray Mutate(Random& r, QByteArray s) {
  static const char kBytes[] = "{}[]\":,\\u0123456789eE+-.tfnrl \t\r\n\x00\x01\x7F\x80\xBF\xC3\xED\xEF\xBB\xF0\xFF";
  const unsigned steps = 1 + r.Below(4);
  for (unsigned k = 0; k < steps; ++k) {
    const qsizetype pos = s.isEmpty() ? 0 : qsizetype(r.Below(unsigned(s.size())));
    // sizeof minus 1 drops the closing zero of the literal but keeps the zero byte inside it,
    // where strlen would stop.
    const char byte = kBytes[r.Below(sizeof kBytes - 1)];
    switch (r.Below(6)) {
      case 0: s.truncate(pos); break;
      case 1: if (!s.isEmpty()) s[pos] = byte; break;
      case 2: s.insert(pos, byte); break;
      case 3: if (!s.isEmpty()) s.remove(pos, 1 + r.Below(3)); break;
      case 4: s.insert(pos, s.mid(pos, 1 + r.Below(8))); break;
      default: if (!s.isEmpty()) s[pos] = char(s[pos] ^ (1 << r.Below(8))); break;
    }
  }
  return s;
}

// Whatever the reader accepts must write out as text that reads back to the same text.
void CheckParse(const QByteArray& input) {
  JsonParseError error;
  std::unique_ptr<JsonValue> v = ParseJson(input, &error);
  if (!v) {
    ASSERT_TRUE(error.IsError());
    ASSERT_GE(error.Offset, 0);
    ASSERT_LE(error.Offset, input.size());
    return;
  }
  ASSERT_FALSE(error.IsError());
  const QByteArray written = WriteJsonUtf8(*v);
  auto again = ParseJson(written);
  ASSERT_TRUE(again) << written.toStdString();
  // Texts are compared because values may differ after one trip: 1.0 is written as 1 and reads
  // back as an integer, which Equals keeps apart from a float.
  ASSERT_EQ(WriteJsonUtf8(*again), written);
}

TEST(JsonRobustnessTest, GeneratedDocumentsSurviveEveryWriter) {
  Random r(20261221u);
  for (int i = 0; i < 2000; ++i) {
    std::unique_ptr<JsonValue> v = RandomValue(r, 0);
    for (JsonStyle style : {JsonStyle::Escaped, JsonStyle::Raw, JsonStyle::Pretty}) {
      const QByteArray text = WriteJsonUtf8(*v, style);
      if (style == JsonStyle::Escaped) {
        // Where char is signed, a byte above 0x7F is negative and fails the first comparison;
        // where it is unsigned, it fails the second.
        for (char c : text) ASSERT_TRUE(c >= 0x20 && c <= 0x7F) << text.toStdString();
      }
      JsonParseError error;
      auto back = ParseJson(text, &error);
      ASSERT_TRUE(back) << text.toStdString() << ": " << error.ToString().toStdString();
      ASSERT_EQ(WriteJsonUtf8(*back, style), text);
      // The copy writes the same as the original.
      ASSERT_EQ(WriteJsonUtf8(*v->Clone(), style), text);
    }
  }
}

TEST(JsonRobustnessTest, MutatedDocumentsNeverCrashTheReader) {
  Random r(4242u);
  for (int i = 0; i < 3000; ++i) {
    std::unique_ptr<JsonValue> v = RandomValue(r, 0);
    const QByteArray text = WriteJsonUtf8(*v, RandomStyle(r));
    // Mutate works on its own copy, so the four variants start from the same text. The macro is
    // needed because an ASSERT that fails inside CheckParse leaves only that function, not this
    // loop.
    for (int k = 0; k < 4; ++k) ASSERT_NO_FATAL_FAILURE(CheckParse(Mutate(r, text)));
  }
}

TEST(JsonRobustnessTest, RandomBytesNeverCrashTheReader) {
  Random r(7u);
  static const char kAlphabet[] = "{}[]\":,\\u0123456789eE+-.truefalsn \t\n\x00\x01\xC3\xA7\xED\xA0\xF0\x9F\xFF";
  for (int i = 0; i < 5000; ++i) {
    QByteArray s;
    const unsigned n = r.Below(40);
    for (unsigned k = 0; k < n; ++k)
      s.append(r.Chance(80) ? kAlphabet[r.Below(sizeof kAlphabet - 1)] : char(r.Below(256)));
    ASSERT_NO_FATAL_FAILURE(CheckParse(s));
    // The same units through the UTF-16 entry.
    auto v = ParseJson(QString::fromLatin1(s));
    // Latin-1 maps each byte to one unit, so bytes that are invalid as UTF-8 get past decoding
    // here. The outcome may differ from the call above, and an accepted value only has to write
    // text that can be read again.
    if (v) {
      ASSERT_TRUE(ParseJson(WriteJsonUtf8(*v)));
    }
  }
}

}  // namespace
