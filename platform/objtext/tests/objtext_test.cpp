/*
 * Checks form text on two levels. The component tests read literal text into the fixture classes,
 * inspect the fields and often write the components back for an exact comparison. The syntax tests
 * work on the node tree alone, through ParseObjectText and WriteObjectText, so their class names
 * need not exist. Session joins a reader and a writer through one unknown store and one method
 * table; the read has to come first, because it fills both with what the writer later looks up.
 */
#include "fixtures.h"
#include "platform/objtext/objparser.h"
#include "platform/objtext/objreader.h"
#include "platform/objtext/objwriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The last line gets a line feed too, which matches writer output when LineBreak is a line feed.
QString Lines(std::initializer_list<const char*> lines) {
  QString s;
  for (const char* l : lines) s += QString::fromUtf8(l) + QLatin1Char('\n');
  return s;
}

// Event values stand for routines by name: Code points at a name in this table.
struct MethodTable {
  QStringList Names;
  void Find(TComponent* root, const QString& name, TMethod& m) {
    // Other names leave m unassigned, which the reader treats as a method that was not found.
    if (!name.startsWith(QLatin1String("Button")) && !name.startsWith(QLatin1String("Form"))) return;
    if (!Names.contains(name)) Names.append(name);
    m.Code = &Names[Names.indexOf(name)];
    m.Data = root;
  }
  QString NameOf(const TMethod& m) const {
    // Compares addresses, not text, so the loop has to take the strings by reference; a copy would
    // not match.
    for (const QString& n : Names)
      if (&n == m.Code) return n;
    return {};
  }
};

// The callbacks capture this, so a Session must stay where it was constructed and not be copied or
// moved.
struct Session {
  TObjUnknownStore Store;
  MethodTable Methods;
  TObjTextReader Reader;
  TObjTextWriter Writer;
  QStringList Errors;
  Session() {
    Reader.UnknownStore = &Store;
    Reader.OnFindMethod = [this](TComponent* r, const QString& n, TMethod& m) { Methods.Find(r, n, m); };
    // handled is left as it came: with a store set, unknown properties and classes are kept and
    // reading goes on, so this just logs them.
    Reader.OnError = [this](const TObjReadError& e, bool&) { Errors.append(e.Message); };
    Writer.UnknownStore = &Store;
    Writer.LineBreak = QStringLiteral("\n");
    Writer.OnFindMethodName = [this](TComponent*, const TMethod& m) { return Methods.NameOf(m); };
  }
};

// Laid out exactly as the writer would do it, since the test compares whole texts: known
// properties in registration order, then unknown ones, then children. Keep that order when adding
// lines. Buddy names a component that appears further down, so the reference cannot be resolved at
// the point where it is read.
const QString kForm = Lines({
    "object Form1: TTestForm",
    "  Caption = 'It''s a form'#13#10'with two lines'",
    "  ClientWidth = 360",
    "  Unknown.Thing = [a, b]",
    "  Data = {",
    "    00FF10}",
    "  object Button1: TTestButton",
    "    Text = 'OK'",
    "    Big = -9000000000",
    "    Left = 12",
    "    X = 10.5",
    "    Y = 10.1",
    "    Enabled = False",
    "    Align = alClient",
    "    Anchors = [akLeft, akRight]",
    "    Value = 'v'",
    "    Font.Size = 12.25",
    "    Font.Family = 'Sans'",
    "    Items = <",
    "      item",
    "        Caption = 'first'",
    "      end",
    "      item",
    "        Caption = 'second'",
    "        Width = 80",
    "        Tint = 3",
    "      end>",
    "    Buddy = Button2",
    "    OnClick = Button1Click",
    "    Lines.Strings = (",
    "      'a'",
    "      'b')",
    "  end",
    "  object Button2: TTestButton",
    "    Anchors = []",
    "    object Gadget1: TNoSuchGadget",
    "      Size = 1",
    "    end",
    "  end",
    "end",
});

TEST(ObjTextComponents, RoundTripKeepsUnknownProperties) {
  Session s;
  TTestForm form;
  // Fills the existing form, which also takes its name from the text.
  s.Reader.ReadRootComponent(kForm, &form);
  EXPECT_EQ(form.Name(), QStringLiteral("Form1"));
  EXPECT_EQ(form.FCaption, QStringLiteral("It's a form\r\nwith two lines"));
  auto* b1 = dynamic_cast<TTestButton*>(form.FindComponent(QStringLiteral("Button1")));
  auto* b2 = dynamic_cast<TTestButton*>(form.FindComponent(QStringLiteral("Button2")));
  ASSERT_TRUE(b1 && b2);
  // Beyond the 32-bit range, so a narrowing step anywhere on the way would show.
  EXPECT_EQ(b1->FBig, -9000000000LL);
  EXPECT_DOUBLE_EQ(b1->FX, 10.5);
  EXPECT_FALSE(b1->FEnabled);
  EXPECT_EQ(b1->FAlign, alClient);
  EXPECT_EQ(b1->FAnchors, (TTestAnchors{akLeft, akRight}));
  EXPECT_DOUBLE_EQ(b1->FFont->FSize, 12.25);
  ASSERT_EQ(b1->FItems->Count(), 2);
  EXPECT_EQ(static_cast<TTestItem*>(b1->FItems->Item(1))->FWidth, 80);
  // The forward reference has been resolved by the end of the read.
  EXPECT_EQ(b1->FBuddy, b2);
  EXPECT_TRUE(b1->FOnClick.Assigned());
  EXPECT_TRUE(b1->WasLoading);
  EXPECT_EQ(form.LoadedCalls, 1);
  EXPECT_FALSE(form.IsLoading());
  // Unknown.Thing, Data, Tint, Lines.Strings, TNoSuchGadget: reported and kept
  EXPECT_EQ(s.Errors.size(), 5);
  // Gadget1 exists just as a kept block under Button2; no component was made for it.
  EXPECT_EQ(b2->ComponentCount(), 0);
  EXPECT_EQ(s.Writer.WriteComponent(&form), kForm);

  // The platform's CRLF text reads the same and writes CRLF.
  Session crlf;
  TTestForm formCrlf;
  QString dos = kForm;
  dos.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  crlf.Reader.ReadRootComponent(dos, &formCrlf);
  crlf.Writer.LineBreak = QStringLiteral("\r\n");
  EXPECT_EQ(crlf.Writer.WriteComponent(&formCrlf), dos);

  // Without a store the same text is an error at the first unknown property.
  TTestForm strictForm;
  // With neither a store nor an error handler, the first problem ends the read with an exception.
  TObjTextReader strict;
  strict.OnFindMethod = s.Reader.OnFindMethod;
  try {
    strict.ReadRootComponent(kForm, &strictForm);
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Line 4: Error reading Form1.Unknown.Thing: Property Unknown.Thing does not exist"));
  }
  // The loading state has to be cleared when the read throws as well, or the form would stay
  // marked as loading.
  EXPECT_FALSE(strictForm.IsLoading());
}

TEST(ObjTextComponents, KeptPropertiesGoWithTheirObject) {
  Session s;
  {
    TTestForm form;
    s.Reader.ReadRootComponent(Lines({"object F: TTestForm", "  Foo = 1", "end"}), &form);
    EXPECT_EQ(s.Store.ObjectCount(), 1);
  }
  // The form died at the end of the inner scope and its entry went with it, so a store that
  // outlives many forms does not fill up with dead ones.
  EXPECT_EQ(s.Store.ObjectCount(), 0);
}

TEST(ObjTextComponents, DefaultsAreNotWritten) {
  Session s;
  auto form = std::make_unique<TTestForm>();
  form->SetName(QStringLiteral("F"));
  auto* b = new TTestButton(form.get());
  b->SetName(QStringLiteral("B"));
  // ClientWidth has no declared default and is written at 0; the fresh button has nothing that
  // differs, so its block is empty.
  EXPECT_EQ(s.Writer.WriteComponent(form.get()), Lines({"object F: TTestForm", "  ClientWidth = 0",
                                                         "  object B: TTestButton", "  end", "end"}));
  b->FFont->FSize = 10;
  b->FAnchors = {};
  b->FBuddy = b;
  // Returns just the differing properties in registration order: Anchors before Font, and Font
  // before Buddy. The nested font contributes a dotted name.
  const std::vector<TObjProperty> props = s.Writer.ObjectProperties(b, form.get());
  ASSERT_EQ(props.size(), 3u);
  EXPECT_EQ(WriteObjectProperty(props[0], 0, QStringLiteral("\n")), QStringLiteral("Anchors = []\n"));
  EXPECT_EQ(WriteObjectProperty(props[1], 0, QStringLiteral("\n")), QStringLiteral("Font.Size = 10\n"));
  EXPECT_EQ(WriteObjectProperty(props[2], 0, QStringLiteral("\n")), QStringLiteral("Buddy = B\n"));
}

TEST(ObjTextComponents, ReadComponentCreatesAndFreesOnFailure) {
  Session s;
  TTestForm owner;
  std::unique_ptr<TComponent> c(s.Reader.ReadComponent(
      Lines({"object B: TTestButton", "  Text = 'x'", "  object C: TTestButton", "  end", "end"}), &owner));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Owner(), &owner);
  // C is owned by B, the root of this read, and not by the owner passed in.
  EXPECT_EQ(c->ComponentCount(), 1);
  TObjTextReader strict;
  // The class is known, so Z fails while its properties are being read. The half-read component
  // must be freed, which the search for Z below confirms.
  EXPECT_THROW(strict.ReadComponent(Lines({"object Z: TTestButton", "  Left = 'text'", "end"}), &owner), EReadError);
  EXPECT_THROW(strict.ReadComponent(Lines({"object Z: TNoSuchClass", "end"}), &owner), EReadError);
  strict.OnError = [](const TObjReadError&, bool& handled) { handled = true; };
  // Once the handler accepts the error, an unknown root class gives a null result instead of an
  // exception.
  EXPECT_EQ(strict.ReadComponent(Lines({"object Z: TNoSuchClass", "end"}), &owner), nullptr);
  EXPECT_EQ(owner.FindComponent(QStringLiteral("Z")), nullptr);
  c.reset();
}

TEST(ObjTextComponents, EventErrorNamesComponentAndEvent) {
  TTestForm form;
  TObjTextReader r;
  QString msg;
  QString method;
  r.OnError = [&](const TObjReadError& e, bool& handled) {
    msg = e.Message;
    method = e.Value;
    // Accepts this one kind, so any other problem would still throw and fail the test. No
    // OnFindMethod is set, hence the name cannot be resolved.
    handled = e.Kind == TObjReadErrorKind::MethodNotFound;
  };
  r.ReadRootComponent(Lines({"object Form1: TTestForm", "  object Button1: TTestButton", "    OnClick = Button1Click",
                             "  end", "end"}),
                      &form);
  EXPECT_EQ(msg, QStringLiteral("Line 3: Error reading Button1.OnClick: Invalid property value"));
  // The method name travels in Value, because the message text does not contain it.
  EXPECT_EQ(method, QStringLiteral("Button1Click"));
}

// Runs each body twice: first without a handler, where the read must throw, then with one that
// accepts the error, where it must finish and report the expected kind. A null Message means the
// wording is not compared. 99999999999 is a valid integer in the text but too large for the int
// field, whose maximum is 2147483647.
TEST(ObjTextComponents, ProblemTable) {
  struct Case {
    const char* Body;
    TObjReadErrorKind Kind;
    const char* Message;
  } cases[] = {
      {"  Nope = 1", TObjReadErrorKind::UnknownProperty, "Line 2: Error reading Form1.Nope: Property Nope does not exist"},
      {"  Hidden = 1", TObjReadErrorKind::UnknownProperty, "Line 2: Error reading Form1.Hidden: Property Hidden does not exist"},
      {"  object X: TNoSuchClass\n  end", TObjReadErrorKind::UnknownClass, "Line 2: Class TNoSuchClass not found"},
      {"  Caption = 12", TObjReadErrorKind::InvalidValue, nullptr},
      {"  ClientWidth = 'x'", TObjReadErrorKind::InvalidValue, nullptr},
      {"  ClientWidth = 99999999999", TObjReadErrorKind::InvalidValue, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Body);
    TTestForm form;
    TObjTextReader r;
    const QString text = QStringLiteral("object Form1: TTestForm\n%1\nend\n").arg(QString::fromUtf8(c.Body));
    try {
      r.ReadRootComponent(text, &form);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      if (c.Message) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
      }
    }
    EXPECT_FALSE(form.IsLoading());
    TObjReadErrorKind seen{};
    r.OnError = [&](const TObjReadError& e, bool& handled) {
      seen = e.Kind;
      handled = true;
    };
    // A fresh form, so nothing left by the failed first read can affect the second.
    TTestForm again;
    EXPECT_NO_THROW(r.ReadRootComponent(text, &again));
    EXPECT_EQ(seen, c.Kind);
  }
}

TEST(ObjTextSyntax, BadInputTable) {
  struct Case {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"", "Line 1: 'object' expected"},
      {"thing A: B\nend", "Line 1: 'object' expected"},
      {"object A: B\n  X = 1\n", "Line 3: 'end' expected"},
      {"object A: B\n  X 1\nend", "Line 2: '=' expected"},
      {"object A: B\n  X = 'open\nend", "Line 2: Unterminated string"},
      {"object A: B\n  X = #\nend", "Line 2: Invalid character code"},
      {"object A: B\n  X = #70000\nend", "Line 2: Invalid character code"},
      {"object A: B\n  X = 99999999999999999999\nend", "Line 2: Integer out of range"},
      {"object A: B\n  X = {0A1}\nend", "Line 2: Invalid binary value"},
      {"object A: B\n  X = {0AZZ}\nend", "Line 2: Invalid binary value"},
      {"object A: B\n  X = [a b]\nend", "Line 2: ',' expected"},
      {"object A: B\n  X = (1 2\nend", "Line 3: ')' expected"},
      {"object A: B\n  X = < thing >\nend", "Line 2: 'item' expected"},
      {"object A: B\n  X = 'a' +\nend", "Line 3: String expected after '+'"},
      {"object A: B\n  X = \nend", "Line 3: 'end' expected"},
      {"object A: B\n  .X = 1\nend", "Line 2: Invalid character $002e"},
      {"object A: B\n  X. = 1\nend", "Line 2: Invalid property name 'X.'"},
      {"object A: B\nend\nend", "Line 3: Text after the final 'end'"},
      {"object A: B\n  X = 12abc\nend", "Line 2: Invalid number"},
      {"object A: B\n  X = $\nend", "Line 2: Invalid hexadecimal number"},
      {"object : B\nend", "Line 1: Component name expected"},
      {"object A: B\n  X = ~\nend", "Line 2: Invalid character $007e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      ParseObjectText(QString::fromUtf8(c.Text));
      ADD_FAILURE() << "no error";
    } catch (const EParserError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
    }
  }
  QString deep;
  // A thousand open blocks here and five thousand open brackets below must end in a parser error
  // rather than exhaust the stack.
  for (int i = 0; i < 1000; ++i) deep += QStringLiteral("object A: B\n");
  EXPECT_THROW(ParseObjectText(deep), EParserError);
  QString deepList = QStringLiteral("object A: B\n X = ") + QString(5000, QLatin1Char('('));
  EXPECT_THROW(ParseObjectText(deepList), EParserError);
}

TEST(ObjTextSyntax, ValuesAndRoundTrip) {
  // Mixes spellings the writer does not use, such as +3, a joined string and an upper-case END,
  // with forms it must preserve, such as $FF and 1.5E3.
  const QString text = QStringLiteral("inherited Form1: TForm1 [2]\n  A = $FF\n  B = -$10\n  C = +3\n  D = 1.5E3\n"
                                      "  E = 'x' +\n 'y'#9'z'\n  TextSettings.Font.Size = 14\n  L = ()\n  C2 = <>\n  Bin = {}\n"
                                      "  inline Frame1: TFrame\n  end\nEND\n");
  TObjNode n = ParseObjectText(text);
  EXPECT_EQ(n.Kind, TObjKind::Inherited);
  EXPECT_EQ(n.Index, 2);
  qint64 i = 0;
  ASSERT_TRUE(n.Properties[0].Value.ToInteger(i));
  EXPECT_EQ(i, 255);
  ASSERT_TRUE(n.Properties[1].Value.ToInteger(i));
  EXPECT_EQ(i, -16);
  EXPECT_EQ(n.Properties[2].Value.Text, QStringLiteral("3"));
  EXPECT_EQ(n.Properties[4].Value.Text, QStringLiteral("xy\tz"));
  EXPECT_EQ(n.Properties[5].Name, QStringLiteral("TextSettings.Font.Size"));
  EXPECT_EQ(n.Properties[5].Line, 8);
  EXPECT_EQ(n.Children.at(0).Kind, TObjKind::Inline);
  const QString written = WriteObjectText(n, QStringLiteral("\n"));
  EXPECT_EQ(written, QStringLiteral("inherited Form1: TForm1 [2]\n  A = $FF\n  B = -$10\n  C = 3\n  D = 1.5E3\n"
                                    "  E = 'xy'#9'z'\n  TextSettings.Font.Size = 14\n  L = ()\n  C2 = <>\n  Bin = {}\n"
                                    "  inline Frame1: TFrame\n  end\nend\n"));
  // Text that has been normalised once must not change when parsed and written again.
  EXPECT_EQ(WriteObjectText(ParseObjectText(written), QStringLiteral("\n")), written);
}

TEST(ObjTextSyntax, LongStringsAndBinarySplit) {
  TObjNode n;
  n.Name = QStringLiteral("A");
  n.ClassName = QStringLiteral("TA");
  // 71 characters: the first 64 fill one piece, and the remaining six x's and the quote go to the
  // next, where the quote is doubled.
  const QString longText = QString(70, QLatin1Char('x')) + QStringLiteral("'");
  n.Properties.push_back(TObjProperty{QStringLiteral("Hint"), TObjValue::String(longText), 0});
  // 40 bytes come out as a row of 32 bytes, or 64 digits, and a second row of 8 bytes, or 16
  // digits.
  n.Properties.push_back(TObjProperty{QStringLiteral("Data"), TObjValue::Binary(QByteArray(40, '\x01')), 0});
  const QString out = WriteObjectText(n, QStringLiteral("\n"));
  EXPECT_EQ(out, QStringLiteral("object A: TA\n  Hint =\n    '") + QString(64, QLatin1Char('x')) + QStringLiteral("' +\n    'xxxxxx'''\n"
                 "  Data = {\n    ") + QString(32, QLatin1Char('0')).replace(QLatin1String("00"), QLatin1String("01")) +
                     QString(32, QLatin1Char('0')).replace(QLatin1String("00"), QLatin1String("01")) +
                     QStringLiteral("\n    0101010101010101}\nend\n"));
  TObjNode back = ParseObjectText(out);
  EXPECT_EQ(back.Properties[0].Value.Text, longText);
  EXPECT_EQ(back.Properties[1].Value.Bytes, QByteArray(40, '\x01'));
  // Half of a surrogate pair is not valid text by itself, so 0xD800 is written as its code 55296;
  // the complete pair stays literal.
  EXPECT_EQ(QuoteFormString(QStringLiteral("a\u00e7") + QChar(0xD800) + QStringLiteral("\U0001F600")),
            QStringLiteral("'a\u00e7'#55296'\U0001F600'"));
  EXPECT_EQ(FormTextFloat(1e20), QStringLiteral("1E20"));
  // The flag marks a single-precision value: widened to double, 10.1f is about 10.1000003815, and
  // those extra digits must not appear.
  EXPECT_EQ(FormTextFloat(double(10.1f), true), QStringLiteral("10.1"));
  // Fifteen significant digits are written for a double.
  EXPECT_EQ(FormTextFloat(1.0 / 3), QStringLiteral("0.333333333333333"));
  EXPECT_EQ(FormTextFloat(-0.125), QStringLiteral("-0.125"));
}

TEST(ObjTextComponents, NestedBlocksReachParentHook) {
  TTestForm form;
  TObjTextReader r;
  r.OnSetParent = [](TComponent* child, TComponent* parent) {
    if (auto* b = dynamic_cast<TTestButton*>(child)) b->ParentSeen = parent;
  };
  r.ReadRootComponent(Lines({"object F: TTestForm", "  object P: TTestButton", "    object Q: TTestButton", "    end",
                             "  end", "end"}),
                      &form);
  auto* p = form.FindComponent(QStringLiteral("P"));
  auto* q = dynamic_cast<TTestButton*>(form.FindComponent(QStringLiteral("Q")));
  ASSERT_TRUE(p && q);
  EXPECT_EQ(q->ParentSeen, p);
  // Nesting in the text decides the parent passed to the hook, while ownership goes to the root of
  // the read.
  EXPECT_EQ(q->Owner(), &form);
  // An inherited block fills the component that is already there.
  r.ReadRootComponent(Lines({"inherited F: TTestForm", "  inherited Q: TTestButton", "    Text = 'again'", "  end", "end"}),
                      &form);
  EXPECT_EQ(form.ComponentCount(), 2);
  EXPECT_EQ(q->FText, QStringLiteral("again"));
  // An object block whose name is taken is a problem, not a second component.
  try {
    r.ReadRootComponent(Lines({"object F: TTestForm", "  object Q: TTestButton", "  end", "end"}), &form);
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Line 2: Error reading Q.Name: A component named Q already exists"));
  }
  // The refused block must not leave a half-made second Q behind.
  EXPECT_EQ(form.ComponentCount(), 2);
}

}  // namespace

namespace {

TEST(ObjTextComponents, RefusedClassIsKeptLikeAnUnknownOne) {
  Session s;
  // Hides a class that is registered, while other names still go through the normal lookup.
  s.Reader.OnResolveClass = [](const QString& name) -> const TClassInfo* {
    return name == QLatin1String("TTestButton") ? nullptr : GetClass(name);
  };
  const QString text = Lines({
      "object Form1: TTestForm",
      "  object Button1: TTestButton",
      "    Text = 'OK'",
      "  end",
      "end",
  });
  TTestForm form;
  s.Reader.ReadRootComponent(text, &form);
  EXPECT_EQ(form.ComponentCount(), 0);
  ASSERT_EQ(s.Errors.size(), 1);
  EXPECT_EQ(s.Errors[0], "Line 2: Class TTestButton not found");
  // Looks for the block within the output instead of comparing the whole, because the form also
  // writes its ClientWidth line.
  EXPECT_TRUE(s.Writer.WriteComponent(&form).contains(
      Lines({"  object Button1: TTestButton", "    Text = 'OK'", "  end", "end"})))
      << s.Writer.WriteComponent(&form).toStdString();
}

}  // namespace
