/*
 * Turns a tree of JSON values into text. WriteJson starts an empty string and a Writer that
 * appends to it; Write picks the form by kind and recurses through WriteArray and WriteObject,
 * passing the nesting level down for indentation. Strings and member names go through
 * AppendJsonString, the one place where escaping is decided. WriteJsonUtf8 encodes the finished
 * UTF-16 text, which loses nothing because lone surrogates have been escaped by then.
 */
#include "platform/json/json_writer.h"

#include "platform/json/json_number.h"

namespace {

const char kHex[] = "0123456789ABCDEF";

void AppendUnicodeEscape(QString& out, char16_t unit) {
  const QChar chars[6] = {u'\\', u'u', QChar(kHex[(unit >> 12) & 0xF]), QChar(kHex[(unit >> 8) & 0xF]),
                          QChar(kHex[(unit >> 4) & 0xF]), QChar(kHex[unit & 0xF])};
  out.append(chars, 6);
}

class Writer {
public:
  Writer(QString& out, JsonStyle style) : FOut(out), FStyle(style) {}

  void Write(const JsonValue& value, int level) {
    switch (value.Kind()) {
      case JsonKind::Null:
        FOut.append(QLatin1String("null"));
        break;
      case JsonKind::Boolean:
        FOut.append(value.AsBoolean() ? QLatin1String("true") : QLatin1String("false"));
        break;
      case JsonKind::Number: {
        const auto& n = static_cast<const JsonNumber&>(value);
        FOut.append(n.IsIntegerValue() ? FormatJsonInteger(n.IntegerValue()) : FormatJsonFloat(n.FloatValue()));
        break;
      }
      case JsonKind::String:
        AppendJsonString(FOut, static_cast<const JsonString&>(value).Value(), FStyle == JsonStyle::Escaped);
        break;
      case JsonKind::Array:
        WriteArray(*value.AsArray(), level);
        break;
      case JsonKind::Object:
        WriteObject(*value.AsObject(), level);
        break;
    }
  }

private:
  bool Pretty() const { return FStyle == JsonStyle::Pretty; }

  // An element of a top-level array is at level 1 and gets 2 spaces; the closing bracket goes back
  // to level 0.
  void NewLine(int level) {
    FOut.append(u'\n');
    FOut.append(QString(level * 2, u' '));
  }

  void WriteArray(const JsonArray& array, int level) {
    FOut.append(u'[');
    for (qsizetype i = 0; i < array.Count(); ++i) {
      if (i > 0) FOut.append(u',');
      if (Pretty()) NewLine(level + 1);
      Write(*array.At(i), level + 1);
    }
    if (Pretty() && !array.IsEmpty()) NewLine(level);
    FOut.append(u']');
  }

  void WriteObject(const JsonObject& object, int level) {
    FOut.append(u'{');
    for (qsizetype i = 0; i < object.Count(); ++i) {
      if (i > 0) FOut.append(u',');
      if (Pretty()) NewLine(level + 1);
      AppendJsonString(FOut, object.NameAt(i), FStyle == JsonStyle::Escaped);
      FOut.append(Pretty() ? QLatin1String(": ") : QLatin1String(":"));
      Write(*object.ValueAt(i), level + 1);
    }
    if (Pretty() && !object.IsEmpty()) NewLine(level);
    FOut.append(u'}');
  }

  QString& FOut;
  JsonStyle FStyle;
};

}  // namespace

void AppendJsonString(QString& out, QStringView text, bool escapeNonAscii) {
  out.append(u'"');
  const qsizetype n = text.size();
  qsizetype run = 0;  // start of the stretch still to be copied as it is
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    if (c >= 0x20 && c <= 0x7F && c != u'"' && c != u'\\') continue;
    if (c > 0x7F && !escapeNonAscii) {
      if (!QChar::isSurrogate(c)) continue;
      // A high half needs a low half right behind it, and i + 1 < n keeps the look-ahead inside
      // the text. If a lone half were kept, toUtf8 would replace it and the string would not read
      // back the same.
      if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
        ++i;  // a whole pair is kept; a lone half is escaped below
        continue;
      }
    }
    // Copies the pending plain stretch, then restarts it after c. In ab"c the quote at i = 2
    // copies ab, run becomes 3, and the append after the loop copies the final c.
    out.append(text.mid(run, i - run));
    run = i + 1;
    switch (c) {
      case u'"': out.append(QLatin1String("\\\"")); break;
      case u'\\': out.append(QLatin1String("\\\\")); break;
      case u'\b': out.append(QLatin1String("\\b")); break;
      case u'\t': out.append(QLatin1String("\\t")); break;
      case u'\n': out.append(QLatin1String("\\n")); break;
      case u'\f': out.append(QLatin1String("\\f")); break;
      case u'\r': out.append(QLatin1String("\\r")); break;
      default: AppendUnicodeEscape(out, c); break;
    }
  }
  out.append(text.mid(run));
  out.append(u'"');
}

QString WriteJson(const JsonValue& value, JsonStyle style) {
  QString out;
  Writer(out, style).Write(value, 0);
  return out;
}

QByteArray WriteJsonUtf8(const JsonValue& value, JsonStyle style) { return WriteJson(value, style).toUtf8(); }
