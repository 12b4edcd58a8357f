/*
 * Turns JSON text into a tree of JsonValue nodes by recursive descent over UTF-16 units. The byte
 * overloads drop a leading byte-order mark, decode the UTF-8 and hand the text to the view
 * overload, which runs one Parser over it; the object and array variants then check the kind of
 * the root and narrow its type. The parse methods share a cursor, FPos, and a single error slot. A
 * failure travels up as an empty pointer or false, partial trees are freed on the way, and the
 * first error recorded is the one reported.
 */
#include "platform/json/json_reader.h"

#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// The mark as it looks after decoding: one UTF-16 unit, against three bytes in UTF-8.
constexpr char16_t kBom = 0xFEFF;

// Holds a view, so the text must outlive the parser. The tree doesn't depend on it, because
// strings are copied out. The cursor isn't reset, so a parser serves one document.
class Parser {
public:
  explicit Parser(QStringView text) : FText(text) {}

  std::unique_ptr<JsonValue> ParseDocument() {
    // Just one mark is stepped over; a second one reaches ParseValue and fails there as an
    // unexpected character.
    if (FPos < Size() && At(FPos) == kBom) ++FPos;
    SkipWhiteSpace();
    // Tested here so that blank input gets its own message; ParseValue would report an unexpected
    // end.
    if (FPos >= Size()) return Fail(QStringLiteral("empty input"));
    std::unique_ptr<JsonValue> value = ParseValue(0);
    if (!value) return nullptr;
    SkipWhiteSpace();
    // The finished value is dropped when text follows it: "1 2" fails at offset 2.
    if (FPos < Size()) return Fail(QStringLiteral("unexpected text after the value"));
    return value;
  }

  const JsonParseError& Error() const { return FError; }

private:
  qsizetype Size() const { return FText.size(); }
  char16_t At(qsizetype i) const { return FText[i].unicode(); }

  // Records the message at the current FPos, so callers move the cursor to the offending unit
  // first. A later call doesn't overwrite the first error. The nullptr result lets
  // pointer-returning methods write "return Fail(...)".
  std::nullptr_t Fail(const QString& message) {
    if (!FError.IsError()) {
      FError.Offset = FPos;
      FError.Message = message;
    }
    return nullptr;
  }

  // Moves the cursor to the end first, so the offset of a truncated input equals the length of the
  // text.
  std::nullptr_t FailEnd() {
    FPos = Size();
    return Fail(QStringLiteral("unexpected end of input"));
  }

  void SkipWhiteSpace() {
    while (FPos < Size()) {
      const char16_t c = At(FPos);
      if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') break;
      ++FPos;
    }
  }

  // depth is the number of containers already open around the value, 0 for the root. On success
  // FPos is just past the value, and white space after it is left to the caller.
  std::unique_ptr<JsonValue> ParseValue(int depth) {
    SkipWhiteSpace();
    if (FPos >= Size()) return FailEnd();
    const char16_t c = At(FPos);
    switch (c) {
      case u'{': return ParseObject(depth + 1);
      case u'[': return ParseArray(depth + 1);
      case u'"': {
        QString s;
        if (!ParseString(s)) return nullptr;
        return std::make_unique<JsonString>(std::move(s));
      }
      case u't': return ParseLiteral(u"true", std::make_unique<JsonBoolean>(true));
      case u'f': return ParseLiteral(u"false", std::make_unique<JsonBoolean>(false));
      case u'n': return ParseLiteral(u"null", std::make_unique<JsonNull>());
      default:
        if (c == u'-' || (c >= u'0' && c <= u'9')) return ParseNumber();
        return Fail(QStringLiteral("unexpected character"));
    }
  }

  // Compares unit by unit so that the error points at the first wrong one: "trux" fails at offset
  // 3. What follows the word is not looked at here; in "truex" the caller rejects the "x".
  std::unique_ptr<JsonValue> ParseLiteral(std::u16string_view word, std::unique_ptr<JsonValue> value) {
    for (size_t i = 0; i < word.size(); ++i) {
      if (FPos + qsizetype(i) >= Size()) return FailEnd();
      if (At(FPos + qsizetype(i)) != word[i]) {
        FPos += qsizetype(i);
        return Fail(QStringLiteral("invalid literal"));
      }
    }
    FPos += qsizetype(word.size());
    return value;
  }

  // Steps over the opening bracket of a container at `depth`: false (the error set) when it
  // nests too deep; `empty` tells that `close` followed at once (and is consumed too).
  bool Enter(int depth, char16_t close, bool& empty) {
    // A container at depth 512 still passes, the next one inside it fails at its bracket. This
    // also bounds the recursion and with it the stack use.
    if (depth > kJsonMaxDepth) {
      Fail(QStringLiteral("nesting deeper than %1 levels").arg(kJsonMaxDepth));
      return false;
    }
    ++FPos;
    SkipWhiteSpace();
    // At the end of the text this stays false, and the caller's loop then reports the missing
    // rest.
    empty = FPos < Size() && At(FPos) == close;
    if (empty) ++FPos;
    return true;
  }

  // A comma leads back to the name check, so a closing brace right after it fails with "member
  // name expected".
  std::unique_ptr<JsonValue> ParseObject(int depth) {
    bool empty = false;
    if (!Enter(depth, u'}', empty)) return nullptr;
    auto object = std::make_unique<JsonObject>();
    if (empty) return object;
    for (;;) {
      SkipWhiteSpace();
      if (FPos >= Size()) return FailEnd();
      if (At(FPos) != u'"') return Fail(QStringLiteral("member name expected"));
      QString name;
      if (!ParseString(name)) return nullptr;
      SkipWhiteSpace();
      if (FPos >= Size()) return FailEnd();
      if (At(FPos) != u':') return Fail(QStringLiteral("':' expected"));
      ++FPos;
      std::unique_ptr<JsonValue> value = ParseValue(depth);
      if (!value) return nullptr;
      object->Add(name, std::move(value));
      SkipWhiteSpace();
      if (FPos >= Size()) return FailEnd();
      const char16_t c = At(FPos);
      ++FPos;
      if (c == u'}') return object;
      if (c != u',') {
        // The unit was consumed before it was judged; stepping back makes the offset point at it.
        --FPos;
        return Fail(QStringLiteral("',' or '}' expected"));
      }
    }
  }

  // After a comma ParseValue has to find a value, so "[1,]" fails at offset 3 with "unexpected
  // character".
  std::unique_ptr<JsonValue> ParseArray(int depth) {
    bool empty = false;
    if (!Enter(depth, u']', empty)) return nullptr;
    auto array = std::make_unique<JsonArray>();
    if (empty) return array;
    for (;;) {
      std::unique_ptr<JsonValue> value = ParseValue(depth);
      if (!value) return nullptr;
      array->Add(std::move(value));
      SkipWhiteSpace();
      if (FPos >= Size()) return FailEnd();
      const char16_t c = At(FPos);
      ++FPos;
      if (c == u']') return array;
      if (c != u',') {
        --FPos;
        return Fail(QStringLiteral("',' or ']' expected"));
      }
    }
  }

  static int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  }

  // At the opening quote; on success FPos is past the closing quote.
  bool ParseString(QString& out) {
    ++FPos;  // '"'
    // Start of the plain units not copied yet. They are appended in one piece at the next escape
    // or at the closing quote: for ab\ncd first "ab", then the line feed, then "cd".
    qsizetype run = FPos;
    for (;;) {
      if (FPos >= Size()) {
        FailEnd();
        return false;
      }
      const char16_t c = At(FPos);
      if (c == u'"') {
        out.append(FText.mid(run, FPos - run));
        ++FPos;
        return true;
      }
      if (c < 0x20) {
        Fail(QStringLiteral("control character in string"));
        return false;
      }
      if (c != u'\\') {
        ++FPos;
        continue;
      }
      out.append(FText.mid(run, FPos - run));
      if (FPos + 1 >= Size()) {
        FailEnd();
        return false;
      }
      const char16_t e = At(FPos + 1);
      char16_t unit = 0;
      switch (e) {
        case u'"': unit = u'"'; break;
        case u'\\': unit = u'\\'; break;
        case u'/': unit = u'/'; break;
        case u'b': unit = u'\b'; break;
        case u'f': unit = u'\f'; break;
        case u'n': unit = u'\n'; break;
        case u'r': unit = u'\r'; break;
        case u't': unit = u'\t'; break;
        case u'u': {
          unsigned v = 0;
          for (qsizetype k = 0; k < 4; ++k) {
            // FPos is still at the backslash, so the four digits sit at FPos + 2 to FPos + 5.
            if (FPos + 2 + k >= Size()) {
              FailEnd();
              return false;
            }
            const int d = HexDigit(At(FPos + 2 + k));
            if (d < 0) {
              FPos += 2 + k;
              Fail(QStringLiteral("invalid \\u escape"));
              return false;
            }
            v = v * 16 + unsigned(d);
          }
          // A surrogate pair arrives as two escapes and simply joins up in UTF-16; a lone
          // surrogate stays a single unit.
          unit = char16_t(v);
          // Covers the four digits; the step of 2 after the switch covers the backslash and the
          // letter, 6 units in all.
          FPos += 4;
          break;
        }
        default:
          ++FPos;
          Fail(QStringLiteral("invalid escape"));
          return false;
      }
      out.append(QChar(unit));
      FPos += 2;
      run = FPos;
    }
  }

  // Checks the grammar itself while copying the number into a char buffer for std::from_chars,
  // which reads char text, ignores the locale and would accept forms such as "01". The integer
  // reading is tried first, then the double.
  std::unique_ptr<JsonValue> ParseNumber() {
    const qsizetype start = FPos;
    std::string text;
    auto digitAt = [this](qsizetype i) { return i < Size() && At(i) >= u'0' && At(i) <= u'9'; };
    // Called just for units already known to be ASCII, so the narrowing to char loses nothing.
    auto take = [&] { text.push_back(char(At(FPos++))); };

    if (At(FPos) == u'-') take();
    if (FPos >= Size()) return FailEnd();
    if (!digitAt(FPos)) return Fail(QStringLiteral("digit expected"));
    // Digits before the decimal point; needed below to place the leading digit when the value is
    // out of range.
    int intDigits = 0;
    if (At(FPos) == u'0') {
      take();
      intDigits = 1;
      if (digitAt(FPos)) return Fail(QStringLiteral("leading zero in number"));
    } else {
      while (digitAt(FPos)) {
        take();
        ++intDigits;
      }
    }
    // Decided by the spelling, not the value: "1.0" and "1e2" become floats.
    bool isInteger = true;
    if (FPos < Size() && At(FPos) == u'.') {
      isInteger = false;
      take();
      if (FPos >= Size()) return FailEnd();
      if (!digitAt(FPos)) return Fail(QStringLiteral("digit expected"));
      while (digitAt(FPos)) take();
    }
    long long exponent = 0;  // saturated; only used to tell overflow from underflow
    if (FPos < Size() && (At(FPos) == u'e' || At(FPos) == u'E')) {
      isInteger = false;
      take();
      bool negativeExponent = false;
      if (FPos < Size() && (At(FPos) == u'+' || At(FPos) == u'-')) {
        negativeExponent = At(FPos) == u'-';
        take();
      }
      if (FPos >= Size()) return FailEnd();
      if (!digitAt(FPos)) return Fail(QStringLiteral("digit expected"));
      while (digitAt(FPos)) {
        // Stops growing once it reaches 1000000000, so a very long exponent can't overflow, while
        // its digits are still consumed.
        if (exponent < 1000000000LL) exponent = exponent * 10 + (At(FPos) - u'0');
        take();
      }
      if (negativeExponent) exponent = -exponent;
    }

    const char* first = text.data();
    const char* last = text.data() + text.size();
    // "-0" has no integer form; it reads as the float -0.0 so that the sign survives.
    if (isInteger && !(text.size() == 2 && text[0] == '-' && text[1] == '0')) {
      qint64 v = 0;
      const auto r = std::from_chars(first, last, v);
      if (r.ec == std::errc() && r.ptr == last) return std::make_unique<JsonNumber>(v);
      // Too large for qint64: read it as a float below.
    }
    double d = 0.0;
    const auto r = std::from_chars(first, last, d);
    if (r.ec == std::errc::result_out_of_range) {
      // Out of range in either direction; the decimal exponent of the leading digit says which.
      const size_t digitsStart = text[0] == '-' ? 1 : 0;
      long long leading = 0;  // 0.d x 10^leading
      long long index = 0;
      bool found = false;
      // Counts the zeros ahead of the first nonzero digit, skipping the point.
      for (size_t i = digitsStart; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') continue;
        if (text[i] != '0') {
          found = true;
          break;
        }
        ++index;
      }
      // 1e400 gives 1 - 0 + 400 = 401, too large; 0.001e-400 gives 1 - 3 - 400 = -402, too small.
      leading = found ? intDigits - index + exponent : 0;
      if (found && leading > 0) {
        FPos = start;
        return Fail(QStringLiteral("number out of range"));
      }
      // Too small for a double: zero, with the sign kept.
      d = text[0] == '-' ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || r.ptr != last) {
      FPos = start;
      return Fail(QStringLiteral("invalid number"));
    }
    if (!std::isfinite(d)) {
      FPos = start;
      return Fail(QStringLiteral("number out of range"));
    }
    return std::make_unique<JsonNumber>(d);
  }

  QStringView FText;
  // Index of the next unread unit; error offsets use the same count.
  qsizetype FPos = 0;
  JsonParseError FError;
};

void SetError(JsonParseError* error, const JsonParseError& value) {
  if (error) *error = value;
}

// An empty value passes through without touching the error, so the parser's own message stands.
// The static_cast is valid because callers pair T with its kind. Storing the message may throw,
// which must not escape into the noexcept callers; on a mismatch the value is freed on return.
template <typename T>
std::unique_ptr<T> Narrow(std::unique_ptr<JsonValue> value, JsonKind kind, JsonParseError* error,
                          const char* message) {
  if (!value) return nullptr;
  if (value->Kind() != kind) {
    try {
      SetError(error, JsonParseError{0, QString::fromLatin1(message)});
    } catch (...) {
    }
    return nullptr;
  }
  return std::unique_ptr<T>(static_cast<T*>(value.release()));
}

}  // namespace

QString JsonParseError::ToString() const {
  if (!IsError()) return QString();
  return QStringLiteral("%1 at offset %2").arg(Message).arg(Offset);
}

std::unique_ptr<JsonValue> ParseJson(QStringView text, JsonParseError* error) noexcept {
  try {
    Parser parser(text);
    std::unique_ptr<JsonValue> value = parser.ParseDocument();
    // Copied on success too, which clears an error left from an earlier call.
    SetError(error, parser.Error());
    return value;
  } catch (...) {  // out of memory: still no exception for the caller
    try {
      SetError(error, JsonParseError{0, QStringLiteral("out of memory")});
    } catch (...) {
    }
    return nullptr;
  }
}

std::unique_ptr<JsonValue> ParseJson(const QByteArray& utf8, JsonParseError* error) noexcept {
  try {
    QByteArrayView bytes(utf8);
    // Offsets then count from after the mark, whereas the view overload counts a leading mark as
    // unit 0.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    // Keep a second BOM as U+FEFF (then rejected by the grammar) rather than dropping it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    // The conversion to QString does the actual decoding, so hasError must be asked after it.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
      SetError(error, JsonParseError{0, QStringLiteral("invalid UTF-8")});
      return nullptr;
    }
    // Has to be caught here, since the view overload would skip this mark as if it were the first.
    if (!text.isEmpty() && text.front().unicode() == kBom) {
      SetError(error, JsonParseError{0, QStringLiteral("unexpected character")});
      return nullptr;
    }
    return ParseJson(QStringView(text), error);
  } catch (...) {
    try {
      SetError(error, JsonParseError{0, QStringLiteral("out of memory")});
    } catch (...) {
    }
    return nullptr;
  }
}

std::unique_ptr<JsonObject> ParseJsonObject(const QByteArray& utf8, JsonParseError* error) noexcept {
  return Narrow<JsonObject>(ParseJson(utf8, error), JsonKind::Object, error, "not a JSON object");
}

std::unique_ptr<JsonObject> ParseJsonObject(QStringView text, JsonParseError* error) noexcept {
  return Narrow<JsonObject>(ParseJson(text, error), JsonKind::Object, error, "not a JSON object");
}

std::unique_ptr<JsonArray> ParseJsonArray(const QByteArray& utf8, JsonParseError* error) noexcept {
  return Narrow<JsonArray>(ParseJson(utf8, error), JsonKind::Array, error, "not a JSON array");
}

std::unique_ptr<JsonArray> ParseJsonArray(QStringView text, JsonParseError* error) noexcept {
  return Narrow<JsonArray>(ParseJson(text, error), JsonKind::Array, error, "not a JSON array");
}
