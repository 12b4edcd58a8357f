/*
 * Turns form text into a tree of objects, properties and values, and turns such a tree back into
 * text. Parsing is recursive descent over a tokenizer that holds one current token; the first
 * error throws with its line number, so no partial tree is returned. Binary blocks bypass the
 * tokenizer and are read raw. Writing walks the tree recursively and appends to one string,
 * breaking long strings and binary data into lines that the parser joins again. Numbers and
 * identifiers stay as text in the tree.
 */
#include "platform/objtext/objparser.h"

#include "platform/rtl/exceptions.h"

namespace {

// Char stands for any one-character symbol; the token's text tells which one.
enum class Tok { Eof, Ident, Integer, Float, String, Char };

struct Token {
  Tok Kind = Tok::Eof;
  QString Text;  // identifier, number spelling, decoded string, or the one symbol character
  int Line = 1;
};

// The limit of 128 keeps identifiers to ASCII, since isLetter alone accepts letters of other
// scripts.
bool IsIdentStart(QChar c) { return c == QLatin1Char('_') || (c.unicode() < 128 && c.isLetter()); }
bool IsIdentPart(QChar c) { return IsIdentStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')); }
bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool IsHex(QChar c) {
  return IsDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Each Parse method starts with Cur on the first token of its construct and leaves Cur on the
// token after the last one. The constructor loads the first token to set this up.
class Parser {
public:
  explicit Parser(const QString& text) : S(text) { Next(); }

  TObjNode ParseRoot() {
    if (Cur.Kind == Tok::Eof) Fail(QStringLiteral("'object' expected"));
    TObjNode root = ParseObject(0);
    if (Cur.Kind != Tok::Eof) Fail(QStringLiteral("Text after the final 'end'"));
    return root;
  }

private:
  [[noreturn]] void Fail(const QString& what) const { FailAt(Cur.Line, what); }
  // Takes the line explicitly because ReadBinary runs ahead of Cur: an error in the fifth line of
  // a block must not be reported at its "{".
  [[noreturn]] static void FailAt(int line, const QString& what) {
    throw EParserError(QStringLiteral("Line %1: %2").arg(line).arg(what));
  }

  // Keywords are ordinary identifier tokens compared without regard to case, so "END" closes a
  // block too.
  bool IsKeyword(const char* kw) const {
    return Cur.Kind == Tok::Ident && Cur.Text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
  }
  bool IsChar(char c) const { return Cur.Kind == Tok::Char && Cur.Text.at(0) == QLatin1Char(c); }
  void Expect(char c) {
    if (!IsChar(c)) Fail(QStringLiteral("'%1' expected").arg(QLatin1Char(c)));
    Next();
  }
  // Objects, properties, lists and collections recurse, so input depth would otherwise decide how
  // much stack is used. A depth equal to the limit is still accepted.
  static void CheckDepth(int depth, int line) {
    if (depth > kObjTextMaxDepth) FailAt(line, QStringLiteral("Nesting too deep"));
  }

  bool AtObjectKeyword() const { return IsKeyword("object") || IsKeyword("inherited") || IsKeyword("inline"); }

  // "object Panel1: TPanel [2]" gives the name Panel1, the class TPanel and the index 2. The first
  // identifier can be filed only once the token after it is known: with ":" it is the name,
  // otherwise the class.
  TObjNode ParseObject(int depth) {
    CheckDepth(depth, Cur.Line);
    TObjNode node;
    node.Line = Cur.Line;
    if (IsKeyword("object")) node.Kind = TObjKind::Object;
    else if (IsKeyword("inherited")) node.Kind = TObjKind::Inherited;
    else if (IsKeyword("inline")) node.Kind = TObjKind::Inline;
    else Fail(QStringLiteral("'object' expected"));
    Next();
    // The tokenizer takes dots into identifiers for the sake of property names such as
    // "Font.Size", so component and class names must refuse them here.
    if (Cur.Kind != Tok::Ident || Cur.Text.contains(QLatin1Char('.'))) Fail(QStringLiteral("Component name expected"));
    QString first = Cur.Text;
    Next();
    if (IsChar(':')) {
      Next();
      if (Cur.Kind != Tok::Ident || Cur.Text.contains(QLatin1Char('.'))) Fail(QStringLiteral("Class name expected"));
      node.Name = first;
      node.ClassName = Cur.Text;
      Next();
    } else {
      node.ClassName = first;  // "object TFoo": a component without a name
    }
    if (IsChar('[')) {
      Next();
      if (Cur.Kind != Tok::Integer) Fail(QStringLiteral("Integer expected"));
      bool ok = false;
      // toInt reads base 10, so an index spelled in hex, such as "$2", is an Integer token but is
      // still refused.
      node.Index = Cur.Text.toInt(&ok);
      if (!ok || node.Index < 0) Fail(QStringLiteral("Invalid object index"));
      Next();
      Expect(']');
    }
    for (;;) {
      if (Cur.Kind == Tok::Eof) Fail(QStringLiteral("'end' expected"));
      if (IsKeyword("end")) {
        Next();
        break;
      }
      // Tested before properties, so the three object keywords can't serve as property names in an
      // object. Properties and children may be mixed in the text; they go into separate lists, and
      // the writer puts all properties first.
      if (AtObjectKeyword()) {
        node.Children.push_back(ParseObject(depth + 1));
        continue;
      }
      node.Properties.push_back(ParseProperty(depth + 1));
    }
    return node;
  }

  TObjProperty ParseProperty(int depth) {
    if (Cur.Kind != Tok::Ident) Fail(QStringLiteral("Property name expected"));
    TObjProperty p;
    p.Name = Cur.Text;
    p.Line = Cur.Line;
    // Lets "Font.Size" through but refuses "Font." and "Font..Size", where a part of the path
    // would be empty.
    if (p.Name.startsWith(QLatin1Char('.')) || p.Name.endsWith(QLatin1Char('.')) || p.Name.contains(QStringLiteral("..")))
      Fail(QStringLiteral("Invalid property name '%1'").arg(p.Name));
    Next();
    Expect('=');
    p.Value = ParseValue(depth);
    return p;
  }

  TObjValue ParseValue(int depth) {
    CheckDepth(depth, Cur.Line);
    TObjValue v;
    if (IsChar('-') || IsChar('+')) {
      const QString sign = Cur.Text;
      Next();
      if (Cur.Kind != Tok::Integer && Cur.Kind != Tok::Float) Fail(QStringLiteral("Number expected"));
      v.Kind = Cur.Kind == Tok::Integer ? TObjValueKind::Integer : TObjValueKind::Float;
      // The sign is a token of its own. A minus is put back in front of the digits and a plus is
      // dropped: "-5" stays "-5", "+5" becomes "5".
      v.Text = (sign == QLatin1String("-") ? sign : QString()) + Cur.Text;
      // Checked before moving on, so that an error carries the line of the number and not of the
      // token after it.
      CheckNumber(v);
      Next();
      return v;
    }
    switch (Cur.Kind) {
      case Tok::Integer:
      case Tok::Float:
        v.Kind = Cur.Kind == Tok::Integer ? TObjValueKind::Integer : TObjValueKind::Float;
        v.Text = Cur.Text;
        CheckNumber(v);
        Next();
        return v;
      case Tok::String:
        v.Kind = TObjValueKind::String;
        v.Text = Cur.Text;
        Next();
        // Pieces joined by "+" become one value: 'ab' + 'cd' gives abcd. This is how strings that
        // the writer has split come back whole.
        while (IsChar('+')) {
          Next();
          if (Cur.Kind != Tok::String) Fail(QStringLiteral("String expected after '+'"));
          v.Text += Cur.Text;
          Next();
        }
        return v;
      case Tok::Ident:
        v.Kind = TObjValueKind::Ident;
        v.Text = Cur.Text;
        Next();
        return v;
      // Symbols leave the switch and are told apart by their character below.
      case Tok::Char: break;
      case Tok::Eof: Fail(QStringLiteral("Property value expected"));
    }
    const QChar c = Cur.Text.at(0);
    if (c == QLatin1Char('[')) {
      v.Kind = TObjValueKind::Set;
      Next();
      if (!IsChar(']')) {
        for (;;) {
          // "[]" is the empty set, but after a comma another element is required, so "[a,]" fails.
          if (Cur.Kind != Tok::Ident && Cur.Kind != Tok::Integer) Fail(QStringLiteral("Set element expected"));
          v.SetItems.append(Cur.Text);
          Next();
          if (IsChar(']')) break;
          Expect(',');
        }
      }
      Next();
      return v;
    }
    if (c == QLatin1Char('(')) {
      v.Kind = TObjValueKind::List;
      Next();
      // List elements have no separator, only blanks between them. Two strings side by side are
      // two elements; a "+" between them makes them one.
      while (!IsChar(')')) {
        if (Cur.Kind == Tok::Eof) Fail(QStringLiteral("')' expected"));
        v.Items.push_back(ParseValue(depth + 1));
      }
      Next();
      return v;
    }
    if (c == QLatin1Char('<')) {
      v.Kind = TObjValueKind::Collection;
      Next();
      while (!IsChar('>')) {
        // End of text lands here too, so the loop can't run on when the ">" is absent.
        if (!IsKeyword("item")) Fail(QStringLiteral("'item' expected"));
        Next();
        std::vector<TObjProperty> item;
        while (!IsKeyword("end")) {
          if (Cur.Kind == Tok::Eof) Fail(QStringLiteral("'end' expected"));
          item.push_back(ParseProperty(depth + 1));
        }
        Next();
        v.CollectionItems.push_back(std::move(item));
      }
      Next();
      return v;
    }
    if (c == QLatin1Char('{')) {
      v.Kind = TObjValueKind::Binary;
      // Must run while Cur is still "{", when Pos is just after the brace. Calling Next first
      // would tokenize the digits, and a block starting with "0A" would fail as an invalid number.
      // The Next below then loads the token after "}".
      v.Bytes = ReadBinary();
      Next();
      return v;
    }
    Fail(QStringLiteral("Invalid property value"));
  }

  // Converts the number only to see whether it can be represented; the value keeps its spelling.
  void CheckNumber(const TObjValue& v) const {
    if (v.Kind == TObjValueKind::Integer) {
      qint64 i = 0;
      if (!v.ToInteger(i)) Fail(QStringLiteral("Integer out of range"));
    } else {
      double d = 0;
      if (!v.ToFloat(d)) Fail(QStringLiteral("Invalid floating point number"));
    }
  }

  // Called with Cur at "{": reads the hex digits raw up to "}" and leaves Pos after it.
  QByteArray ReadBinary() {
    QByteArray out;
    // The first digit of a pair waits here, and -1 means none is waiting. Blanks and line breaks
    // don't reset it, so a byte may be split across lines.
    int nibble = -1;
    for (;;) {
      if (Pos >= S.size()) FailAt(Line, QStringLiteral("'}' expected"));
      const QChar c = S.at(Pos++);
      if (c == QLatin1Char('}')) break;
      if (c == QLatin1Char('\n')) {
        ++Line;
        continue;
      }
      if (c.unicode() <= 32) continue;
      if (!IsHex(c)) FailAt(Line, QStringLiteral("Invalid binary value"));
      // digitValue is -1 for letters, which are worked out from "a": "B" gives 1 + 10 = 11. With a
      // waiting 4 the byte becomes 0x4B.
      const int d = c.digitValue() >= 0 ? c.digitValue() : (c.toLower().unicode() - 'a' + 10);
      if (nibble < 0) {
        nibble = d;
      } else {
        out.append(char((nibble << 4) | d));
        nibble = -1;
      }
    }
    // An odd number of digits leaves half a byte over, which is refused rather than padded.
    if (nibble >= 0) FailAt(Line, QStringLiteral("Invalid binary value"));
    return out;
  }

  void SkipBlanks() {
    while (Pos < S.size()) {
      const QChar c = S.at(Pos);
      if (c == QLatin1Char('\n')) {
        ++Line;
        ++Pos;
      } else if (c.unicode() <= 32 || c == QChar(0xFEFF) || c == QChar(0xA0)) {
        ++Pos;
      } else if (c == QLatin1Char('/') && Pos + 1 < S.size() && S.at(Pos + 1) == QLatin1Char('/')) {
        while (Pos < S.size() && S.at(Pos) != QLatin1Char('\n')) ++Pos;
      } else {
        break;
      }
    }
  }

  void Next() {
    SkipBlanks();
    // The fresh token has kind Eof, so returning at the end of the text needs no further work.
    // Calling Next again there gives Eof again.
    Cur = Token();
    Cur.Line = Line;
    if (Pos >= S.size()) return;
    const QChar c = S.at(Pos);
    if (IsIdentStart(c)) {
      // Dots are taken without checks, even at the end; ParseProperty sorts out bad property
      // names.
      const qsizetype start = Pos;
      while (Pos < S.size() && (IsIdentPart(S.at(Pos)) || S.at(Pos) == QLatin1Char('.'))) ++Pos;
      Cur.Kind = Tok::Ident;
      Cur.Text = S.mid(start, Pos - start);
      return;
    }
    if (c == QLatin1Char('$')) {
      const qsizetype start = Pos++;
      while (Pos < S.size() && IsHex(S.at(Pos))) ++Pos;
      // The count includes the "$", so less than 2 means that no digit followed. The "$" stays in
      // the token's text.
      if (Pos - start < 2) Fail(QStringLiteral("Invalid hexadecimal number"));
      Cur.Kind = Tok::Integer;
      Cur.Text = S.mid(start, Pos - start);
      return;
    }
    if (IsDigit(c)) {
      const qsizetype start = Pos;
      Cur.Kind = Tok::Integer;
      while (Pos < S.size() && IsDigit(S.at(Pos))) ++Pos;
      // A dot belongs to the number only if a digit follows. In "1." the number ends at 1, and the
      // dot then fails as an invalid character.
      if (Pos + 1 < S.size() && S.at(Pos) == QLatin1Char('.') && IsDigit(S.at(Pos + 1))) {
        Cur.Kind = Tok::Float;
        ++Pos;
        while (Pos < S.size() && IsDigit(S.at(Pos))) ++Pos;
      }
      if (Pos < S.size() && (S.at(Pos) == QLatin1Char('e') || S.at(Pos) == QLatin1Char('E'))) {
        // Looks ahead with a copy of the position, so Pos moves only for a complete exponent.
        // "1e+5" becomes a Float; in "2e" Pos stays on the "e", which the check below refuses.
        qsizetype p = Pos + 1;
        if (p < S.size() && (S.at(p) == QLatin1Char('+') || S.at(p) == QLatin1Char('-'))) ++p;
        if (p < S.size() && IsDigit(S.at(p))) {
          Cur.Kind = Tok::Float;
          Pos = p;
          while (Pos < S.size() && IsDigit(S.at(Pos))) ++Pos;
        }
      }
      // Without this, "12abc" would split into the number 12 and the identifier abc.
      if (Pos < S.size() && IsIdentStart(S.at(Pos))) Fail(QStringLiteral("Invalid number"));
      Cur.Text = S.mid(start, Pos - start);
      return;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
      Cur.Kind = Tok::String;
      Cur.Text = ReadString();
      return;
    }
    static const QString symbols = QStringLiteral("=:[](),<>{}+-");
    if (symbols.contains(c)) {
      Cur.Kind = Tok::Char;
      Cur.Text = QString(c);
      ++Pos;  // after "{" the binary data is read raw by ReadBinary
      return;
    }
    Fail(QStringLiteral("Invalid character $%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
  }

  // One string token: quoted runs and #codes with nothing between them.
  QString ReadString() {
    // 'It''s'#33 is one token and gives It's! because the quoted run and the code touch.
    QString out;
    while (Pos < S.size()) {
      const QChar c = S.at(Pos);
      if (c == QLatin1Char('\'')) {
        ++Pos;
        for (;;) {
          // A quoted run can't cross a line end; line breaks inside a value are written as codes
          // such as #13#10.
          if (Pos >= S.size() || S.at(Pos) == QLatin1Char('\n') || S.at(Pos) == QLatin1Char('\r'))
            Fail(QStringLiteral("Unterminated string"));
          const QChar d = S.at(Pos++);
          if (d == QLatin1Char('\'')) {
            // Two quotes in a row stand for one quote character, and the run goes on.
            if (Pos < S.size() && S.at(Pos) == QLatin1Char('\'')) {
              out += d;
              ++Pos;
              continue;
            }
            break;
          }
          out += d;
        }
      } else if (c == QLatin1Char('#')) {
        ++Pos;
        uint code = 0;
        qsizetype digits = 0;
        // "#65" and "#$41" both give "A".
        const bool hex = Pos < S.size() && S.at(Pos) == QLatin1Char('$');
        if (hex) ++Pos;
        while (Pos < S.size() && (hex ? IsHex(S.at(Pos)) : IsDigit(S.at(Pos)))) {
          code = code * (hex ? 16 : 10) + uint(S.at(Pos).digitValue() >= 0 ? S.at(Pos).digitValue()
                                                                            : S.at(Pos).toLower().unicode() - 'a' + 10);
          ++Pos;
          // Checked after each digit, so the code can't overflow: the largest step is 0xFFFF * 16
          // + 15, well inside 32 bits.
          if (code > 0xFFFF) Fail(QStringLiteral("Invalid character code"));
          ++digits;
        }
        if (digits == 0) Fail(QStringLiteral("Invalid character code"));
        // One code is one UTF-16 unit; a character beyond 0xFFFF takes two, as in #55357#56960 for
        // U+1F680.
        out += QChar(char16_t(code));
      } else {
        break;
      }
    }
    return out;
  }

  // Only a reference, so the text must outlive the parser.
  const QString& S;
  // Index of the first character not yet consumed, already past the current token. Line belongs to
  // this position, Cur.Line to the start of the token.
  qsizetype Pos = 0;
  int Line = 1;
  Token Cur;
};

// ---- writing ----

constexpr int kStringPiece = 64;
// Counts bytes, each written as two hex digits, so a full line has 64 digits. kStringPiece counts
// UTF-16 units before quoting.
constexpr int kBinaryLine = 32;

QString Indent(int level) { return QString(level * 2, QLatin1Char(' ')); }

class Writer {
public:
  explicit Writer(const QString& lineBreak) : LB(lineBreak) {}
  QString Out;

  void Object(const TObjNode& n, int level) {
    // Indexed by the value of n.Kind, so the order must match the enumerators of TObjKind.
    static const char* kw[] = {"object", "inherited", "inline"};
    Out += Indent(level) + QLatin1String(kw[int(n.Kind)]) + QLatin1Char(' ');
    // Without a name only the class is written, a form that ParseObject reads back as a nameless
    // component.
    if (!n.Name.isEmpty()) Out += n.Name + QStringLiteral(": ");
    Out += n.ClassName;
    if (n.Index >= 0) Out += QStringLiteral(" [%1]").arg(n.Index);
    Out += LB;
    for (const TObjProperty& p : n.Properties) Property(p, level + 1);
    for (const TObjNode& c : n.Children) Object(c, level + 1);
    Out += Indent(level) + QStringLiteral("end") + LB;
  }

  void Property(const TObjProperty& p, int level) {
    Out += Indent(level) + p.Name;
    // A text of exactly 64 units still fits on the property's own line; from 65 on it starts on
    // the next line.
    if (p.Value.Kind == TObjValueKind::String && p.Value.Text.size() > kStringPiece) {
      Out += QStringLiteral(" =") + LB;
      LongString(p.Value.Text, level + 1);
    } else {
      Out += QStringLiteral(" = ");
      Value(p.Value, level);
    }
    Out += LB;
  }

  // Writes the value starting on the current line; nested lines are at level + 1. No final break.
  void Value(const TObjValue& v, int level) {
    switch (v.Kind) {
      case TObjValueKind::Integer:
      case TObjValueKind::Float:
      case TObjValueKind::Ident: Out += v.Text; break;
      case TObjValueKind::String: Out += QuoteFormString(v.Text); break;
      case TObjValueKind::Set: Out += QLatin1Char('[') + v.SetItems.join(QStringLiteral(", ")) + QLatin1Char(']'); break;
      case TObjValueKind::List:
        Out += QLatin1Char('(');
        // Each element gets its own line and the closing bracket follows the last one directly, so
        // an empty list is "()".
        for (const TObjValue& item : v.Items) {
          Out += LB;
          if (item.Kind == TObjValueKind::String && item.Text.size() > kStringPiece) {
            LongString(item.Text, level + 1);
          } else {
            Out += Indent(level + 1);
            Value(item, level + 1);
          }
        }
        Out += QLatin1Char(')');
        break;
      case TObjValueKind::Collection:
        Out += QLatin1Char('<');
        for (const auto& item : v.CollectionItems) {
          Out += LB + Indent(level + 1) + QStringLiteral("item") + LB;
          for (const TObjProperty& p : item) Property(p, level + 2);
          Out += Indent(level + 1) + QStringLiteral("end");
        }
        Out += QLatin1Char('>');
        break;
      case TObjValueKind::Binary: {
        Out += QLatin1Char('{');
        const QByteArray hex = v.Bytes.toHex().toUpper();
        // 70 bytes make 140 digits and three lines of 64, 64 and 12.
        for (qsizetype i = 0; i < hex.size(); i += kBinaryLine * 2)
          Out += LB + Indent(level + 1) + QString::fromLatin1(hex.mid(i, kBinaryLine * 2));
        Out += QLatin1Char('}');
        break;
      }
    }
  }

  // Cuts by UTF-16 units: 150 units give pieces of 64, 64 and 22, joined by " +". A cut may fall
  // inside a surrogate pair; each half then stands alone in its piece, is written as a code, and
  // ReadString puts the two side by side again.
  void LongString(const QString& s, int level) {
    for (qsizetype i = 0; i < s.size(); i += kStringPiece) {
      if (i > 0) Out += QStringLiteral(" +") + LB;
      Out += Indent(level) + QuoteFormString(s.mid(i, kStringPiece));
    }
  }

  QString LB;
};

}  // namespace

TObjNode ParseObjectText(const QString& text) {
  Parser p(text);
  return p.ParseRoot();
}

// The text ends with a line break after the final "end".
QString WriteObjectText(const TObjNode& node, const QString& lineBreak) {
  Writer w(lineBreak);
  w.Object(node, 0);
  return w.Out;
}

QString WriteObjectProperty(const TObjProperty& prop, int level, const QString& lineBreak) {
  Writer w(lineBreak);
  w.Property(prop, level);
  return w.Out;
}

// Switches between quoted runs and codes as it goes: a'b, a line feed and 5 give 'a''b'#10'5'. The
// quote before the 5 keeps that digit from being read as part of the code.
QString QuoteFormString(const QString& s) {
  // The loop would write nothing for an empty text, leaving a property without a value.
  if (s.isEmpty()) return QStringLiteral("''");
  QString out;
  bool inQuote = false;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s.at(i);
    // control characters, and halves of surrogate pairs that stand alone (they would not
    // survive a trip through UTF-8), are written as codes
    const bool paired = (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ||
                        (c.isLowSurrogate() && i > 0 && s.at(i - 1).isHighSurrogate());
    if (c.unicode() < 32 || (c.isSurrogate() && !paired)) {
      // An open run must be closed first, or the code would be read as plain text inside the
      // quotes.
      if (inQuote) out += QLatin1Char('\'');
      inQuote = false;
      out += QLatin1Char('#') + QString::number(c.unicode());
    } else {
      if (!inQuote) out += QLatin1Char('\'');
      inQuote = true;
      if (c == QLatin1Char('\'')) out += QLatin1Char('\'');
      out += c;
    }
  }
  // Open only if the last character was a quoted one; after a code there is nothing to close.
  if (inQuote) out += QLatin1Char('\'');
  return out;
}
